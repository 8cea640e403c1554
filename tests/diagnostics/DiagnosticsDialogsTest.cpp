// The diagnostics page's run and range dialogs on a run of the result-manager client's data store
// (the golden data set), as the messages the data module receives.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include "Libraries/DecoderPage/diagnostics/DMRunDialog.h"
#include "Libraries/DecoderPage/diagnostics/RangeDialog.h"
#include "console/controls/Profile.h"
#include "framework/data/Data.h"
#include "framework/data/ModifyRun.h"
#include "framework/data/Run.h"
#include "platform/MessageBox.h"
#include "tests/support/QtTestApp.h"
#include "tests/views/RMCommFixture.h"

namespace ravelo::test {
namespace {

constexpr uint32_t kRun = kActiveRun;

class DiagnosticsDialogsTest : public RMCommFixture {
protected:
    void SetUp() override
    {
        QtTestApp();
        std::filesystem::create_directories(m_env.DataFolder() + "/Config");
        AppProfile().SetPath(m_env.ConfigFile("Ravelo.ini"));
        platform::SetMessageBoxHandler([this](const std::string& text, const std::string& caption, uint32_t) {
            m_boxes.push_back(caption + ": " + text);
            return IDOK;
        });
        Load();
    }
    void TearDown() override
    {
        platform::SetMessageBoxHandler({});
        AppProfile().SetPath("");
    }

    // Opens the dialog as DoModal would, without its loop.
    static void Open(CZTLDialog& dialog)
    {
        dialog.Create();
        dialog.OnInitDialog();
        dialog.show();
    }
    CRun& Run() { return *dynamic_cast<CRun*>(Comm().GetRun(kRun)); }

    // The one message of the type that went out, read from its start.
    CMessage& OnlySent(uint16_t type)
    {
        const auto sent = Sent(type);
        EXPECT_EQ(sent.size(), 1u) << type;
        static CMessage empty(0, 0, 0, 0);
        if (sent.empty())
            return empty;
        auto& m = const_cast<CMessage&>(*sent[0]);
        m.Rewind();
        return m;
    }
    // The run a RUN_MODIFY or RUN_ADD carries (the write form leads with the id).
    std::unique_ptr<CModifyRun> SentRun(uint16_t type)
    {
        CMessage& m = OnlySent(type);
        auto run = std::make_unique<CModifyRun>();
        m.Read(run->m_id);
        run->Serialize(m, true);
        return run;
    }
    // Range messages: the run, for a change the index, then begin, end, value.
    std::vector<int32_t> SentRange(uint16_t type)
    {
        CMessage& m = OnlySent(type);
        uint32_t owner = 0;
        m.Read(owner);
        EXPECT_EQ(owner, kRun);
        std::vector<int32_t> values;
        if (type == RANGE_MODIFY) {
            int32_t index = -1;
            m.Read(index);
            values.push_back(index);
        }
        CBaseRange range;
        range.Serialize(m, true);
        values.push_back(range.m_begin);
        values.push_back(range.m_end);
        return values;
    }
    // The store's range list as the data module's 67 adds them.
    void AddStoreRange(int32_t begin, int32_t end)
    {
        Deliver(RANGE_ADD, [&](CMessage& m) {
            CBaseRange r;
            r.m_begin = begin;
            r.m_end = end;
            m.Write(kRun);
            r.Serialize(m, false);
        });
    }

    std::vector<std::string> m_boxes;
};

// The state box shows flag bit 1 as Running before bit 2; the choice stores its bits (Running
// both, Stopped only bit 2, None neither) with the deleted flag and the preamble in one RUN_MODIFY.
TEST_F(DiagnosticsDialogsTest, TheRunDialogStoresStateDeletedAndPreamble)
{
    struct SCase {
        uint32_t flags;
        const char* shown;
        int choice;
        uint32_t stored;  // bits 1 and 2 after OK
    };
    const SCase cases[] = {
        {0x6, "Running", CDMRunDialog::kStateStopped, 0x4},
        {0x4, "Stopped", CDMRunDialog::kStateRunning, 0x6},
        {0x2, "Running", CDMRunDialog::kStateNone, 0x0},
        {0x0, "None", CDMRunDialog::kStateStopped, 0x4},
    };
    CDMRunDialog dialog;
    dialog.SetComm(&Comm());
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.shown);
        Run().m_flags = (Run().m_flags & ~0x7u) | c.flags;
        dialog.SetRun(&Run());
        Open(dialog);
        EXPECT_EQ(dialog.GetDlgItem<QComboBox>(CDMRunDialog::kState)->currentText().toStdString(), c.shown);
        EXPECT_EQ(dialog.GetDlgItem<QLineEdit>(CDMRunDialog::kEventId)->text().toStdString(),
                  QString::asprintf("%08X", Run().GetEventId()).toStdString());
        dialog.GetDlgItem<QComboBox>(CDMRunDialog::kState)->setCurrentIndex(c.choice);
        dialog.GetDlgItem<QComboBox>(CDMRunDialog::kDeleted)->setCurrentIndex(1);
        auto* preamble = dialog.GetDlgItem<QLineEdit>(CDMRunDialog::kPreamble);
        preamble->clear();
        QTest::keyClicks(preamble, "Q1abcdef");
        Clear();
        dialog.OnOK();
        const std::unique_ptr<CModifyRun> stored = SentRun(RUN_MODIFY);
        EXPECT_EQ(stored->m_id, kRun);
        EXPECT_EQ(stored->m_flags & 0x6u, c.stored);
        EXPECT_TRUE(stored->IsDeleted());
        EXPECT_EQ(stored->GetShortName(), "Q1ab");
        EXPECT_EQ(stored->GetEventId(), Run().GetEventId());
        EXPECT_EQ(dialog.result(), IDOK);
    }
    SaveScreenshot(dialog, "diagnostics_run_dialog");
}

