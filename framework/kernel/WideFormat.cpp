#include "framework/kernel/WideFormat.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>

#include "framework/kernel/TextConversion.h"
#include "framework/kernel/Utf.h"

namespace ravelo {

FormatArg FormatArg::Signed(int64_t value, size_t size)
{
    FormatArg arg;
    arg.m_kind = Kind::kSigned;
    arg.m_bits = static_cast<uint64_t>(value);
    arg.m_size = size;
    return arg;
}

FormatArg FormatArg::Unsigned(uint64_t value, size_t size)
{
    FormatArg arg;
    arg.m_kind = Kind::kUnsigned;
    arg.m_bits = value;
    arg.m_size = size;
    return arg;
}

FormatArg FormatArg::Double(double value)
{
    FormatArg arg;
    arg.m_kind = Kind::kDouble;
    arg.m_double = value;
    return arg;
}

FormatArg FormatArg::WideText(const char16_t* text)
{
    if (text == nullptr) {
        FormatArg arg;
        arg.m_kind = Kind::kText;
        arg.m_nullText = true;
        return arg;
    }
    return WideText(std::u16string_view(text));
}

FormatArg FormatArg::WideText(std::u16string_view text)
{
    FormatArg arg;
    arg.m_kind = Kind::kText;
    arg.m_view = text;
    return arg;
}

FormatArg FormatArg::Utf8Text(const char* text)
{
    if (text == nullptr)
        return WideText(static_cast<const char16_t*>(nullptr));
    return Utf8Text(std::string_view(text));
}

FormatArg FormatArg::Utf8Text(std::string_view text)
{
    FormatArg arg;
    arg.m_kind = Kind::kText;
    arg.m_owned = Utf8StringToWide(std::string(text));
    arg.m_ownsText = true;
    return arg;
}

FormatArg FormatArg::Pointer(const void* pointer)
{
    FormatArg arg;
    arg.m_kind = Kind::kPointer;
    arg.m_bits = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(pointer));
    arg.m_size = sizeof pointer;
    return arg;
}

namespace {

// Widths and precisions beyond this would only make padding that is cut off.
constexpr int kMaxFloatPrecision = 1100;
const std::u16string_view kNullText = u"(null)";

struct Conversion {
    bool left = false;
    bool plus = false;
    bool space = false;
    bool alt = false;
    bool zero = false;
    bool widthStar = false;
    bool precisionStar = false;
    int width = 0;
    int precision = -1;  // none
    size_t argSize = 4;  // integer size in a C argument list
    size_t narrow = 0;   // h: 2, hh: 1
    bool narrowText = false;
    bool wideText = false;
    char16_t letter = 0;
};

bool IsConversion(char16_t c)
{
    return c != 0 && c < 0x80 && std::strchr("diuoxXcCsSpeEfFgGaA%", static_cast<char>(c)) != nullptr;
}

bool IsIntegerConversion(char16_t c)
{
    return c == u'd' || c == u'i' || c == u'u' || c == u'o' || c == u'x' || c == u'X';
}

bool IsFloatConversion(char16_t c)
{
    return c == u'e' || c == u'E' || c == u'f' || c == u'F' || c == u'g' || c == u'G' || c == u'a' || c == u'A';
}

// The text conversions read an 8-bit text (or character) when this is true.
bool ReadsNarrow(const Conversion& conv)
{
    if (conv.narrowText)
        return true;
    if (conv.wideText)
        return false;
    return conv.letter == u'S' || conv.letter == u'C';
}

int ReadNumber(std::u16string_view f, size_t& pos)
{
    int64_t value = 0;
    while (pos < f.size() && f[pos] >= u'0' && f[pos] <= u'9') {
        value = std::min<int64_t>(value * 10 + (f[pos] - u'0'), INT_MAX);
        ++pos;
    }
    return static_cast<int>(value);
}

// pos is on '%'; afterwards it is behind what was read. False when no valid
// conversion letter follows.
bool ParseConversion(std::u16string_view f, size_t& pos, Conversion& conv)
{
    ++pos;
    for (; pos < f.size(); ++pos) {
        const char16_t c = f[pos];
        if (c == u'-')
            conv.left = true;
        else if (c == u'+')
            conv.plus = true;
        else if (c == u' ')
            conv.space = true;
        else if (c == u'#')
            conv.alt = true;
        else if (c == u'0')
            conv.zero = true;
        else
            break;
    }
    if (pos < f.size() && f[pos] == u'*') {
        conv.widthStar = true;
        ++pos;
    } else {
        conv.width = ReadNumber(f, pos);
    }
    if (pos < f.size() && f[pos] == u'.') {
        ++pos;
        if (pos < f.size() && f[pos] == u'*') {
            conv.precisionStar = true;
            ++pos;
        } else {
            conv.precision = ReadNumber(f, pos);
        }
    }
    if (pos < f.size()) {
        const char16_t c = f[pos];
        if (c == u'h') {
            ++pos;
            conv.narrowText = true;
            conv.narrow = 2;
            if (pos < f.size() && f[pos] == u'h') {
                conv.narrow = 1;
                ++pos;
            }
        } else if (c == u'l') {
            ++pos;
            conv.wideText = true;
            // A plain "long" is 32 bits where these texts come from.
            if (pos < f.size() && f[pos] == u'l') {
                conv.argSize = 8;
                ++pos;
            }
        } else if (c == u'L' || c == u'q' || c == u'j' || c == u'z' || c == u't') {
            conv.argSize = 8;
            ++pos;
        } else if (c == u'w') {
            conv.wideText = true;
            ++pos;
        } else if (c == u'I') {
            ++pos;
            conv.argSize = 8;
            if (f.substr(pos, 2) == u"64") {
                pos += 2;
            } else if (f.substr(pos, 2) == u"32") {
                conv.argSize = 4;
                pos += 2;
            }
        }
    }
    if (pos >= f.size() || !IsConversion(f[pos])) {
        if (pos < f.size())
            ++pos;  // the faulty character goes out with the rest
        return false;
    }
    conv.letter = f[pos++];
    return true;
}

// Collects the result up to one unit beyond the limit, so that the cut can
// tell whether it would split a surrogate pair.
class Output {
public:
    explicit Output(size_t limit) : m_limit(limit) {}

