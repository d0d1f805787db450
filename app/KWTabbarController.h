#pragma once

#include "kit/ui/TabBarController.h"

// The window's root. Its tabs come from the main interface description.
class KWTabbarController : public kit::ui::TabBarController {
public:
    void viewDidLoad() override;
    void didReceiveMemoryWarning() override;
};
