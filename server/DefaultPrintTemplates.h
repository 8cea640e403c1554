#pragma once
// The print templates a data folder starts with: those installed in "PrintTemplates" beside the
// server program are copied into "Print/A4" and "Print/Letter" of the data folder, each only
// where that folder holds no file of its name yet, so an operator's own templates stay.
//
// Threads: the server's start, before the kernel runs.

#include <string>

namespace ravelo {

// The number of templates copied; failures are traced and passed over.
int SeedDefaultPrintTemplates(const std::string& programFolder, const std::string& dataFolder);

}  // namespace ravelo
