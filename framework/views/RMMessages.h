#pragma once

#include <cstdint>

namespace ravelo {

inline constexpr uint16_t RESULT_MANAGER_MODULE = 5;

// Lap views of one run; every payload starts with the u32 run id.
inline constexpr uint16_t RM_LAPVIEW_ALL_ROWS = 0x8000;          // request; answer: count, (key, row) each
inline constexpr uint16_t RM_LAPVIEW_NEW_ROW = 0x8001;           // client: a row; server: key, row
inline constexpr uint16_t RM_LAPVIEW_CHANGED_ROWS = 0x8002;      // count, rows
inline constexpr uint16_t RM_LAPVIEW_ROW_SYNC = 0x8003;          // count, (key, row) each: the whole list
inline constexpr uint16_t RM_LAPVIEW_CLOSE = 0x8004;             // client: u32 kind
inline constexpr uint16_t RM_LAPVIEW_TIMELINE_PASSING = 0x8005;  // one timeline passing record
inline constexpr uint16_t RM_LAPVIEW_SECTION_RESULT = 0x8006;    // one section result
inline constexpr uint16_t RM_LAPVIEW_SECTION_RESULTS = 0x8007;   // request; answer: groups of section results

// Result-table views.
inline constexpr uint16_t RM_VIEW_NAMES = 0x8020;         // request; answer: count, names
inline constexpr uint16_t RM_VIEW_SUBSCRIBE = 0x8021;     // client: view key; server: view id, layout
inline constexpr uint16_t RM_VIEW_CLOSE = 0x8022;         // view key (client); name, view id (server)
inline constexpr uint16_t RM_VIEW_MESSAGE_23 = 0x8023;    // for the data copy
inline constexpr uint16_t RM_VIEW_WHOLE = 0x8024;         // view id, whole view
inline constexpr uint16_t RM_VIEW_ROWS_ADDED = 0x8025;    // view id, row message
inline constexpr uint16_t RM_VIEW_ROWS_CHANGED = 0x8026;  // view id, row message
inline constexpr uint16_t RM_VIEW_ROWS_REMOVED = 0x8027;  // view id, row message

}  // namespace ravelo
