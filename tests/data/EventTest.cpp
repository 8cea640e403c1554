#include "framework/data/BaseEvent.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>

#include "framework/data/BaseCompetitorContainer.h"
#include "framework/kernel/Parameters.h"
#include "framework/kernel/TTBuffer.h"
#include "framework/kernel/XmlDocument.h"
#include "tests/data/GoldenFile.h"
#include "tests/data/RowKeys.h"

namespace ravelo::test {
namespace {

// Seconds since the epoch in 32 bits, the same unit and width as the event's dates.
uint32_t Now()
{
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
}

TEST(EventTest, NewEventIsARootWithoutTrackDatedNow)
{
    // The clock is read before and after the construction, so the test holds even if a second
    // passes in between.
    const uint32_t before = Now();
    CBaseEvent event;
    const uint32_t after = Now();
    EXPECT_EQ(event.GetTypeName(), "event");
    EXPECT_EQ(event.m_trackId, 0xFFFFFFFFu);
    EXPECT_EQ(event.m_parentId, 0xFFFFFFFFu);
    EXPECT_FALSE(event.IsDeleted());
    EXPECT_GE(event.m_startDate, before);
    EXPECT_LE(event.m_startDate, after);
    EXPECT_EQ(event.m_endDate, event.m_startDate);
    EXPECT_EQ(event.GetCompetitorContainer(), nullptr);
    EXPECT_EQ(event.GetObserverCount(), 0);
}

TEST(EventTest, RowFormWritesTheMaskedKeysAndReadsWhatIsPresent)
{
    CBaseEvent event;
    event.m_id = 0x80000001;
    event.m_name = "Name";
    event.m_description = "Desc";
    event.m_shortName = "N";
    event.m_startDate = 100;
    event.m_endDate = 200;
    event.m_trackId = 5;
    event.m_parentId = 0x80000000;

    // Each mask bit stands for one key: 0x01 adds id, 0x40 trackid and 0x80 parentid. Bits above
    // 0x80 have no key, so 0xFFFFFF00 writes nothing.
    ExpectKeysPerMask(
        event, {
                   {0x06, {"name", "description"}},
                   {0xFF, {"id", "name", "description", "shortname", "startdate", "enddate", "trackid", "parentid"}},
                   {0x01 | 0x40 | 0x80, {"id", "trackid", "parentid"}},
                   {0x00, {}},
                   {0xFFFFFF00, {}},
               });

    CParameters row;
    event.SerializeRow(row, false, 0xFF);
    // Ids are written as unsigned decimals; a signed conversion would turn 0x80000001 into
    // -2147483647.
    EXPECT_EQ(row.GetValue("id"), "2147483649");
    EXPECT_EQ(row.GetValue("parentid"), "2147483648");

    CBaseEvent read;
    read.m_flags = 0x02;
    read.SetTextLine(0, "kept");
    // The text "(NULL)" reads as an empty string, whereas a key that is absent, such as enddate
    // here, leaves the member at its old value of 7.
    row.SetString("description", "(NULL)");
    row.Remove("enddate");
    read.m_endDate = 7;
    // The mask counts for writing alone: it is 0 here, and the keys present are still read.
    read.SerializeRow(row, true, 0);
    EXPECT_EQ(read.m_id, 0x80000001u);
    EXPECT_EQ(read.m_name, "Name");
    EXPECT_EQ(read.m_description, "");
    EXPECT_EQ(read.m_startDate, 100u);
    EXPECT_EQ(read.m_endDate, 7u);
    EXPECT_EQ(read.m_trackId, 5u);
    EXPECT_EQ(read.m_parentId, 0x80000000u);
    EXPECT_EQ(read.m_flags, 0x02);           // no row form
    EXPECT_EQ(read.GetTextLine(0), "kept");  // no row form
}

TEST(EventTest, BufferFormMatchesTheStoredRecord)
{
    const std::vector<uint8_t> golden = ReadGolden("event.bin");
    ASSERT_FALSE(golden.empty());
    CTTBuffer in(64);
    FillBuffer(in, golden);
    uint32_t id = 0;
    // Reading an event starts after the id, so the caller takes the id first and sets it. Writing
    // does include the id, which is why the output below equals the whole record.
    in.Read(id);
    CBaseEvent event;
    event.m_id = id;
    // Seven old lines against five in the record: a read that only overwrote would leave two of
    // them behind.
    for (int i = 0; i < 7; ++i)
        event.SetTextLine(i, "old");  // reading replaces them all
    in >> event;
    EXPECT_FALSE(in.IsReadFailed());
    EXPECT_EQ(in.GetPosition(), golden.size());
    EXPECT_EQ(event.m_id, 0x80000007u);
    EXPECT_EQ(event.m_flags, 0x06);
    EXPECT_TRUE(event.IsActive());
    EXPECT_EQ(event.m_trackId, 0x21u);
    EXPECT_EQ(event.m_parentId, 0xFFFFFFFFu);
    EXPECT_EQ(event.m_name, "Grand Prix \xC3\x89t\xC3\xA9");
    EXPECT_EQ(event.m_shortName, "GP");
    EXPECT_EQ(event.m_description, "");
    EXPECT_EQ(event.m_startDate, 1'714'550'400u);
    EXPECT_EQ(event.m_endDate, 1'714'723'200u);
    ASSERT_EQ(event.m_textLines.size(), 5u);
    EXPECT_EQ(event.GetTextLine(0), "Footer one");
    EXPECT_EQ(event.GetTextLine(1), "");
    EXPECT_EQ(event.GetTextLine(4), "Z\xC3\xBCrich \xE2\x80\x93 4");
    EXPECT_EQ(event.GetSport(), 996);

    CTTBuffer out(64);
    out << event;
    EXPECT_EQ(BufferBytes(out), golden);

    // Five lines read into an event, then an event with two: two remain.
    CBaseEvent shorter;
    shorter.m_id = 3;
    shorter.SetTextLine(1, "b");
    CTTBuffer two(64);
    two << shorter;
    // Writing leaves the position at the end, so the buffer is rewound, and the id is taken off
    // again before the event is read.
    two.Rewind();
    two.Read(id);
    two >> event;
    EXPECT_EQ(event.m_textLines, (std::vector<std::string>{"", "b"}));
}

TEST(EventTest, DamagedLineCountFailsTheReadWithoutRunningAway)
{
    CTTBuffer in(64);
    // Built by hand in the stored order: id, one byte, two numbers, three texts, two numbers and
    // then the count of text lines.
    in.Write(uint32_t{1}).Write(uint8_t{0}).Write(uint32_t{0}).Write(uint32_t{0});
    in.WriteText("n").WriteText("").WriteText("").Write(uint32_t{0}).Write(uint32_t{0});
    in.Write(uint32_t{0xFFFFFFF0});  // line count far beyond the data
    in.WriteText("only line");
    in.Rewind();
    uint32_t id;
    in.Read(id);
    CBaseEvent event;
    in >> event;
    EXPECT_TRUE(in.IsReadFailed());
    // The line that was there is kept, and the read stops at the first one missing, without adding
    // an empty line.
    EXPECT_EQ(event.m_textLines, (std::vector<std::string>{"only line"}));
}

TEST(EventTest, TextLinesAndSport)
{
    CBaseEvent event;
    EXPECT_EQ(event.GetSport(), 3);
    EXPECT_EQ(event.GetTextLine(0), "");
    EXPECT_EQ(event.GetTextLine(-1), "");
    event.SetTextLine(4, "x");
    EXPECT_EQ(event.m_textLines, (std::vector<std::string>{"", "", "", "", "x"}));
    EXPECT_EQ(event.GetSport(), 3);  // line 3 empty

    struct Case {
        const char* line;
        int sport;
    };
    // The number is taken from the front of the line: leading blanks are skipped and letters after
    // the digits ignored, so "12abc" gives 12.
    for (const Case& c :
         {Case{"996", 996}, Case{"2", 2}, Case{" 11", 11}, Case{"12abc", 12}, Case{"abc", 0}, Case{"-4", -4}}) {
        event.SetTextLine(3, c.line);
        EXPECT_EQ(event.GetSport(), c.sport) << c.line;
    }
    EXPECT_STREQ(GetSportLanguageKey(996), "lgCombo_Competition_Karting");
    EXPECT_STREQ(GetSportLanguageKey(12), "lgCombo_Swimming_Segmentation");
    EXPECT_EQ(GetSportLanguageKey(5), nullptr);
    int count = 0;
    GetSportCodes(count);
    EXPECT_EQ(count, 13);
}

TEST(EventTest, CopyTakesTheDataButNotObserversOrCompetitors)
{
    struct Watcher : CCompetitorsObserver {
        int calls = 0;
        void Update(int, CCompetitorsSubject*, int, int) override { ++calls; }
    } watcher;
    CBaseEvent source;
    source.m_id = 0x80000002;
    source.m_name = "Source";
    source.SetTextLine(3, "8");
    // The event takes ownership of the container and frees it, so the test does not delete it.
    source.SetCompetitorContainer(new CBaseCompetitorContainer);
    watcher.AttachSubject(&source);

    CBaseEvent copy(source);
    EXPECT_EQ(copy.m_id, source.m_id);
    EXPECT_EQ(copy.GetSport(), 8);
    EXPECT_EQ(copy.GetObserverCount(), 0);
    EXPECT_EQ(copy.GetCompetitorContainer(), nullptr);
    EXPECT_EQ(copy.GetTypeName(), "event");

    CBaseEvent assigned;
    assigned.SetCompetitorContainer(new CBaseCompetitorContainer);
    assigned = source;
    EXPECT_EQ(assigned.m_name, "Source");
    // Assignment copies the data but not the container pointer; two events sharing one container
    // would both free it.
    EXPECT_NE(assigned.GetCompetitorContainer(), source.GetCompetitorContainer());
    copy.Notify(1, 0, 0);
    EXPECT_EQ(watcher.calls, 0);
    source.Notify(1, 0, 0);
    EXPECT_EQ(watcher.calls, 1);
    // Replacing and dropping the container leaves nothing behind (ASan).
    source.SetCompetitorContainer(new CBaseCompetitorContainer);
    source.DeleteCompetitorContainer();
    EXPECT_EQ(source.GetCompetitorContainer(), nullptr);
}

TEST(EventTest, XmlFormCarriesNameAndDescription)
{
    struct Case {
        const char* name;
        const char* description;
        const char* expected;
    };
    const Case cases[] = {
        {"Spring Cup", "", "<event name=\"Spring Cup\"/>"},
        {"A&B", "Round \"1\"", "<event name=\"A&amp;B\" description=\"Round &quot;1&quot;\"/>"},
    };
    for (const Case& c : cases) {
        CXmlDocument doc;
        doc.SetDocumentUtf8("<event/>");
        // SerializeXml works on the element the document stands on, so the element has to be found
        // first.
        ASSERT_TRUE(doc.FindElementUtf8("event"));
        CBaseEvent event;
        event.m_name = c.name;
        event.m_description = c.description;
        event.SerializeXml(doc, false);
        EXPECT_EQ(doc.GetDocumentText(), c.expected);

        CBaseEvent read;
        read.m_description = "untouched";
        read.m_name = "old";
        read.SerializeXml(doc, true);
        EXPECT_EQ(read.m_name, c.name);
        // An empty description is not written as an attribute, so the reader finds none and keeps
        // its old text.
        EXPECT_EQ(read.m_description, *c.description ? c.description : "untouched");
    }

    // A missing name reads as empty.
    CXmlDocument doc;
    doc.SetDocumentUtf8("<event description=\"d\"/>");
    ASSERT_TRUE(doc.FindElementUtf8("event"));
    CBaseEvent read;
    read.m_name = "old";
    read.SerializeXml(doc, true);
    EXPECT_EQ(read.m_name, "");
    EXPECT_EQ(read.m_description, "d");
}

}  // namespace
}  // namespace ravelo::test
