#pragma once
// The modal loops on the window thread's stack: dialogs' and message boxes' exec, menus, drags and
// the nested event loops of bounded waits. Code that deletes windows or data while one of them
// runs frees what the function under that loop still uses, so such work waits here until the
// loops have returned, in the order it was asked for.
//
// GUI thread only.

#include <functional>

class QObject;

namespace ravelo {

// The loop depth of the window thread's own loop: 1 while the application's exec runs it, 0 (the
// default) where events are pumped by hand, as in tests. Deeper loops are modal ones.
void SetMainLoopDepth(int depth);
// Whether a modal loop runs: a modal window or pop-up is shown, or an event loop runs inside the
// main one (also one whose window has closed and whose exec has not returned yet).
bool IsInModalLoop();
// Ends the open modal dialogs (cancelled, without their own questions), message boxes (no answer:
// IDCANCEL), modal windows and pop-ups. Their loops return once the stack unwinds to them.
void EndModalLoops();
// Runs work once no modal loop runs and everything asked for earlier has run: at once when that is
// so now, else later from the main loop. With endLoops the loops that are open meanwhile are ended
// (what a stop needs); without, they are waited for. Dropped when context is destroyed first.
void AfterModalLoops(QObject* context, std::function<void()> work, bool endLoops = false);
// Runs work at once, or behind the work that waits in AfterModalLoops, so that it keeps its order.
void AfterWaitingWork(QObject* context, std::function<void()> work);
// Whether work asked for earlier waits in AfterModalLoops (false inside that work itself).
bool HasWorkAfterModalLoops();

}  // namespace ravelo
