/*
 * Launches the application through its registered delegate class and checks the shell it builds.
 * The shell is a tab bar controller with three navigation tabs, a phone-shaped window that follows
 * resizes, and a default status bar. Each test gets a fresh launch through the `Shell` fixture,
 * and the fixture's restorer puts the previous delegate back afterwards. Lifecycle calls and
 * memory warnings must leave the shell unchanged, and an unknown delegate class name must fail to
 * launch. A last test runs the program entry with an invalid access key id in the environment and
 * expects exit status 2 and a single line on stderr.
 */
#include "app/AppDelegate.h"
#include "app/ApplicationClasses.h"
#include "app/KWNavigationController.h"
#include "app/KWSettingsViewController.h"
#include "app/KWTabbarController.h"
#include "app/ProgramEntry.h"
#include "kit/ui/ClassRegistry.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/TabBar.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempDirectory.h"
#include "tests/ui/UiTestSupport.h"

#include <QScreen>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace {

using testing_support::ScopedEnvironment;

// Launches the application from the real main interface description, as the
// program entry does, and restores the previous delegate afterwards.
class Shell : public testing::Test {
protected:
    // Registers the application's classes so that `launch` can find the delegate from its class
    // name string.
    void SetUp() override { registerApplicationClasses(); }

    std::shared_ptr<AppDelegate> launch(const kit::ui::LaunchOptions& options = {})
    {
        // The delegate is named by the string from `stringFromClass`, which is the lookup that
        // fails in `UnknownDelegateClassFailsToLaunch`.
        auto error = kit::ui::Application::shared().launch(kit::ui::stringFromClass<AppDelegate>(), options);
        // A failed launch is recorded but does not stop the test, so the caller's null check on
        // the returned delegate is what ends the test.
        EXPECT_FALSE(error) << (error ? error->describe() : std::string());
        // Yields null if the installed delegate is not an `AppDelegate`.
        return std::dynamic_pointer_cast<AppDelegate>(kit::ui::Application::shared().delegate());
    }

    // Built before each test and destroyed after it, so the launched window is hidden and the
    // earlier delegate comes back even when an assertion fails.
    ui_test::ApplicationDelegateRestorer restorer;
};

TEST_F(Shell, DelegateClassIsNamedAppDelegate)
{
    EXPECT_EQ(kit::ui::stringFromClass<AppDelegate>(), "AppDelegate");
}

TEST_F(Shell, WindowRootIsTheTabBarWithThreeNavigationTabs)
{
    auto delegate = launch();
    ASSERT_NE(delegate, nullptr);
    ASSERT_NE(delegate->window(), nullptr);
    EXPECT_TRUE(delegate->window()->isVisible());
    auto* tabs = dynamic_cast<KWTabbarController*>(delegate->window()->rootViewController().get());
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->viewControllers().size(), 3u);

    // Tab labels and screen titles differ for the first two tabs but are the same for the third.
    const std::vector<std::string> tabTitles = {"取字", "文档", "设置"};
    const std::vector<std::string> screenTitles = {"Capture Words", "Latest Documentes", "设置"};
    for (size_t i = 0; i < 3; ++i) {
        auto* navigation = dynamic_cast<KWNavigationController*>(tabs->viewControllers()[i].get());
        ASSERT_NE(navigation, nullptr) << "tab " << i;
        EXPECT_EQ(tabs->tabBar()->titleAt(int(i)), tabTitles[i]);
        EXPECT_FALSE(tabs->tabBar()->buttonAt(int(i))->icon().isNull()) << "tab " << i << " has its icon";
        // Choosing the tab, as a user would, loads its screen, which sets its title.
        QTest::mouseClick(tabs->tabBar()->buttonAt(int(i)), Qt::LeftButton);
        // The click must change the selection to this tab before the screen's title is checked.
        EXPECT_EQ(tabs->selectedIndex(), int(i));
        ASSERT_NE(navigation->topViewController(), nullptr);
        EXPECT_EQ(navigation->topViewController()->title(), screenTitles[i]);
        EXPECT_EQ(navigation->navigationBar()->title(), screenTitles[i]);
        // The navigation bar shows the same title as the top screen, and that screen has been told
        // it appeared.
        EXPECT_TRUE(navigation->topViewController()->isAppeared());
    }
    // Only the third tab is checked for its concrete screen class.
    EXPECT_NE(dynamic_cast<KWSettingsViewController*>(
                  dynamic_cast<KWNavigationController*>(tabs->viewControllers()[2].get())->topViewController()),
              nullptr);
}

TEST_F(Shell, WindowOpensAtAPhoneSizeAndResizes)
{
    auto delegate = launch();
    ASSERT_NE(delegate, nullptr);
    auto window = delegate->window();
    // 390 x 844 points, or smaller in the same proportions on a small screen.
    QRect available = window->screen()->availableGeometry();
    EXPECT_GT(window->height(), window->width());
    // 844 / 390 is about 2.164, and a 0.03 tolerance allows for rounding when the window is scaled
    // down.
    EXPECT_NEAR(double(window->height()) / window->width(), 844.0 / 390.0, 0.03);
    // The window may exceed 844 only if the screen's available height is larger.
    EXPECT_LE(window->height(), std::max(844, available.height()));
    // The exact size is checked only on screens that are at least 900 high, where no scaling is
    // needed.
    if (available.height() >= 900) {
        EXPECT_EQ(window->size(), QSize(390, 844));
    }
    auto* tabs = dynamic_cast<KWTabbarController*>(window->rootViewController().get());
    window->resize(600, 700);
    ui_test::settle();
    EXPECT_EQ(tabs->view()->width(), 600);
    // The tab bar sits at the bottom, so with a height of 700 its top is 700 minus the fixed bar
    // height.
    EXPECT_EQ(tabs->tabBar()->frame().y, 700 - kit::ui::TabBar::barHeight);
    EXPECT_EQ(tabs->tabBar()->width(), 600);
}

