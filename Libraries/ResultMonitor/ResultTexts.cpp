/*
 * Turns alignment flags and colours into short texts and back, works out small integer
 * expressions, and swaps blanks and underscores in names. Nothing is kept between calls. In both
 * pairs of writers one overload formats and the other wraps it: the alignment is built as a string
 * and then printed into the buffer, while the colour is printed into a buffer and then made a
 * string.
 */
#include "Libraries/ResultMonitor/ResultTexts.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "console/controls/DC.h"

namespace ravelo {

// snprintf cuts a text longer than size - 1 characters and still ends it with a zero, so the
// buffer holds a proper string whenever size is at least 1.
char* AlignmentToText(char* buffer, size_t size, uint32_t flags)
{
    std::snprintf(buffer, size, "%s", AlignmentToText(flags).c_str());
    return buffer;
}

std::string AlignmentToText(uint32_t flags)
{
    std::string text = (flags & DT_RIGHT) ? "right" : (flags & DT_CENTER) ? "hcenter" : "left";
    text += ";";
    text += (flags & DT_BOTTOM) ? "bottom" : (flags & DT_VCENTER) ? "vcenter" : "top";
    return text;
}

bool TextToAlignment(const std::string& text, uint32_t& flags)
{
    // Earlier flags are dropped first. "left" and "top" have no flag of their own: "right;vcenter"
    // gives DT_RIGHT | DT_VCENTER, "left;top" gives 0.
    flags = 0;
    if (text.find("right") != std::string::npos)
        flags |= DT_RIGHT;
    else if (text.find("hcenter") != std::string::npos)
        flags |= DT_CENTER;
    if (text.find("bottom") != std::string::npos)
        flags |= DT_BOTTOM;
    else if (text.find("vcenter") != std::string::npos)
        flags |= DT_VCENTER;
    return true;
}

char* ColorToText(char* buffer, size_t size, COLORREF color)
{
    std::snprintf(buffer, size, "rgb(%d, %d, %d)", GetRValue(color), GetGValue(color), GetBValue(color));
    return buffer;
}

std::string ColorToText(COLORREF color)
{
    // The longest text, "rgb(255, 255, 255)", has 18 characters and fits with its final zero.
    char text[48];
    return ColorToText(text, sizeof text, color);
}

bool TextToColor(const std::string& text, COLORREF& color)
{
    int r = 0;
    int g = 0;
    int b = 0;
    // A failed first scan may already have filled r or g; the hex branch overwrites all three.
    // "#ff8000" gives 255, 128, 0.
    if (std::sscanf(text.c_str(), "rgb(%d, %d, %d)", &r, &g, &b) != 3) {
        unsigned hr = 0;
        unsigned hg = 0;
        unsigned hb = 0;
        if (std::sscanf(text.c_str(), "#%02x%02x%02x", &hr, &hg, &hb) != 3)
            return false;
        r = static_cast<int>(hr);
        g = static_cast<int>(hg);
        b = static_cast<int>(hb);
    }
    // The mask keeps the low byte, so 300 becomes 44 and -1 becomes 255.
    color = RGB(r & 0xFF, g & 0xFF, b & 0xFF);
    return true;
}

namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// Skips blanks, then takes the longest run of digits (wrapping); none gives 0.
uint32_t ReadOperand(const std::u16string& text, size_t& at)
{
    while (at < text.size() && IsBlank(text[at]))
        ++at;
    // Unsigned, because overflow then wraps by definition, where a signed value would be
    // undefined.
    uint32_t value = 0;
    while (at < text.size() && text[at] >= u'0' && text[at] <= u'9')
        value = value * 10u + static_cast<uint32_t>(text[at++] - u'0');
    return value;
}

int32_t Signed(uint32_t value) { return static_cast<int32_t>(value); }

int32_t Divide(int32_t value, int32_t operand)
{
    if (operand == 0)
        return 0;
    // The true quotient, 2147483648, does not fit an int32_t, and the division would be undefined.
    if (value == std::numeric_limits<int32_t>::min() && operand == -1)
        return value;  // wraps, as the other operators do
    return value / operand;
}

}  // namespace

// A leading sign works because the missing first operand is 0: "-5" is 0 - 5. There is no
// precedence, so "2+3*4" gives 20, and "2*-3" is 2 * 0 - 3 = -3.
int32_t EvaluateExpression(const std::u16string& text)
{
    size_t at = 0;
    uint32_t value = ReadOperand(text, at);
    for (;;) {
        while (at < text.size() && IsBlank(text[at]))
            ++at;
        if (at >= text.size())
            break;
        const char16_t op = text[at];
        if (op != u'*' && op != u'/' && op != u'-' && op != u'+')
            break;
        ++at;
        const uint32_t operand = ReadOperand(text, at);
        if (op == u'*')
            value *= operand;
        else if (op == u'/')
            value = static_cast<uint32_t>(Divide(Signed(value), Signed(operand)));
        else if (op == u'-')
            value -= operand;
        else
            value += operand;
    }
    return Signed(value);
}

std::string ShownName(std::string name)
{
    std::replace(name.begin(), name.end(), '_', ' ');
    return name;
}

std::string StoredName(std::string text)
{
    // An underscore typed by the user stays one and is later shown as a blank, so "a_b" and "a b"
    // are stored as the same name.
    std::replace(text.begin(), text.end(), ' ', '_');
    return text;
}

}  // namespace ravelo