    bool Full() const { return m_text.size() > m_limit; }

    void Put(char16_t c)
    {
        if (!Full())
            m_text.push_back(c);
    }

    void Put(std::u16string_view text)
    {
        const size_t room = m_limit + 1 - std::min(m_text.size(), m_limit + 1);
        m_text.append(text.substr(0, room));
    }

    void PutAscii(std::string_view text)
    {
        for (char c : text)
            Put(static_cast<char16_t>(static_cast<unsigned char>(c)));
    }

    void Pad(int64_t count, char16_t c)
    {
        for (; count > 0 && !Full(); --count)
            m_text.push_back(c);
    }

    std::u16string Take()
    {
        if (m_text.size() > m_limit) {
            m_text.resize(m_limit);
            if (!m_text.empty() && m_text.back() >= 0xD800 && m_text.back() <= 0xDBFF)
                m_text.pop_back();
        }
        return std::move(m_text);
    }

private:
    size_t m_limit;
    std::u16string m_text;
};

// Writes prefix (sign, "0x"), zeros, then the body, padded to the width.
void Emit(const Conversion& conv, Output& out, std::string_view prefix, int64_t zeros, std::u16string_view body,
          bool zeroPad)
{
    const int64_t length = static_cast<int64_t>(prefix.size()) + zeros + static_cast<int64_t>(body.size());
    const int64_t pad = std::max<int64_t>(0, conv.width - length);
    if (!conv.left && !zeroPad)
        out.Pad(pad, u' ');
    out.PutAscii(prefix);
    if (!conv.left && zeroPad)
        out.Pad(pad, u'0');
    out.Pad(zeros, u'0');
    out.Put(body);
    if (conv.left)
        out.Pad(pad, u' ');
}

std::u16string Widen(std::string_view ascii) { return std::u16string(ascii.begin(), ascii.end()); }

uint64_t Mask(uint64_t bits, size_t size) { return size >= 8 ? bits : bits & ((uint64_t{1} << (8 * size)) - 1); }

int64_t SignExtend(uint64_t bits, size_t size)
{
    if (size >= 8)
        return static_cast<int64_t>(bits);
    const unsigned shift = static_cast<unsigned>(64 - 8 * size);
    return static_cast<int64_t>(bits << shift) >> shift;
}

void FormatInteger(const Conversion& conv, Output& out, uint64_t bits, size_t size)
{
    if (conv.narrow != 0)
        size = std::min(size, conv.narrow);
    const char16_t c = conv.letter;
    bool negative = false;
    uint64_t magnitude = 0;
    if (c == u'd' || c == u'i') {
        const int64_t value = SignExtend(bits, size);
        negative = value < 0;
        magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    } else {
        magnitude = Mask(bits, size);
    }
    const int base = c == u'o' ? 8 : (c == u'x' || c == u'X') ? 16 : 10;
    char digits[72];
    char* end = std::to_chars(digits, digits + sizeof digits, magnitude, base).ptr;
    if (c == u'X')
        std::transform(digits, end, digits, [](char d) { return d >= 'a' && d <= 'f' ? char(d - 'a' + 'A') : d; });
    std::string_view body(digits, static_cast<size_t>(end - digits));
    if (conv.precision == 0 && magnitude == 0)
        body = {};
    int64_t zeros =
        conv.precision > static_cast<int64_t>(body.size()) ? conv.precision - static_cast<int64_t>(body.size()) : 0;
    std::string prefix;
    if (c == u'd' || c == u'i')
        prefix = negative ? "-" : conv.plus ? "+" : conv.space ? " " : "";
    else if (conv.alt && c == u'o' && zeros == 0 && (body.empty() || body[0] != '0'))
        zeros = 1;
    else if (conv.alt && magnitude != 0 && (c == u'x' || c == u'X'))
        prefix = c == u'x' ? "0x" : "0X";
    Emit(conv, out, prefix, zeros, Widen(body), conv.zero && !conv.left && conv.precision < 0);
}

void FormatFloat(const Conversion& conv, Output& out, double value)
{
    const char16_t c = conv.letter;
    const bool upper = c >= u'A' && c <= u'Z';
    const char lower = static_cast<char>(upper ? c - u'A' + u'a' : c);
    std::string prefix = std::signbit(value) ? "-" : conv.plus ? "+" : conv.space ? " " : "";
    const double magnitude = std::fabs(value);
    std::string body;
    bool finite = std::isfinite(value);
    if (!finite) {
        body = std::isnan(value) ? "nan" : "inf";
    } else {
        char text[1600];
        const int precision = conv.precision < 0 ? 6 : std::min(conv.precision, kMaxFloatPrecision);
        std::to_chars_result r{};
        if (lower == 'f') {
            r = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::fixed, precision);
        } else if (lower == 'e') {
            r = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific, precision);
        } else if (lower == 'g') {
            r = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::general,
                              precision == 0 ? 1 : precision);
        } else {
            r = conv.precision < 0
                    ? std::to_chars(text, text + sizeof text, magnitude, std::chars_format::hex)
                    : std::to_chars(text, text + sizeof text, magnitude, std::chars_format::hex, precision);
            prefix += "0x";
        }
        body.assign(text, r.ptr);
        // '#' keeps the decimal point even without decimals.
        if (conv.alt && (lower == 'f' || lower == 'e') && body.find('.') == std::string::npos) {
            const size_t at = lower == 'e' ? body.find('e') : body.size();
            body.insert(at, ".");
        }
    }
    if (upper) {
        // ASCII only: the process locale must not change "inf" or "0x".
        for (std::string* part : {&body, &prefix})
            for (char& ch : *part)
                if (ch >= 'a' && ch <= 'z')
                    ch = static_cast<char>(ch - 'a' + 'A');
    }
    Emit(conv, out, prefix, 0, Widen(body), finite && conv.zero && !conv.left);
}

