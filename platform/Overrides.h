#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace ravelo::platform {

// Environment variables that replace what the process would otherwise read from the system.
// They let tests run several "computers" side by side on one machine; this is the one list of them.
//
//   RAVELO_COMPUTER_ID       computer id: decimal, or hexadecimal with a leading 0x
//   RAVELO_IPV4              IPv4 address "a.b.c.d" or "a.b.c.d/len"; without a length the netmask of
//                            the interface whose network holds the address, else 255.255.255.255.
//                            A loopback address here is this computer's only loopback address: a
//                            link from another one (127.0.0.2) counts as one from another computer
//   RAVELO_OBJECT_PREFIX     put in front of the names of named objects (lock files, shared memory)
//   RAVELO_KERNEL_PORT_BASE  replaces 51650 as the base of the kernel port numbers
//   RAVELO_TIME_PORT_BASE    replaces 52650 as the base of the time service port
//   RAVELO_DATA_DIR          the shared data folder (created when missing)
//   RAVELO_RUNTIME_DIR       the folder of the lock files (created when missing, mode 0700)
//   RAVELO_DISCOVERY_BROADCAST  "a.b.c.d": where server discovery broadcasts instead of
//                            255.255.255.255; tests set 127.255.255.255 so nothing leaves the machine
//   RAVELO_DISCOVERY_PORT    replaces 5701 as the discovery port (1 to 65535), so that tests running
//                            side by side do not hear each other
//   RAVELO_DISCOVERY_PASS_MS replaces 30000 as the launch pad's wait between two discovery passes
//                            (at least 100)
//   RAVELO_DATA_TIMER_MS     replaces 5000 as the data manager's timer period (at least 100)
//   RAVELO_DATA_SAVE_MS      replaces 60000 as the least time between the data manager's periodic saves
//   RAVELO_RESULT_TIMER_MS   replaces 200 as the result manager's timer period (at least 100)
//   RAVELO_PRACTICE_PORT     replaces 50020 as the practice feed's port (1 to 65535), so that two
//                            servers on one machine can each have theirs
//   RAVELO_APPFEED_PORT      replaces 50050 as the console's app feed port (0 to 65535; 0: a free port
//                            the system picks, which the feed reports)
//   RAVELO_APPFEED_STALL_MS  replaces 30000 as the time an app feed client may take nothing while data
//                            waits for it before it is closed (at least 100)
//   QUELTO_CA_FILE           QueltoSDK: the PEM certificate of the one CA whose appliance certificates it
//                            trusts; without it no appliance connection is verified
//   QUELTO_LOGIN_KEY         QueltoSDK: the 128-bit key of the login scramble, 32 hexadecimal digits
//                            (K0 to K3, eight digits each); the default is in README.md
//   RAVELO_HOST_NAME         the computer's host name (what discovery and the kernel link tell peers)
//   RAVELO_PDF_PRINTER       "<name>=<file>": a printer of that name exists, and what is printed on it
//                            is written as a PDF into the file (tests have no print system)
//   RAVELO_DECODER_STANDIN   "1": with the KOR connection the server registers no module 3 of its own,
//                            so that a test program linked to it plays module 3
//   RAVELO_SOUND_OUTPUT      "<file>": the passing beep writes its sound into this WAV file instead of the
//                            audio device; "none": there is no audio device
//   RAVELO_MESSAGE_BOX       "stderr": a program with windows writes its message boxes to stderr and
//                            answers them with their default button, as a program without a desktop does
//
// An empty value counts as unset.
inline constexpr const char* kEnvComputerId = "RAVELO_COMPUTER_ID";
inline constexpr const char* kEnvIpv4 = "RAVELO_IPV4";
inline constexpr const char* kEnvHostName = "RAVELO_HOST_NAME";
inline constexpr const char* kEnvMessageBox = "RAVELO_MESSAGE_BOX";
inline constexpr const char* kEnvDecoderStandIn = "RAVELO_DECODER_STANDIN";
inline constexpr const char* kEnvSoundOutput = "RAVELO_SOUND_OUTPUT";
inline constexpr const char* kEnvPdfPrinter = "RAVELO_PDF_PRINTER";
inline constexpr const char* kEnvObjectPrefix = "RAVELO_OBJECT_PREFIX";
inline constexpr const char* kEnvKernelPortBase = "RAVELO_KERNEL_PORT_BASE";
inline constexpr const char* kEnvTimePortBase = "RAVELO_TIME_PORT_BASE";
inline constexpr const char* kEnvDataDir = "RAVELO_DATA_DIR";
inline constexpr const char* kEnvRuntimeDir = "RAVELO_RUNTIME_DIR";
inline constexpr const char* kEnvDiscoveryBroadcast = "RAVELO_DISCOVERY_BROADCAST";
inline constexpr const char* kEnvDiscoveryPort = "RAVELO_DISCOVERY_PORT";
inline constexpr const char* kEnvDiscoveryPassMs = "RAVELO_DISCOVERY_PASS_MS";
inline constexpr const char* kEnvDataTimerMs = "RAVELO_DATA_TIMER_MS";
inline constexpr const char* kEnvDataSaveMs = "RAVELO_DATA_SAVE_MS";
inline constexpr const char* kEnvResultTimerMs = "RAVELO_RESULT_TIMER_MS";
inline constexpr const char* kEnvPracticePort = "RAVELO_PRACTICE_PORT";
inline constexpr const char* kEnvAppFeedPort = "RAVELO_APPFEED_PORT";
inline constexpr const char* kEnvAppFeedStallMs = "RAVELO_APPFEED_STALL_MS";
inline constexpr const char* kEnvFeedStallMs = "RAVELO_FEED_STALL_MS";
inline constexpr const char* kEnvQueltoCaFile = "QUELTO_CA_FILE";
inline constexpr const char* kEnvQueltoLoginKey = "QUELTO_LOGIN_KEY";

// The value of an environment variable (an override or any other), or nothing when unset or empty.
std::optional<std::string> EnvironmentValue(const char* name);

// A period in milliseconds from an override: fallback when unset or no number, at least minimum.
uint32_t PeriodOverride(const char* name, uint32_t fallback, uint32_t minimum);

// A port from an override: fallback when unset, no number, below minimum or above 65535.
uint16_t PortOverride(const char* name, uint16_t fallback, uint16_t minimum);

}  // namespace ravelo::platform
