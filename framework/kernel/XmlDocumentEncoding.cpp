// CXmlDocument: encoding names and code pages, the encoding converter, UTF-8
// sequences and character references.

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <vector>

#include "framework/kernel/CodePages.h"
#include "framework/kernel/TextConversion.h"
#include "framework/kernel/Utf.h"
#include "framework/kernel/XmlDocument.h"
#include "framework/kernel/XmlDocumentScanner.h"

namespace ravelo {

namespace xmldoc {

// Copies runs of ASCII in one append and decodes the rest one sequence at a time. A malformed
// sequence becomes U+FFFD, so bad input shortens or marks the text but never stops the conversion.
// The loop relies on ReadUtf8Char reporting at least one unit consumed, even for an invalid
// sequence.
std::u16string Utf8ToUtf16(const char* text, size_t length)
{
    std::u16string out;
    // The byte count is an upper bound for the result: one to three bytes give one UTF-16 unit and
    // four bytes give two, so the string does not have to grow.
    out.reserve(length);
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    size_t i = 0;
    while (i < length) {
        if (s[i] < 0x80) {
            // Runs of ASCII are the common case.
            size_t j = i;
            while (j < length && s[j] < 0x80)
                ++j;
            // The iterator form of append widens each byte to a char16_t, which is a correct
            // decoding only because the run holds nothing but values below 0x80.
            out.append(s + i, s + j);
            i = j;
            continue;
        }
        const CodePointRead c = ReadUtf8Char(s + i, length - i);
        AppendUtf16(out, c.valid ? c.codePoint : 0xFFFD);
        i += c.units;
    }
    return out;
}

std::string Utf16ToUtf8(const char16_t* text, size_t length)
{
    std::string out;
    // An estimate for mostly ASCII text, not a bound. A unit such as U+20AC takes three bytes, and
    // the string then grows by itself.
    out.reserve(length + length / 8);
    for (size_t i = 0; i < length;) {
        const CodePointRead c = ReadUtf16Char(text + i, length - i);
        AppendUtf8(out, c.valid ? c.codePoint : 0xFFFD);
        i += c.units;
    }
    return out;
}

}  // namespace xmldoc

using namespace xmldoc;

// --- Encoding names ----------------------------------------------------------

namespace {

// One row of the name table. Names must be lower-case ASCII, because lookups lower the requested
// name before they compare. The name must stay below 100 characters and the code page below 100000
// to fit the fixed-width digits that Buckets() writes.
struct NamedCodePage {
    const char* name;
    int codePage;
};

// Lower-case names of the encodings a document may declare.
// clang-format off
constexpr NamedCodePage kEncodingNames[] = {
    {"ebcdic-cp-us", 37}, {"x-ebcdic-arabic", 420}, {"437", 437}, {"ibm437", 437}, {"cspc8", 437}, {"cp437", 437},
    {"codepage437", 437}, {"asmo-708", 708}, {"dos-720", 720}, {"ibm737", 737}, {"ibm775", 775}, {"cp500", 775},
    {"ibm850", 850}, {"ibm852", 852}, {"cp852", 852}, {"ibm857", 857}, {"ibm861", 861}, {"dos-862", 862},
    {"ibm866", 866}, {"cp866", 866}, {"ibm869", 869}, {"cp870", 870}, {"tis-620", 874}, {"dos-874", 874},
    {"windows-874", 874}, {"iso-8859-11", 874}, {"x-ebcdic-greekmodern", 875},
    {"x-sjis", 932}, {"shift-jis", 932}, {"csshiftjis", 932}, {"x-ms-cp932", 932}, {"shift_jis", 932},
    {"ms_kanji", 932}, {"cswindows31j", 932},
    {"cn-gb", 936}, {"gbk", 936}, {"csgb2312", 936}, {"gb_2312-80", 936}, {"gb231280", 936}, {"gb2312-80", 936},
    {"gb2312", 936}, {"csiso58gb231280", 936}, {"csgb231280", 936}, {"chinese", 936}, {"iso-ir-58", 936},
    {"ksc_5601", 949}, {"korean", 949}, {"iso-ir-149", 949}, {"csksc56011987", 949}, {"ksc5601", 949},
    {"ks_c_5601-1987", 949}, {"ks_c_5601-1989", 949}, {"ks_c_5601", 949}, {"ks_c_5601_1987", 949}, {"euc-kr", 949},
    {"cn-big5", 950}, {"big5", 950}, {"x-x-big5", 950}, {"csbig5", 950},
    {"cp1026", 1026}, {"x-ebcdic-cp-us-euro", 1140}, {"x-ebcdic-denmarknorway-euro", 1142},
    {"x-ebcdic-france", 1143}, {"x-ebcdic-germany-euro", 1143}, {"x-ebcdic-finlandsweden-euro", 1143},
    {"x-ebcdic-italy-euro", 1144}, {"x-ebcdic-spain-euro", 1145}, {"x-ebcdic-uk-euro", 1146},
    {"x-ebcdic-france-euro", 1147}, {"x-ebcdic-international-euro", 1148}, {"x-ebcdic-icelandic-euro", 1149},
    {"utf-16", 1200}, {"unicode", 1200}, {"unicodefffe", 1201}, {"windows-1250", 1250}, {"x-cp1250", 1250},
    {"windows-1251", 1251}, {"x-cp1251", 1251}, {"us", 1252}, {"iso-ir-6", 1252}, {"windows-1252", 1252},
    {"x-ansi", 1252}, {"windows-1253", 1253}, {"windows-1254", 1254}, {"windows-1255", 1255},
    {"iso_8859-8-i", 1255}, {"cp1256", 1256}, {"windows-1256", 1256}, {"windows-1257", 1257},
    {"windows-1258", 1258}, {"johab", 1361},
    {"macintosh", 10000}, {"x-mac-japanese", 10001}, {"x-mac-chinesetrad", 10002}, {"x-mac-korean", 10003},
    {"x-mac-arabic", 10004}, {"x-mac-hebrew", 10005}, {"x-mac-greek", 10006}, {"x-mac-cyrillic", 10007},
    {"x-mac-chinesesimp", 10008}, {"x-mac-ce", 10029}, {"x-mac-icelandic", 10079}, {"x-mac-turkish", 10081},
    {"x-chinese-cns", 20000}, {"x-chinese-eten", 20002}, {"x-ia5", 20105}, {"x-ia5-german", 20106},
    {"x-ia5-swedish", 20107}, {"x-ia5-norwegian", 20108},
    {"ansi_x3.4-1968", 20127}, {"ansi_x3.4-1986", 20127}, {"iso646-us", 20127}, {"ibm367", 20127},
    {"iso-ir-6us", 20127}, {"iso_646.irv:1991", 20127}, {"us-ascii", 20127}, {"ascii", 20127}, {"cp367", 20127},
    {"csascii", 20127},
    {"x-ebcdic-germany", 20273}, {"x-ebcdic-denmarknorway", 20277}, {"x-ebcdic-finlandsweden", 20278},
    {"x-ebcdic-italy", 20280}, {"x-ebcdic-spain", 20284}, {"x-ebcdic-uk", 20285},
    {"x-ebcdic-japanesekatakana", 20290}, {"x-ebcdic-greek", 20423}, {"x-ebcdic-hebrew", 20424},
    {"x-ebcdic-koreanextended", 20833}, {"x-ebcdic-thai", 20838},
    {"koi", 20866}, {"koi8r", 20866}, {"koi8", 20866}, {"koi8-r", 20866}, {"cskoi8r", 20866},
    {"x-ebcdic-icelandic", 20873}, {"x-ebcdic-cyrillicrussian", 20880}, {"x-ebcdic-turkish", 20905},
    {"x-ebcdic-cyrillicserbianbulgarian", 21025}, {"koi8-ru", 21866}, {"koi8-u", 21866},
    {"l1", 28591}, {"ibm819", 28591}, {"iso-ir-100", 28591}, {"iso8859-1", 28591}, {"cp819", 28591},
    {"iso-8859-1", 28591}, {"iso_8859-1:1987", 28591}, {"latin1", 28591}, {"iso_8859-1", 28591},
    {"l2", 28592}, {"iso-ir-101", 28592}, {"iso8859-2", 28592}, {"csisolatin2", 28592}, {"iso-8859-2", 28592},
    {"iso_8859-2:1987", 28592}, {"latin2", 28592}, {"iso_8859-2", 28592},
    {"l3", 28593}, {"iso-ir-109", 28593}, {"iso-8859-3", 28593}, {"csiso", 28593}, {"iso_8859-3:1988", 28593},
    {"latin3", 28593}, {"iso_8859-3", 28593},
    {"l4", 28594}, {"iso-ir-110", 28594}, {"csisolatin4", 28594}, {"iso-8859-4", 28594},
    {"iso_8859-4:1988", 28594}, {"latin4", 28594}, {"iso_8859-4", 28594},
    {"l5", 28595}, {"iso-ir-144", 28595}, {"csisolatin5", 28595}, {"iso-8859-5", 28595}, {"cyrillic", 28595},
    {"iso_8859-5:1988", 28595}, {"csisolatincyrillic", 28595}, {"iso_8859-5", 28595},
    {"ecma-114", 28596}, {"arabic", 28596}, {"csisolatinarabic", 28596}, {"iso-ir-127", 28596},
    {"iso-8859-6", 28596}, {"iso_8859-6:1987", 28596}, {"iso_8859-6", 28596},
    {"ecma-118", 28597}, {"iso-ir-126", 28597}, {"greek", 28597}, {"elot_928", 28597}, {"iso-8859-7", 28597},
    {"csisolatingreek", 28597}, {"iso_8859-7:1987", 28597}, {"greek8", 28597}, {"iso_8859-7", 28597},
    {"hebrew", 28598}, {"iso-ir-138", 28598}, {"visual", 28598}, {"csisolatinhebrew", 28598},
    {"iso-8859-8", 28598}, {"iso_8859-8:1988", 28598}, {"iso_8859-8", 28598},
    {"iso_8859-9", 28599}, {"iso-ir-148", 28599}, {"iso-8859-9", 28599}, {"iso_8859-9:1989", 28599},
    {"latin5", 28599},
    {"l9", 28605}, {"iso_8859-15", 28605}, {"latin9", 28605}, {"iso-8859-15", 28605},
    {"x-europa", 29001}, {"iso-8859-8-i", 38598}, {"logical", 38598},
    {"iso-2022-jp", 50220}, {"_iso-2022-jp", 50221}, {"csiso2022jp", 50221}, {"_iso-2022-jp$sio", 50222},
    {"csiso2022kr", 50225}, {"iso-2022-kr", 50225}, {"x-ebcdic-japaneseandkana", 50930},
    {"x-ebcdic-japaneseanduscanada", 50933}, {"x-ebcdic-koreanandkoreanextended", 50933},
    {"x-ebcdic-simplifiedchinese", 50935}, {"x-ebcdic-traditionalchinese", 50937},
    {"x-ebcdic-japaneseandjapaneselatin", 50939},
    {"x-euc", 51932}, {"extended_unix_code_packed_format_for_japanese", 51932}, {"cseucpkdfmtjapanese", 51932},
    {"euc-jp", 51932}, {"x-euc-jp", 51932}, {"euc-cn", 51936}, {"x-euc-cn", 51936}, {"cseuckr", 51949},
    {"hz-gb-2312", 52936},
    {"x-iscii-de", 57002}, {"x-iscii-be", 57003}, {"x-iscii-ta", 57004}, {"x-iscii-te", 57005},
    {"x-iscii-as", 57006}, {"x-iscii-or", 57007}, {"x-iscii-ka", 57008}, {"x-iscii-ma", 57009},
    {"x-iscii-gu", 57010}, {"x-iscii-pa", 57011},
    {"unicode-1-1-utf-7", 65000}, {"x-unicode-2-0-utf-7", 65000}, {"csunicode11utf7", 65000}, {"utf-7", 65000},
    {"unicode-1-1-utf-8", 65001}, {"unicode-2-0-utf-8", 65001}, {"x-unicode-2-0-utf-8", 65001}, {"utf-8", 65001},
};
// clang-format on

constexpr size_t kBuckets = 150;

// A simple additive hash: the sum of the code units modulo the bucket count. Building and looking
// up must both use it on the lower-case name, or an entry ends up in a bucket that is not
// searched. "utf-8" sums to 436 and so goes to bucket 136.
unsigned BucketOf(std::u16string_view lowerName)
{
    unsigned sum = 0;
    for (char16_t c : lowerName)
        sum += c;
    return sum % kBuckets;
}

// Each bucket is one string of entries: two digits of name length, five digits
// of code page, then the name.
const std::array<std::u16string, kBuckets>& Buckets()
{
    // clang-format off
    static const std::array<std::u16string, kBuckets> buckets = [] {
        // The lambda runs once, on the first call, since it initialises a function-local static.
        // C++ makes that initialisation thread-safe, and afterwards the array is const and can be
        // shared.
        std::array<std::u16string, kBuckets> b;
        for (const NamedCodePage& entry : kEncodingNames) {
            std::u16string name(entry.name, entry.name + std::strlen(entry.name));
            std::u16string record;
            // Two digits, so the length is always found at a fixed place. "utf-8" with code page
            // 65001 becomes the record "0565001utf-8".
            record.push_back(static_cast<char16_t>(u'0' + name.size() / 10));
            record.push_back(static_cast<char16_t>(u'0' + name.size() % 10));
            int cp = entry.codePage;
            // Dividing from 10000 downwards keeps the leading zeros, so 437 is written as "00437"
            // and the name always starts seven characters into the record.
            for (int div = 10000; div != 0; div /= 10) record.push_back(static_cast<char16_t>(u'0' + (cp / div) % 10));
            // Names that share a bucket are simply joined end to end. There is no separator; the
            // length prefix alone tells a reader where the next record starts.
            b[BucketOf(name)] += record + name;
        }
        return b;
    }();
    // clang-format on
    return buckets;
}

// UTF-16 with the units in the byte order of the host, as they are copied without swapping.
constexpr int kUtf16 = 1200;
constexpr int kUtf16Be = 1201;
constexpr int kUtf8 = 65001;
// Has no row in the name table; GetEncodingCodePage returns it from a separate prefix test.
constexpr int kUtf32 = 65005;

// Folds "unknown name" (-1) into 0, the value that also stands for an empty name. The conversion
// helpers read 0 as the ANSI code page, so a converter with an unrecognised encoding name still
// produces text.
int CodePageOf(const std::u16string& name)
{
    int cp = CXmlDocument::GetEncodingCodePage(name.c_str());
    return cp < 0 ? 0 : cp;
}

// Tells the encodings handled by the UTF readers and writers from those that need a code page
// conversion. ToWide and FromWide use it to pick their path.
bool IsUnicodeForm(int cp) { return cp == kUtf16 || cp == kUtf16Be || cp == kUtf8 || cp == kUtf32; }

// Bytes of an 8-bit code page (0 = ANSI) to UTF-16; an unsupported code page
// reads as ANSI rather than losing the text.
std::u16string CodePageToWide(int cp, const char* bytes, size_t length)
{
    // Without this, the empty result of empty input would look like an unsupported code page
    // below.
    if (length == 0)
        return {};
    // The copy supplies the terminating zero that the source bytes need not have. Only a pointer
    // is handed on, without a length, so the bytes must not contain a zero: conversion would end
    // there.
    std::string input(bytes, length);
    std::string utf8 = CodePageToUtf8(cp == 0 ? kAnsiCodePage : static_cast<uint32_t>(cp), input.c_str());
    // An empty result for non-empty input is taken to mean that the code page is not supported.
    // The retry is skipped for 0, which has already been read as ANSI.
    if (utf8.empty() && cp != 0)
        utf8 = CodePageToUtf8(kAnsiCodePage, input.c_str());
    // UTF-8 is the intermediate form here: code page to UTF-8 first, then UTF-8 to UTF-16.
    return Utf8ToUtf16(utf8);
}

// UTF-16 to an 8-bit code page; lost tells whether a character had no equivalent.
std::string WideToCodePage(int cp, const char16_t* text, size_t length, bool& lost)
{
    // Set before the early return, so the caller gets a defined value for empty text too.
    lost = false;
    if (length == 0)
        return {};
    std::string utf8 = Utf16ToUtf8(text, length);
    uint32_t page = cp == 0 ? kAnsiCodePage : static_cast<uint32_t>(cp);
    std::string out = Utf8ToCodePage(page, utf8);
    if (out.empty()) {
        // The page variable has to change together with the output, because the comparison below
        // reads the bytes back with it. Reading ANSI bytes with the unsupported page would report
        // a loss that did not happen.
        page = kAnsiCodePage;
        out = Utf8ToCodePage(page, utf8);
    }
    // A character the code page lacks became '?': the text does not read back.
    lost = CodePageToUtf8(page, out.c_str()) != utf8;
    return out;
}

// Stores values in their memory layout, so a std::string can carry 16-bit or 32-bit units. The
// count is in bytes, and callers multiply by the unit size.
void AppendRaw(std::string& out, const void* data, size_t bytes) { out.append(static_cast<const char*>(data), bytes); }

}  // namespace

// Returns the code page for a name, 0 for an empty name and -1 for one that is not known. Callers
// that cannot use a negative value go through CodePageOf.
int CXmlDocument::GetEncodingCodePage(const char16_t* name)
{
    size_t length = xmldoc::Length(name);
    if (length == 0)
        return 0;
    // Compares only the first six characters, so a name with a suffix matches as well. The test
    // sees the name as given, before the lower-casing below.
    if (std::u16string_view(name, length).substr(0, 6) == u"UTF-32")
        return kUtf32;
    // A record has two digits for the length, so no stored name can reach 100 characters and a
    // search would be pointless.
    if (length >= 100)
        return -1;
    std::u16string lower(name, length);
    // Lowers ASCII letters only, independently of the locale. Other characters stay as they are
    // and cannot match, as the table is pure ASCII.
    for (char16_t& c : lower) {
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c + 32);
    }
    const std::u16string& bucket = Buckets()[BucketOf(lower)];
    size_t i = 0;
    // Seven characters are the fixed header of a record, so the loop goes on only while a whole
    // header is left. An empty bucket ends it at once.
    while (i + 7 <= bucket.size()) {
        // For the record "0565001utf-8" this gives length 5, the loop below gives 65001, and a
        // mismatch moves i on by 12 to the next record.
        size_t nameLength = (bucket[i] - u'0') * 10 + (bucket[i + 1] - u'0');
        int cp = 0;
        for (size_t k = 2; k < 7; ++k)
            cp = cp * 10 + (bucket[i + k] - u'0');
        // The lengths must agree first; otherwise a stored name that is merely the beginning of
        // the requested one, or the reverse, could be taken for a match.
        if (nameLength == lower.size() && bucket.compare(i + 7, nameLength, lower) == 0)
            return cp;
        i += 7 + nameLength;
    }
    return -1;
}

