#pragma once
// The print engine's dialogs in the dialog library: the print template dialog for a print
// command, on the console's one print preview; a factory registered before stays.
//
// Threads: the window thread only.

namespace ravelo {

void RegisterPrintingDialogs();

}  // namespace ravelo
