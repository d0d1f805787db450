/*
 * Tests launching the shared Application with a delegate class named by string and an interface
 * description read from a JSON file. The fixture registers RecordingDelegate so launch can build
 * it by name, clears the file-level journal, and writes each description into a temporary
 * directory. The delegate appends each callback to the journal. The tests check three things: the
 * window is loaded before the delegate hears of the launch and is shown after it; Qt application
 * state changes become the delegate's lifecycle calls; and a missing description file is an error
 * that names it.
 */
#include "kit/ui/Application.h"
#include "kit/ui/ClassRegistry.h"
#include "tests/support/TempDirectory.h"
#include "tests/ui/UiTestSupport.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

// Fontconfig keeps a cache for the life of the process that it never frees;
// the leak checker of the sanitizer build is told to ignore it.
extern "C" const char* __lsan_default_suppressions()
{
    // Each suppression is one line; this one matches leaks whose stack passes through the
    // fontconfig library.
    return "leak:libfontconfig.so\n";
}

namespace {

// The application makes the delegate itself from its class name, so the test cannot hand it a
// reference. The delegate writes to this global instead.
std::vector<std::string> journal;

// A delegate that writes down what the application tells it.
class RecordingDelegate : public kit::ui::ApplicationDelegate {
public:
    bool didFinishLaunchingWithOptions(kit::ui::Application&, const kit::ui::LaunchOptions& options) override
    {
        journal.push_back("launched with " + std::to_string(options.size()) + " options, window "
                          + (m_window && !m_window->isVisible() ? "loaded" : "missing"));
        return true;
    }
    void applicationWillResignActive(kit::ui::Application&) override { journal.push_back("willResignActive"); }
    void applicationDidEnterBackground(kit::ui::Application&) override { journal.push_back("didEnterBackground"); }
    void applicationWillEnterForeground(kit::ui::Application&) override { journal.push_back("willEnterForeground"); }
    void applicationDidBecomeActive(kit::ui::Application&) override { journal.push_back("didBecomeActive"); }
    std::shared_ptr<kit::ui::Window> window() const override { return m_window; }
    void setWindow(std::shared_ptr<kit::ui::Window> window) override { m_window = std::move(window); }

private:
    std::shared_ptr<kit::ui::Window> m_window;
};

class ApplicationLaunch : public testing::Test {
protected:
    void SetUp() override
    {
        // Makes the class name "RecordingDelegate" resolvable by launch.
        KIT_REGISTER_CLASS(RecordingDelegate);
        journal.clear();
    }

    testing_support::TempDirectory temp;
    // Members are destroyed in reverse order, so the restorer goes before the temporary directory.
    ui_test::ApplicationDelegateRestorer restorer; // ends first
};

TEST_F(ApplicationLaunch, LoadsTheWindowBeforeTellingTheDelegateThenShowsIt)
{
    // The description asks for a 360 by 500 window titled "Test" whose root is a navigation
    // controller holding one plain screen.
    std::string description = temp.write(
        "interface.json", R"({"window":{"title":"Test","width":360,"height":500},)"
                          R"("rootViewController":{"class":"NavigationController","viewControllers":[{"class":"ViewController","title":"One"}]}})");
    // One launch option, so the journal reads "1 options".
    auto error = kit::ui::Application::shared().launch("RecordingDelegate", {{"startupNotificationId", "x"}}, description);
    ASSERT_FALSE(error) << error->describe();
    EXPECT_EQ(journal, std::vector<std::string> {"launched with 1 options, window loaded"});
    auto window = kit::ui::Application::shared().delegate()->window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(kit::ui::Application::shared().keyWindow(), window.get());
    EXPECT_EQ(window->windowTitle(), "Test");
    // The root controller's view fills the window's described 360 by 500 size.
    EXPECT_EQ(window->rootViewController()->view()->size(), QSize(360, 500));
}

TEST_F(ApplicationLaunch, PassesTheApplicationStatesToTheDelegate)
{
    std::string description = temp.write("interface.json", R"({"rootViewController":{"class":"ViewController"}})");
    ASSERT_FALSE(kit::ui::Application::shared().launch("RecordingDelegate", {}, description));
    auto* app = qGuiApp;
    // The first switch to active is cleared from the journal so that only the transitions below
    // are compared.
    emit app->applicationStateChanged(Qt::ApplicationActive);
    journal.clear();
    emit app->applicationStateChanged(Qt::ApplicationHidden);
    emit app->applicationStateChanged(Qt::ApplicationActive);
    emit app->applicationStateChanged(Qt::ApplicationInactive);
    emit app->applicationStateChanged(Qt::ApplicationActive);
    // Each change maps as follows: active to hidden gives willResignActive then
    // didEnterBackground, hidden to active gives willEnterForeground then didBecomeActive, active
    // to inactive gives only willResignActive, and inactive to active gives only didBecomeActive.
    EXPECT_EQ(journal, (std::vector<std::string> {"willResignActive", "didEnterBackground", "willEnterForeground",
                                                  "didBecomeActive", "willResignActive", "didBecomeActive"}));
}

TEST_F(ApplicationLaunch, MissingDescriptionIsAnError)
{
    auto error = kit::ui::Application::shared().launch("RecordingDelegate", {}, temp.path() + "/absent.json");
    ASSERT_TRUE(error);
    // The error must name the file that could not be read.
    EXPECT_NE(error->description.find("absent.json"), std::string::npos);
}

} // namespace
