#pragma once

#include "kit/ui/ActionSheet.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/ViewController.h"

// Receives the taps of the legacy alerts and action sheets that the presenter
// shows, and calls the handler in the slot that the tap belongs to. Never
// displayed. methodStyle names the kind of legacy alert shown last:
// 0 plain, 1 confirm, 2 input, 3 two-field.
class KWDelegateController : public kit::ui::ViewController,
                             public kit::ui::AlertViewDelegate,
                             public kit::ui::ActionSheetDelegate {
public:
    long methodStyle() const { return m_methodStyle; }
    void setMethodStyle(long methodStyle) { m_methodStyle = methodStyle; }

    // alertView:clickedButtonAtIndex:
    void clickedButtonAtIndex(kit::ui::AlertView& alertView, long buttonIndex) override;
    // actionSheet:clickedButtonAtIndex:
    void clickedButtonAtIndex(kit::ui::ActionSheet& actionSheet, long buttonIndex) override;

private:
    long m_methodStyle = 0;
};
