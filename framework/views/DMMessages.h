#pragma once

#include <cstdint>

namespace ravelo {

// Module ids of the decoder manager and of the N6 data manager.
inline constexpr uint16_t DECODER_MANAGER_MODULE = 3;
inline constexpr uint16_t N6_DATA_MANAGER_MODULE = 19;

// The protocol word the decoder-manager client registers with.
inline constexpr uint32_t DM_CLIENT_PROTOCOL = 0x01000005;

// Message types of the decoder manager (module 3). Where a number carries a
// request one way and its answer or broadcast the other, one name serves.
inline constexpr uint16_t DM_REGISTER = 16;    // u32 protocol; answer: u32 manager value
inline constexpr uint16_t DM_UNREGISTER = 17;  // to the manager: leave; from it: reset
inline constexpr uint16_t DM_REGISTRATION_REFUSED = 18;
inline constexpr uint16_t DM_DECODER_REFRESH = 22;
inline constexpr uint16_t DM_PORT_LIST = 32;
inline constexpr uint16_t DM_PORT_ADD = 33;
inline constexpr uint16_t DM_PORT_MODIFY = 34;
inline constexpr uint16_t DM_PORT_DELETE = 35;
inline constexpr uint16_t DM_MANUAL_SYNC = 37;
inline constexpr uint16_t DM_DECODER_LIST = 64;
inline constexpr uint16_t DM_DECODER_ADD = 65;
inline constexpr uint16_t DM_DECODER_MODIFY = 66;
inline constexpr uint16_t DM_DECODER_CONNECT = 67;
inline constexpr uint16_t DM_DECODER_POWER_OFF = 68;
inline constexpr uint16_t DM_DECODER_RESET = 69;
inline constexpr uint16_t DM_DECODER_SYNC = 71;
inline constexpr uint16_t DM_DECODER_CLEAR_MEMORY = 72;
inline constexpr uint16_t DM_PINGBOX_LIST = 74;
inline constexpr uint16_t DM_PINGBOX_ADD = 75;
inline constexpr uint16_t DM_PINGBOX_MODIFY = 76;
inline constexpr uint16_t DM_DECODER_DELETE = 78;
inline constexpr uint16_t DM_PASSINGS = 80;
inline constexpr uint16_t DM_STATUS = 81;
inline constexpr uint16_t DM_RESTORE_LIST = 82;
inline constexpr uint16_t DM_RESTORE = 83;
inline constexpr uint16_t DM_MESSAGE_84 = 84;
inline constexpr uint16_t DM_SWITCH_FIRMWARE = 87;
inline constexpr uint16_t DM_NOTICE_90 = 90;
inline constexpr uint16_t DM_NOTICE_91 = 91;
inline constexpr uint16_t DM_PASSING = 92;
inline constexpr uint16_t DM_INCOMPATIBLE_TRANSPONDERS = 93;
inline constexpr uint16_t DM_RESTORE_PASSINGS = 94;
inline constexpr uint16_t DM_DECODER_DISPLAY = 112;
inline constexpr uint16_t DM_DECODER_DISPLAY_DATA = 113;
inline constexpr uint16_t DM_TIME_BASE = 256;
inline constexpr uint16_t DM_MESSAGE_274 = 274;
inline constexpr uint16_t DM_MESSAGE_275 = 275;
inline constexpr uint16_t DM_CONNECTION_SETTINGS = 288;
inline constexpr uint16_t DM_APPLIANCE_LIST = 289;
inline constexpr uint16_t DM_APPLIANCE_ADD = 290;
inline constexpr uint16_t DM_APPLIANCE_MODIFY = 291;
inline constexpr uint16_t DM_APPLIANCE_DELETE = 292;
inline constexpr uint16_t DM_CONNECTION_STATE = 293;
inline constexpr uint16_t DM_APPLIANCE_CONNECT = 294;
inline constexpr uint16_t DM_APPLIANCE_DISCONNECT = 295;
inline constexpr uint16_t DM_APPLIANCE_COMPETITORS_REQUEST = 296;
inline constexpr uint16_t DM_APPLIANCE_COMPETITORS = 297;
inline constexpr uint16_t DM_WRITE_TRANSLATIONS = 304;
inline constexpr uint16_t DM_IMPORT_TRANSPONDERS = 305;
inline constexpr uint16_t DM_MANAGER_VALUE = 306;
inline constexpr uint16_t DM_EVENT_SETTING = 307;
inline constexpr uint16_t DM_TRACK_DATA_REQUEST = 309;
inline constexpr uint16_t DM_TRACK_DATA = 310;
inline constexpr uint16_t DM_LOOP_TRIGGER = 313;
inline constexpr uint16_t DM_TRANSLATIONS_WRITTEN = 320;
inline constexpr uint16_t DM_MANUAL_PASSING = 321;
inline constexpr uint16_t DM_SET_IO_EVENT_SETTINGS = 324;
inline constexpr uint16_t DM_IO_EVENT_SETTINGS = 325;
inline constexpr uint16_t DM_IO_TERMINAL_LIST = 327;
inline constexpr uint16_t DM_IO_TERMINAL_ADD = 328;
inline constexpr uint16_t DM_IO_TERMINAL_MODIFY = 329;
inline constexpr uint16_t DM_IO_TERMINAL_DELETE = 336;
inline constexpr uint16_t DM_OPERATOR_MESSAGE = 337;
inline constexpr uint16_t DM_INSERT_MANUAL_EVENT = 338;
inline constexpr uint16_t DM_UPDATE_MANUAL_EVENT = 339;
inline constexpr uint16_t DM_MANUAL_EVENT = 340;
inline constexpr uint16_t DM_RESTORE_DONE = 341;

// Message types of the N6 data manager (module 19).
inline constexpr uint16_t N6_SET_EXPORT_SWITCH = 596;  // u32 switch
inline constexpr uint16_t N6_EXPORT_SWITCH = 599;      // request: none; answer and broadcast: u32 switch

}  // namespace ravelo