// --- Encoding converter ------------------------------------------------------

CEncodingConverter::CEncodingConverter(const std::u16string& sourceEncoding, const std::u16string& targetEncoding)
    : m_sourceEncoding(sourceEncoding), m_targetEncoding(targetEncoding)
{
}

// The source length counts units of the source encoding: bytes for UTF-8 and 8-bit pages, 16-bit
// units for UTF-16, 32-bit units for UTF-32. The returned string always holds raw bytes, while
// m_resultLength counts units of the target encoding. Three UTF-32 characters therefore return 12
// bytes and a result length of 3.
std::string CEncodingConverter::Convert(const void* source, size_t sourceUnits)
{
    // Only the pointer is kept, not a copy of the text. The state of an earlier call is reset
    // before the early return, so null or empty input leaves a result length of 0 and no loss.
    m_source = source;
    m_sourceLength = sourceUnits;
    m_resultLength = 0;
    m_lost = false;
    const int from = CodePageOf(m_sourceEncoding);
    const int to = CodePageOf(m_targetEncoding);
    std::string out;
    if (source == nullptr || sourceUnits == 0)
        return out;

    // Everything goes through UTF-16 or UTF-32 code points.
    if (from == kUtf32 || to == kUtf32) {
        // UTF-32 on either side takes its own path over whole code points. The path further down
        // works on UTF-16 units instead.
        std::vector<char32_t> points;
        if (from == kUtf32) {
            const auto* s = static_cast<const char32_t*>(source);
            points.assign(s, s + sourceUnits);
        } else if (from == kUtf16) {
            const auto* s = static_cast<const char16_t*>(source);
            for (size_t i = 0; i < sourceUnits; ++i) {
                uint32_t u = s[i];
                // The mask matches the whole range 0xD800 to 0xDFFF, so every surrogate comes here
                // and none is stored as a code point of its own.
                if ((u & 0xF800) == 0xD800) {
                    // Joined with the next unit; at the very end or before 0 it cannot be.
                    if (i + 1 >= sourceUnits || s[i + 1] == 0) {
                        points.push_back(U'?');
                        continue;
                    }
                    // The increment consumes the second unit, so the for loop does not see it
                    // again.
                    uint32_t low = s[++i];
                    // Each half carries ten bits. For 0xD83D 0xDE00 the parts are 0x3D << 10 =
                    // 0xF400 and 0x200; together with 0x10000 they give U+1F600.
                    points.push_back(0x10000 + (((u & 0x3FF) << 10) | (low & 0x3FF)));
                } else {
                    points.push_back(u);
                }
            }
        } else if (from == kUtf8) {
            const auto* cursor = static_cast<const unsigned char*>(source);
            const auto* end = cursor + sourceUnits;
            while (cursor < end) {
                // Moves the cursor past the sequence on success and leaves it in place on failure.
                int cp = CXmlDocument::DecodeUtf8Char(cursor, end);
                points.push_back(cp < 0 ? U'?' : static_cast<char32_t>(cp));
                // A refused sequence is skipped one byte at a time, as the decoder has not moved.
                // Without this step the loop would never end on malformed input. The two bytes FF
                // FF give two question marks.
                if (cp < 0 && cursor < end)
                    ++cursor;
            }
        } else {
            return out;  // other pairs with UTF-32 give nothing
        }
        // A target other than the three below matches no branch and returns an empty string with a
        // result length of 0.
        if (to == kUtf32) {
            AppendRaw(out, points.data(), points.size() * sizeof(char32_t));
            m_resultLength = points.size();
        } else if (to == kUtf8) {
            for (char32_t cp : points)
                AppendUtf8(out, cp);
            m_resultLength = out.size();
        } else if (to == kUtf16) {
            std::u16string wide;
            for (char32_t cp : points)
                AppendUtf16(wide, cp);
            AppendRaw(out, wide.data(), wide.size() * sizeof(char16_t));
            m_resultLength = wide.size();
        }
        return out;
    }

    // All remaining pairs meet in this UTF-16 string: the source is decoded into it first, then it
    // is encoded for the target. A new encoding thus needs one branch on each side, not one for
    // each pair.
    std::u16string wide;
    if (from == kUtf16) {
        const auto* s = static_cast<const char16_t*>(source);
        // With UTF-16 as the target too, the units pass through unchanged; nothing on that route
        // checks surrogates.
        wide.assign(s, s + sourceUnits);
    } else if (from == kUtf8) {
        wide = Utf8ToUtf16(static_cast<const char*>(source), sourceUnits);
    } else if (from == kUtf16Be) {
        const auto* s = static_cast<const char16_t*>(source);
        wide.assign(s, s + sourceUnits);
        // Swaps the two bytes of each unit to get host order on a little-endian machine: 0x4100
        // becomes 0x0041. The cast drops the bits that the left shift moves above the low sixteen.
        for (char16_t& u : wide)
            u = static_cast<char16_t>((u >> 8) | (u << 8));
    } else {
        // Also takes 0, so an empty or unknown source name is read as ANSI.
        wide = CodePageToWide(from, static_cast<const char*>(source), sourceUnits);
    }
    if (to == kUtf16) {
        AppendRaw(out, wide.data(), wide.size() * sizeof(char16_t));
        m_resultLength = wide.size();
    } else if (to == kUtf16Be) {
        // The swap can be done in place because the string is not needed in host order any more.
        for (char16_t& u : wide)
            u = static_cast<char16_t>((u >> 8) | (u << 8));
        AppendRaw(out, wide.data(), wide.size() * sizeof(char16_t));
        m_resultLength = wide.size();
    } else if (to == kUtf8) {
        out = Utf16ToUtf8(wide.data(), wide.size());
        m_resultLength = out.size();
    } else {
        // The only branch of this method that can set m_lost. Characters replaced while the source
        // is decoded, or on the UTF-32 path, are not reported through it.
        out = WideToCodePage(to, wide.data(), wide.size(), m_lost);
        m_resultLength = out.size();
    }
    return out;
}

