#pragma once
// The files a data folder starts with, installed beside the server program: the print templates
// of "PrintTemplates" go into "Print/A4" and "Print/Letter" of the data folder, the track layouts
// of "TrackLayouts" (layout files and their pictures) into "Tracks". Each is copied only where
// that folder holds no file of its name yet, so an operator's own files stay.
//
// Threads: the server's start, before the kernel runs.

#include <string>

namespace ravelo {

// The number of templates copied; failures are traced and passed over.
int SeedDefaultPrintTemplates(const std::string& programFolder, const std::string& dataFolder);
// The number of layout files and pictures copied; failures are traced and passed over.
int SeedDefaultTrackLayouts(const std::string& programFolder, const std::string& dataFolder);

}  // namespace ravelo