TEST_F(Shell, StatusBarStaysDefaultUnderEveryTab)
{
    auto delegate = launch();
    ASSERT_NE(delegate, nullptr);
    auto* tabs = dynamic_cast<KWTabbarController*>(delegate->window()->rootViewController().get());
    ASSERT_NE(tabs, nullptr);
    for (int i = 0; i < int(tabs->viewControllers().size()); ++i) {
        tabs->setSelectedIndex(i);
        // The tab bar hands status bar style to the selected tab's navigation controller.
        EXPECT_EQ(tabs->childViewControllerForStatusBarStyle(), tabs->viewControllers()[size_t(i)].get());
        EXPECT_EQ(delegate->window()->statusBarStyle(), kit::ui::StatusBarStyle::Default) << "tab " << i;
    }
    // A navigation controller made outside any launch also reports style value 0.
    EXPECT_EQ(static_cast<long>(KWNavigationController().preferredStatusBarStyle()), 0);
}

TEST_F(Shell, LaunchWithOptionsIsAPlainLaunch)
{
    AppDelegate plain;
    // The delegate's launch callback returns true both with no options and with a startup
    // notification id.
    EXPECT_TRUE(plain.didFinishLaunchingWithOptions(kit::ui::Application::shared(), {}));
    EXPECT_TRUE(plain.didFinishLaunchingWithOptions(kit::ui::Application::shared(),
                                                    {{"startupNotificationId", "launcher-1234_TIME0"}}));

    // Started by a launcher: the options come from the environment, and the
    // window comes up just as without them.
    auto options = [] {
        // The variable is set only inside the lambda, so it is restored before the launch while
        // the options read from it stay in `options`.
        ScopedEnvironment launcher("DESKTOP_STARTUP_ID", "launcher-1234_TIME0");
        return kit::ui::Application::launchOptionsFromEnvironment();
    }();
    EXPECT_EQ(options.at("startupNotificationId"), "launcher-1234_TIME0");
    auto delegate = launch(options);
    ASSERT_NE(delegate, nullptr);
    ASSERT_NE(delegate->window(), nullptr);
    EXPECT_TRUE(delegate->window()->isVisible());
    auto* tabs = dynamic_cast<KWTabbarController*>(delegate->window()->rootViewController().get());
    ASSERT_NE(tabs, nullptr);
    // Launching with options still starts on the first tab.
    EXPECT_EQ(tabs->selectedIndex(), 0);
    EXPECT_EQ(tabs->viewControllers().size(), 3u);
}

TEST_F(Shell, LaterStatesAndMemoryWarningsChangeNothing)
{
    auto delegate = launch();
    ASSERT_NE(delegate, nullptr);
    auto window = delegate->window();
    auto root = window->rootViewController();
    auto* tabs = dynamic_cast<KWTabbarController*>(root.get());
    tabs->setSelectedIndex(2);
    auto settings = dynamic_cast<KWNavigationController*>(tabs->viewControllers()[2].get())->topViewController();
    auto& application = kit::ui::Application::shared();
    // Runs the four lifecycle callbacks in the order of a trip to the background and back.
    delegate->applicationWillResignActive(application);
    delegate->applicationDidEnterBackground(application);
    delegate->applicationWillEnterForeground(application);
    delegate->applicationDidBecomeActive(application);
    tabs->didReceiveMemoryWarning();
    settings->didReceiveMemoryWarning();
    // Neither the window nor the root controller may be replaced by the callbacks or warnings.
    EXPECT_EQ(delegate->window(), window);
    EXPECT_EQ(window->rootViewController(), root);
    // The memory warning must not unload the settings screen's view.
    EXPECT_TRUE(settings->isViewLoaded());
    EXPECT_EQ(settings->title(), "设置");
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(Shell, UnknownDelegateClassFailsToLaunch)
{
    // Launch by a class name that was never registered.
    auto error = kit::ui::Application::shared().launch("NoSuchDelegate", {});
    ASSERT_TRUE(error);
    // The error description must name the missing class.
    EXPECT_NE(error->description.find("NoSuchDelegate"), std::string::npos);
}

TEST(ProgramEntry, BadSettingIsOneLineAndStatusTwo)
{
    ui_test::application();
    testing_support::ScopedUserDirectories directories;
    // Wrapping each variable in an optional lets the test restore the environment right after the
    // run, before any expectation can end the test.
    std::optional<ScopedEnvironment> host(std::in_place, "WORDCAPTURE_HOST", "127.0.0.1:9");
    // The access key id is the setting whose name the error message is expected to contain.
    std::optional<ScopedEnvironment> id(std::in_place, "WORDCAPTURE_ACCESS_KEY_ID", "NOT-HEX");
    std::optional<ScopedEnvironment> secret(std::in_place, "WORDCAPTURE_SECRET_ACCESS_KEY", std::string(32, 'a'));
    char program[] = "wordcapture";
    char* argv[] = {program, nullptr};
    // Stderr is captured around the run so its lines can be counted.
    testing::internal::CaptureStderr();
    int status = runApplication(1, argv);
    std::string err = testing::internal::GetCapturedStderr();
    host.reset();
    id.reset();
    secret.reset();
    EXPECT_EQ(status, 2);
    // Exactly one newline means the error is reported on one line.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("access_key_id"), std::string::npos) << err;
}

} // namespace
