// The track-record question on a result-manager client fed module 5's messages: which laps are
// proposed, the queue, what Yes sends (the record, the announcement new or rewritten once it came
// back), the announcement box in the profile, and what empties the queue.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>

#include <string>
#include <vector>

#include "Libraries/TimingPage/AcceptTrackRecordDialog.h"
#include "framework/data/BaseAnnouncement.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseRun.h"
#include "framework/data/BaseTrack.h"
#include "framework/data/BaseTrackRecord.h"
#include "framework/data/DataMessages.h"
#include "framework/data/Run.h"
#include "tests/timingpage/OperatorDialogFixture.h"

namespace ravelo::test {
namespace {

constexpr uint32_t kF1Record = 0x501;
constexpr uint32_t kGTRecord = 0x502;

class TrackRecordDialogTest : public OperatorDialogFixture {
protected:
    void SetUp() override
    {
        OperatorDialogFixture::SetUp();
        // The run joins the data set's event, whose root event is held on the first track.
        Run().m_eventId = Comm().GetRun(kActiveRun)->m_eventId;
        CBaseEvent* root = Comm().GetRootEvent(Comm().GetEvent(Run().m_eventId));
        ASSERT_NE(root, nullptr);
        root->m_trackId = Comm().GetFirstTrack()->m_id;
        dynamic_cast<CRun&>(Run()).ResolveOwners();
        ASSERT_NE(Run().GetTrack(), nullptr);
        m_trackId = Run().GetTrack()->m_id;
        Record(TRACK_RECORD_ADD, kF1Record, "F1", 80 * kOneSecond);
        Record(TRACK_RECORD_ADD, kGTRecord, "GT", 90 * kOneSecond);
        Run().m_type = CBaseRun::kTypeRace;
        AppProfile().WriteProfileInt("TrackRecords", "CreateAnnouncement", 1);
    }

    void Record(uint16_t type, uint32_t id, const std::string& recordClass, int64_t lapTime)
    {
        Deliver(type, [&](CMessage& m) {
            CBaseTrackRecord r;
            r.m_id = id;
            r.m_class = recordClass;
            r.m_lapTime = lapTime;
            m.Write(m_trackId);
            r.Serialize(m, false);
        });
    }
    // The dialog on the run, with competitor 1 of F1, 2 of "f1" and 3 of GT and an empty lap view.
    void Open(CAcceptTrackRecordDialog& dialog)
    {
        dialog.Initialize(&m_module, &Comm(), nullptr, nullptr, nullptr, nullptr);
        dialog.SetRun(&Run());
        Competitors({{1, "7", "F1"}, {2, "8", "f1"}, {3, "9", "GT"}});
        Rows(RM_LAPVIEW_ALL_ROWS, {});
        Clear();
    }
    void Lap(uint32_t key, uint32_t competitor, int64_t lapTime, uint32_t kind = 0, uint32_t flags = 0)
    {
        SRMLapRowFields f;
        f.m_competitorId = competitor;
        f.m_flags = (kind << 2) | flags;
        f.m_lapCount = 3;
        f.m_lapTime = lapTime;
        f.m_passingTime = (10 * 3600 + key) * kOneSecond;
        Rows(RM_LAPVIEW_NEW_ROW, {{key, f}});
    }
    // The records and announcements the client sent, decoded.
    std::vector<CBaseTrackRecord> SentRecords() const
    {
        std::vector<CBaseTrackRecord> out;
        for (const CMessage* m : Sent(TRACK_RECORD_MODIFY)) {
            CMessage copy(0, 0, 0, 0);
            copy.WriteRaw(m->GetData(), m->GetLength());
            copy.Rewind();
            uint32_t track = 0;
            CBaseTrackRecord r;
            copy.Read(track).Read(r.m_id);
            r.Serialize(copy, true);
            EXPECT_EQ(track, m_trackId);
            out.push_back(r);
        }
        return out;
    }
    struct SSentAnnouncement {
        uint16_t type;
        uint32_t id;
        uint8_t flags;
        std::string text;
        bool operator==(const SSentAnnouncement&) const = default;
    };
    std::vector<SSentAnnouncement> SentAnnouncements() const
    {
        std::vector<SSentAnnouncement> out;
        for (const CMessage* m : m_sent.Messages()) {
            if (m->GetType() != ANNOUNCEMENT_ADD && m->GetType() != ANNOUNCEMENT_MODIFY)
                continue;
            CMessage copy(0, 0, 0, 0);
            copy.WriteRaw(m->GetData(), m->GetLength());
            copy.Rewind();
            uint32_t owner = 0;
            CBaseAnnouncement a;
            copy.Read(owner).Read(a.m_id);
            a.Serialize(copy, true);
            EXPECT_EQ(owner, kRun);
            out.push_back({m->GetType(), a.m_id, a.m_flags, a.m_text});
        }
        return out;
    }
    // Module 5 reports a new announcement of the run back.
    void AnnouncementCameBack(uint32_t id, const std::string& text)
    {
        Deliver(ANNOUNCEMENT_ADD, [&](CMessage& m) {
            CBaseAnnouncement a;
            a.m_id = id;
            a.m_flags = 1;
            a.m_text = text;
            m.Write(kRun);
            a.Serialize(m, false);
        });
    }
    static std::string Label(CAcceptTrackRecordDialog& d, int id)
    {
        return d.GetDlgItem<QLabel>(id)->text().toStdString();
    }

