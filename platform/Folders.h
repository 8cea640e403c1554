#pragma once

#include <string>
#include <string_view>

#include "platform/Expected.h"

namespace ravelo::platform {

// Every folder below ends with '/'.

// Folder of the running program file (/proc/self/exe); empty when it cannot be read.
std::string ProgramFolder();

// The entry at path is the running program's file (the same file, under any name; a symbolic
// link is followed only with followLink). False when either cannot be looked at.
bool IsRunningProgramFile(const std::string& path, bool followLink);

// The shared data folder: RAVELO_DATA_DIR (platform/Overrides.h), else $XDG_DATA_HOME/<name>, else
// ~/.local/share/<name>. Every missing level is created. False with error set when no folder can be
// named or created.
bool SharedDataFolder(const std::string& name, std::string& folder, std::string& error);

// The user's documents folder: $XDG_DOCUMENTS_DIR, else its entry in the user-dirs.dirs file of
// the configuration folder, else the home folder; a named folder that does not exist is passed
// over. Empty when none is known.
std::string DocumentsFolder();

// Creates each level of a folder path in turn; a level that exists already is no error.
bool CreateFolderLevels(const std::string& path, std::string& error);

// Creates one folder; one that exists already is no error, anything else of that name is
// (ENOTDIR). Allocates nothing, so that the fatal-signal path can use it.
Expected<void> CreateFolder(const char* path, unsigned mode = 0755);

// folder, a '/' unless folder is empty or ends with one, and name. JoinPath(folder, "") is the
// folder with its trailing '/'.
std::string JoinPath(std::string_view folder, std::string_view name);

}  // namespace ravelo::platform
