#pragma once

#include "kit/ui/NavigationController.h"

// The navigation controller of the tabs: light bars, so the status bar keeps
// the default, dark content.
class KWNavigationController : public kit::ui::NavigationController {
public:
    kit::ui::StatusBarStyle preferredStatusBarStyle() const override;
    void viewDidLoad() override;
};
