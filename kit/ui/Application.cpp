/*
 * Runs an application on Qt. applicationMain builds the QApplication, reads launch options from
 * the environment and calls launch on the one shared Application. launch makes the delegate
 * through the class registry, loads the main interface into the delegate's window and shows it.
 * After a successful launch, watchStates maps Qt's application-state changes and the quit signal
 * onto the delegate's callbacks, reading the delegate anew at each signal so that clearing it
 * silences them. When the event loop ends, the delegate is dropped and deferred deletions run
 * while the QApplication still exists.
 */
#include "kit/ui/Application.h"

#include "kit/Log.h"
#include "kit/ui/ClassRegistry.h"
#include "kit/ui/Font.h"
#include "kit/ui/Window.h"

#include <QApplication>
#include <QFileInfo>

#include <cstdlib>

namespace kit::ui {

Application& Application::shared()
{
    static Application application;
    return application;
}

LaunchOptions Application::launchOptionsFromEnvironment()
{
    // Stays empty when neither variable holds a non-empty value; when both do, the later one,
    // XDG_ACTIVATION_TOKEN, overwrites the first under the same key.
    LaunchOptions options;
    // Launchers pass a start-up notification to the program they start.
    for (const char* name : {"DESKTOP_STARTUP_ID", "XDG_ACTIVATION_TOKEN"})
        if (const char* value = std::getenv(name); value && *value)
            options["startupNotificationId"] = value;
    return options;
}

std::optional<Error> Application::launch(const std::string& delegateClassName, const LaunchOptions& options,
                                         const std::string& mainInterface)
{
    // Null both for an unknown name and for a registered class that is not an ApplicationDelegate,
    // since make casts dynamically.
    auto delegate = ClassRegistry::shared().make<ApplicationDelegate>(delegateClassName);
    if (!delegate)
        return Error {"Application", 1, "\"" + delegateClassName + "\" is not a registered application delegate class"};
    auto loaded = MainInterface::load(mainInterface);
    if (auto* error = std::get_if<Error>(&loaded))
        return *error;
    // Stored only after both steps succeeded; on either error the shared application keeps its
    // previous delegate and no watching starts.
    m_delegate = delegate;
    auto window = std::get<std::shared_ptr<Window>>(loaded);
    delegate->setWindow(window);
    // The delegate may replace the window while launching, so the window shown is read back
    // afterwards; the bool it answers is not used.
    delegate->didFinishLaunchingWithOptions(*this, options);
    if (auto shown = delegate->window())
        shown->makeKeyAndVisible();
    // Called after every successful launch, but it connects only once.
    watchStates();
    return std::nullopt;
}

void Application::watchStates()
{
    // m_watching is set only once the connections are made, so without a QApplication a later call
    // can still connect.
    if (m_watching || !qApp)
        return;
    m_watching = true;
    // Shared by every copy of the lambda, because Qt's signal carries only the new state.
    auto previous = std::make_shared<Qt::ApplicationState>(QGuiApplication::applicationState());
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, qApp, [this, previous](Qt::ApplicationState state) {
        Qt::ApplicationState was = *previous;
        *previous = state;
        // The local copy keeps the delegate alive through these callbacks even if one of them
        // clears the application's delegate.
        auto delegate = m_delegate;
        if (!delegate)
            return;
        // Hidden and suspended both count as background. Example: Active to Hidden calls
        // willResignActive then didEnterBackground; Hidden to Active calls willEnterForeground
        // then didBecomeActive; Inactive to Active calls only didBecomeActive.
        bool wasHidden = was == Qt::ApplicationHidden || was == Qt::ApplicationSuspended;
        bool isHidden = state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended;
        if (was == Qt::ApplicationActive && state != Qt::ApplicationActive)
            delegate->applicationWillResignActive(*this);
        if (isHidden && !wasHidden)
            delegate->applicationDidEnterBackground(*this);
        if (wasHidden && !isHidden)
            delegate->applicationWillEnterForeground(*this);
        if (state == Qt::ApplicationActive && was != Qt::ApplicationActive)
            delegate->applicationDidBecomeActive(*this);
    });
    // Runs as the event loop ends, before applicationMain clears the delegate.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, [this] {
        if (auto delegate = m_delegate)
            delegate->applicationWillTerminate(*this);
    });
}

int applicationMain(int argc, char** argv, const std::optional<std::string>& principalClassName,
                    const std::string& delegateClassName)
{
    // An empty name counts as no name.
    if (principalClassName && !principalClassName->empty()) {
        kit::log("kit: no application class but the default one is supported (\"" + *principalClassName + "\")");
        return 1;
    }
    // Read before Qt takes the start-up notification out of the environment.
    LaunchOptions options = Application::launchOptionsFromEnvironment();
    static int arguments = argc; // QApplication keeps a reference to it
    // Reassigned on each call, because the static's initializer runs only on the first.
    arguments = argc;
    QApplication application(arguments, argv);
    // The executable's file name without its directory names the desktop file; "application" when
    // argv is empty.
    QString program = argc > 0 ? QFileInfo(QString::fromLocal8Bit(argv[0])).fileName() : QStringLiteral("application");
    QGuiApplication::setDesktopFileName(program);
    QApplication::setFont(Font::systemFontOfSize(14).toQFont());
    if (auto error = Application::shared().launch(delegateClassName, options)) {
        kit::log(error->describe());
        return 1;
    }
    int status = QApplication::exec();
    // The window and its screens go while Qt is still there.
    Application::shared().setDelegate(nullptr);
    // Objects released with deleteLater would otherwise wait for an event loop that no longer
    // runs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return status;
}

} // namespace kit::ui
