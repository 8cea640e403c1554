#pragma once

#include <string>

namespace ravelo::platform {

// Named objects (single-instance mutexes, program semaphores, the shared time base) become lock files
// in a per-user runtime folder and POSIX shared memory objects. Their names come from the object name
// with the RAVELO_OBJECT_PREFIX override in front (platform/Overrides.h).

// The runtime folder, with a trailing '/': RAVELO_RUNTIME_DIR, else $XDG_RUNTIME_DIR/ravelo, else
// /tmp/ravelo-<uid>. Created with mode 0700 when missing; refused (false, error set) when it is not a
// folder of this user, so that another user cannot plant or read our locks.
bool RuntimeFolder(std::string& folder, std::string& error);

// The object name with the prefix in front, made safe as one file name: every byte other than
// letters, digits, '_' and '-' (and '.' except in the first place) becomes "%XX", so distinct names
// stay distinct.
std::string ObjectFileName(const std::string& name);

// Full path of the lock file of an object name.
bool LockFilePath(const std::string& name, std::string& path, std::string& error);

// Name of the shared memory object of an object name: "/ravelo-<uid>-" and the file name form; the
// uid keeps the programs of different users apart, as the system's session-local names do.
std::string SharedMemoryName(const std::string& name);

}  // namespace ravelo::platform