void FormatText(const Conversion& conv, Output& out, std::u16string_view text)
{
    if (conv.precision >= 0 && static_cast<size_t>(conv.precision) < text.size()) {
        size_t cut = static_cast<size_t>(conv.precision);
        if (cut > 0 && text[cut - 1] >= 0xD800 && text[cut - 1] <= 0xDBFF)
            --cut;
        text = text.substr(0, cut);
    }
    Emit(conv, out, "", 0, text, false);
}

void FormatCharacter(const Conversion& conv, Output& out, uint32_t code)
{
    // Beyond U+10FFFF only the low 16 bits are taken.
    std::u16string text;
    AppendUtf16(text, code <= 0x10FFFF ? code : code & 0xFFFF);
    Emit(conv, out, "", 0, text, false);
}

void FormatPointer(const Conversion& conv, Output& out, uint64_t bits)
{
    char digits[24];
    char* end = std::to_chars(digits, digits + sizeof digits, bits, 16).ptr;
    std::string body(2 * sizeof(void*) - std::min<size_t>(2 * sizeof(void*), end - digits), '0');
    for (char* d = digits; d < end; ++d)
        body.push_back(*d >= 'a' ? char(*d - 'a' + 'A') : *d);
    Emit(conv, out, "", 0, Widen(body), false);
}

