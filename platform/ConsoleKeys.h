#pragma once
// Key presses on the controlling terminal of standard input, without echo or line buffering.
// Without a terminal: no key is waiting and reading gives -1.

namespace ravelo::platform {

// Non-zero when a key press can be read at once.
int ConsoleKeyWaiting();
// The next byte typed, waiting for one; -1 without a terminal or at its end.
int ConsoleReadKey();

}  // namespace ravelo::platform