// Decodes bytes by the source encoding alone; the target encoding plays no part. The result length
// is in UTF-16 units.
std::u16string CEncodingConverter::ToWide(const char* bytes, size_t length)
{
    m_source = bytes;
    m_sourceLength = length;
    m_lost = false;
    int from = CodePageOf(m_sourceEncoding);
    // Bytes cannot hold UTF-16 or UTF-32 here (zero bytes are gone before this):
    // a text declared so is read as UTF-8.
    std::u16string out = IsUnicodeForm(from) ? Utf8ToUtf16(bytes, length) : CodePageToWide(from, bytes, length);
    m_resultLength = out.size();
    return out;
}

// The counterpart of ToWide, governed by the target encoding alone. Every Unicode target, UTF-16
// and UTF-32 included, comes out as UTF-8 bytes. Loss is reported only for 8-bit pages.
std::string CEncodingConverter::FromWide(const char16_t* text, size_t length)
{
    m_source = text;
    m_sourceLength = length;
    m_lost = false;
    int to = CodePageOf(m_targetEncoding);
    std::string out = IsUnicodeForm(to) ? Utf16ToUtf8(text, length) : WideToCodePage(to, text, length, m_lost);
    m_resultLength = out.size();
    return out;
}

// --- UTF-8 sequences ---------------------------------------------------------