// The event id is read as "%X" reads it; a text without a hexadecimal digit, or an event the
// store does not hold, is refused with a message and nothing is sent, also for a new run.
TEST_F(DiagnosticsDialogsTest, TheRunDialogRefusesEventIdsTheStoreDoesNotHold)
{
    EXPECT_EQ(CDMRunDialog::ReadHexId("8000000a"), 0x8000000Au);
    EXPECT_EQ(CDMRunDialog::ReadHexId(" 0x8000000Azz"), 0x8000000Au);
    EXPECT_EQ(CDMRunDialog::ReadHexId("12g4"), 0x12u);
    EXPECT_EQ(CDMRunDialog::ReadHexId(""), std::nullopt);
    EXPECT_EQ(CDMRunDialog::ReadHexId("xyz"), std::nullopt);

    const std::string known = QString::asprintf("%X", Run().GetEventId()).toStdString();
    CDMRunDialog dialog;
    dialog.SetComm(&Comm());
    for (CBaseRun* run : {static_cast<CBaseRun*>(&Run()), static_cast<CBaseRun*>(nullptr)}) {
        dialog.SetRun(run);
        for (const char* text : {"", "none", "7FFFFFF0"}) {
            SCOPED_TRACE(text);
            Open(dialog);
            dialog.GetDlgItem<QLineEdit>(CDMRunDialog::kEventId)->setText(text);
            Clear();
            m_boxes.clear();
            dialog.OnOK();
            EXPECT_TRUE(Types().empty());
            EXPECT_EQ(m_boxes.size(), 1u);
            EXPECT_TRUE(dialog.isVisible());
        }
        dialog.GetDlgItem<QLineEdit>(CDMRunDialog::kEventId)->setText(QString::fromStdString(known + "-x"));
        Clear();
        dialog.OnOK();
        EXPECT_EQ(SentRun(run != nullptr ? RUN_MODIFY : RUN_ADD)->GetEventId(), Run().GetEventId());
    }
}

// Start and stop compare as unsigned: 100..99 is refused and keeps the dialog open, 100..100 and
// 5..-1 (an open end) are stored; editing sends the range's index; Cancel forgets the range.
TEST_F(DiagnosticsDialogsTest, TheRangeDialogStoresOrderedRanges)
{
    EXPECT_EQ(CRangeDialog::ReadDecimal(" -1"), -1);
    EXPECT_EQ(CRangeDialog::ReadDecimal("12ab"), 12);
    EXPECT_EQ(CRangeDialog::ReadDecimal(""), 0);
    EXPECT_EQ(CRangeDialog::ReadDecimal("99999999999"), std::nullopt);

    CRangeDialog dialog;
    dialog.SetComm(&Comm());
    struct SCase {
        const char* start;
        const char* stop;
        bool stored;
    };
    const SCase cases[] = {{"100", "99", false}, {"100", "100", true}, {"5", "-1", true}, {"0", "4294967296", false}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string(c.start) + ".." + c.stop);
        dialog.Setup(&Run(), nullptr);
        Open(dialog);
        EXPECT_TRUE(dialog.GetDlgItem<QLineEdit>(CRangeDialog::kStart)->text().isEmpty());
        QTest::keyClicks(dialog.GetDlgItem<QLineEdit>(CRangeDialog::kStart), c.start);
        QTest::keyClicks(dialog.GetDlgItem<QLineEdit>(CRangeDialog::kStop), c.stop);
        Clear();
        dialog.OnOK();
        if (c.stored) {
            EXPECT_EQ(SentRange(RANGE_ADD), (std::vector<int32_t>{std::stoi(c.start), std::stoi(c.stop)}));
            EXPECT_FALSE(dialog.isVisible());
        } else {
            EXPECT_TRUE(Types().empty());
            EXPECT_TRUE(dialog.isVisible());
            SaveScreenshot(dialog, "diagnostics_range_dialog");
            dialog.OnCancel();
        }
    }

    AddStoreRange(10, 19);
    AddStoreRange(20, -1);
    CBaseRange* second = Run().GetRange(Run().GetRangeCount() - 1);
    dialog.Setup(&Run(), second);
    Open(dialog);
    EXPECT_EQ(dialog.GetDlgItem<QLineEdit>(CRangeDialog::kStart)->text(), "20");
    EXPECT_EQ(dialog.GetDlgItem<QLineEdit>(CRangeDialog::kStop)->text(), "-1");
    dialog.GetDlgItem<QLineEdit>(CRangeDialog::kStop)->setText("30");
    Clear();
    dialog.OnOK();
    EXPECT_EQ(SentRange(RANGE_MODIFY), (std::vector<int32_t>{Run().GetRangeCount() - 1, 20, 30}));
    EXPECT_EQ(second->m_end, -1);  // until the data module answers

    dialog.Setup(&Run(), second);
    Open(dialog);
    dialog.OnCancel();
    EXPECT_EQ(dialog.GetRange(), nullptr);
    Open(dialog);
    EXPECT_TRUE(dialog.GetDlgItem<QLineEdit>(CRangeDialog::kStart)->text().isEmpty());
    dialog.OnCancel();
}

}  // namespace
}  // namespace ravelo::test