// Narrow character: ASCII as it stands, any other byte is no character.
uint32_t NarrowCharacter(uint64_t bits)
{
    const uint32_t byte = static_cast<uint32_t>(bits & 0xFF);
    return byte < 0x80 ? byte : 0xFFFD;
}

class TypedSource {
public:
    explicit TypedSource(std::span<const FormatArg> args) : m_args(args) {}

    const FormatArg* Take() { return m_next < m_args.size() ? &m_args[m_next++] : nullptr; }

    bool Star(int& value)
    {
        const FormatArg* arg = Take();
        if (arg == nullptr ||
            (arg->GetKind() != FormatArg::Kind::kSigned && arg->GetKind() != FormatArg::Kind::kUnsigned))
            return false;
        const int64_t v = arg->GetKind() == FormatArg::Kind::kSigned
                              ? static_cast<int64_t>(arg->GetBits())
                              : static_cast<int64_t>(std::min<uint64_t>(arg->GetBits(), INT_MAX));
        value = static_cast<int>(std::clamp<int64_t>(v, -INT_MAX, INT_MAX));
        return true;
    }

    bool Convert(const Conversion& conv, Output& out)
    {
        const FormatArg* arg = Take();
        if (arg == nullptr)
            return false;
        const FormatArg::Kind kind = arg->GetKind();
        const bool integer = kind == FormatArg::Kind::kSigned || kind == FormatArg::Kind::kUnsigned;
        const char16_t c = conv.letter;
        if (IsIntegerConversion(c)) {
            if (!integer)
                return false;
            FormatInteger(conv, out, arg->GetBits(), arg->GetSize());
        } else if (IsFloatConversion(c)) {
            if (kind == FormatArg::Kind::kDouble)
                FormatFloat(conv, out, arg->GetDouble());
            else if (kind == FormatArg::Kind::kSigned)
                FormatFloat(conv, out, static_cast<double>(SignExtend(arg->GetBits(), arg->GetSize())));
            else if (kind == FormatArg::Kind::kUnsigned)
                FormatFloat(conv, out, static_cast<double>(arg->GetBits()));
            else
                return false;
        } else if (c == u'c' || c == u'C') {
            if (!integer)
                return false;
            const uint64_t bits = Mask(arg->GetBits(), arg->GetSize());
            FormatCharacter(conv, out,
                            ReadsNarrow(conv) ? NarrowCharacter(bits)
                                              : static_cast<uint32_t>(std::min<uint64_t>(bits, 0xFFFFFFFF)));
        } else if (c == u's' || c == u'S') {
            if (kind != FormatArg::Kind::kText)
                return false;
            FormatText(conv, out, arg->IsNullText() ? kNullText : arg->GetText());
        } else if (c == u'p') {
            if (kind != FormatArg::Kind::kPointer && !integer)
                return false;
            FormatPointer(conv, out, arg->GetBits());
        } else {
            return false;
        }
        return true;
    }

private:
    std::span<const FormatArg> m_args;
    size_t m_next = 0;
};

class VaSource {
public:
    explicit VaSource(va_list args) { va_copy(m_args, args); }
    ~VaSource() { va_end(m_args); }
    VaSource(const VaSource&) = delete;
    VaSource& operator=(const VaSource&) = delete;

    bool Star(int& value)
    {
        value = va_arg(m_args, int);
        if (value == INT_MIN)
            value = -INT_MAX;
        return true;
    }