    uint32_t m_trackId = 0;
};

// Only a race's timed lap that beats the record of exactly its class, and is valid, is proposed.
TEST_F(TrackRecordDialogTest, OnlyAValidRaceLapBeatingItsOwnClassRecordIsProposed)
{
    const struct {
        const char* name;
        uint8_t runType;
        uint32_t competitor;
        int64_t lapTime;
        uint32_t kind;
        uint32_t flags;
        bool proposed;
    } cases[] = {
        {"race, F1 under its record", CBaseRun::kTypeRace, 1, 79 * kOneSecond, 0, 0, true},
        {"race, GT under its record", CBaseRun::kTypeRace, 3, 89 * kOneSecond, 0, 0, true},
        {"race, F1 slower than its record", CBaseRun::kTypeRace, 1, 81 * kOneSecond, 0, 0, false},
        {"race, equal to the record", CBaseRun::kTypeRace, 1, 80 * kOneSecond, 0, 0, false},
        {"practice", CBaseRun::kTypePractice, 1, 70 * kOneSecond, 0, 0, false},
        {"class f1 is not F1", CBaseRun::kTypeRace, 2, 70 * kOneSecond, 0, 0, false},
        {"invalid lap", CBaseRun::kTypeRace, 1, 70 * kOneSecond, 0, CRMLapViewRow::kFlagSecondMarker, false},
        {"manual passing", CBaseRun::kTypeRace, 1, 70 * kOneSecond, CRMLapViewRow::kKindManual, 0, false},
        {"no lap time", CBaseRun::kTypeRace, 1, SRMLapRowFields::kNoTime, 0, 0, false},
        {"no competitor", CBaseRun::kTypeRace, 0xFFFFFFFF, 70 * kOneSecond, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Run().m_type = c.runType;
        CAcceptTrackRecordDialog dialog;
        Open(dialog);
        Lap(100, c.competitor, c.lapTime, c.kind, c.flags);
        EXPECT_EQ(dialog.GetQueue().size(), c.proposed ? 1u : 0u);
        EXPECT_EQ(dialog.isVisible(), c.proposed);
        dialog.ClearRun();
        EXPECT_FALSE(dialog.isVisible());
    }
}

// Two records in a row: the first is asked, the second waits; Yes stores the record and announces
// it, then the second is asked; No drops it and the dialog hides.
TEST_F(TrackRecordDialogTest, RecordsAreAskedOneAtATimeAndYesStoresAndAnnounces)
{
    CAcceptTrackRecordDialog dialog;
    Open(dialog);
    Lap(100, 1, 79 * kOneSecond + 250000);
    Lap(101, 3, 88 * kOneSecond);
    ASSERT_EQ(dialog.GetQueue().size(), 2u);
    ASSERT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Track Record Detected");
    EXPECT_EQ(Label(dialog, CAcceptTrackRecordDialog::kQuestionId), "New Track Record for F1 by [7] Driver 7");
    EXPECT_EQ(Label(dialog, CAcceptTrackRecordDialog::kTimeId), "Detected track record is 1:19.2.")
        << "console decimals";
    SaveScreenshot(dialog, "track_record_dialog");

    dialog.OnYes();
    const std::vector<CBaseTrackRecord> records = SentRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].m_id, kF1Record);
    EXPECT_EQ(records[0].m_class, "F1");
    EXPECT_EQ(records[0].m_lapTime, 79 * kOneSecond + 250000);
    EXPECT_EQ(records[0].m_date, (10 * 3600 + 100) * kOneSecond);
    EXPECT_EQ(records[0].m_comment, "by [7] Driver 7");
    EXPECT_EQ(
        SentAnnouncements(),
        (std::vector<SSentAnnouncement>{{ANNOUNCEMENT_ADD, 0, 1, "New Track Record (1:19.250) for F1 by Driver 7."}}));
    ASSERT_TRUE(dialog.isVisible()) << "the second record is asked now";
    EXPECT_EQ(Label(dialog, CAcceptTrackRecordDialog::kQuestionId), "New Track Record for GT by [9] Driver 9");

