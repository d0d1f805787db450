#pragma once

// The capture screen as a window's root, the shared alert presenter
// presenting from it, the recognition client pointed at a given host, and
// the notifications of new results counted.

#include "alert/KWAlertController.h"
#include "app/KWGainWordViewController.h"
#include "kit/Settings.h"
#include "kit/ui/ActivityIndicatorView.h"
#include "kit/ui/ImagePickerController.h"
#include "kit/ui/MainQueue.h"
#include "kit/ui/NotificationCenter.h"
#include "kit/ui/View.h"
#include "kit/ui/Window.h"
#include "tests/support/TempDirectory.h"
#include "tests/ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace capture_test {

// All dialogs presented above a controller, oldest first.
inline std::vector<kit::ui::AlertController*> presentedAlerts(kit::ui::ViewController& from)
{
    std::vector<kit::ui::AlertController*> found;
    for (auto* p = from.presentedViewController(); p; p = p->presentedViewController())
        if (auto* alert = dynamic_cast<kit::ui::AlertController*>(p))
            found.push_back(alert);
    return found;
}

class CaptureScreenFixture : public testing::Test {
protected:
    CaptureScreenFixture() : m_savedSettings(*kit::Settings::current()) { }

    // Shows the screen, its requests going to `host` signed with this key pair.
    void showScreen(const std::string& host, const std::string& accessKeyId, const std::string& secretAccessKey)
    {
        ui_test::application();
        kit::Settings settings = m_savedSettings;
        settings.host = host;
        settings.accessKeyId = accessKeyId;
        settings.secretAccessKey = secretAccessKey;
        kit::Settings::install(settings);

        window = kit::ui::Window::create();
        screen = std::make_shared<KWGainWordViewController>();
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        KWAlertController::defaultAlert()->setOwnViewController(screen);
        observer = kit::ui::NotificationCenter::defaultCenter().addObserverForName(
            "kDocumentationRecognitionUpdate", [this](const kit::ui::Notification& n) {
                EXPECT_TRUE(kit::ui::MainQueue::isMainThread());
                EXPECT_EQ(n.object, nullptr);
                ++notifications;
                alertsAtNotification = presentedAlerts(*screen).size();
            });
    }

    void TearDown() override
    {
        observer.reset();
        ui_test::closeAllDialogs(screen.get());
        // Let delayed hides and closing movements that hold the screen or a
        // picker end while the window is still there.
        ui_test::settle(600);
        if (window)
            window->hide();
        kit::Settings::install(m_savedSettings);
    }

    kit::ui::View* mask() { return screen->maskIndicator(); }
    bool busy() { return !mask()->isHidden() && screen->indicatorView()->isAnimating(); }

    bool waitForAlerts(size_t count, int ms = 20000)
    {
        return QTest::qWaitFor([&] { return presentedAlerts(*screen).size() >= count; }, ms);
    }
    // Waits until the newest dialog shows this message.
    bool waitForAlertSaying(const std::string& message, int ms = 20000)
    {
        return QTest::qWaitFor([&] {
            auto alerts = presentedAlerts(*screen);
            return !alerts.empty() && alerts.back()->message() == std::optional<std::string>(message);
        }, ms);
    }
    kit::ui::AlertController* topAlert() { return ui_test::presentedAlert(*screen); }

    kit::ui::ImagePickerController* picker()
    {
        return dynamic_cast<kit::ui::ImagePickerController*>(screen->presentedViewController());
    }

    testing_support::ScopedUserDirectories directories;
    std::shared_ptr<kit::ui::Window> window;
    std::shared_ptr<KWGainWordViewController> screen;
    kit::ui::NotificationObserver observer;
    int notifications = 0;
    size_t alertsAtNotification = 0;

private:
    kit::Settings m_savedSettings;
};

} // namespace capture_test
