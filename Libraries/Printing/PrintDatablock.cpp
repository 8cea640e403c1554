/*
 * Stores a font description in a byte stream, restores it, and builds one from a few values. The
 * stream holds no field names, so WriteFontRecord and ReadFontRecord must keep the same order and
 * field widths; changing just one of them shifts everything read afterwards.
 */
#include "Libraries/Printing/PrintDatablock.h"

#include "framework/kernel/TextConversion.h"

namespace ravelo {

void WriteFontRecord(CTTBuffer& buffer, const LOGFONTW& font)
{
    buffer.Write(font.lfCharSet).Write(font.lfClipPrecision).Write(font.lfEscapement);
    buffer.WriteShortString(WideStringToUtf8(font.lfFaceName));
    buffer.Write(font.lfHeight).Write(font.lfItalic).Write(font.lfOrientation).Write(font.lfOutPrecision);
    buffer.Write(font.lfPitchAndFamily).Write(font.lfQuality).Write(font.lfStrikeOut).Write(font.lfUnderline);
    buffer.Write(font.lfWeight).Write(font.lfWidth);
}

LOGFONTW ReadFontRecord(CTTBuffer& buffer)
{
    LOGFONTW font;
    std::string face;
    buffer.Read(font.lfCharSet).Read(font.lfClipPrecision).Read(font.lfEscapement);
    buffer.ReadShortString(face);
    buffer.Read(font.lfHeight).Read(font.lfItalic).Read(font.lfOrientation).Read(font.lfOutPrecision);
    buffer.Read(font.lfPitchAndFamily).Read(font.lfQuality).Read(font.lfStrikeOut).Read(font.lfUnderline);
    buffer.Read(font.lfWeight).Read(font.lfWidth);
    font.lfFaceName = Utf8StringToWide(face);
    // The name is cut only after it has been read whole, so the cursor is already right for the
    // fields behind it. The limit counts UTF-16 units: a name of 40 units keeps its first 31.
    if (font.lfFaceName.size() > kFaceNameMax)
        font.lfFaceName.resize(kFaceNameMax);
    return font;
}

LOGFONTW MakeFont(const std::u16string& face, int32_t height, int32_t weight, uint8_t charSet)
{
    // Fields not set here keep the defaults of LOGFONTW.
    LOGFONTW font;
    font.lfFaceName = face;
    font.lfHeight = height;
    font.lfWeight = weight;
    font.lfCharSet = charSet;
    return font;
}

}  // namespace ravelo
