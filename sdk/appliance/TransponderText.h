#pragma once
// Display texts of transponder ids, transponder types and loop-trigger ids. Pure functions; any
// thread. Text results are bounded by the buffer size (a text that does not fit leaves the empty
// text) and return the buffer.

#include <cstddef>
#include <cstdint>

namespace quelto {

// The letters of the lettered forms, one base-15 digit each ("C" is 0, "Z" is 14).
inline constexpr char kTransponderLetters[] = "CFGHKLNPRSTVWXZ";
inline constexpr uint32_t kLetteredBase = 0x6000000;
inline constexpr uint32_t kLoopTriggerBits = 0x1A000000;
inline constexpr uint32_t kNoTransponder = 0xFFFFFFFF;

// Types 0 and 6 write ids whose low 29 bits are at least 0x6000000 as letters and "-%05d" (two
// letters when the first would be "C"); everything else as "%u"; 0 and 0xFFFFFFFF as the empty text.
char* TransponderToString(char* buffer, size_t size, uint32_t number, uint32_t type);
// The reverse; an empty (or null) text gives 0xFFFFFFFF, a text that is not lettered its leading
// decimal number (0 without one).
uint32_t StringToTransponder(const char* text, uint32_t type);
char* TransponderTypeToString(char* buffer, size_t size, uint32_t type);

// Ids with any of the bits 0x1A000000 as "P", three letters and "-%05u"; others as "%u".
char* LoopTriggerToString(char* buffer, size_t size, uint32_t id);
// 0xFFFFFFFF for a text that is not a loop-trigger text.
uint32_t StringToLoopTrigger(const char* text);

}  // namespace quelto
