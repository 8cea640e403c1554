#pragma once
// Starting another program that lives on without this one (the shell's "open" of a program file).

#include <string>
#include <vector>

#include "platform/Expected.h"

namespace ravelo::platform {

// Starts the program file with one parameter text (none when empty) in the working folder, as a
// process of its own session that this process never waits for. Fails when the file is no
// executable file or the process cannot be made; a failure of the program itself is not seen.
Expected<void> StartDetachedProgram(const std::string& program, const std::string& parameters,
                                    const std::string& folder);
// The same with the parameters as separate arguments, each passed as it is (no shell, no
// splitting): a text that came from a peer stays one argument whatever it holds.
Expected<void> StartDetachedProgram(const std::string& program, const std::vector<std::string>& arguments,
                                    const std::string& folder);

}  // namespace ravelo::platform
