/*
 * Runs CZTLSettings against real files in a temporary folder and checks both what its calls report
 * and what is left on disk. The usual path is to prepare a file or leave it out, then Load, Set
 * and Save, and to read the result through a second object, so that no value comes from the first
 * one's memory. Where xmllint is installed, it reads the same files as an independent parser. The
 * modified flag links the steps: an accepted Set raises it, a successful Save clears it, and a
 * Save without it writes nothing.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>

#include "framework/kernel/XmlDocument.h"
#include "framework/kernel/ZTLSettings.h"
#include "tests/kernel/XmlTestSupport.h"

namespace ravelo::test {
namespace {

// What xmllint's XPath makes of a file; "" with ok false when it fails.
std::string XPathString(const std::string& file, const std::string& expression, bool& ok)
{
    // The shell sees the expression and the file name in single quotes, so neither may contain
    // one. XPath's string() gives an empty string when nothing matches, so an empty result does
    // not tell a missing element from an empty one.
    const std::string command = "xmllint --xpath 'string(" + expression + ")' '" + file + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    ok = false;
    if (pipe == nullptr)
        return {};
    std::string out;
    char buffer[512];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    // The exit status is known only after the output has been read to its end. A parse error or a
    // missing xmllint gives a status other than 0.
    ok = pclose(pipe) == 0;
    // xmllint ends its output with a line feed that is not part of the value. Just one is removed.
    if (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

// Keys and values written by the first tests, in order.
// clang-format off
const std::pair<const char*, const char*> kWritten[] = {
    {"maxpriority", "50"}, {"a/b", "1"}, {"text", "x < y & z > w"}, {"name", "Grüße 東京"}};

// GoogleTest builds a new fixture object for each test, so each has its own m_dir and no settings
// object is carried over from one test to the next.
class ZTLSettingsTest : public ::testing::Test {
protected:
    void ExpectWellFormed(const std::string& file)
    {
        // Without xmllint this passes silently, so the rest of the calling test still counts.
        if (!HaveXmllint())
            return;
        std::string messages;
        EXPECT_TRUE(XmllintAccepts(file, messages)) << messages << ReadWholeFile(file);
    }
    size_t FilesInFolder() const
    {
        size_t count = 0;
        // The iterator does not descend, so a subfolder counts as one entry whatever it holds.
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(m_dir.File("")))
            ++count;
        return count;
    }

    TempFolder m_dir;
};
// clang-format on

TEST_F(ZTLSettingsTest, NewFileHoldsOneLinePerSettingAndOtherReadersAgree)
{
    const std::string file = m_dir.File("Module000A.xml");
    CZTLSettings settings;
    // False only says that no settings were read; the object is still usable and takes the Set
    // calls below.
    EXPECT_FALSE(settings.Load(file));
    EXPECT_FALSE(settings.IsModified());
    for (const auto& [key, value] : kWritten)
        EXPECT_TRUE(settings.Set(key, value));
    EXPECT_TRUE(settings.IsModified());
    ASSERT_EQ(settings.Save(file), 0);
    EXPECT_FALSE(settings.IsModified());

    // The key a/b becomes an element b inside a, on lines of its own. The characters <, & and >
    // are written as references, and the umlauts and Japanese characters as UTF-8, which is what
    // XML assumes when the declaration names no encoding.
    EXPECT_EQ(ReadWholeFile(file),
              "<?xml version=\"1.0\"?>\r\n"
              "<settings>\r\n"
              "<maxpriority>50</maxpriority>\r\n"
              "<a>\r\n<b>1</b>\r\n</a>\r\n"
              "<text>x &lt; y &amp; z &gt; w</text>\r\n"
              "<name>Grüße 東京</name>\r\n"
              "</settings>\r\n");
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // Only the owner may read and write the file. The mask drops the file type bits of st_mode.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // Only the file itself: no temporary file stays behind.
    EXPECT_EQ(FilesInFolder(), 1u);

    CZTLSettings again;
    ASSERT_TRUE(again.Load(file));
    for (const auto& [key, expected] : kWritten) {
        SCOPED_TRACE(key);
        std::string value;
        EXPECT_TRUE(again.Get(key, value, "default"));
        EXPECT_EQ(value, expected);
    }
}

TEST_F(ZTLSettingsTest, XmllintReadsWhatWasSet)
{
    if (!HaveXmllint())
        GTEST_SKIP() << "xmllint not installed";
    const std::string file = m_dir.File("Module000C.xml");
    CZTLSettings settings;
    settings.Load(file);
    for (const auto& [key, value] : kWritten)
        ASSERT_TRUE(settings.Set(key, value));
    ASSERT_EQ(settings.Save(file), 0);
    ExpectWellFormed(file);
    for (const auto& [key, expected] : kWritten) {
        SCOPED_TRACE(key);
        bool ok = false;
        // A key doubles as an XPath below the root: a/b is looked up as /settings/a/b.
        EXPECT_EQ(XPathString(file, std::string("/settings/") + key, ok), expected);
        EXPECT_TRUE(ok);
    }
}

TEST_F(ZTLSettingsTest, GetNeverAddsAndAnUnmodifiedSaveWritesNothing)
{
    const std::string file = m_dir.File("Module0001.xml");
    const std::string text = "<?xml version=\"1.0\"?>\r\n<settings>\r\n<!-- kept -->\r\n<k>v</k>\r\n</settings>\r\n";
    WriteWholeFile(file, text);

    CZTLSettings settings;
    ASSERT_TRUE(settings.Load(file));
    const std::string before = settings.GetDocument().GetDocumentText();
    // Three ways to miss: no such element, a step below an element that has no children, and a
    // path of which no part exists. The old value shows that Get overwrites its output with the
    // default even when it returns false.
    for (const char* key : {"missing", "k/deeper", "a/b/c"}) {
        SCOPED_TRACE(key);
        std::string value = "old";
        EXPECT_FALSE(settings.Get(key, value, "fallback"));
        EXPECT_EQ(value, "fallback");
    }
    std::string value;
    EXPECT_TRUE(settings.Get("k", value, "fallback"));
    EXPECT_EQ(value, "v");
    EXPECT_EQ(settings.GetDocument().GetDocumentText(), before);
    EXPECT_FALSE(settings.IsModified());

    // Nothing changed: the file is not touched, and a file that does not
    // exist is not made.
    std::filesystem::remove(file);
    // The file was removed first, so a write would show by making it exist again.
    EXPECT_EQ(settings.Save(file), 0);
    EXPECT_FALSE(std::filesystem::exists(file));

    CZTLSettings empty;
    EXPECT_FALSE(empty.Load(m_dir.File("none.xml")));
    EXPECT_FALSE(empty.Get("maxpriority", value, "100"));
    EXPECT_EQ(value, "100");
    EXPECT_EQ(empty.Save(m_dir.File("none.xml")), 0);
    EXPECT_FALSE(std::filesystem::exists(m_dir.File("none.xml")));
}

TEST_F(ZTLSettingsTest, SetReplacesExistingValuesAndKeepsTheRestOfTheFile)
{
    // A file written by hand: its comment, its layout and its UTF-8 mark stay.
    const std::string file = m_dir.File("Module0004.xml");
    WriteWholeFile(file,
                   "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<settings>\n  <!-- port -->\n"
                   "  <port>1</port>\n  <a><b>2</b></a>\n</settings>\n");
    CZTLSettings settings;
    ASSERT_TRUE(settings.Load(file));
    EXPECT_TRUE(settings.Set("port", "5701"));
    EXPECT_TRUE(settings.Set("a/b", "3"));
    EXPECT_TRUE(settings.Set("a/c", ""));
    // The second Set of the same key must replace the value the first one put there, not add
    // another element.
    EXPECT_TRUE(settings.Set("port", "5702"));
    ASSERT_EQ(settings.Save(file), 0);

    const std::string written = ReadWholeFile(file);
    // rfind with position 0 can match only at the very start, so this tests what the file begins
    // with.
    EXPECT_EQ(written.rfind("\xEF\xBB\xBF<?xml", 0), 0u) << written;
    EXPECT_NE(written.find("  <!-- port -->\n  <port>5702</port>\n"), std::string::npos) << written;
    // Looks for a second <port> behind the first one; npos means there is just one.
    EXPECT_EQ(written.find("<port>", written.find("<port>") + 1), std::string::npos) << written;
    EXPECT_NE(written.find("<b>3</b>"), std::string::npos) << written;
    ExpectWellFormed(file);

    CZTLSettings again;
    ASSERT_TRUE(again.Load(file));
    std::string value;
    // An empty value is still a stored setting: Get returns true and "", not the default.
    EXPECT_TRUE(again.Get("a/c", value, "x"));
    EXPECT_EQ(value, "");
    EXPECT_TRUE(again.Get("port", value, "x"));
    EXPECT_EQ(value, "5702");
}

TEST_F(ZTLSettingsTest, TextIsWrittenInTheFilesDeclaredEncoding)
{
    const std::string file = m_dir.File("Module0005.xml");
    WriteWholeFile(file, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<settings>\r\n</settings>\r\n");
    CZTLSettings settings;
    ASSERT_TRUE(settings.Load(file));
    ASSERT_TRUE(settings.Set("city", "Zürich"));
    ASSERT_EQ(settings.Save(file), 0);
    // In ISO-8859-1 the ü is the single byte FC, while the value passed to Set held it as the two
    // UTF-8 bytes C3 BC. Save converts on the way out and Load on the way in.
    EXPECT_NE(ReadWholeFile(file).find("<city>Z\xFCrich</city>"), std::string::npos);

    CZTLSettings again;
    ASSERT_TRUE(again.Load(file));
    std::string value;
    EXPECT_TRUE(again.Get("city", value, ""));
    EXPECT_EQ(value, "Zürich");
    if (HaveXmllint()) {
        bool ok = false;
        EXPECT_EQ(XPathString(file, "/settings/city", ok), "Zürich");
        EXPECT_TRUE(ok);
    }
    ExpectWellFormed(file);
}

// A value the file's 8-bit encoding cannot hold must not turn into "?" or
// break the file: it is written as UTF-8, declared so, and reads back.
TEST_F(ZTLSettingsTest, ValuesTheDeclaredEncodingCannotHoldReadBackAfterSaveAndRestart)
{
    const std::string file = m_dir.File("Module0005.xml");
    WriteWholeFile(file,
                   "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<settings>\r\n<city>Z\xFCrich</city>\r\n"
                   "</settings>\r\n");
    {
        // The block ends the life of this object before the file is examined, as a restart would.
        CZTLSettings settings;
        ASSERT_TRUE(settings.Load(file));
        ASSERT_TRUE(settings.Set("fee", "5 €"));
        ASSERT_EQ(settings.Save(file), 0);
    }
    const std::string bytes = ReadWholeFile(file);
    EXPECT_NE(bytes.find("encoding=\"UTF-8\""), std::string::npos) << bytes;
    // Bytes and declaration must change together: E2 82 AC under the old ISO-8859-1 declaration
    // would read as three characters instead of one euro sign.
    EXPECT_NE(bytes.find("<fee>5 \xE2\x82\xAC</fee>"), std::string::npos) << bytes;
    ExpectWellFormed(file);

    // The next start reads it, and a further save keeps it so.
    for (int round = 0; round < 2; ++round) {
        CZTLSettings settings;
        ASSERT_TRUE(settings.Load(file));
        std::string fee;
        std::string city;
        EXPECT_TRUE(settings.Get("fee", fee, ""));
        EXPECT_TRUE(settings.Get("city", city, ""));
        EXPECT_EQ(fee, "5 €");
        // The city was the byte FC in the original file. It must survive the change of encoding
        // although only the fee was set.
        EXPECT_EQ(city, "Zürich");
        // A different value each round, "0" and then "1", makes the settings modified; otherwise
        // Save would write nothing and the round would prove nothing.
        ASSERT_TRUE(settings.Set("round", std::to_string(round)));
        ASSERT_EQ(settings.Save(file), 0);
    }
    if (HaveXmllint()) {
        bool ok = false;
        EXPECT_EQ(XPathString(file, "/settings/fee", ok), "5 €");
        EXPECT_TRUE(ok);
    }
}

TEST_F(ZTLSettingsTest, UnusableFilesGiveDefaultsAndAreReplacedByTheNextSave)
{
    struct SCase {
        const char* what;
        std::string bytes;
    };
    // The second case is well-formed XML and is refused only for its root name. The binary case
    // gives its length because a plain literal would end at its leading NUL.
    for (const SCase& c : {SCase{"not well formed", "<settings><port>1</settings"},
                           SCase{"another root", "<?xml version=\"1.0\"?>\r\n<Kernel><port>1</port></Kernel>\r\n"},
                           SCase{"two roots", "<settings><port>1</port></settings><settings/>"}, SCase{"empty", ""},
                           SCase{"binary", std::string("\x00\x01\x02", 3)}}) {
        SCOPED_TRACE(c.what);
        const std::string file = m_dir.File("Module0006.xml");
        WriteWholeFile(file, c.bytes);
        CZTLSettings settings;
        EXPECT_FALSE(settings.Load(file));
        std::string value;
        // Three of the files contain a port of 1, yet the default comes back: nothing is taken
        // from a file that Load refused.
        EXPECT_FALSE(settings.Get("port", value, "7"));
        EXPECT_EQ(value, "7");
        // Loading writes nothing.
        EXPECT_EQ(ReadWholeFile(file), c.bytes);

        ASSERT_TRUE(settings.Set("port", "2"));
        ASSERT_EQ(settings.Save(file), 0);
        // The result is the same for all five cases, so nothing of the refused file is carried
        // into the new one.
        EXPECT_EQ(ReadWholeFile(file), "<?xml version=\"1.0\"?>\r\n<settings>\r\n<port>2</port>\r\n</settings>\r\n");
        ExpectWellFormed(file);
    }
}

TEST_F(ZTLSettingsTest, KeysAndValuesAFileCannotHoldAreRefused)
{
    // Strings rather than pointers, so that a value can hold a NUL. The control character case is
    // joined from two pieces because "\x01b" would be read as one longer escape.
    struct SCase {
        const char* what;
        std::string key;
        std::string value;
    };
    // clang-format off
    const SCase cases[] = {
        {"empty key", "", "1"},
        {"leading slash", "/a", "1"},
        {"trailing slash", "a/", "1"},
        {"empty segment", "a//b", "1"},
        {"wildcard", "*", "1"},
        {"predicate", "a[2]", "1"},
        {"attribute predicate", "a[@x='1']", "1"},
        {"digit first", "1a", "1"},
        {"blank", "my key", "1"},
        {"markup", "a<b", "1"},
        {"namespace prefix", "ns:key", "1"},
        {"punctuation", "a!b", "1"},
        {"malformed UTF-8", "k\xC3", "1"},
        {"path beyond 511 characters", std::string(502, 'k'), "1"},
        {"control character", "ok", std::string("a\x01") + "b"},
        {"NUL", "ok", std::string("a\0b", 3)},
        {"malformed UTF-8 value", "ok", "\xFF"},
    };
    // clang-format on
    const std::string file = m_dir.File("Module0007.xml");
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        CZTLSettings settings;
        settings.Load(file);
        const std::string before = settings.GetDocument().GetDocumentText();
        EXPECT_FALSE(settings.Set(c.key, c.value));
        EXPECT_FALSE(settings.IsModified());
        // Comparing the whole text shows that a refused path leaves no half-built elements, such
        // as an a from "a//b".
        EXPECT_EQ(settings.GetDocument().GetDocumentText(), before);
        std::string value;
        EXPECT_FALSE(settings.Get(c.key, value, "default"));
        EXPECT_EQ(value, "default");
    }

    // The longest key that fits, and the names XML allows beyond letters.
    CZTLSettings settings;
    settings.Load(file);
    // With the ten characters of "/settings/" in front, 501 letters make 511 characters and just
    // fit, while the 502 of the refused case make 512.
    for (const std::string& key : {std::string(501, 'k'), std::string("_a-b.c9"), std::string("über/größe")}) {
        SCOPED_TRACE(key.substr(0, 20));
        ASSERT_TRUE(settings.Set(key, "tab\tline\nend"));
        std::string value;
        EXPECT_TRUE(settings.Get(key, value, ""));
        // Tab and line feed are control characters that XML does allow, and they come back
        // unchanged, neither trimmed nor turned into blanks.
        EXPECT_EQ(value, "tab\tline\nend");
    }
    ASSERT_EQ(settings.Save(file), 0);
    ExpectWellFormed(file);
}

TEST_F(ZTLSettingsTest, AFailedWriteIsReportedAndKeepsTheSettingsModified)
{
    // Root may write anywhere, but not below a regular file or over a folder.
    const std::string blocker = m_dir.File("plain-file");
    WriteWholeFile(blocker, "x");
    const std::string folder = m_dir.File("Module0008.xml");
    // The target name is taken by a folder that is not empty, so a file can neither be opened
    // there nor renamed over it.
    std::filesystem::create_directories(folder + "/inside");

    CZTLSettings settings;
    settings.Load(m_dir.File("nothing.xml"));
    ASSERT_TRUE(settings.Set("port", "5701"));
    // Counted after the obstacles are in place, so that a temporary file left by a failed Save
    // would raise the number.
    const size_t filesBefore = FilesInFolder();
    for (const std::string& target : {blocker + "/Module0008.xml", folder}) {
        SCOPED_TRACE(target);
        EXPECT_NE(settings.Save(target), 0);
        // The flag must stay set, or the later Save to a good path would take the settings as
        // unchanged and write nothing.
        EXPECT_TRUE(settings.IsModified());
        EXPECT_EQ(FilesInFolder(), filesBefore);
    }
    EXPECT_EQ(ReadWholeFile(blocker), "x");
    EXPECT_TRUE(std::filesystem::is_directory(folder + "/inside"));

    // The values are still there for the next write.
    const std::string file = m_dir.File("Module0009.xml");
    ASSERT_EQ(settings.Save(file), 0);
    EXPECT_FALSE(settings.IsModified());
    CZTLSettings again;
    ASSERT_TRUE(again.Load(file));
    std::string value;
    EXPECT_TRUE(again.Get("port", value, ""));
    EXPECT_EQ(value, "5701");
}

TEST_F(ZTLSettingsTest, AnExistingFileIsReplacedOnlyByACompleteOne)
{
    const std::string file = m_dir.File("Module000B.xml");
    const std::string old = "<?xml version=\"1.0\"?>\r\n<settings>\r\n<port>1</port>\r\n</settings>\r\n";
    WriteWholeFile(file, old);
    ::chmod(file.c_str(), 0644);
    CZTLSettings settings;
    ASSERT_TRUE(settings.Load(file));
    ASSERT_TRUE(settings.Set("port", "2"));

    // Another name for the file, taken before the save, still sees the old
    // text: the new file took its place instead of being written into it.
    const std::string link = m_dir.File("old-link");
    // A hard link names the same file data, so writing into the old file in place would change
    // what the link shows.
    ASSERT_EQ(::link(file.c_str(), link.c_str()), 0);
    ASSERT_EQ(settings.Save(file), 0);
    EXPECT_EQ(ReadWholeFile(link), old);
    EXPECT_NE(ReadWholeFile(file).find("<port>2</port>"), std::string::npos);
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // The old file had mode 0644. Its replacement has 0600, so the permissions are not taken over
    // from the file it replaces.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

}  // namespace
}  // namespace ravelo::test
