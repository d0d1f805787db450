#pragma once

#include "kit/ui/ViewController.h"

// The settings screen: its title and nothing more.
class KWSettingsViewController : public kit::ui::ViewController {
public:
    void viewDidLoad() override;
    void didReceiveMemoryWarning() override;
};
