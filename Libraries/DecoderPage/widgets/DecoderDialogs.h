#pragma once
// The decoder dialogs behind the widgets' dialog opener: InstallDecoderDialogs registers their
// templates and texts (once) and installs the opener. GUI thread.

namespace ravelo {

void InstallDecoderDialogs();

}  // namespace ravelo
