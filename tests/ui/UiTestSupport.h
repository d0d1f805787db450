#pragma once

// Helpers for the widget tests: one QApplication for the whole program, the
// system version setting, and finding and pressing the buttons of the
// dialogs that are on screen.

#include "kit/Settings.h"
#include "kit/ui/AlertController.h"
#include "kit/ui/Application.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/Window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace ui_test {

inline QApplication& application()
{
    static int argc = 1;
    static char name[] = "test_ui";
    static char* argv[] = {name, nullptr};
    // Never deleted: widgets that outlive a test go with the process.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// Runs the event loop for a while (animations, queued work).
inline void settle(int milliseconds = 0)
{
    QTest::qWait(milliseconds);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Installs settings with the given system version for the life of the object.
class ScopedSystemVersion {
public:
    explicit ScopedSystemVersion(const std::string& version)
        : m_saved(*kit::Settings::current())
    {
        kit::Settings settings = m_saved;
        settings.systemVersion = version;
        kit::Settings::install(settings);
    }
    ~ScopedSystemVersion() { kit::Settings::install(m_saved); }
    ScopedSystemVersion(const ScopedSystemVersion&) = delete;
    ScopedSystemVersion& operator=(const ScopedSystemVersion&) = delete;

private:
    kit::Settings m_saved;
};

// The topmost dialog of the current kind presented above `from`.
inline kit::ui::AlertController* presentedAlert(kit::ui::ViewController& from)
{
    kit::ui::AlertController* found = nullptr;
    for (auto* p = from.presentedViewController(); p; p = p->presentedViewController())
        if (auto* alert = dynamic_cast<kit::ui::AlertController*>(p))
            found = alert;
    return found;
}

// The visible legacy dialog windows with the object name "AlertView" or
// "ActionSheet", oldest first.
inline std::vector<QWidget*> legacyDialogs(const char* objectName)
{
    std::vector<QWidget*> found;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && widget->objectName() == QLatin1String(objectName))
            found.push_back(widget);
    return found;
}

inline QWidget* onlyLegacyDialog(const char* objectName)
{
    auto found = legacyDialogs(objectName);
    return found.size() == 1 ? found.front() : nullptr;
}

// The visible push buttons of a dialog: their texts, in order of their
// "buttonIndex" (legacy) or "actionIndex" (current) property.
inline std::vector<std::string> buttonTitles(QWidget* dialog)
{
    std::vector<std::pair<long long, std::string>> buttons;
    for (auto* button : dialog->findChildren<QPushButton*>()) {
        QVariant index = button->property("buttonIndex");
        if (!index.isValid())
            index = button->property("actionIndex");
        if (index.isValid() && button->isVisibleTo(dialog))
            buttons.emplace_back(index.toLongLong(), button->text().toStdString());
    }
    std::sort(buttons.begin(), buttons.end());
    std::vector<std::string> titles;
    for (auto& [index, title] : buttons)
        titles.push_back(title);
    return titles;
}

// Clicks the visible button with this text, as a user would.
inline bool pressButton(QWidget* dialog, const std::string& title)
{
    if (!dialog)
        return false;
    for (auto* button : dialog->findChildren<QPushButton*>()) {
        if (button->isVisibleTo(dialog) && button->text().toStdString() == title) {
            QTest::mouseClick(button, Qt::LeftButton);
            return true;
        }
    }
    return false;
}

// Closes whatever dialogs a test left open, without answering them.
inline void closeAllDialogs(kit::ui::ViewController* root)
{
    if (root)
        while (root->presentedViewController())
            root->dismissViewControllerAnimated(false);
    for (const char* name : {"AlertView", "ActionSheet"})
        for (QWidget* dialog : legacyDialogs(name))
            dialog->hide();
}

// A window with a plain root screen, shown offscreen, and set as the
// application delegate's window.
class TestWindow {
public:
    TestWindow()
    {
        application();
        window = kit::ui::Window::create();
        root = std::make_shared<kit::ui::ViewController>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    ~TestWindow()
    {
        closeAllDialogs(root.get());
        window->hide();
    }
    std::shared_ptr<kit::ui::Window> window;
    std::shared_ptr<kit::ui::ViewController> root;
};

// Keeps the application delegate a test finds and puts it back at the end,
// after hiding the window of any delegate the test launched.
class ApplicationDelegateRestorer {
public:
    ApplicationDelegateRestorer()
    {
        application();
        m_saved = kit::ui::Application::shared().delegate();
    }
    ~ApplicationDelegateRestorer()
    {
        if (auto delegate = kit::ui::Application::shared().delegate())
            if (auto window = delegate->window())
                window->hide();
        kit::ui::Application::shared().setDelegate(m_saved);
        settle();
    }
    ApplicationDelegateRestorer(const ApplicationDelegateRestorer&) = delete;
    ApplicationDelegateRestorer& operator=(const ApplicationDelegateRestorer&) = delete;

private:
    std::shared_ptr<kit::ui::ApplicationDelegate> m_saved;
};

} // namespace ui_test
