// Parsing: the element index, the parser's messages, character references,
// encoding names and declarations, and robustness against broken input.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "framework/kernel/XmlDocument.h"
#include "tests/kernel/XmlTestSupport.h"

namespace ravelo::test {
namespace {

struct ParseCase {
    const char* text;
    const char* report;
    bool valid;
};

TEST(XmlParseTest, ReportsTheFirstFaultOfAText)
{
    // clang-format off
    const ParseCase cases[] = {
        {"<a><b x='1'/><b x='2'/></a>", "", true},
        {"<?xml version=\"1.0\"?>\r\n<!-- c -->\r\n<a>\r\n</a>\r\n", "", true},
        {"", "Empty document", false},
        {"<!-- only a comment -->", "No root element", false},
        {"  \r\n\t ", "No root element", false},
        {"<a/><b/>", "Root element has sibling", false},
        {"<a><b></a>", "End tag 'a' at offset 7 does not match start tag 'b' at offset 3", false},
        {"<a></b>", "No start tag for end tag 'b' at offset 3", false},
        {"<a>", "Element 'a' at offset 0 not ended", false},
        {"<a>text", "Element 'a' at offset 0 not ended", false},
        // Closing open elements moves their children up: here to the top level.
        {"<a><b><c>", "Root element has sibling", false},
        {"<a>< b/></a>", "Incorrect tag name character at offset 3", false},
        {"<a><1/></a>", "Incorrect tag name character at offset 3", false},
        {"<a><!-x></a>", "Incorrect comment tag at offset 3", false},
        {"<a><![X[y]]></a>", "Incorrect tag at offset 3", false},
        {"<a><!x></a>", "Incorrect ! tag at offset 3", false},
        {"<a><!-- x", "Comment at offset 3 unterminated", false},
        {"<a><![CDATA[x", "CDATA Section at offset 3 unterminated", false},
        {"<a><?pi x", "Processing instruction at offset 3 unterminated", false},
        {"<r/><a x='1", "Element tag at offset 4 unterminated", false},
        {"<a x='1", "No root element", false},
        {"<r/><a x='1>'", "Element tag at offset 4 unterminated", false},
        {"<a></a", "Element end tag at offset 3 unterminated", false},
        {"<r/><!DOCTYPE a [<!ELEMENT a ANY>", "Doctype at offset 4 unterminated", false},
        {"<r/><!ENTITY x 'y", "Doctype at offset 4 unterminated", false},
        {"<a><", "tag at offset 3 unterminated", false},
        {"<a><!", "tag at offset 3 unterminated", false},
        // Only the first message counts, and the root checks replace it.
        {"<a></b></c>", "No start tag for end tag 'b' at offset 3", false},
        {"<a></b><c/></a>", "No start tag for end tag 'b' at offset 3", false},
        {"<a/></b><c/>", "Root element has sibling", false},
        {"<!-- x --></b>", "No root element", false},
        // Markup that is passed over.
        {"<!DOCTYPE a [<!ELEMENT a (#PCDATA)><!-- > --><?p > ?>]><a>x</a>", "", true},
        {"<a><![CDATA[<b></a>]]></a>", "", true},
        {"<a t=\"x>y\" u='</a>'>z</a>", "", true},
        {"<a>1 &lt; 2 &amp;&amp; &#x33; > 2</a>", "", true},
    };
    // clang-format on
    for (const ParseCase& c : cases) {
        CXmlDocument d;
        EXPECT_EQ(d.SetDocumentUtf8(c.text), c.valid) << c.text;
        EXPECT_EQ(U(d.GetReport()), c.report) << c.text;
        EXPECT_EQ(d.IsValid(), c.valid) << c.text;
    }
}

TEST(XmlParseTest, KeepsTheElementsOfBrokenTexts)
{
    struct TreeCase {
        const char* text;
        const char* tree;
    };
    // clang-format off
    const TreeCase cases[] = {
        // b has no end tag: it is empty, and what was inside it follows it.
        {"<a><b><c/>t</a>", "a\n  b\n  c\n"},
        {"<a><b><c><d/></c></a>", "a\n  b\n  c\n    d\n"},
        {"<a><b>x<c>y</a><e/>", "a\n  b\n  c\ne\n"},
        // Unclosed at the end: everything ends up on the top level.
        {"<a><b><c>", "a\nb\nc\n"},
        {"<a></b><c>t</c></a>", "a\n  c [t]\n"},
        // Self-closing forms: after the name, a blank, or a quote; an unquoted value swallows the '/'.
        {"<r><a/><b /><c x='1'/><d x=\"1\"/></r>", "r\n  a\n  b\n  c x=1\n  d x=1\n"},
        {"<r><a x=1/><b/></r>", "r\n  a x=1/\n  b\n"},
    };
    // clang-format on
    for (const TreeCase& c : cases) {
        CXmlDocument d;
        d.SetDocumentUtf8(c.text);
        EXPECT_EQ(Dump(d), c.tree) << c.text;
    }
}

TEST(XmlParseTest, ClosesDeeplyNestedBrokenTextsInLinearTime)
{
    // Many open elements and stray end tags: each must be handled once, not once per open element.
    std::string text;
    for (int i = 0; i < 100000; ++i)
        text += "<e>";
    for (int i = 0; i < 100000; ++i)
        text += "</x>";
    text += "<f>";
    for (int i = 0; i < 50000; ++i)
        text += "<g><h>";
    text += "</f>";
    auto started = std::chrono::steady_clock::now();
    CXmlDocument d;
    EXPECT_FALSE(d.SetDocumentUtf8(text));
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_LT(seconds, 10.0);
    // The e elements all end up on the top level.
    EXPECT_EQ(U(d.GetReport()), "Root element has sibling");
    // f ends with all g and h inside it as its children; the e elements are all top level.
    ASSERT_TRUE(d.FindElement(u"/e"));
    ASSERT_TRUE(d.FindElement(u"f"));
    ASSERT_TRUE(d.FindChildElement(u"g[50000]"));
    EXPECT_TRUE(d.FindChildElement(u"h"));
    EXPECT_FALSE(d.FindChildElement(u"h"));
}

TEST(XmlParseTest, DecodesCharacterReferences)
{
    struct DecodeCase {
        const char* text;
        const char* decoded;
    };
    // clang-format off
    const DecodeCase cases[] = {
        {"&eacute;", "\xC3\xA9"},
        {"&Eacute;", "\xC3\x89"},
        {"&#233;&#xE9;&#XE9;&#Xe9;", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"},
        {"&#0;&#x0;", "&#0;&#x0;"},
        {"&unknown;", "&unknown;"},
        {"&toolongname;", "&toolongname;"},
        {"&thetasym;", "\xCF\x91"},
        {"&#x1F600;", "\xF0\x9F\x98\x80"},
        {"&#128512;", "\xF0\x9F\x98\x80"},
        {"&#x110000;&#xFFFFFFFF;", "&#x110000;&#xFFFFFFFF;"},
        {"&#;&#x;&#12a;&;&", "&#;&#x;&#12a;&;&"},
        {"a & b &amp c", "a & b &amp c"},
        {"&amp;lt;", "&lt;"},
        {"&lt;&gt;&amp;&quot;&apos;", "<>&\"'"},
        {"&eac\xC3\xA9;", "&eac\xC3\xA9;"},
        {"x&", "x&"},
    };
    // clang-format on
    for (const DecodeCase& c : cases) {
        std::u16string text = W(c.text);
        EXPECT_EQ(U(CXmlDocument::DecodeXmlEntities(text.c_str(), -1)), c.decoded) << c.text;
        EXPECT_EQ(U(CXmlDocument::DecodeXmlEntities(text.c_str(), static_cast<int>(text.size()))), c.decoded);
    }
    // The length bounds the text: a reference cut by it stays as it is.
    EXPECT_EQ(U(CXmlDocument::DecodeXmlEntities(u"&amp;&amp;", 7)), "&&a");
    EXPECT_EQ(U(CXmlDocument::DecodeXmlEntities(nullptr, -1)), "");
}

TEST(XmlParseTest, NamedReferencesMatchTheHtmlTable)
{
    // Python's table of the HTML 4.01 entities is the independent reference.
    FILE* pipe = popen(
        "python3 -c \"import html.entities as h\n"
        "for n, c in sorted(h.name2codepoint.items()): print(n, c)\" 2>/dev/null",
        "r");
    if (pipe == nullptr)
        GTEST_SKIP() << "python3 not available";
    std::map<std::string, int> reference;
    char name[64];
    int value;
    while (std::fscanf(pipe, "%63s %d", name, &value) == 2)
        reference[name] = value;
    pclose(pipe);
    if (reference.empty())
        GTEST_SKIP() << "python3 gave no table";
    ASSERT_EQ(reference.size(), 252u);
    reference["apos"] = 39;
    for (const auto& [entity, codePoint] : reference) {
        std::u16string text = W("&" + entity + ";");
        std::u16string decoded = CXmlDocument::DecodeXmlEntities(text.c_str(), -1);
        EXPECT_EQ(decoded, std::u16string(1, static_cast<char16_t>(codePoint))) << entity;
        // Case matters: the upper-cased name is another entity or none.
        std::string upper = entity;
        for (char& ch : upper)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        if (reference.count(upper) == 0) {
            std::u16string other = W("&" + upper + ";");
            EXPECT_EQ(CXmlDocument::DecodeXmlEntities(other.c_str(), -1), other) << upper;
        }
    }
}

TEST(XmlParseTest, MapsEncodingNamesToCodePages)
{
    struct NameCase {
        const char16_t* name;
        int codePage;
    };
    // clang-format off
    const NameCase cases[] = {
        {u"", 0},
        {nullptr, 0},
        {u"UTF-8", 65001},
        {u"utf-8", 65001},
        {u"Unicode-2-0-UTF-8", 65001},
        {u"UTF-32", 65005},
        {u"UTF-32LE", 65005},
        {u"utf-32", -1},  // only the upper-case prefix means UTF-32
        {u"UTF-16", 1200},
        {u"unicodeFFFE", 1201},
        {u"ISO-8859-1", 28591},
        {u"latin1", 28591},
        {u"iso_8859-1:1987", 28591},
        {u"Windows-1252", 1252},
        {u"us", 1252},
        {u"US-ASCII", 20127},
        {u"iso_646.irv:1991", 20127},
        {u"Shift_JIS", 932},
        {u"cp500", 775},
        {u"ISO-8859-15", 28605},
        {u"KOI8-R", 20866},
        {u"x-iscii-pa", 57011},
        {u"_iso-2022-jp$sio", 50222},
        {u"extended_unix_code_packed_format_for_japanese", 51932},
        {u"x-ebcdic-cyrillicserbianbulgarian", 21025},
        {u"utf8", -1},
        {u"windows-1252 ", -1},
        {u"ÜTF-8", -1},
    };
    // clang-format on
    for (const NameCase& c : cases) {
        EXPECT_EQ(CXmlDocument::GetEncodingCodePage(c.name), c.codePage) << (c.name ? U(c.name) : "(null)");
    }
    std::u16string longName(100, u'a');
    EXPECT_EQ(CXmlDocument::GetEncodingCodePage(longName.c_str()), -1);
    std::u16string longUtf32 = u"UTF-32" + std::u16string(200, u'x');
    EXPECT_EQ(CXmlDocument::GetEncodingCodePage(longUtf32.c_str()), 65005);
}

TEST(XmlParseTest, DecodesUtf8Sequences)
{
    struct Utf8Case {
        std::string bytes;
        int codePoint;
        size_t advance;  // 0 when the cursor must stay
    };
    // clang-format off
    const Utf8Case cases[] = {
        {"A", 'A', 1},
        {"\xC3\xA9", 0xE9, 2},
        {"\xE2\x82\xAC", 0x20AC, 3},
        {"\xF0\x9F\x98\x80", 0x1F600, 4},
        {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
        {"\xF8\x88\x80\x80\x80", -1, 0},
        {"\xC3", -1, 0},
        {"\xE2\x82", -1, 0},
        {"\xC3\x41", -1, 0},
        // Overlong forms, surrogates, values above U+10FFFF and a continuation
        // byte without its lead are no characters.
        {"\xC0\x80", -1, 0},
        {"\xC1\xBF", -1, 0},
        {"\xE0\x80\xAF", -1, 0},
        {"\xF0\x80\x80\xAF", -1, 0},
        {"\xED\xA0\x80", -1, 0},
        {"\xED\xBF\xBF", -1, 0},
        {"\xF4\x90\x80\x80", -1, 0},
        {"\xF5\x80\x80\x80", -1, 0},
        {"\x80\x80", -1, 0},
        {"\xBF", -1, 0},
    };
    // clang-format on
    for (const Utf8Case& c : cases) {
        const auto* begin = reinterpret_cast<const unsigned char*>(c.bytes.data());
        const unsigned char* cursor = begin;
        EXPECT_EQ(CXmlDocument::DecodeUtf8Char(cursor, begin + c.bytes.size()), c.codePoint) << c.bytes;
        EXPECT_EQ(static_cast<size_t>(cursor - begin), c.advance) << c.bytes;
    }
    const unsigned char lone[] = {0x80, 0x80};
    const unsigned char* empty = lone;
    EXPECT_EQ(CXmlDocument::DecodeUtf8Char(empty, lone), -1);
}

// A document is never lost for a bad byte: each bad sequence becomes one
// U+FFFD and the characters around it stay.
TEST(XmlParseTest, ReplacesBadSequencesInDocumentTexts)
{
    struct Utf8Case {
        std::string bytes;
        std::u16string text;
    };
    // clang-format off
    const Utf8Case utf8Cases[] = {
        {"a\xC3\xA9z", u"a\u00E9z"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"},
        {"a\x80z", u"a\uFFFDz"},
        {"\xFF" "z", u"\uFFFDz"},
        {"\xC0\xAF", u"\uFFFD\uFFFD"},      // a lead that is never valid, then a lone continuation byte
        {"\xE2\x82z", u"\uFFFDz"},          // the lead and its one continuation byte are one bad sequence
        {"\xE2z\xAC", u"\uFFFDz\uFFFD"},
        {"\xED\xA0\x80z", u"\uFFFDz"},      // a surrogate written in UTF-8
        {"\xF4\x90\x80\x80z", u"\uFFFDz"},  // above U+10FFFF
        {"\xE0\x80\xAFz", u"\uFFFDz"},      // overlong
    };
    // clang-format on
    for (const Utf8Case& c : utf8Cases) {
        CXmlDocument d;
        ASSERT_TRUE(d.SetDocumentUtf8("<r>" + c.bytes + "</r>")) << c.bytes;
        ASSERT_TRUE(d.FindElement(u"/r")) << c.bytes;
        EXPECT_EQ(d.GetElementText(), c.text) << c.bytes;
    }
    // A text cut inside a character loses only that character.
    CXmlDocument cut;
    cut.SetDocumentUtf8("<r/>\xF0\x9F\x98");
    EXPECT_EQ(cut.GetDocumentText(), "<r/>\xEF\xBF\xBD");

    struct Utf16Case {
        std::u16string text;
        std::string bytes;
    };
    // clang-format off
    const Utf16Case utf16Cases[] = {
        {u"\U0001F600", "\xF0\x9F\x98\x80"},
        {u"\u20AC", "\xE2\x82\xAC"},
        {std::u16string{0xD800, u'x', 0xDC00}, "\xEF\xBF\xBDx\xEF\xBF\xBD"},
        {std::u16string{0xDE00, 0xD83D}, "\xEF\xBF\xBD\xEF\xBF\xBD"},  // a pair in the wrong order
        {std::u16string{u'x', 0xD83D}, "x\xEF\xBF\xBD"},
    };
    // clang-format on
    for (const Utf16Case& c : utf16Cases) {
        CXmlDocument d;
        d.SetDocumentString(u"<r>" + c.text + u"</r>");
        EXPECT_EQ(d.GetDocumentText(), "<r>" + c.bytes + "</r>") << c.bytes;
    }
}

TEST(XmlParseTest, FindsTheDeclaredEncoding)
{
    struct DeclarationCase {
        const char* text;
        const char* encoding;
    };
    // clang-format off
    const DeclarationCase cases[] = {
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>", "ISO-8859-1"},
        {"<?xml version='1.0' encoding='windows-1252' standalone='yes'?>", "windows-1252"},
        {"<!-- x --><?other?><?xml encoding=\"koi8-r\"?><a/>", "koi8-r"},
        {"<?xml version=\"1.0\"?><?xml encoding=\"koi8-r\"?>", ""},
        {"<?xml-stylesheet encoding=\"x\"?><a/>", ""},
        {"<a/><?xml encoding=\"x\"?>", ""},
        {"<?XML encoding=\"x\"?>", ""},
        {"<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\"></head></html>",
         "windows-1251"},
        {"<html><head><title>t</title><meta name=\"x\"><meta http-equiv=\"Content-Type\" "
         "content=\"text/html;charset = utf-8\">",
         "utf-8"},
        {"<html><head><meta http-equiv=\"content-type\" content=\"charset=x\"></head></html>", ""},
        {"<html><head></head><meta http-equiv=\"Content-Type\" content=\"charset=x\">", ""},
        {"<html><meta http-equiv=\"Content-Type\" content=\"text/html\"><meta http-equiv=\"Content-Type\" "
         "content=\"charset=y\">",
         ""},
        {"<body><meta http-equiv=\"Content-Type\" content=\"charset=x\">", ""},
        {"<html>< <meta http-equiv=\"Content-Type\" content=\"charset=x\">", ""},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"", ""},
        {"", ""},
    };
    // clang-format on
    for (const DeclarationCase& c : cases) {
        std::u16string text = W(c.text);
        EXPECT_EQ(U(CXmlDocument::FindEncodingDeclaration(text.c_str())), c.encoding) << c.text;
    }
    EXPECT_EQ(U(CXmlDocument::FindEncodingDeclaration(nullptr)), "");
}

TEST(XmlParseTest, StaysWithinTheTextForMutatedAndTruncatedDocuments)
{
    const std::vector<std::string> corpus = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!DOCTYPE r [<!ELEMENT r ANY><!ATTLIST r a CDATA "
        "#IMPLIED>]>\r\n<r a='1' b=\"&amp;\">\r\n  <s x=\"2\">t &lt; u<![CDATA[<v>]]></s>\r\n  <!-- c -->\r\n  "
        "<?pi data?>\r\n  <w/><w id='3'/>\r\n</r>\r\n",
        "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"></head><body><p>a<br>b"
        "</body></html>",
        "<a><b><c x=1/><d>&eacute;&#x1F600;</d></b><e name='q\"'/></a>",
    };
    const std::string specials = "<>/!-[]?\"'=&;# \r\nCDATAx";
    std::mt19937 random(20240611);
    auto exercise = [](const std::string& text) {
        CXmlDocument d;
        d.SetDocumentUtf8(text);
        (void)d.GetReport();
        (void)Dump(d);
        // Every edit keeps the index in step with the text: a new parse of the edited
        // text reads the same tree when the document was sound.
        bool valid = d.IsValid();
        d.FindElement(u"//*[@x]");
        d.SetAttributeText("x", "v\"<");
        d.FindElement(u"//d");
        d.SetElementText(d.GetCurrentPosition(), u"n & m", 0);
        while (d.LeaveElement()) {
        }
        if (d.FindElement(u"/*")) {
            d.InsertElement(u"k", u"1", CXmlDocument::kInsertAsChild);
            d.EnterElement();
            d.InsertElement(u"j", nullptr, 0);
            d.InsertNode(CXmlDocument::kNodeComment, u" n ", 0);
            d.SetAttributeText("id", "7");
        }
        std::string edited = Dump(d);
        CXmlDocument again;
        again.SetDocumentString(d.GetText());
        if (valid) {
            EXPECT_EQ(Dump(again), edited) << text;
        }
        return valid;
    };
    auto started = std::chrono::steady_clock::now();
    size_t runs = 0, valid = 0;
    for (const std::string& base : corpus) {
        for (size_t cut = 0; cut <= base.size(); ++cut) {
            valid += exercise(base.substr(0, cut));
            ++runs;
        }
    }
    for (int round = 0; round < 20000; ++round) {
        std::string text = corpus[random() % corpus.size()];
        int edits = 1 + static_cast<int>(random() % 4);
        for (int k = 0; k < edits && !text.empty(); ++k) {
            size_t at = random() % text.size();
            switch (random() % 4) {
            case 0:
                text[at] = specials[random() % specials.size()];
                break;
            case 1:
                text.insert(at, 1, specials[random() % specials.size()]);
                break;
            case 2:
                text.erase(at, 1 + random() % 3);
                break;
            default:
                text.resize(at);
                break;
            }
        }
        valid += exercise(text);
        ++runs;
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    RecordProperty("runs", static_cast<int>(runs));
    // Enough of the mutants stay sound for the edit check to mean something.
    EXPECT_GT(valid, runs / 20);
    EXPECT_LT(seconds, 30.0);
}

}  // namespace
}  // namespace ravelo::test