    Clear();
    dialog.OnNo();
    EXPECT_TRUE(m_sent.Messages().empty());
    EXPECT_TRUE(dialog.GetQueue().empty());
    EXPECT_FALSE(dialog.isVisible());
}

// A second record of a class adds a second announcement while the first has not come back, and
// rewrites the announcement that came back after that.
TEST_F(TrackRecordDialogTest, ARecordOfTheSameClassRewritesItsAnnouncementOnceItCameBack)
{
    CAcceptTrackRecordDialog dialog;
    Open(dialog);
    Lap(100, 1, 79 * kOneSecond);
    dialog.OnYes();
    Lap(101, 1, 78 * kOneSecond);
    dialog.OnYes();
    AnnouncementCameBack(0x77, "New Track Record (1:18.000) for F1 by Driver 7.");
    Lap(102, 1, 77 * kOneSecond);
    dialog.OnYes();
    EXPECT_EQ(SentAnnouncements(),
              (std::vector<SSentAnnouncement>{
                  {ANNOUNCEMENT_ADD, 0, 1, "New Track Record (1:19.000) for F1 by Driver 7."},
                  {ANNOUNCEMENT_ADD, 0, 1, "New Track Record (1:18.000) for F1 by Driver 7."},
                  {ANNOUNCEMENT_MODIFY, 0x77, 1, "New Track Record (1:17.000) for F1 by Driver 7."},
              }));
    EXPECT_EQ(SentRecords().size(), 3u);
}

// The box off: Yes stores the record and announces nothing; the box is kept when the dialog goes.
TEST_F(TrackRecordDialogTest, TheAnnouncementBoxIsHonouredAndKept)
{
    AppProfile().WriteProfileInt("TrackRecords", "CreateAnnouncement", 0);
    {
        CAcceptTrackRecordDialog dialog;
        Open(dialog);
        Lap(100, 3, 85 * kOneSecond);
        auto* box = dialog.GetDlgItem<QCheckBox>(CAcceptTrackRecordDialog::kAnnounceId);
        EXPECT_FALSE(box->isChecked());
        dialog.OnYes();
        EXPECT_EQ(SentRecords().size(), 1u);
        EXPECT_TRUE(SentAnnouncements().empty());
        box->setChecked(true);
    }
    EXPECT_EQ(AppProfile().GetProfileInt("TrackRecords", "CreateAnnouncement", -1), 1);
}

// A changed record drops the laps it no longer makes records; Cancel and a cleared lap view empty
// the queue.
TEST_F(TrackRecordDialogTest, TheQueueFollowsTheRecordsAndEmpties)
{
    CAcceptTrackRecordDialog dialog;
    Open(dialog);
    Lap(100, 1, 79 * kOneSecond);
    Lap(101, 1, 79 * kOneSecond + 500000);
    Lap(102, 3, 89 * kOneSecond);
    ASSERT_EQ(dialog.GetQueue().size(), 3u);
    Record(TRACK_RECORD_MODIFY, kF1Record, "F1", 79 * kOneSecond + 200000);
    ASSERT_EQ(dialog.GetQueue().size(), 2u);
    EXPECT_EQ(dialog.GetQueue()[0].key, 100u);
    EXPECT_EQ(dialog.GetQueue()[1].key, 102u);

    dialog.OnCancel();
    EXPECT_TRUE(dialog.GetQueue().empty());
    EXPECT_FALSE(dialog.isVisible());

    Lap(103, 3, 88 * kOneSecond);
    ASSERT_EQ(dialog.GetQueue().size(), 1u);
    Comm().ResetLapView(kRun);  // the run's passings were cleared
    EXPECT_TRUE(dialog.GetQueue().empty());
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(SentRecords().empty());
}

}  // namespace
}  // namespace ravelo::test
