/*
 * Posts function objects to the application object's thread with Qt's queued invocation, so they
 * run from its event loop in order. Delayed work first moves to that thread and then starts a
 * single-shot timer there. Without an application object there is no event loop, so work is logged
 * and dropped.
 */
#include "kit/ui/MainQueue.h"

#include "kit/Log.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

namespace kit::ui {

void MainQueue::async(std::function<void()> work)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application) {
        kit::log("kit: the main queue needs a running application; work dropped");
        return;
    }
    QMetaObject::invokeMethod(application, [work = std::move(work)] { work(); }, Qt::QueuedConnection);
}

void MainQueue::after(double seconds, std::function<void()> work)
{
    // The timer is started on the main thread, whose event loop runs it.
    int milliseconds = qMax(0, qRound(seconds * 1000));
    async([milliseconds, work = std::move(work)]() mutable {
        QTimer::singleShot(milliseconds, Qt::PreciseTimer, QCoreApplication::instance(), std::move(work));
    });
}

bool MainQueue::isMainThread()
{
    QCoreApplication* application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

} // namespace kit::ui
