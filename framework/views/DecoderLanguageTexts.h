#pragma once
// English texts of the decoder-manager records, and the texts made from them.
// A program registers the table once at start (RegisterLanguageTable),
// before CLanguages::Init.

#include <cstddef>
#include <cstdint>
#include <string>

#include "framework/kernel/LanguageTable.h"

namespace ravelo {

LanguageTable DecoderLanguageTable();

// The display text of a key, as TranslateDataText gives it, with this table's
// English texts behind the registered ones; the key itself when none has it.
std::string TranslateDecoderText(const char* key);

// The translated label of a timeline type code (kind in the high byte,
// number in the low byte); empty for a code without a label.
std::string GetTimelineTypeText(uint32_t code);
// The same as UTF-16 into at most size - 1 units and a zero (a surrogate pair
// is never cut); a size of 0 writes nothing. Returns buffer.
char16_t* GetTimelineTypeText(uint32_t code, char16_t* buffer, size_t size);

}  // namespace ravelo
