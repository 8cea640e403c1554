/*
 * Holds work back until the modal loops on the window thread have returned, and can make them
 * return. AfterModalLoops runs work at once or queues it, and a timer then calls RunWaiting, which
 * empties the queue in order as soon as no loop runs. Polling is needed because closing a window
 * only asks its loop to end; the functions under it still have to unwind.
 */
#include "console/controls/ModalLoops.h"

#include <deque>
#include <utility>

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include "console/controls/ZTLDialog.h"
#include "platform/MessageBox.h"

namespace ravelo {

namespace {

// The context is tested just before the work runs; one that is null by then, as after its
// destruction, drops the work.
struct SWork {
    QPointer<QObject> context;
    std::function<void()> work;
    bool endLoops = false;
};

int g_mainLoopDepth = 0;
// Set while waiting work runs: what waits then was asked for after it.
bool g_runningWork = false;
std::deque<SWork>& Waiting()
{
    static std::deque<SWork> waiting;
    return waiting;
}

// How often the waiting work looks whether the loops have returned.
constexpr int kPollMs = 10;

void RunWaiting();

QTimer& PollTimer()
{
    // Owned by the application: it goes with it, with whatever still waits.
    static QPointer<QTimer> timer;
    if (timer.isNull()) {
        timer = new QTimer(QCoreApplication::instance());
        timer->setInterval(kPollMs);
        QObject::connect(timer.data(), &QTimer::timeout, [] { RunWaiting(); });
        QObject::connect(timer.data(), &QObject::destroyed, [] { Waiting().clear(); });
    }
    return *timer;
}

// Looks at the whole queue, not just its head: an entry that ends loops may stand behind one that
// would wait for them.
bool AnyEndsLoops()
{
    for (const SWork& w : Waiting())
        if (w.endLoops)
            return true;
    return false;
}

void RunWaiting()
{
    std::deque<SWork>& waiting = Waiting();
    while (!waiting.empty()) {
        // Tested again before each entry, since the one before may have changed what is open. On
        // return the timer keeps running and tries again.
        if (IsInModalLoop()) {
            if (AnyEndsLoops())
                EndModalLoops();
            return;
        }
        SWork next = std::move(waiting.front());
        // Removed before it runs, so a queue change made by the work itself cannot disturb this
        // entry.
        waiting.pop_front();
        if (!next.context.isNull()) {
            struct SRunning {
                SRunning() { g_runningWork = true; }
                ~SRunning() { g_runningWork = false; }
            } running;
            next.work();
        }
    }
    PollTimer().stop();
}

}  // namespace

void SetMainLoopDepth(int depth) { g_mainLoopDepth = depth; }

bool IsInModalLoop()
{
    return QApplication::activeModalWidget() != nullptr || QApplication::activePopupWidget() != nullptr ||
           !CZTLDialog::GetOpenModalDialogs().empty() || QThread::currentThread()->loopLevel() > g_mainLoopDepth;
}

void EndModalLoops()
{
    while (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
        // A pop-up that stays active after close would otherwise keep this loop going forever.
        if (QApplication::activePopupWidget() == popup)
            break;
    }
    // Newest first, as each one's loop returns in turn; a bounded walk, since a window may refuse.
    for (int i = 0; i < 64; ++i) {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr)
            break;
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->done(dynamic_cast<CZTLDialog*>(dialog) != nullptr ? IDCANCEL : QDialog::Rejected);
        else
            modal->close();
        // A window that is still the active modal one is hidden, so that the walk can reach the
        // next.
        if (QApplication::activeModalWidget() == modal)
            modal->hide();
    }
}

void AfterModalLoops(QObject* context, std::function<void()> work, bool endLoops)
{
    // Even with no loop open, new work queues behind waiting entries to keep the order.
    if (Waiting().empty() && !IsInModalLoop()) {
        work();
        return;
    }
    Waiting().push_back({context, std::move(work), endLoops});
    if (endLoops)
        EndModalLoops();
    if (!PollTimer().isActive())
        PollTimer().start();
}

void AfterWaitingWork(QObject* context, std::function<void()> work)
{
    if (!HasWorkAfterModalLoops()) {
        work();
        return;
    }
    // The timer needs no start here, as the entries already waiting were queued with it running.
    Waiting().push_back({context, std::move(work), false});
}

bool HasWorkAfterModalLoops() { return !g_runningWork && !Waiting().empty(); }

}  // namespace ravelo
