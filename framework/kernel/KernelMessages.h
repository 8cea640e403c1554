#pragma once

#include <cstdint>

namespace ravelo {

// Message types of the kernel itself (destination or source module 0).
inline constexpr uint16_t ALL_MODULES = 1;
inline constexpr uint16_t MODIFY_MODULE = 2;
inline constexpr uint16_t MODULE_INITIALIZE = 3;
inline constexpr uint16_t MODULE_INITIALIZED = 4;
inline constexpr uint16_t SHUTDOWN_REQUESTED = 6;
inline constexpr uint16_t SHUTDOWN_SERVER_REQUESTED = 7;
inline constexpr uint16_t TIMER_MESSAGES = 48;
inline constexpr uint16_t TIMER_EVENT = 49;
inline constexpr uint16_t REGISTER_HOT_KEY = 50;
inline constexpr uint16_t KEY_PRESSED = 51;
inline constexpr uint16_t WAITING_MESSAGE = 52;
inline constexpr uint16_t MONITOR_MESSAGES = 53;
inline constexpr uint16_t RESOLVE_KERNELS = 54;
inline constexpr uint16_t AVAILABLE_KERNEL = 55;
inline constexpr uint16_t GET_LOG_HISTORY = 57;
inline constexpr uint16_t ADD_LOG = 58;
inline constexpr uint16_t ADD_LOG_REMOTE = 59;
inline constexpr uint16_t ADD_LOG_ERROR = 60;
inline constexpr uint16_t GET_SETTING = 61;
inline constexpr uint16_t SET_SETTING = 62;
inline constexpr uint16_t KEEP_ALIVE = 4096;
inline constexpr uint16_t CONNECTION_ACCEPT = 4097;
inline constexpr uint16_t CONNECTION_OPEN = 4098;
inline constexpr uint16_t CONNECTION_OPENED = 4099;
inline constexpr uint16_t CONNECTION_FAILED = 4100;
inline constexpr uint16_t CONNECTION_CLOSED = 4101;
inline constexpr uint16_t CONNECTION_CLOSE = 4102;
inline constexpr uint16_t CONNECTION_CLOSE_ALL = 4103;
inline constexpr uint16_t STOP_LISTENING = 4104;
inline constexpr uint16_t LINK_OPENED = 4105;
inline constexpr uint16_t LINK_FAILED = 4106;
inline constexpr uint16_t REQUEST_SHUTDOWN = 4112;
inline constexpr uint16_t MODULE_CONFIGURATION = 4113;
inline constexpr uint16_t MODULE_START_ALL = 4114;
inline constexpr uint16_t MODULE_START = 4115;
inline constexpr uint16_t MODULE_STOP = 4116;
inline constexpr uint16_t MODULE_MODIFY_REMOTE = 4117;
inline constexpr uint16_t MODULE_MODIFY_LOCAL = 4118;
inline constexpr uint16_t MODIFY_LANGUAGE = 4123;
inline constexpr uint16_t MODIFY_PASSWORD = 4124;
inline constexpr uint16_t BROADCAST_LOCAL_MESSAGE = 4125;
inline constexpr uint16_t BROADCAST_REMOTE_MESSAGE = 4126;
inline constexpr uint16_t REQUEST_SERVER_SHUTDOWN = 4128;
inline constexpr uint16_t MODIFY_KOR_CONNECTION = 4130;
inline constexpr uint16_t MODULE_STOP_ALL = 4138;
// Proof of the remote password on a new link (SocketPair.h).
inline constexpr uint16_t LINK_CHALLENGE = 4144;
inline constexpr uint16_t LINK_PROOF = 4145;
inline constexpr uint16_t LINK_VERDICT = 4146;

}  // namespace ravelo
