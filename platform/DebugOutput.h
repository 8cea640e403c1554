#pragma once
// The debugger output channel. Where its texts go is read once from the
// environment, on the first write:
//   RAVELO_DEBUG_LOG=<file>   appended to that file (created when missing)
//   RAVELO_DEBUG=stderr       written to the standard error stream
//   neither                   dropped
// RAVELO_DEBUG_LOG wins when both are set; a file that cannot be opened drops
// the texts. Thread-safe; each text is written with one call.

#include <string>

namespace ravelo::platform {

void WriteDebugOutput(const std::string& text);
// Whether a text written now goes anywhere, so that callers can skip formatting what would be
// dropped.
bool HasDebugOutput();

}  // namespace ravelo::platform