    bool Convert(const Conversion& conv, Output& out)
    {
        const char16_t c = conv.letter;
        if (IsIntegerConversion(c)) {
            if (conv.argSize == 8)
                FormatInteger(conv, out, static_cast<uint64_t>(va_arg(m_args, long long)), 8);
            else
                FormatInteger(conv, out, static_cast<uint64_t>(static_cast<int64_t>(va_arg(m_args, int))), 4);
        } else if (IsFloatConversion(c)) {
            FormatFloat(conv, out, va_arg(m_args, double));
        } else if (c == u'c' || c == u'C') {
            const uint64_t bits = static_cast<unsigned>(va_arg(m_args, int));
            FormatCharacter(conv, out,
                            ReadsNarrow(conv) ? NarrowCharacter(bits) : static_cast<uint32_t>(bits & 0xFFFF));
        } else if (c == u's' || c == u'S') {
            FormatText(conv, out, ReadText(conv));
        } else if (c == u'p') {
            FormatPointer(conv, out, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(va_arg(m_args, void*))));
        } else {
            return false;
        }
        return true;
    }

private:
    // A precision bounds how far the text is read: it need not end in a zero.
    std::u16string_view ReadText(const Conversion& conv)
    {
        const size_t limit = conv.precision >= 0 ? static_cast<size_t>(conv.precision) : SIZE_MAX;
        if (ReadsNarrow(conv)) {
            const char* text = va_arg(m_args, const char*);
            if (text == nullptr)
                return kNullText;
            size_t n = 0;
            while (n < limit && text[n] != 0)
                ++n;
            // A character the precision cuts into is left out before converting.
            if (n == limit && n > 0) {
                size_t lead = n - 1;
                while (lead > 0 && (static_cast<unsigned char>(text[lead]) & 0xC0) == 0x80)
                    --lead;
                const unsigned char first = static_cast<unsigned char>(text[lead]);
                const size_t length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
                if (lead + length > n)
                    n = lead;
            }
            m_text = Utf8StringToWide(std::string(text, n));
            return m_text;
        }
        const char16_t* text = va_arg(m_args, const char16_t*);
        if (text == nullptr)
            return kNullText;
        size_t n = 0;
        while (n < limit && text[n] != 0)
            ++n;
        return std::u16string_view(text, n);
    }

    va_list m_args;
    std::u16string m_text;
};

template <class Source>
std::u16string Run(std::u16string_view format, Source& source, size_t maxUnits)
{
    Output out(maxUnits);
    size_t pos = 0;
    while (pos < format.size() && !out.Full()) {
        if (format[pos] != u'%') {
            const size_t next = std::min(format.find(u'%', pos), format.size());
            out.Put(format.substr(pos, next - pos));
            pos = next;
            continue;
        }
        const size_t start = pos;
        Conversion conv;
        if (!ParseConversion(format, pos, conv)) {
            out.Put(format.substr(start, pos - start));
            continue;
        }
        if (conv.letter == u'%') {
            out.Put(u'%');
            continue;
        }
        bool ok = true;
        if (conv.widthStar) {
            int width = 0;
            ok = source.Star(width);
            if (width < 0) {
                conv.left = true;
                width = -width;
            }
            conv.width = width;
        }
        if (ok && conv.precisionStar) {
            int precision = 0;
            ok = source.Star(precision);
            conv.precision = precision < 0 ? -1 : precision;
        }
        if (!ok || !source.Convert(conv, out))
            out.Put(format.substr(start, pos - start));
    }
    return out.Take();
}

}  // namespace

std::u16string FormatWide(std::u16string_view format, std::span<const FormatArg> args, size_t maxUnits)
{
    TypedSource source(args);
    return Run(format, source, maxUnits);
}

std::u16string FormatWideV(std::u16string_view format, va_list args, size_t maxUnits)
{
    VaSource source(args);
    return Run(format, source, maxUnits);
}

std::string FormatArgumentSignature(std::u16string_view format)
{
    std::string signature;
    size_t pos = 0;
    while (pos < format.size()) {
        if (format[pos] != u'%') {
            ++pos;
            continue;
        }
        Conversion conv;
        if (!ParseConversion(format, pos, conv) || conv.letter == u'%')
            continue;
        if (conv.widthStar)
            signature += 'i';
        if (conv.precisionStar)
            signature += 'i';
        const char16_t c = conv.letter;
        if (IsIntegerConversion(c))
            signature += conv.argSize == 8 ? 'l' : 'i';
        else if (IsFloatConversion(c))
            signature += 'f';
        else if (c == u'c' || c == u'C')
            signature += 'i';
        else if (c == u's' || c == u'S')
            signature += ReadsNarrow(conv) ? 'S' : 's';
        else if (c == u'p')
            signature += 'p';
    }
    return signature;
}

}  // namespace ravelo