int CXmlDocument::DecodeUtf8Char(const unsigned char*& cursor, const unsigned char* end)
{
    // The end pointer is exclusive. At the end of the input the result is -1, the same as for a
    // malformed sequence, so callers test the cursor against the end themselves.
    if (cursor == nullptr || cursor >= end)
        return -1;
    // Overlong forms, surrogates, values above U+10FFFF and continuation
    // bytes without a lead are refused, as every other reader here does.
    const CodePointRead c = ReadUtf8Char(cursor, static_cast<size_t>(end - cursor));
    // The cursor stays where it was, which lets the caller decide how far to skip. A loop over
    // this method must advance by itself after -1.
    if (!c.valid)
        return -1;
    // For E2 82 AC the cursor moves by three bytes and the result is 0x20AC.
    cursor += c.units;
    return static_cast<int>(c.codePoint);
}

// --- Character references ----------------------------------------------------

namespace {

// One row of the reference table. Sixteen bits are enough, as the largest value in the table is
// 9830, so each entity is a single UTF-16 unit.
struct NamedEntity {
    const char* name;
    uint16_t value;
};

// The character entity references of HTML 4.01, and apos.
// clang-format off
constexpr NamedEntity kEntities[] = {
    // Latin-1
    {"nbsp", 160}, {"iexcl", 161}, {"cent", 162}, {"pound", 163}, {"curren", 164}, {"yen", 165},
    {"brvbar", 166}, {"sect", 167}, {"uml", 168}, {"copy", 169}, {"ordf", 170}, {"laquo", 171}, {"not", 172},
    {"shy", 173}, {"reg", 174}, {"macr", 175}, {"deg", 176}, {"plusmn", 177}, {"sup2", 178}, {"sup3", 179},
    {"acute", 180}, {"micro", 181}, {"para", 182}, {"middot", 183}, {"cedil", 184}, {"sup1", 185},
    {"ordm", 186}, {"raquo", 187}, {"frac14", 188}, {"frac12", 189}, {"frac34", 190}, {"iquest", 191},
    {"Agrave", 192}, {"Aacute", 193}, {"Acirc", 194}, {"Atilde", 195}, {"Auml", 196}, {"Aring", 197},
    {"AElig", 198}, {"Ccedil", 199}, {"Egrave", 200}, {"Eacute", 201}, {"Ecirc", 202}, {"Euml", 203},
    {"Igrave", 204}, {"Iacute", 205}, {"Icirc", 206}, {"Iuml", 207}, {"ETH", 208}, {"Ntilde", 209},
    {"Ograve", 210}, {"Oacute", 211}, {"Ocirc", 212}, {"Otilde", 213}, {"Ouml", 214}, {"times", 215},
    {"Oslash", 216}, {"Ugrave", 217}, {"Uacute", 218}, {"Ucirc", 219}, {"Uuml", 220}, {"Yacute", 221},
    {"THORN", 222}, {"szlig", 223}, {"agrave", 224}, {"aacute", 225}, {"acirc", 226}, {"atilde", 227},
    {"auml", 228}, {"aring", 229}, {"aelig", 230}, {"ccedil", 231}, {"egrave", 232}, {"eacute", 233},
    {"ecirc", 234}, {"euml", 235}, {"igrave", 236}, {"iacute", 237}, {"icirc", 238}, {"iuml", 239},
    {"eth", 240}, {"ntilde", 241}, {"ograve", 242}, {"oacute", 243}, {"ocirc", 244}, {"otilde", 245},
    {"ouml", 246}, {"divide", 247}, {"oslash", 248}, {"ugrave", 249}, {"uacute", 250}, {"ucirc", 251},
    {"uuml", 252}, {"yacute", 253}, {"thorn", 254}, {"yuml", 255},
    // Symbols and Greek letters
    {"fnof", 402}, {"Alpha", 913}, {"Beta", 914}, {"Gamma", 915}, {"Delta", 916}, {"Epsilon", 917},
    {"Zeta", 918}, {"Eta", 919}, {"Theta", 920}, {"Iota", 921}, {"Kappa", 922}, {"Lambda", 923}, {"Mu", 924},
    {"Nu", 925}, {"Xi", 926}, {"Omicron", 927}, {"Pi", 928}, {"Rho", 929}, {"Sigma", 931}, {"Tau", 932},
    {"Upsilon", 933}, {"Phi", 934}, {"Chi", 935}, {"Psi", 936}, {"Omega", 937}, {"alpha", 945}, {"beta", 946},
    {"gamma", 947}, {"delta", 948}, {"epsilon", 949}, {"zeta", 950}, {"eta", 951}, {"theta", 952},
    {"iota", 953}, {"kappa", 954}, {"lambda", 955}, {"mu", 956}, {"nu", 957}, {"xi", 958}, {"omicron", 959},
    {"pi", 960}, {"rho", 961}, {"sigmaf", 962}, {"sigma", 963}, {"tau", 964}, {"upsilon", 965}, {"phi", 966},
    {"chi", 967}, {"psi", 968}, {"omega", 969}, {"thetasym", 977}, {"upsih", 978}, {"piv", 982},
    {"bull", 8226}, {"hellip", 8230}, {"prime", 8242}, {"Prime", 8243}, {"oline", 8254}, {"frasl", 8260},
    {"weierp", 8472}, {"image", 8465}, {"real", 8476}, {"trade", 8482}, {"alefsym", 8501},
    {"larr", 8592}, {"uarr", 8593}, {"rarr", 8594}, {"darr", 8595}, {"harr", 8596}, {"crarr", 8629},
    {"lArr", 8656}, {"uArr", 8657}, {"rArr", 8658}, {"dArr", 8659}, {"hArr", 8660},
    {"forall", 8704}, {"part", 8706}, {"exist", 8707}, {"empty", 8709}, {"nabla", 8711}, {"isin", 8712},
    {"notin", 8713}, {"ni", 8715}, {"prod", 8719}, {"sum", 8721}, {"minus", 8722}, {"lowast", 8727},
    {"radic", 8730}, {"prop", 8733}, {"infin", 8734}, {"ang", 8736}, {"and", 8743}, {"or", 8744},
    {"cap", 8745}, {"cup", 8746}, {"int", 8747}, {"there4", 8756}, {"sim", 8764}, {"cong", 8773},
    {"asymp", 8776}, {"ne", 8800}, {"equiv", 8801}, {"le", 8804}, {"ge", 8805}, {"sub", 8834}, {"sup", 8835},
    {"nsub", 8836}, {"sube", 8838}, {"supe", 8839}, {"oplus", 8853}, {"otimes", 8855}, {"perp", 8869},
    {"sdot", 8901}, {"lceil", 8968}, {"rceil", 8969}, {"lfloor", 8970}, {"rfloor", 8971}, {"lang", 9001},
    {"rang", 9002}, {"loz", 9674}, {"spades", 9824}, {"clubs", 9827}, {"hearts", 9829}, {"diams", 9830},
    // Markup and internationalisation
    {"quot", 34}, {"amp", 38}, {"lt", 60}, {"gt", 62}, {"OElig", 338}, {"oelig", 339}, {"Scaron", 352},
    {"scaron", 353}, {"Yuml", 376}, {"circ", 710}, {"tilde", 732}, {"ensp", 8194}, {"emsp", 8195},
    {"thinsp", 8201}, {"zwnj", 8204}, {"zwj", 8205}, {"lrm", 8206}, {"rlm", 8207}, {"ndash", 8211},
    {"mdash", 8212}, {"lsquo", 8216}, {"rsquo", 8217}, {"sbquo", 8218}, {"ldquo", 8220}, {"rdquo", 8221},
    {"bdquo", 8222}, {"dagger", 8224}, {"Dagger", 8225}, {"permil", 8240}, {"lsaquo", 8249},
    {"rsaquo", 8250}, {"euro", 8364},
    {"apos", 39},
};
// clang-format on

struct EntityIndex {
    // Ordered by name, which the binary search in Find depends on. It is filled once by the
    // constructor, and Entities() hands the index out as const.
    std::vector<std::pair<std::u16string, char16_t>> sorted;
    EntityIndex()
    {
        for (const NamedEntity& e : kEntities) {
            sorted.emplace_back(std::u16string(e.name, e.name + std::strlen(e.name)), static_cast<char16_t>(e.value));
        }
        // The table above is grouped by topic, not by name, so it has to be sorted here. Pairs
        // compare by name first, in code unit order, the same order that the comparison in Find
        // uses.
        std::sort(sorted.begin(), sorted.end());
    }
    // Names are case-sensitive, since "Prime" and "prime" are different characters. Returns -1
    // when there is no such name.
    int Find(std::u16string_view name) const
    {
        auto it = std::lower_bound(sorted.begin(), sorted.end(), name,
                                   [](const auto& entry, std::u16string_view key) { return entry.first < key; });
        // lower_bound gives the first entry not less than the name, which need not be equal to it:
        // "am" lands on "amp". A name after the last entry gives end(), which must be tested
        // before it is dereferenced.
        if (it == sorted.end() || it->first != name)
            return -1;
        return it->second;
    }
};

// Built on the first lookup and shared from then on, so text without named references does not pay
// for the sorting.
const EntityIndex& Entities()
{
    static const EntityIndex index;
    return index;
}

// Gives 0 to 15, or -1 for anything else; the caller uses the negative value to reject the whole
// reference.
int HexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// The code point of a reference name (without '&' and ';'), -1 for none.
long ReferenceValue(std::u16string_view name)
{
    // A lone "#" is too short for a number and goes on to the name lookup, which does not find it.
    if (name.size() >= 2 && name[0] == u'#') {
        long value = 0;
        size_t i = 1;
        int base = 10;
        if (name[1] == u'x' || name[1] == u'X') {
            base = 16;
            i = 2;
        }
        // Rejects "#x" without digits, which would otherwise leave the loop with a value of 0.
        if (i >= name.size())
            return -1;
        for (; i < name.size(); ++i) {
            // Each base accepts only its own digits, so "#1F" is refused, while "#x1F" is 31.
            int digit = base == 16 ? HexDigit(name[i]) : (name[i] >= u'0' && name[i] <= u'9' ? name[i] - u'0' : -1);
            if (digit < 0)
                return -1;
            // For "#x20AC" the value runs through 2, 32, 522 and 8364. There is no overflow check
            // in the loop: DecodeXmlEntities passes at most nine characters, so the largest value
            // is 0xFFFFFFF, which fits a 32-bit long.
            value = value * base + digit;
        }
        // 0 and values past the last code point are no characters.
        if (value == 0 || value > 0x10FFFF)
            return -1;
        return value;
    }
    return Entities().Find(name);
}

}  // namespace

