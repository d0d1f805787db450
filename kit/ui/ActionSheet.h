#pragma once

#include "kit/ui/LegacyDialog.h"

#include <QPointer>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit::ui {

class ActionSheet;

class View;

class ActionSheetDelegate {
public:
    virtual ~ActionSheetDelegate() = default;
    virtual void clickedButtonAtIndex(ActionSheet& actionSheet, long buttonIndex) = 0;
};

// The legacy action sheet: a desktop dialog with a column of buttons,
// placed at the bottom of the view it is shown in; the cancel button sits
// apart at the bottom. Buttons are numbered from 0 in the order given: the
// cancel button, then the destructive one, then the others, then those added
// later. Escape taps the cancel button. Holds its delegate weakly and keeps
// itself alive while shown.
class ActionSheet : public std::enable_shared_from_this<ActionSheet> {
public:
    static std::shared_ptr<ActionSheet> create(std::optional<std::string> title,
                                               std::weak_ptr<ActionSheetDelegate> delegate,
                                               std::optional<std::string> cancelButtonTitle,
                                               std::optional<std::string> destructiveButtonTitle,
                                               std::vector<std::string> otherButtonTitles);
    ~ActionSheet();
    ActionSheet(const ActionSheet&) = delete;
    ActionSheet& operator=(const ActionSheet&) = delete;

    long addButtonWithTitle(const std::string& title);
    long numberOfButtons() const { return long(m_buttonTitles.size()); }
    long cancelButtonIndex() const { return m_cancelIndex; }
    long destructiveButtonIndex() const { return m_destructiveIndex; }
    std::optional<std::string> buttonTitleAtIndex(long index) const;

    void showInView(View* view);
    bool isVisible() const;

    LegacyDialog* dialog() const { return m_dialog; }

private:
    ActionSheet() = default;
    void tapButton(long index);

    std::optional<std::string> m_title;
    std::weak_ptr<ActionSheetDelegate> m_delegate;
    std::vector<std::string> m_buttonTitles;
    long m_cancelIndex = -1;
    long m_destructiveIndex = -1;
    QPointer<LegacyDialog> m_dialog;
    bool m_shown = false;
};

} // namespace kit::ui
