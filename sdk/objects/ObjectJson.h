#pragma once
// The JSON texts of the data objects, through their named-field form (a parameter set named by the
// object's type name). Any thread that holds the object.

#include <cstddef>
#include <cstdint>

#include "sdk/core/TTObject.h"

namespace quelto {

// Writes the fields of mask as JSON into buffer (length bytes): the whole buffer is cleared, then
// at most length - 1 bytes of the text are copied (a longer text is cut). False when the text
// cannot be made or there is no buffer; cut (when given) says whether the text was cut.
bool ObjectToJson(CTTObject& object, uint64_t mask, char* buffer, size_t length, bool* cut = nullptr);
// Parses length bytes of JSON (comments and trailing data allowed) and lets the object read the
// fields; false, the object unchanged, when the text does not parse.
bool ObjectFromJson(CTTObject& object, const char* text, size_t length);

}  // namespace quelto
