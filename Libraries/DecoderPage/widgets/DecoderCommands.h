#pragma once
// The device commands the decoder list and the timeline list box share, each after its Yes/No
// question: 31001 reconnect (an inactive port of a lost decoder made active), 32005 switch
// firmware, 32008 clear memory, 32009 reset, 32010 power off, 32011 power off all. GUI thread.

#include <cstdint>
#include <string>
#include <vector>

namespace ravelo {

class CDMComm;
class CDMDecoder;

// Yes/No with a warning icon, No the default.
inline constexpr uint32_t kDecoderWarningBox = 0x134;
// Yes/No with a question icon, No the default, top-most.
inline constexpr uint32_t kDecoderQuestionBox = 0x40124;

// True when the operator answered Yes.
bool ConfirmDecoderCommand(const std::string& text, const std::string& caption, uint32_t type);

// Runs one of the shared commands for the selected decoder (null: none); 32011 powers off every
// decoder of all, which the question asks for. False for any other command.
bool RunDeviceCommand(CDMComm& comm, unsigned command, const CDMDecoder* selected, const std::vector<uint32_t>& all);

}  // namespace ravelo
