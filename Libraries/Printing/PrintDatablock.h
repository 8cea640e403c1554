#pragma once
// The byte stream of a print template and the font record that its objects store.

#include "console/controls/LogFont.h"
#include "framework/kernel/TTBuffer.h"

namespace ravelo {

// The template document's buffer: growable, 1024 bytes at first, the cursor at the start.
// Threads: the window thread, like the document that owns it.
class CPrintDatablock : public CTTBuffer {
public:
    CPrintDatablock() : CTTBuffer(1024) {}
    ~CPrintDatablock() override = default;
};

// The 14 fields in the alphabetical order of their names: CharSet, ClipPrecision, Escapement,
// FaceName (short string, UTF-8), Height, Italic, Orientation, OutPrecision, PitchAndFamily,
// Quality, StrikeOut, Underline, Weight, Width.
void WriteFontRecord(CTTBuffer& buffer, const LOGFONTW& font);
// Reads the record into a zeroed description, keeping at most 31 characters of the face name.
// A record that the stream does not hold whole leaves the buffer's read-failure flag set; the
// caller refuses the template then.
LOGFONTW ReadFontRecord(CTTBuffer& buffer);

// A font of the face at the height (negative: the character height) and weight.
LOGFONTW MakeFont(const std::u16string& face, int32_t height, int32_t weight, uint8_t charSet = 0);

}  // namespace ravelo
