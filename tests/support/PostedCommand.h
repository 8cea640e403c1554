#pragma once
// A test console's click or command, posted to the console's loop as the operator's arrives, and
// the condition its script waits on before the next step: the command has returned and every
// dialog it closed has left its loop, or a dialog it opened runs a loop of its own (the next step
// acts in that one).

#include <functional>
#include <memory>
#include <utility>

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "console/controls/ZTLDialog.h"

namespace ravelo::test {

// False while one of the console's modal dialogs is closed but its loop has not yet returned: the
// code after that loop (the next dialog of a repeating wizard, the closing journal line) is still to run.
inline bool DialogLoopsEnded()
{
    for (const CZTLDialog* d : CZTLDialog::GetOpenModalDialogs())
        if (!d->isVisible())
            return false;
    return true;
}

// False while a one-shot timer of the window's own (a page's delayed update) is still to fire.
inline bool OwnTimersRun(const QWidget* window)
{
    if (window != nullptr)
        for (const QTimer* timer : window->findChildren<QTimer*>(Qt::FindDirectChildrenOnly))
            if (timer->isSingleShot() && timer->isActive())
                return false;
    return true;
}

// Posts `command` to `context`; the condition holds once it has settled (above), or at once when
// `context` went before the command ran.
inline std::function<bool()> PostCommand(QObject* context, std::function<void()> command)
{
    struct SState {
        QPointer<QObject> context;
        QPointer<QWidget> modal;  // the modal window the command was posted under
        bool ran = false;
        bool returned = false;
    };
    auto state = std::make_shared<SState>();
    state->context = context;
    state->modal = QApplication::activeModalWidget();
    QTimer::singleShot(0, context, [state, command = std::move(command)] {
        state->ran = true;
        command();
        state->returned = true;
    });
    return [state] {
        if (!state->ran)
            return state->context == nullptr;
        if (state->returned)
            return DialogLoopsEnded();
        QWidget* modal = QApplication::activeModalWidget();
        return modal != nullptr && modal != state->modal && modal->isVisible();
    };
}

// A button's click posted as above; settled at once when the button has gone.
inline std::function<bool()> PostClick(QAbstractButton* button)
{
    QPointer<QAbstractButton> held = button;
    return PostCommand(button, [held] {
        if (held != nullptr)
            held->click();
    });
}

}  // namespace ravelo::test
