// Track layout files: a layout written by hand loads with every rule of its
// attributes, saves as a well-formed file that loads back equal, and applies
// to a track of the store as deletions at once and one commit.

#include "framework/data/TrackDefinition.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "StoreFixture.h"
#include "framework/data/ClientDataComm.h"
#include "framework/kernel/Languages.h"
#include "tests/kernel/XmlTestSupport.h"
#include "tests/support/Files.h"
#include "tests/support/Xmllint.h"

namespace ravelo::test {
namespace {

namespace fs = std::filesystem;

const std::string kLayout = std::string(RAVELO_SOURCE_DIR) + "/tests/data/layouts/Tracks/defaultsetup.xml";

// A private folder under TMPDIR, removed with the object.
class TempFolder {
public:
    TempFolder()
    {
        // mkdtemp replaces the six X characters in place, so the pattern has to be a writable
        // string and not a literal.
        std::string pattern = (fs::temp_directory_path() / "ravelo-layout-XXXXXX").string();
        const char* made = ::mkdtemp(pattern.data());
        // After a failed mkdtemp the path stays empty, which tells the destructor that there is
        // nothing to remove.
        m_path = made != nullptr ? made : "";
    }
    ~TempFolder()
    {
        // With an error_code remove_all reports a file error instead of throwing, and an exception
        // that leaves a destructor would end the test program.
        std::error_code ignored;
        if (!m_path.empty())
            fs::remove_all(m_path, ignored);
    }
    std::string Path(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// The language texts of the layout's keys, for as long as the object lives.
class LayoutTexts {
public:
    LayoutTexts()
    {
        // The table is static, so it stays valid after the constructor returns.
        static const LanguageText texts[] = {{"lgTrackTest_StartFinish", "Start and finish"},
                                             {"lgTrackTest_PitLane", "Pit lane"}};
        m_languages.Init(texts, 2, "/nonexistent-program-folder/");
        // The global points into this object. Only one may exist at a time, and it has to outlive
        // every load that looks up a text.
        g_pLanguages = &m_languages;
    }
    // Cleared so that no later test follows a pointer to a destroyed member.
    ~LayoutTexts() { g_pLanguages = nullptr; }

private:
    CLanguages m_languages;
};

// Everything a definition holds, one line per part.
std::vector<std::string> Dump(CTrackDefinition& d)
{
    // The definition is not const because GetNextTimeline and GetNextSection take no argument: the
    // place in the walk is kept in the definition itself, so a walk must not be started inside
    // another one of the same kind.
    std::vector<std::string> out;
    // std::to_string prints a double with six decimals, hence 2.500000 for 2.5 in the expected
    // lines. Differences below that do not show in a dump.
    out.push_back("track '" + d.GetName() + "' direction " + std::to_string(d.GetDirection()) + " picture '" +
                  d.GetPicture() + "' length " + std::to_string(d.GetLength()) + (d.IsMiles() ? " miles" : " km"));
    for (CModifyTimeline* t = d.GetFirstTimeline(); t != nullptr; t = d.GetNextTimeline())
        out.push_back("timeline " + HexId(t->m_id) + " flags " + std::to_string(t->m_flags) + " '" + t->m_name + "' '" +
                      t->m_shortName + "' " + std::to_string(t->m_xPos) + " " + std::to_string(t->m_yPos) + " " +
                      std::to_string(t->m_distanceFromSf));
    for (CModifySection* s = d.GetFirstSection(); s != nullptr; s = d.GetNextSection())
        out.push_back("section " + std::to_string(s->m_uniqueId) + " " + HexId(s->m_entryTimelineId) + "-" +
                      HexId(s->m_exitTimelineId) + " flags " + std::to_string(s->m_flags) + " '" + s->m_name + "' '" +
                      s->m_shortName + "' timeout " + std::to_string(s->m_stopTimeout) + " length " +
                      std::to_string(s->m_length));
    return out;
}

// Time-outs are seconds in the file and a million times that in memory: the saved form of 90000000
// is timeout="90". Section ids are given in file order from 0.
const std::vector<std::string> kHandWritten = {
    "track 'Oval Speedway' direction 1 picture 'Tracks\\oval.png' length 2.500000 miles",
    // Lap counter and feed.
    "timeline 0x00000101 flags 3 'Start and finish' 'SF' 10.500000 -3.250000 0.000000",
    "timeline 0x00000A01 flags 32 'Split 1' 'S1' 120.000000 40.000000 1234.500000",
    // Kind 5 is in the pit and the pit entry whatever "inpit" says; a
    // missing "sendtofeed" sends.
    "timeline 0x00000501 flags 13 'Pit in' 'PI' 0.000000 0.000000 0.000000",
    "timeline 0x00000601 flags 149 'Pit out' 'PO' 0.000000 0.000000 0.000000",
    "section 0 0x00000101-0x00000A01 flags 3 'Sector 1' 'S1' timeout 90000000 length 1234.500000",
    "section 1 0x00000A01-0x00000101 flags 5 'Sector 2' 'S2' timeout 0 length 0.000000",
    "section 2 0x00000501-0x00000601 flags 8 'Pit lane' 'PL' timeout 0 length 0.000000",
};

TEST(TrackDefinitionTest, HandWrittenLayoutLoads)
{
    // Has to be there before Load, since "Start and finish" and "Pit lane" in the expected lines
    // are the texts of language keys.
    LayoutTexts texts;
    CTrackDefinition definition("Tracks\\defaultsetup.xml");
    ASSERT_TRUE(definition.Load(kLayout));
    EXPECT_EQ(Dump(definition), kHandWritten);
    // GetFile gives the name from the constructor, not the path the layout was read from.
    EXPECT_EQ(definition.GetFile(), "Tracks\\defaultsetup.xml");
    ASSERT_NE(definition.FindTimeline(0x0501), nullptr);
    EXPECT_EQ(definition.FindTimeline(0x0999), nullptr);
    // The index counts from 0, so 2 is the last of the three sections and 3 is already outside,
    // which gives null.
    EXPECT_EQ(definition.GetSectionAt(2)->m_uniqueId, 2);
    EXPECT_EQ(definition.GetSectionAt(3), nullptr);
}

TEST(TrackDefinitionTest, SavedLayoutIsWellFormedAndLoadsBackEqual)
{
    LayoutTexts texts;
    CTrackDefinition definition("Tracks\\defaultsetup.xml");
    ASSERT_TRUE(definition.Load(kLayout));
    TempFolder folder;
    // Save does not create missing folders, so the one for the file has to be made first.
    fs::create_directories(folder.Path("Tracks"));
    const std::string saved = folder.Path("Tracks/defaultsetup.xml");
    ASSERT_EQ(definition.Save(saved), 0);

    const std::string text = ReadWholeFile(saved);
    // rfind with position 0 can match only at the very start, so a result of 0 means that the text
    // begins with this tag. The picture is written without its folder: "Tracks\oval.png" becomes
    // "oval.png", and loading puts the folder back.
    EXPECT_EQ(text.rfind("<tracklayout name=\"Oval Speedway\" direction=\"clockwise\" picturefilename=\"oval.png\" "
                         "units=\"miles\" length=\"2.500000\">",
                         0),
              0u)
        << text;
    // The time-out goes back to seconds, 90000000 / 1000000 = 90, and the length is written with
    // six decimals.
    EXPECT_NE(text.find("sendtofeed=\"1\" timeout=\"90\" length=\"1234.500000\"/>"), std::string::npos) << text;
    // A section whose time-out and length are 0 ends after sendtofeed: both attributes are left
    // out instead of being written as 0.
    EXPECT_NE(text.find("pitstop=\"0\" sendtofeed=\"1\"/>"), std::string::npos) << text;
    // Coordinates have two decimals and the distance six. A distance of 0 is written all the same,
    // unlike the length of a section.
    EXPECT_NE(text.find("xpos=\"10.50\" ypos=\"-3.25\" distancefromsf=\"0.000000\"/>"), std::string::npos) << text;
    // The check by an outside parser runs only where xmllint is installed, and the test goes on
    // without it.
    if (HaveXmllint()) {
        std::string messages;
        EXPECT_TRUE(XmllintAccepts(saved, messages)) << messages;
    }

    CTrackDefinition again("Tracks\\defaultsetup.xml");
    ASSERT_TRUE(again.Load(saved));
    EXPECT_EQ(Dump(again), Dump(definition));
}

TEST(TrackDefinitionTest, UnknownLengthIsWrittenWithoutUnits)
{
    CTrackDefinition definition("Tracks\\plain.xml");
    // The smallest layout that parses: no attributes, an empty timeline list and no section list.
    ASSERT_TRUE(definition.Parse("<tracklayout><timelines/></tracklayout>"));
    TempFolder folder;
    ASSERT_EQ(definition.Save(folder.Path("plain.xml")), 0);
    // A length of 0 counts as unknown, so length and units are both left out, as are the empty
    // name and the unknown direction. The picture attribute and the section list are written even
    // when empty, and lines end in CR LF.
    EXPECT_EQ(ReadWholeFile(folder.Path("plain.xml")),
              "<tracklayout picturefilename=\"\">\r\n<timelines/>\r\n<sections/>\r\n</tracklayout>\r\n");
}

struct SPictureCase {
    const char* name;
    const char* value;
    const char* picture;
};

class PictureTest : public ::testing::TestWithParam<SPictureCase> {};

// Whatever the file names, the picture lies in the layouts' folder.
TEST_P(PictureTest, PictureStaysInTheLayoutsFolder)
{
    CTrackDefinition definition("Tracks\\x.xml");
    ASSERT_TRUE(definition.Parse(std::string("<tracklayout picturefilename=\"") + GetParam().value +
                                 "\"><timelines/></tracklayout>"));
    EXPECT_EQ(definition.GetPicture(), GetParam().picture);
}

// Only what follows the last slash or backslash is kept, so "/etc/passwd" becomes "passwd" in the
// layouts' folder. If that last part is ".." or empty, the picture is empty and not the bare
// folder name.
INSTANTIATE_TEST_SUITE_P(
    Values, PictureTest,
    ::testing::Values(SPictureCase{"Plain", "oval.png", "Tracks\\oval.png"},
                      SPictureCase{"BackslashPath", "..\\..\\Config\\Server.xml", "Tracks\\Server.xml"},
                      SPictureCase{"SlashPath", "/etc/passwd", "Tracks\\passwd"}, SPictureCase{"Parent", "..", ""},
                      SPictureCase{"ParentAfterFolder", "pics/..", ""}, SPictureCase{"Empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct SParseCase {
    const char* name;
    // A std::string and not a char pointer, because one case holds a zero byte in the middle of
    // its text.
    std::string bytes;
    bool parsed;
    const char* trackName;
    int timelines;
};

class ParseTest : public ::testing::TestWithParam<SParseCase> {};

TEST_P(ParseTest, LayoutNeedsItsRootAndTimelines)
{
    CTrackDefinition definition("Tracks\\x.xml");
    EXPECT_EQ(definition.Parse(GetParam().bytes), GetParam().parsed);
    // Name and count are checked after a failed parse too, since the state that a refusal leaves
    // behind is part of the contract.
    EXPECT_EQ(definition.GetName(), GetParam().trackName);
    EXPECT_EQ(definition.GetTimelineCount(), GetParam().timelines);
}

// The length 72 counts the zero byte; without it the string would end after the "A". The refusals
// differ in what they leave: text that is not UTF-8 or holds a zero byte fails before the name is
// taken, while a negative length is found later, when the name "A" is already set. A length of 0
// is accepted.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseTest,
    ::testing::Values(
        SParseCase{"NoRoot", "<layout name=\"A\"><timelines/></layout>", false, "", 0},
        // What was read before the failure stays.
        SParseCase{"NoTimelines", "<tracklayout name=\"A\"><sections/></tracklayout>", false, "A", 0},
        SParseCase{"NotUtf8", "<tracklayout name=\"\xFF\"><timelines/></tracklayout>", false, "", 0},
        SParseCase{"ByteOrderMark",
                   "\xEF\xBB\xBF<tracklayout name=\"A\"><timelines><timeline/></timelines></tracklayout>", true, "A",
                   1},
        SParseCase{"NoSections",
                   "<tracklayout><timelines><timeline index=\"1\"/><timeline index=\"2\"/></timelines></tracklayout>",
                   true, "", 2},
        // What the layout's own save would not write back is refused, its lists emptied.
        SParseCase{"ZeroByteInAnAttribute",
                   std::string("<tracklayout name=\"A\0B\"><timelines><timeline/></timelines></tracklayout>", 72),
                   false, "", 0},
        SParseCase{"NegativeTrackLength",
                   "<tracklayout name=\"A\" length=\"-5\"><timelines><timeline/></timelines></tracklayout>", false, "A",
                   0},
        SParseCase{"NegativeSectionLength",
                   "<tracklayout name=\"A\"><timelines><timeline/></timelines><sections><section "
                   "length=\"-0.5\"/></sections></tracklayout>",
                   false, "A", 0},
        SParseCase{"ZeroLengthsAreUnknownOnes",
                   "<tracklayout name=\"A\" length=\"0\"><timelines><timeline/></timelines><sections>"
                   "<section length=\"0\"/></sections></tracklayout>",
                   true, "A", 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Timeline i is type 10 + i / 200, index i % 200 + 1; section i runs from timeline 0 to one of
// the others in turn. repeat: the last timeline has the id of the one before.
std::string LayoutOf(int timelines, int sections, bool repeat = false)
{
    // Types advance every 200 timelines, so the index never passes 200: i = 199 gives type 10
    // index 200, and i = 200 gives type 11 index 1.
    auto ends = [](const char* prefix, int i) {
        return std::string(prefix) + "type=\"" + std::to_string(10 + i / 200) + "\" " + prefix + "index=\"" +
               std::to_string(i % 200 + 1) + "\" ";
    };
    std::string text = "<tracklayout name=\"Many\"><timelines>";
    // With repeat and three timelines the last one, i = 2, is written as i = 1, that is type 10
    // index 2, the pair named in the refusal text.
    for (int i = 0; i < timelines; ++i)
        text += "<timeline " + ends("", repeat && i == timelines - 1 ? i - 1 : i) + "/>";
    text += "</timelines><sections>";
    // The exit runs through timelines 1 to timelines - 1 and never hits 0, the entry. This needs
    // at least two timelines when there are sections, since with one the remainder would be a
    // division by zero.
    for (int i = 0; i < sections; ++i)
        text += "<section " + ends("entry", 0) + ends("exit", i % (timelines - 1) + 1) + "/>";
    return text + "</sections></tracklayout>";
}

struct SLimitCase {
    const char* name;
    int timelines;
    int sections;
    bool repeat;
    const char* refusal;  // empty: the layout loads
};

class LimitTest : public ::testing::TestWithParam<SLimitCase> {};

// Timeline orders, section ids and section indexes are one byte with 0xFF for none: a layout
// beyond them, or with a timeline twice, is refused with the limit it passes, its lists empty.
TEST_P(LimitTest, LayoutBeyondWhatATrackHoldsIsRefused)
{
    const SLimitCase& c = GetParam();
    CTrackDefinition definition("Tracks\\many.xml");
    // An empty refusal text marks the cases that are expected to load.
    const bool loads = *c.refusal == 0;
    EXPECT_EQ(definition.Parse(LayoutOf(c.timelines, c.sections, c.repeat)), loads);
    EXPECT_EQ(definition.GetRefusal(), c.refusal);
    // A refused layout keeps none of its entries, not even those up to the limit.
    EXPECT_EQ(definition.GetTimelineCount(), loads ? c.timelines : 0);
    EXPECT_EQ(definition.GetSectionCount(), loads ? c.sections : 0);
    // A file that loads afterwards leaves no refusal behind.
    EXPECT_TRUE(definition.Parse(LayoutOf(2, 1)));
    EXPECT_EQ(definition.GetRefusal(), "");
}

// 255 and 256 pin the limit from both sides. The larger counts would look small if they were cut
// to one byte: 300 would become 44 and 302 would become 46.
INSTANTIATE_TEST_SUITE_P(
    Files, LimitTest,
    ::testing::Values(
        SLimitCase{"Sections255", 2, 255, false, ""},
        SLimitCase{"Sections256", 2, 256, false, "it has more than 255 sections, the most a track holds"},
        SLimitCase{"Sections300", 2, 300, false, "it has more than 255 sections, the most a track holds"},
        SLimitCase{"Timelines255", 255, 1, false, ""},
        SLimitCase{"Timelines256", 256, 1, false, "it has more than 255 timelines, the most a track holds"},
        SLimitCase{"Timelines302", 302, 1, false, "it has more than 255 timelines, the most a track holds"},
        SLimitCase{"TimelineTwice", 3, 1, true, "it has timeline type 10 index 2 more than once"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TrackDefinitionTest, FilesThatCannotBeReadOrWritten)
{
    TempFolder folder;
    CTrackDefinition definition("Tracks\\x.xml");
    EXPECT_FALSE(definition.Load(folder.Path("missing.xml")));
    ASSERT_TRUE(definition.Parse("<tracklayout><timelines/></tracklayout>"));
    // Save returns 0 for success and another value for failure, and it leaves no part of the
    // missing path behind.
    EXPECT_NE(definition.Save(folder.Path("no/such/folder/x.xml")), 0);
    EXPECT_FALSE(fs::exists(folder.Path("no")));
    // A layout that is saved again replaces the file whole.
    WriteWholeFile(folder.Path("x.xml"), std::string(10000, ' '));
    // The file held 10000 spaces before. The new text has 77 bytes, so a size below 100 shows that
    // no old content is left. Loading alone would not show it, because XML allows white space
    // after the root element.
    ASSERT_EQ(definition.Save(folder.Path("x.xml")), 0);
    CTrackDefinition again("Tracks\\x.xml");
    EXPECT_TRUE(again.Load(folder.Path("x.xml")));
    EXPECT_LT(fs::file_size(folder.Path("x.xml")), 100u);
}

// --- A track of the store -----------------------------------------------------

constexpr uint32_t kTrack = 0x21;

class ApplyTest : public StoreFixtureOf<CClientDataComm> {
protected:
    void SetUp() override
    {
        // The track holds timeline 0x0B02 and section 7 (0x0101 to 0x0A01).
        Load();
        // The payload is the track id followed by the timeline. Its order stays at the default 0.
        Deliver(TIMELINE_ADD, [](CMessage& m) {
            CBaseTimeline t;
            t.m_id = 0x0101;
            m.Write(kTrack);
            t.Serialize(m, false);
        });
        // Section 0 runs from 0x0B02 to 0x0101 and section 1 from 0x0A01 to 0x0101. With section 7
        // this gives the tests one section that the applied layout drops and two that it keeps.
        for (auto [id, entry, exit] : {std::tuple{0, 0x0B02u, 0x0101u}, std::tuple{1, 0x0A01u, 0x0101u}}) {
            Deliver(SECTION_ADD, [=](CMessage& m) {
                CBaseSection s;
                s.m_uniqueId = static_cast<uint8_t>(id);
                s.m_entryTimelineId = entry;
                s.m_exitTimelineId = exit;
                m.Write(kTrack);
                s.Serialize(m, false);
            });
        }
        Clear();
    }
    // Casting to a reference throws std::bad_cast if the store holds another type, where a pointer
    // cast would give null.
    CTrack& Track() { return dynamic_cast<CTrack&>(*Data().GetTrack(kTrack)); }
};

// Sections are matched to those of the track by their entry and exit. "Sector 1" (0x0101 to
// 0x0A01) is section 7, "Back" (0x0A01 to 0x0101) is section 1, and "Sector 2" is new. Section 0
// and timeline 0x0B02 are not in the layout and have to go.
const char* const kApplied =
    "<tracklayout name=\"Ring\" picturefilename=\"ring.png\" units=\"km\" length=\"4.200000\"><timelines>"
    "<timeline type=\"1\" index=\"1\" name=\"Finish\"/>"
    "<timeline type=\"10\" index=\"1\" name=\"Split 1\"/>"
    "<timeline type=\"10\" index=\"2\" name=\"Split 2\"/>"
    "</timelines><sections>"
    "<section entrytype=\"1\" entryindex=\"1\" exittype=\"10\" exitindex=\"1\" name=\"Sector 1\" speedtrap=\"1\"/>"
    "<section entrytype=\"10\" entryindex=\"1\" exittype=\"10\" exitindex=\"2\" name=\"Sector 2\" timeout=\"5\"/>"
    "<section entrytype=\"10\" entryindex=\"1\" exittype=\"1\" exitindex=\"1\" name=\"Back\"/>"
    "</sections></tracklayout>";

TEST_F(ApplyTest, DeletionsGoAtOnceThenOneCommitThenTheTrack)
{
    CTrackDefinition definition("Tracks\\ring.xml");
    ASSERT_TRUE(definition.Parse(kApplied));
    // The last argument asks for the track's own fields as well, which adds the final TRACK_MODIFY
    // message.
    definition.ApplyToTrack(&Data(), &Track(), true);

    std::vector<std::string> sent;
    for (CMessage* m : m_sent.Messages()) {
        uint32_t track = 0;
        // Every message starts with the track id, and reading moves the position in the message,
        // so the fields below have to be read in exactly the order they were written.
        m->Read(track);
        EXPECT_EQ(track, kTrack);
        std::string line = std::to_string(m->GetType());
        if (m->GetType() == SECTION_ADD || m->GetType() == SECTION_MODIFY || m->GetType() == SECTION_DELETE) {
            uint8_t id = 0;
            // The section id is one byte and comes before the fields that Serialize reads. A
            // deletion ends after it.
            m->Read(id);
            line += " section " + std::to_string(id);
            if (m->GetType() != SECTION_DELETE) {
                CBaseSection s;
                s.Serialize(*m, true);
                line += " " + s.m_name + " order " + std::to_string(s.m_order) + " flags " + std::to_string(s.m_flags) +
                        " timeout " + std::to_string(s.m_stopTimeout);
            }
        } else if (m->GetType() >= TIMELINE_ADD && m->GetType() <= TIMELINE_DELETE) {
            // The range check above relies on the three timeline types being consecutive: 35 adds,
            // 36 modifies and 37 deletes. Timeline ids take four bytes, where section ids take
            // one.
            uint32_t id = 0;
            m->Read(id);
            line += " timeline " + HexId(id);
            if (m->GetType() != TIMELINE_DELETE) {
                CBaseTimeline t;
                t.Serialize(*m, true);
                line += " " + t.m_name + " order " + std::to_string(t.m_order);
            }
        } else if (m->GetType() == TRACK_MODIFY) {
            CModifyTrack t;
            t.Serialize(*m, true);
            line += " " + t.m_name + " " + t.m_pictureFile + " " + t.m_layoutFile + " " + std::to_string(t.m_length) +
                    (t.IsMiles() ? " miles" : " km");
        }
        // The lines are compared in sending order. Section 0 has to go before timeline 0x0B02, at
        // which it starts, and timelines are added before the sections that use them. The order
        // field is the place in the layout, not in the sending: "Sector 2" is sent first but has
        // order 1.
        sent.push_back(line);
    }
    // Section 7 and section 1 keep their ids; the new section may not take
    // the id 1 of a kept one and gets the first free id, that of section 0,
    // which is deleted before. A kept section keeps its stop time-out.
    EXPECT_EQ(sent, (std::vector<std::string>{
                        "40 section 0",
                        "37 timeline 0x00000B02",
                        "35 timeline 0x00000A01 Split 1 order 1",
                        "35 timeline 0x00000A02 Split 2 order 2",
                        "36 timeline 0x00000101 Finish order 0",
                        "38 section 0 Sector 2 order 1 flags 1 timeout 9223372036854775807",
                        "39 section 7 Sector 1 order 0 flags 3 timeout 90000000",
                        "39 section 1 Back order 2 flags 1 timeout 9223372036854775807",
                        "34 Ring Tracks\\ring.png Tracks\\ring.xml 4.200000 km",
                    }));
}

TEST_F(ApplyTest, TakenFromATrackInItsOrder)
{
    CTrackDefinition definition(&Track());
    EXPECT_EQ(definition.GetName(), Track().m_name);
    EXPECT_EQ(definition.GetPicture(), "Tracks\\pic.png");
    EXPECT_TRUE(definition.IsMiles());
    EXPECT_EQ(definition.GetDirection(), CTrackDefinition::kDirectionUnknown);
    std::vector<uint32_t> timelines;
    for (CModifyTimeline* t = definition.GetFirstTimeline(); t != nullptr; t = definition.GetNextTimeline())
        timelines.push_back(t->m_id);
    // 0x0101 was delivered after 0x0B02 and still comes first, so the walk follows the order of
    // the track and not that of arrival.
    EXPECT_EQ(timelines, (std::vector<uint32_t>{0x0101, 0x0B02}));
    EXPECT_EQ(definition.GetSectionCount(), 3);
    // Applied to the same track without track fields: only modifications.
    definition.ApplyToTrack(&Data(), &Track(), false);
    std::vector<uint16_t> types;
    for (CMessage* m : m_sent.Messages())
        types.push_back(m->GetType());
    EXPECT_EQ(types, (std::vector<uint16_t>{TIMELINE_MODIFY, TIMELINE_MODIFY, SECTION_MODIFY, SECTION_MODIFY,
                                            SECTION_MODIFY}));
}

// The most sections a layout may have, applied and sent back by the data module as it answers:
// each section gets an id of its own and, between course timelines, a course index of its own.
TEST_F(ApplyTest, LargestLayoutGivesEverySectionItsOwnIdAndIndex)
{
    CTrackDefinition definition("Tracks\\many.xml");
    // All sections start at timeline 0 and there are 254 exits for 255 sections, so the last one
    // has the same entry and exit as the first. Both still need ids of their own.
    ASSERT_TRUE(definition.Parse(LayoutOf(CTrackDefinition::kMaxTimelines, CTrackDefinition::kMaxSections)));
    definition.ApplyToTrack(&Data(), &Track(), false);
    std::set<unsigned> added;
    for (CMessage* m : m_sent.Messages()) {
        // The four bytes of the track id come first, so byte 4 of the payload is the section id.
        if (m->GetType() == SECTION_ADD)
            added.insert(m->GetData()[4]);
        // The track changes only when a message is delivered to the store, so each one is passed
        // back as the answer to the request.
        DeliverBytes(m->GetType(), Payload(*m));
    }
    // The 255 ids use up all values of a byte except 0xFF, so the ids 0, 1 and 7 of the deleted
    // sections have to be given out again.
    EXPECT_EQ(added.size(), static_cast<size_t>(CTrackDefinition::kMaxSections));
    std::set<unsigned> indexes;
    for (CBaseSection* s = Track().GetFirstCourseSection(); s != nullptr; s = Track().GetNextCourseSection())
        indexes.insert(s->m_trackIndex);
    EXPECT_EQ(Track().GetSectionCount(), CTrackDefinition::kMaxSections);
    EXPECT_EQ(indexes.size(), static_cast<size_t>(CTrackDefinition::kMaxSections));
    // A section marked as having no index would still count as one distinct value above, so that
    // value is ruled out here.
    EXPECT_EQ(indexes.count(CBaseSection::kNoIndex), 0u);
}

}  // namespace
}  // namespace ravelo::test
