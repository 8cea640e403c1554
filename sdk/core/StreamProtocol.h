#pragma once
// The numbers of the appliance stream: requests to the socket-server thread, stream events to the
// SDK's queue (base id + n), and the messages of the appliance's stream service (module 0x25).

#include <cstdint>

namespace quelto {

// Requests (message ids in the socket-server queue).
enum EStreamRequest : uint32_t {
    STREAM_REQUEST_CONNECT = 16,
    STREAM_REQUEST_DISCONNECT = 17,
    STREAM_REQUEST_CLOSE = 18,  // ends the stream in any state; nothing is posted
    STREAM_REQUEST_BIND = 21,
    STREAM_REQUEST_SEND = 28,
};

// Stream events (n; the SDK receives them as 0x100 + n).
enum EStreamEvent : uint32_t {
    STREAM_EVENT_CLOSED = 5,  // CloseConnection's own event
    STREAM_EVENT_SERVER_CLOSE = 18,
    STREAM_EVENT_DESCRIPTION = 19,
    STREAM_EVENT_CONNECTION_INFO = 20,
    STREAM_EVENT_SERVICE_BOUND = 21,
    STREAM_EVENT_TIMER = 22,
    STREAM_EVENT_CLOCK = 23,
    STREAM_EVENT_LEAP_SECONDS = 24,
    STREAM_EVENT_STATE = 25,
    STREAM_EVENT_ESTABLISHED = 26,
    STREAM_EVENT_DATA = 27,
    STREAM_EVENT_MODULE_STOPPED = 29,
    STREAM_EVENT_VALUE_LIST = 30,
};

inline constexpr uint32_t kStreamEventBase = 0x100;

// Connection states.
enum EStreamState : int32_t {
    STREAM_STATE_INITIAL = 0,
    STREAM_STATE_CONNECTING = 1,
    STREAM_STATE_CONNECT_FAILED = 2,
    STREAM_STATE_AUTHENTICATING = 3,
    STREAM_STATE_AUTHENTICATION_FAILED = 4,
    STREAM_STATE_STREAMING = 5,
    STREAM_STATE_STALLED = 6,
    STREAM_STATE_LOST = 7,
    STREAM_STATE_DISCONNECT_FORCED = 8,
    STREAM_STATE_CLOSED_BY_SERVER = 9,
};

inline constexpr uint16_t kStreamModule = 0x25;
inline constexpr uint32_t kStreamVersion = 0x0100000A;

// Messages of module 0x25.
enum EStreamMessage : uint32_t {
    STREAM_HELLO = 0x25000a,
    STREAM_LOGIN = 0x25000b,
    STREAM_DESCRIPTION = 0x25000c,
    STREAM_STATUS = 0x25000d,
    STREAM_TIME = 0x25000e,
    STREAM_LEAP_SECONDS = 0x25000f,
    STREAM_SERVICE_BIND = 0x250013,
    STREAM_FORCED_CLOSE = 0x250014,
    STREAM_CHALLENGE = 0x250016,
    STREAM_CONNECTION_INFO = 0x250017,
    STREAM_MODULE_STOPPED = 0x250019,
    STREAM_VALUE_LIST = 0x25001a,
};

// Sizes of the records the stream carries.
inline constexpr uint32_t kAccountBlockSize = 1360;
inline constexpr uint32_t kAccountPasswordOffset = 261;
inline constexpr uint32_t kAccountPasswordSize = 255;
inline constexpr uint32_t kApplianceRecordSize = 288;
inline constexpr uint32_t kConnectionInfoSize = 72;
inline constexpr uint32_t kClientBlockSize = 24;

}  // namespace quelto
