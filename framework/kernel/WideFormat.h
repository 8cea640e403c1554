#pragma once
// printf-style formatting of UTF-16 texts, as the language texts use it.
//
// The conversions are those of the wide printf of the system the texts were
// written for: flags "-+ #0", width and precision (also '*'), the length
// modifiers hh h l ll L j z t q w I I32 I64, and d i u o x X c C s S p e E f
// F g G a A and "%%". In a wide format "%s", "%ls" and "%ws" take a UTF-16
// text and "%S" and "%hs" an 8-bit text (UTF-8 here); "%c" takes a UTF-16
// unit, "%C" and "%hc" an 8-bit character. Numbers never depend on the process
// locale. "%n" is never carried out.
//
// A conversion that finds no fitting argument, or one that is not a
// conversion at all, is written out as it stands, so a faulty text shows
// itself instead of reading what is not there.

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace ravelo {

// One argument of a typed format call (MakeFormatArg builds them).
class FormatArg {
public:
    enum class Kind : uint8_t { kSigned, kUnsigned, kDouble, kText, kPointer };

    static FormatArg Signed(int64_t value, size_t size);
    static FormatArg Unsigned(uint64_t value, size_t size);
    static FormatArg Double(double value);
    // A null pointer is shown as "(null)".
    static FormatArg WideText(const char16_t* text);
    static FormatArg WideText(std::u16string_view text);
    static FormatArg Utf8Text(const char* text);
    static FormatArg Utf8Text(std::string_view text);
    static FormatArg Pointer(const void* pointer);

    Kind GetKind() const { return m_kind; }
    size_t GetSize() const { return m_size; }
    uint64_t GetBits() const { return m_bits; }  // integers and pointers
    double GetDouble() const { return m_double; }
    bool IsNullText() const { return m_nullText; }
    std::u16string_view GetText() const { return m_ownsText ? std::u16string_view(m_owned) : m_view; }

private:
    Kind m_kind = Kind::kSigned;
    size_t m_size = 0;
    uint64_t m_bits = 0;
    double m_double = 0;
    bool m_nullText = false;
    bool m_ownsText = false;
    std::u16string_view m_view;
    std::u16string m_owned;
};

template <class T>
FormatArg MakeFormatArg(const T& value)
{
    using D = std::decay_t<T>;
    if constexpr (std::is_same_v<D, std::nullptr_t>) {
        return FormatArg::Pointer(nullptr);
    } else if constexpr (std::is_enum_v<D>) {
        using U = std::underlying_type_t<D>;
        return MakeFormatArg(static_cast<U>(value));
    } else if constexpr (std::is_integral_v<D>) {
        if constexpr (std::is_signed_v<D>)
            return FormatArg::Signed(static_cast<int64_t>(value), sizeof(D));
        else
            return FormatArg::Unsigned(static_cast<uint64_t>(value), sizeof(D));
    } else if constexpr (std::is_floating_point_v<D>) {
        return FormatArg::Double(static_cast<double>(value));
    } else if constexpr (std::is_pointer_v<D>) {
        using P = std::remove_cv_t<std::remove_pointer_t<D>>;
        if constexpr (std::is_same_v<P, char16_t>)
            return FormatArg::WideText(static_cast<const char16_t*>(value));
        else if constexpr (std::is_same_v<P, char>)
            return FormatArg::Utf8Text(static_cast<const char*>(value));
        else
            return FormatArg::Pointer(static_cast<const void*>(value));
    } else if constexpr (std::is_convertible_v<const T&, std::u16string_view>) {
        return FormatArg::WideText(std::u16string_view(value));
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        return FormatArg::Utf8Text(std::string_view(value));
    } else {
        static_assert(!sizeof(T*), "no format argument of this type");
    }
}

// Formats with typed arguments into at most maxUnits UTF-16 units (a
// surrogate pair is never cut in half). A text argument fits %s whether it
// was given as UTF-16 or UTF-8, and an integer fits %f.
std::u16string FormatWide(std::u16string_view format, std::span<const FormatArg> args, size_t maxUnits);

// The same with a C argument list, read as the conversions say: an int for
// no length, h, hh, l (32 bits where the texts come from) and I32; 64 bits for
// ll, I64, L, q, j, z, t and I; a double for every floating conversion. The
// caller answers for the arguments matching the format.
std::u16string FormatWideV(std::u16string_view format, va_list args, size_t maxUnits);

// The kinds of argument a format reads from a C argument list, one letter per
// argument: 'i' 32-bit integer (characters and '*' too), 'l' 64-bit integer,
// 'f' double, 's' UTF-16 text, 'S' 8-bit text, 'p' pointer. Two texts with
// the same signature read the same arguments.
std::string FormatArgumentSignature(std::u16string_view format);

}  // namespace ravelo