// Replaces character references in one pass and copies everything else unchanged. A negative
// length means that the text ends with a zero. An ampersand that does not begin a known reference
// stays in the text, so "&foo;" comes out as it went in.
std::u16string CXmlDocument::DecodeXmlEntities(const char16_t* text, int length)
{
    if (text == nullptr)
        return {};
    const size_t n = length < 0 ? xmldoc::Length(text) : static_cast<size_t>(length);
    std::u16string out;
    // The result cannot be longer than the input: a reference takes at least four characters, as
    // in "&lt;", and gives at most two UTF-16 units.
    out.reserve(n);
    size_t i = 0;
    while (i < n) {
        const char16_t* amp = std::char_traits<char16_t>::find(text + i, n - i, u'&');
        size_t next = amp == nullptr ? n : static_cast<size_t>(amp - text);
        // Copies the text before the ampersand, or the whole rest if there is none.
        out.append(text + i, next - i);
        if (next >= n)
            break;
        i = next;
        // Up to nine characters below 128 before the ';'.
        size_t semicolon = 0;
        // The bound k <= 10 keeps the name within nine characters, enough for the longest numeric
        // form "#x10FFFF", and keeps the search short for an ampersand in ordinary text.
        for (size_t k = 1; k <= 10 && i + k < n; ++k) {
            char16_t c = text[i + k];
            if (c >= 128)
                break;
            if (c == u';') {
                semicolon = i + k;
                break;
            }
        }
        // Zero can mean "no semicolon" because a semicolon that was found is always at index 1 or
        // later. The view leaves out both the ampersand and the semicolon.
        long value = semicolon != 0 ? ReferenceValue(std::u16string_view(text + i + 1, semicolon - i - 1)) : -1;
        if (value < 0) {
            out.push_back(u'&');
            // Steps over the ampersand only, so a reference inside the rejected stretch is still
            // found. In "&a&lt;" the first try sees the name "a&lt" and fails, the second decodes
            // "&lt;", and the result is "&a<".
            ++i;
            continue;
        }
        AppendUtf16(out, static_cast<uint32_t>(value));
        // Continues after the semicolon and does not read the decoded character again. "&amp;lt;"
        // therefore gives the text "&lt;" and not "<".
        i = semicolon + 1;
    }
    return out;
}

}  // namespace ravelo
