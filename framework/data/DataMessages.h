#pragma once

#include <cstdint>

namespace ravelo {

// Message types of the data protocol that the data manager (module 4) and the
// result manager (module 5) serve to the data stores that follow them.
inline constexpr uint16_t DATA_SUBSCRIBE = 0;         // to the module: u32 B, u32 A; answer: host name
inline constexpr uint16_t DATA_RELOAD = 1;            // to the module: unsubscribe; from it: reset and reload
inline constexpr uint16_t DATA_REFUSED = 2;           // the subscription is refused
inline constexpr uint16_t DATA_FULL_SET = 3;          // request and answer: the whole data set
inline constexpr uint16_t DATA_BACKUP = 4;            // folder; answered without payload
inline constexpr uint16_t DATA_RESTORE = 5;           // folder, u32, u32
inline constexpr uint16_t DATA_VALIDATE_BACKUP = 6;   // folder, u32; answered by 7
inline constexpr uint16_t DATA_BACKUP_VALIDATED = 7;  // u32 result
inline constexpr uint16_t DATA_MESSAGE_8 = 8;         // no payload; its meaning is the module's
inline constexpr uint16_t FIELD_ADD = 16;             // u32 type, field
inline constexpr uint16_t FIELD_DELETE = 17;          // u32 type, u32 index
inline constexpr uint16_t FIELD_MODIFY = 18;          // u32 type, u32 index, field
inline constexpr uint16_t TRACK_LIST = 32;
inline constexpr uint16_t TRACK_ADD = 33;
inline constexpr uint16_t TRACK_MODIFY = 34;
inline constexpr uint16_t TIMELINE_ADD = 35;
inline constexpr uint16_t TIMELINE_MODIFY = 36;
inline constexpr uint16_t TIMELINE_DELETE = 37;
inline constexpr uint16_t SECTION_ADD = 38;
inline constexpr uint16_t SECTION_MODIFY = 39;
inline constexpr uint16_t SECTION_DELETE = 40;
inline constexpr uint16_t TRACK_RECORD_ADD = 41;
inline constexpr uint16_t TRACK_RECORD_MODIFY = 42;
inline constexpr uint16_t TRACK_RECORD_DELETE = 43;
inline constexpr uint16_t TRACK_LAST_CHILD_MESSAGE = TRACK_RECORD_DELETE;
inline constexpr uint16_t EVENT_LIST = 48;
inline constexpr uint16_t EVENT_ADD = 49;
inline constexpr uint16_t EVENT_MODIFY = 50;
inline constexpr uint16_t EVENT_SUBSCRIBE = 51;
inline constexpr uint16_t EVENT_UNSUBSCRIBE = 52;
inline constexpr uint16_t RUN_LIST = 64;
inline constexpr uint16_t RUN_ADD = 65;
inline constexpr uint16_t RUN_MODIFY = 66;
inline constexpr uint16_t RANGE_ADD = 67;
inline constexpr uint16_t RANGE_MODIFY = 68;
inline constexpr uint16_t RANGE_DELETE = 69;
inline constexpr uint16_t ANNOUNCEMENT_ADD = 70;
inline constexpr uint16_t ANNOUNCEMENT_MODIFY = 71;
inline constexpr uint16_t ANNOUNCEMENT_DELETE = 72;
inline constexpr uint16_t RUN_SUBSCRIBE = 73;
inline constexpr uint16_t RUN_UNSUBSCRIBE = 74;
inline constexpr uint16_t MERGE_LIST = 80;
inline constexpr uint16_t MERGE_ADD = 81;
inline constexpr uint16_t MERGE_MODIFY = 82;
inline constexpr uint16_t MERGE_ROWS_ADD = 83;
inline constexpr uint16_t MERGE_ROWS_MODIFY = 84;
inline constexpr uint16_t MERGE_ROWS_DELETE = 85;
inline constexpr uint16_t MERGE_SUBSCRIBE = 86;
inline constexpr uint16_t MERGE_UNSUBSCRIBE = 87;
inline constexpr uint16_t COMPETITOR_ADD = 98;
inline constexpr uint16_t COMPETITOR_MODIFY = 99;
inline constexpr uint16_t COMPETITOR_DELETE = 100;
inline constexpr uint16_t PASSINGS = 112;  // u32 run id (0xFFFFFFFF: none), ...
// A run's passings answer 112 in parts of at most this many, so that each part fits the links'
// frames and queues. A part that others follow ends with one u32 more, the id of the first
// passing not in it; the client asks for the rest with 112 carrying the run id and that id.
inline constexpr uint32_t kPassingsPerPart = 100000;
inline constexpr uint16_t PASSINGS_ADDED = 113;
inline constexpr uint16_t PASSINGS_CHANGED = 114;
inline constexpr uint16_t PASSINGS_RELEASE = 115;  // u32 run id: the run no longer holds its passings
inline constexpr uint16_t TXTRANSLATION_ADD = 128;
inline constexpr uint16_t TXTRANSLATION_MODIFY = 129;
inline constexpr uint16_t TXTRANSLATION_DELETE = 130;
inline constexpr uint16_t CHAMPIONSHIP_ADD = 257;
inline constexpr uint16_t CHAMPIONSHIP_MODIFY = 258;
inline constexpr uint16_t CHAMPIONSHIP_DELETE = 259;
inline constexpr uint16_t SETTING_ADD = 273;
inline constexpr uint16_t SETTING_MODIFY = 274;
inline constexpr uint16_t SETTING_DELETE = 275;
inline constexpr uint16_t NOTIFICATION_ADD = 277;
inline constexpr uint16_t NOTIFICATION_MODIFY = 278;
inline constexpr uint16_t RUN_FILE_IMPORT = 288;  // u32 event id, XML text; answered with the event id
inline constexpr uint16_t RUN_FILE_EXPORT = 289;  // u32 event id; answered with the id and the XML text

}  // namespace ravelo
