#pragma once
// The texts that the Strevon and multiloop writers share: the flag letter of
// a run and a text made fit for a field of a record line.
//
// Thread: any; no state.

#include <cstdint>
#include <string>

namespace ravelo {

// The letter of a flag type and special flag: type 0 warm-up "U", 1 green
// "G", 2 and 3 yellow "Y", 4 red "R"; the special flags 1 white "W", 2 finish
// "K", 3 extra "C" win over the type; anything else ' '.
char FeedFlagLetter(uint32_t flagType, uint32_t special);

// The text with CR and LF as blanks, so that it never breaks a record line;
// latin writes it in Windows-1252 with '?' for what that lacks, else it stays
// UTF-8.
std::string FeedFieldText(std::string text, bool latin);

}  // namespace ravelo
