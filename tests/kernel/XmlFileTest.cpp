// Reading and writing files: encoding detection, the load and save reports,
// byte-identical round trips, and output that an independent parser accepts.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/kernel/XmlDocument.h"
#include "tests/kernel/XmlTestSupport.h"

namespace ravelo::test {
namespace {

// Takes documents through files and checks three things: the encoding chosen, the report of the
// last load or save, and the bytes or text that come out. The tests write their input into a
// temporary folder and load it or save from it, and the report must be read before the next load
// or save replaces it. Corpus supplies the files shared by the round trip, the edit and the
// truncation tests. The reports contain lengths, so a change to the shared text also changes
// numbers in the tables. Where xmllint is installed, it judges the written files independently.
const std::string kUtf8Bom = "\xEF\xBB\xBF";
// It has 89 bytes in UTF-8 and 79 UTF-16 units. The two accented letters take one unit less than
// bytes each, and the dash, the euro sign and the smiley two less each. The last character has
// four bytes against a surrogate pair, which is two less again. The line ends are mixed, so a save
// that unified them would fail the byte comparison.
const std::string kText =  // Zürich – € é ☺ 😀
    "<r name=\"Z\xC3\xBCrich \xE2\x80\x93 \xE2\x82\xAC\">\r\n"
    "\t<item id='1'>\xC3\xA9 \xE2\x98\xBA \xF0\x9F\x98\x80</item>\n"
    "  <!-- a comment -->\r\n"
    "</r>\r\n";

struct CorpusFile {
    const char* name;
    std::string bytes;
    // Compared as a whole string, including the blank at its end.
    const char* report;      // of LoadFile
    const char* rootName;    // the root's "name" attribute, UTF-8
    const char* saveReport;  // of SaveFile
};

std::vector<CorpusFile> Corpus()
{
    // The declaration and its line break add 40 characters, hence 129 bytes and 119 units. The
    // UTF-16 one is a character longer, which makes 120 units.
    const std::string declared8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n" + kText;
    const std::u16string declared16 = W("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n" + kText);
    const std::u16string plain16 = W(kText);
    // Irregular on purpose of the layout check: a lone carriage return, tabs, breaks inside tags
    // and a blank in the end tag must all survive a save. The text is pure ASCII, since é stands
    // there as a reference, so both lengths are 278.
    const std::string spacing =
        "<!-- leading comment -->\n"
        "<?pi some data?>\n"
        "<!DOCTYPE r [\n  <!ELEMENT r ANY>\n  <!ATTLIST r name CDATA #IMPLIED>\n]>\n"
        "<r\n   name = 'odd'\t\tother=\"y\"  >\n"
        "\t\t<a   x=\"1\"\n/>\r"
        "  <![CDATA[ <not> & markup ]]>\r\n"
        "<?pi inside?>   <b>text &amp; &#233; &lt;</b>\n"
        "</r   >\n"
        "<!-- trailing comment -->   \n\n";
    // A byte order mark is not part of the reported length: utf8-bom.xml has three bytes more than
    // utf8-declared.xml, and both report 129. For UTF-16 the length counts units of two bytes. In
    // the single-byte encodings the lengths before and after conversion are equal.
    return {
        {"utf8-declared.xml", declared8, "UTF-8 length 129 to 119 wide chars ",
         "Z\xC3\xBCrich \xE2\x80\x93 \xE2\x82\xAC", "UTF-8 length 129 from wide length 119 "},
        {"utf8-plain.xml", kText, "UTF-8 length 89 to 79 wide chars ", "Z\xC3\xBCrich \xE2\x80\x93 \xE2\x82\xAC",
         "UTF-8 length 89 from wide length 79 "},
        {"utf8-bom.xml", kUtf8Bom + declared8, "UTF-8 BOM + length 129 to 119 wide chars ",
         "Z\xC3\xBCrich \xE2\x80\x93 \xE2\x82\xAC", "UTF-8 length 129 from wide length 119 "},
        {"utf16le.xml", "\xFF\xFE" + Utf16Le(declared16), "UTF-16LE BOM + length 120 ",
         "Z\xC3\xBCrich \xE2\x80\x93 \xE2\x82\xAC", "UTF-16LE BOM + length 120 "},
        {"utf16be.xml", "\xFE\xFF" + Utf16Be(plain16), "UTF-16BE BOM + length 79 endian swap ",
         "Z\xC3\xBCrich \xE2\x80\x93 \xE2\x82\xAC", "UTF-16BE BOM + endian swap length 79 "},
        {"windows-1252.xml",
         "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n<r name=\"\x93Z\xFCrich\x94 \x80 \x96\">\xE9</r>\r\n",
         "windows-1252 length 77 to 77 wide chars ", "\xE2\x80\x9CZ\xC3\xBCrich\xE2\x80\x9D \xE2\x82\xAC \xE2\x80\x93",
         "windows-1252 length 77 from wide length 77 "},
        {"iso-8859-1.xml", "<?xml version='1.0' encoding='ISO-8859-1'?>\n<r name='Z\xFCrich\xA0\xBD'>caf\xE9</r>",
         "ISO-8859-1 length 71 to 71 wide chars ", "Z\xC3\xBCrich\xC2\xA0\xC2\xBD",
         "ISO-8859-1 length 71 from wide length 71 "},
        // The mark wins over the declaration, when reading and when writing.
        {"bom-over-declaration.xml",
         kUtf8Bom + "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<r name=\"caf\xC3\xA9 \xE2\x82\xAC\"/>\n",
         "UTF-8 BOM + length 66 to 63 wide chars ", "caf\xC3\xA9 \xE2\x82\xAC", "UTF-8 length 66 from wide length 63 "},
        {"spacing.xml", spacing, "UTF-8 length 278 to 278 wide chars ", "odd",
         "UTF-8 length 278 from wide length 278 "},
        // No mark, no declaration, not '<' first: found to be UTF-8 by looking at the bytes.
        {"detected.xml", "\r\n  " + kText, "UTF-8 length 93 (used UTF-8 detection) to 83 wide chars ",
         "Z\xC3\xBCrich \xE2\x80\x93 \xE2\x82\xAC", "UTF-8 length 93 from wide length 83 "},
    };
}

TEST(XmlFileTest, LoadsAndSavesTheCorpusByteForByte)
{
    TempFolder dir;
    for (const CorpusFile& file : Corpus()) {
        std::string in = dir.File(file.name), out = dir.File(std::string("saved-") + file.name);
        WriteWholeFile(in, file.bytes);
        CXmlDocument d;
        ASSERT_TRUE(d.LoadFile(W(in).c_str())) << file.name << ": " << U(d.GetReport());
        EXPECT_EQ(U(d.GetReport()), file.report) << file.name;
        // The search by name passes over declarations, comments and instructions in front of the
        // root, which spacing.xml has.
        ASSERT_TRUE(d.FindElement(u"r")) << file.name;
        EXPECT_EQ(d.GetAttributeText("name"), file.rootName) << file.name;
        ASSERT_TRUE(d.SaveFile(W(out).c_str())) << file.name;
        // For utf8-bom.xml this report does not name the mark, yet the byte comparison below
        // requires it in the file.
        EXPECT_EQ(U(d.GetReport()), file.saveReport) << file.name;
        // A document that was not edited must come out exactly as it went in, with its mark,
        // encoding, line ends and spacing.
        EXPECT_EQ(ReadWholeFile(out), file.bytes) << file.name;
    }
}

TEST(XmlFileTest, EditedCorpusFilesPassAnIndependentParserAndReadBack)
{
    if (!HaveXmllint())
        GTEST_SKIP() << "xmllint not installed";
    TempFolder dir;
    const std::string value = "caf\xC3\xA9 <&> \"quoted\" 'single'";  // fits every code page of the corpus
    for (const CorpusFile& file : Corpus()) {
        std::string in = dir.File(file.name), out = dir.File(std::string("edited-") + file.name);
        WriteWholeFile(in, file.bytes);
        std::string messages;
        // The input has to pass first, so that a failure after the edit points to the edit or the
        // save.
        ASSERT_TRUE(XmllintAccepts(in, messages)) << file.name << "\n" << messages;
        CXmlDocument d;
        ASSERT_TRUE(d.LoadFile(W(in).c_str())) << file.name;
        ASSERT_TRUE(d.FindElement(u"r"));
        ASSERT_TRUE(d.SetAttributeText("edited", value));
        // Inserted as a child, so r stays current and the new element becomes the child position.
        // EnterElement then makes it current, and empty goes in behind it as a sibling.
        ASSERT_TRUE(d.InsertElement(u"added", W(value).c_str(), CXmlDocument::kInsertAsChild));
        ASSERT_TRUE(d.EnterElement());
        ASSERT_TRUE(d.InsertElement(u"empty", nullptr, 0));
        ASSERT_TRUE(d.SetIntAttributeAt(d.GetCurrentPosition(), u"n", 5, 0));
        ASSERT_TRUE(d.InsertNode(CXmlDocument::kNodeComment, u" added ", 0));
        ASSERT_TRUE(d.SaveFile(W(out).c_str())) << file.name;
        // The report would contain this word if a character had been replaced during conversion.
        EXPECT_EQ(U(d.GetReport()).find("lost"), std::string::npos) << file.name;
        EXPECT_TRUE(XmllintAccepts(out, messages)) << file.name << "\n" << messages;

        CXmlDocument back;
        ASSERT_TRUE(back.LoadFile(W(out).c_str())) << file.name << ": " << U(back.GetReport());
        EXPECT_EQ(back.GetFlags() & 0x85u, d.GetFlags() & 0x85u) << file.name;
        EXPECT_EQ(Dump(back), Dump(d)) << file.name;
        // Dump has left the navigation at the end, so the lookups from here on use absolute paths,
        // which work from anywhere.
        ASSERT_TRUE(back.FindElement(u"/r/added"));
        EXPECT_EQ(U(back.GetElementText()), value);
        ASSERT_TRUE(back.FindElement(u"/r"));
        EXPECT_EQ(back.GetAttributeText("edited"), value);
    }
}

TEST(XmlFileTest, WritesNewDocumentsThatAnIndependentParserAccepts)
{
    if (!HaveXmllint())
        GTEST_SKIP() << "xmllint not installed";
    TempFolder dir;
    CXmlDocument d;
    ASSERT_TRUE(d.InsertNode(CXmlDocument::kNodeProcessingInstruction, u"xml version=\"1.0\"", 0));
    ASSERT_TRUE(d.AddElementUtf8("settings", ""));
    ASSERT_TRUE(d.EnterElement());
    for (int i = 0; i < 50; ++i) {
        // Every third key starts empty and every fifth gets a child, which covers the
        // combinations: key0 is empty before its child is added, key5 has text in front of it, and
        // key3 stays a closed tag.
        ASSERT_TRUE(d.AddElementUtf8("key" + std::to_string(i), i % 3 == 0 ? "" : "v<" + std::to_string(i) + ">&'\""));
        ASSERT_TRUE(d.SetAttributeText("a", "x\"y'z<&>\xE2\x82\xAC\xF0\x9F\x98\x80"));
        if (i % 5 == 0) {
            // The text looks like CDATA markup and has to be escaped as plain text. A literal ]]>
            // is not allowed in element content.
            ASSERT_TRUE(d.InsertElement(u"child", u"]]> & <![CDATA[", CXmlDocument::kInsertAsChild));
        }
    }
    // The blank in ']] >' keeps it from being the end mark, so the section is accepted. The single
    // hyphen in the comment below is allowed in the same way.
    ASSERT_TRUE(d.InsertNode(CXmlDocument::kNodeCData, u"<raw> & ]] >", 0));
    ASSERT_TRUE(d.InsertNode(CXmlDocument::kNodeComment, u" end - of list ", 0));
    ASSERT_TRUE(d.LeaveElement());
    std::string path = dir.File("new.xml"), messages;
    ASSERT_TRUE(d.SaveFile(W(path).c_str()));
    EXPECT_TRUE(XmllintAccepts(path, messages)) << messages << "\n" << ReadWholeFile(path);
    // The declaration names no encoding, so the file is plain UTF-8 without a mark and equals the
    // text held in memory.
    EXPECT_EQ(ReadWholeFile(path), d.GetDocumentText());

    // Declared as UTF-16 without a mark: written with the mark, so that it reads back.
    CXmlDocument wide;
    ASSERT_TRUE(wide.SetDocumentUtf8("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<r a=\"\xE2\x82\xAC\"/>\r\n"));
    std::string widePath = dir.File("declared16.xml");
    ASSERT_TRUE(wide.SaveFile(W(widePath).c_str()));
    // The length counts units: 39 for the declaration, 10 for the element and two line breaks of
    // two each.
    EXPECT_EQ(U(wide.GetReport()), "UTF-16LE BOM + length 53 ");
    // The explicit length 4 is needed because the literal ends in a zero byte, at which a string
    // built from the pointer alone would stop.
    EXPECT_EQ(ReadWholeFile(widePath).substr(0, 4), std::string("\xFF\xFE<\0", 4));
    EXPECT_TRUE(XmllintAccepts(widePath, messages)) << messages;
    CXmlDocument back;
    ASSERT_TRUE(back.LoadFile(W(widePath).c_str()));
    EXPECT_EQ(back.GetText(), wide.GetText());
}

TEST(XmlFileTest, DetectsTheEncodingOfEachFile)
{
    struct DetectCase {
        const char* name;
        // Lengths count nulls before they are removed: nulls8.xml has 10 bytes, two of them zero,
        // and gives 8 characters. In odd16.xml the single byte at the end is half a unit and is
        // dropped.
        std::string bytes;
        // A file without mark or declaration that begins with '<' is taken as UTF-8 unseen, so the
        // byte E9 in latin1-no-decl.xml becomes U+FFFD. With a blank in front, as in ansi.xml, the
        // bytes are examined, found not to be UTF-8 and read as ANSI, which gives é.
        const char* report;
        const char* rootText;  // content of the root element, UTF-8
    };
    // Here the declaration starts at byte 1107, in the next text at byte 907. Only the nearer one
    // takes effect, so the search for it covers a limited stretch at the start. The far file is
    // read as UTF-8, where the lone byte E9 is invalid.
    const std::string farDeclaration =
        "<!--" + std::string(1100, 'x') + "--><?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>\xE9</r>";
    const std::string nearDeclaration =
        "<!--" + std::string(900, 'x') + "--><?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>\xE9</r>";
    // clang-format off
    const DetectCase cases[] = {
        {"ascii-blank.xml", "  <r>a</r>", "UTF-8 length 10 (used UTF-8 detection) to 10 wide chars ", "a"},
        {"ansi.xml", " <r>\xE9</r>", "ANSI length 9 (used UTF-8 detection) to 9 wide chars ", "\xC3\xA9"},
        {"bom-wins.xml", kUtf8Bom + "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>\xC3\xA9</r>",
         "UTF-8 BOM + length 52 to 51 wide chars ", "\xC3\xA9"},
        {"far.xml", farDeclaration, "UTF-8 length 1158 to 1158 wide chars ", "\xEF\xBF\xBD"},
        {"near.xml", nearDeclaration, "ISO-8859-1 length 958 to 958 wide chars ", "\xC3\xA9"},
        {"html.xml", "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\"/>"
                     "</head><r>\xC4\xE0</r></html>",
         "windows-1251 length 110 to 110 wide chars ", "\xD0\x94\xD0\xB0"},
        {"nulls16.xml", "\xFF\xFE" + Utf16Le(std::u16string(u"<r>\0x</r>", 9)),
         "UTF-16LE BOM + length 9 (1 nulls removed) ", "x"},
        {"nulls8.xml", std::string("<r>\0\0x</r>", 10), "UTF-8 length 10 (2 nulls removed) to 8 wide chars ", "x"},
        {"odd16.xml", "\xFF\xFE" + Utf16Le(u"<r>x</r>") + "<", "UTF-16LE BOM + length 8 ", "x"},
        // Without a mark a UTF-16 file of ASCII text reads as its low bytes.
        {"unmarked16.xml", Utf16Le(u"<r>x</r>"), "UTF-8 length 16 (8 nulls removed) to 8 wide chars ", "x"},
        {"latin1-no-decl.xml", "<r>\xE9</r>", "UTF-8 length 8 to 8 wide chars ", "\xEF\xBF\xBD"},
    };
    // clang-format on
    TempFolder dir;
    for (const DetectCase& c : cases) {
        std::string path = dir.File(c.name);
        WriteWholeFile(path, c.bytes);
        CXmlDocument d;
        d.LoadFile(W(path).c_str());
        EXPECT_EQ(U(d.GetReport()), c.report) << c.name;
        // Searched at any depth, because in html.xml the r lies inside html.
        ASSERT_TRUE(d.FindElement(u"//r")) << c.name;
        EXPECT_EQ(U(d.GetElementText()), c.rootText) << c.name;
    }
}

TEST(XmlFileTest, ReportsFilesThatCannotBeRead)
{
    struct FailCase {
        const char* name;
        std::string bytes;
        // False leaves the file out, so that opening it fails. An empty file is a different case
        // with its own report.
        bool create;
        bool loaded;
        // The conversion comes first, then the parser's message. Offsets count from zero: in
        // <r><a></r> the start tag a is at 3, and the 7 given for the end tag is the character
        // behind its '<'.
        const char* report;
    };
    // clang-format off
    const FailCase cases[] = {
        {"missing.xml", "", false, false, "No such file or directory"},
        {"empty.xml", "", true, false, "ANSI 0 length  Empty document"},
        {"bom-only.xml", kUtf8Bom, true, false, "UTF-8 BOM + 0 length  Empty document"},
        {"mismatch.xml", "<r><a></r>", true, false,
         "UTF-8 length 10 to 10 wide chars  End tag 'r' at offset 7 does not match start tag 'a' at offset 3"},
        {"truncated.xml", "<r><a x='1", true, false,
         "UTF-8 length 10 to 10 wide chars  Element tag at offset 3 unterminated"},
    };
    // clang-format on
    TempFolder dir;
    for (const FailCase& c : cases) {
        std::string path = dir.File(c.name);
        if (c.create)
            WriteWholeFile(path, c.bytes);
        CXmlDocument d;
        // The document starts out valid, so the last check in the loop shows that a failed load
        // does not leave the old state standing.
        ASSERT_TRUE(d.SetDocument(u"<old/>"));
        EXPECT_EQ(d.LoadFile(W(path).c_str()), c.loaded) << c.name;
        EXPECT_EQ(U(d.GetReport()), c.report) << c.name;
        EXPECT_FALSE(d.IsValid());
    }
    // A failed open leaves an empty document behind, which can still be written from scratch.
    CXmlDocument d;
    ASSERT_TRUE(d.SetDocument(u"<old/>"));
    EXPECT_FALSE(d.LoadFile(W(dir.File("none.xml")).c_str()));
    EXPECT_EQ(U(d.GetText()), "");
    EXPECT_FALSE(d.FindElement(u"old"));
    EXPECT_EQ(d.GetCurrentPosition(), 0);
    // The empty name gives the folder itself, which cannot be read as a file.
    EXPECT_FALSE(d.LoadFile(W(dir.File("")).c_str()));
    EXPECT_EQ(U(d.GetReport()), "Is a directory");
    EXPECT_FALSE(d.LoadFile(nullptr));
    ASSERT_TRUE(d.InsertElement(u"fresh", nullptr, 0));
    EXPECT_TRUE(d.IsValid());
    EXPECT_EQ(U(d.GetText()), "<fresh/>\r\n");
}

TEST(XmlFileTest, SavesInTheEncodingTheDocumentNames)
{
    struct SaveCase {
        const char16_t* text;
        uint32_t loadedFrom;  // encoding flags of a loaded file, 0 for none
        // The second case shows the fallback in numbers: the shorter encoding name saves five
        // bytes, é adds one and the euro sign two, so 53 units become 51 bytes. In the case with
        // U+FEFF, a single one would be taken for the mark when read back, so it is written twice.
        std::string bytes;
        // As on loading, text without a declaration is saved as UTF-8 if it begins with '<', while
        // the case with a blank in front is saved as ANSI. A lone surrogate has no UTF-8 form, so
        // it is written as U+FFFD and reported as lost.
        const char* report;
    };
    // clang-format off
    const SaveCase cases[] = {
        {u"<?xml version='1.0' encoding='ISO-8859-1'?><r>\xE9 \xFC</r>", 0,
         "<?xml version='1.0' encoding='ISO-8859-1'?><r>\xE9 \xFC</r>", "ISO-8859-1 length 53 from wide length 53 "},
        // A character the declared encoding cannot hold: UTF-8, declared so.
        {u"<?xml version='1.0' encoding='ISO-8859-1'?><r>\xE9 \x20AC</r>", 0,
         "<?xml version='1.0' encoding='UTF-8'?><r>\xC3\xA9 \xE2\x82\xAC</r>", "UTF-8 length 51 from wide length 53 "},
        // Leading bytes that would read back as a UTF-16 mark.
        {u"\xFF\xFE<?xml version='1.0' encoding='ISO-8859-1'?><r/>", 0,
         "\xC3\xBF\xC3\xBE<?xml version='1.0' encoding='UTF-8'?><r/>", "UTF-8 length 46 from wide length 49 "},
        // A leading U+FEFF keeps its place behind a mark of its own.
        {u"\xFEFF<r/>", 0, "\xEF\xBB\xBF\xEF\xBB\xBF<r/>", "UTF-8 BOM + length 7 from wide length 5 "},
        {u" <r>\xE9</r>", 0, " <r>\xE9</r>", "ANSI length 9 from wide length 9 "},
        {u"<r>\xE9</r>", 0, "<r>\xC3\xA9</r>", "UTF-8 length 9 from wide length 8 "},
        {u"", 0, "", "ANSI 0 length "},
        {u"<r>\xD800</r>", 0, "<r>\xEF\xBF\xBD</r>", "UTF-8 length 10 from wide length 8 (chars lost in conversion!) "},
    };
    // clang-format on
    TempFolder dir;
    int index = 0;
    for (const SaveCase& c : cases) {
        CXmlDocument d;
        d.SetDocument(c.text);
        std::string path = dir.File("save" + std::to_string(index++) + ".xml");
        ASSERT_TRUE(d.SaveFile(W(path).c_str()));
        EXPECT_EQ(ReadWholeFile(path), c.bytes) << U(c.text);
        EXPECT_EQ(U(d.GetReport()), c.report) << U(c.text);
    }
    CXmlDocument d;
    d.SetDocument(u"<r/>");
    // Missing folders are not created, so the save fails with the message for a missing path.
    EXPECT_FALSE(d.SaveFile(W(dir.File("no/such/folder.xml")).c_str()));
    EXPECT_EQ(U(d.GetReport()), "No such file or directory");
    EXPECT_FALSE(d.SaveFile(nullptr));
    // Backslashes separate folders, as in the paths the programs build.
    std::string backslashed = dir.File("win.xml");
    // Only the last separator is replaced. Reading the result through the ordinary path shows that
    // both spellings reach the same file, and loading accepts the backslash too.
    backslashed[backslashed.rfind('/')] = '\\';
    ASSERT_TRUE(d.SaveFile(W(backslashed).c_str()));
    EXPECT_EQ(ReadWholeFile(dir.File("win.xml")), "<r/>");
    EXPECT_TRUE(d.LoadFile(W(backslashed).c_str()));
}

TEST(XmlFileTest, ReadsEveryTruncationOfTheCorpusSafely)
{
    TempFolder dir;
    std::string path = dir.File("cut.xml");
    for (const CorpusFile& file : Corpus()) {
        // Runs through every proper beginning of the file, from no bytes to all but the last. The
        // cuts therefore also fall inside the mark, inside characters of several bytes and inside
        // tags.
        for (size_t cut = 0; cut < file.bytes.size(); ++cut) {
            WriteWholeFile(path, file.bytes.substr(0, cut));
            CXmlDocument d;
            bool loaded = d.LoadFile(W(path).c_str());
            // The outcome is not fixed, as some beginnings are still complete documents, such as
            // one that lacks just the final line break. What must hold is that the load result and
            // IsValid agree.
            EXPECT_EQ(loaded, d.IsValid());
            EXPECT_FALSE(d.GetReport().empty()) << file.name << " cut at " << cut;
            (void)Dump(d);
        }
    }
}

}  // namespace
}  // namespace ravelo::test
