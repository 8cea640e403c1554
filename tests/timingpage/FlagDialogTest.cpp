// The flag time dialog on a result-manager client fed module 5's lap view: the header picture by
// flag, the picker's rule, and what OK sends, also when the dialog comes from the timing manager.

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include <cstring>
#include <vector>

#include "Libraries/TimingPage/FlagDialog.h"
#include "Libraries/TimingPage/TimingManager.h"
#include "console/controls/ZTLDateTimeCtrl.h"
#include "framework/data/BaseRun.h"
#include "framework/views/RMLapView.h"
#include "tests/timingpage/OperatorDialogFixture.h"

namespace ravelo::test {
namespace {

constexpr int64_t kHour = 3600LL * 1000000;
constexpr uint32_t kFlagKey = 500;

// Keeps the run's lap view open as the passing list does.
struct SLapViewHolder : CRMLapViewObserver {
    void OnLapViewLoaded(CRMLapView&) override {}
    void OnRowsAdded(CRMLapView&, const std::vector<CRMLapViewRow*>&) override {}
    void OnRowsChanged(CRMLapView&, const std::vector<CRMLapViewRow*>&) override {}
    void OnRowsRemoved(CRMLapView&, const std::vector<CRMLapViewRow*>&) override {}
    void OnLapViewCleared(CRMLapView&) override {}
};

class FlagDialogTest : public OperatorDialogFixture {
protected:
    // The lap view holds one flag row (type, kind) at 10:00 with the RTC and UTC times given.
    CRMLapViewRow* OpenFlag(uint32_t type, uint32_t kind, int64_t rtc = SRMLapRowFields::kNoTime,
                            int64_t utc = SRMLapRowFields::kNoTime)
    {
        m_view = Comm().GetLapView(kRun);
        m_holder.AttachLapView(m_view);
        SRMLapRowFields f;
        f.m_flags = (CRMLapViewRow::kKindFlag << 2) | (type << 16) | (kind << 19);
        f.m_passingTime = 10 * kHour;
        f.m_timeA = rtc;
        f.m_timeB = utc;
        Rows(RM_LAPVIEW_ALL_ROWS, {{kFlagKey, f}});
        m_fields = f;
        Clear();
        return m_view->FindRow(kFlagKey);
    }
    // The passing times of the rows the client sent changed (key, time).
    std::vector<std::pair<uint32_t, int64_t>> SentTimes() const
    {
        std::vector<std::pair<uint32_t, int64_t>> out;
        for (const SSentRow& row : SentChangedRows())
            out.emplace_back(row.key, row.passingTime);
        return out;
    }
    static CZTLDateTimeCtrl* Picker(CFlagDialog& d) { return d.GetDlgItem<CZTLDateTimeCtrl>(CFlagDialog::kPickerId); }

    CRMLapView* m_view = nullptr;
    SRMLapRowFields m_fields;  // of the flag row as the lap view was sent it
    SLapViewHolder m_holder;
};

// The header picture follows the flag's kind first, then its type; types 5-7 have none.
TEST_F(FlagDialogTest, TheHeaderPictureFollowsTheFlag)
{
    const struct {
        uint32_t type;
        uint32_t kind;
        unsigned picture;
    } cases[] = {
        {1, 2, 14549}, {4, 2, 14549}, {0, 3, 14562}, {1, 0, 14554}, {2, 0, 14570},
        {3, 0, 14569}, {4, 0, 14561}, {0, 0, 14567}, {0, 1, 14567}, {5, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " kind " << c.kind);
        CFlagDialog dialog(Run(), *OpenFlag(c.type, c.kind), nullptr);
        ASSERT_TRUE(dialog.Create());
        EXPECT_EQ(CFlagDialog::PictureOf(*m_view->FindRow(kFlagKey)), c.picture);
        const QPixmap shown = dialog.GetDlgItem<QLabel>(CFlagDialog::kHeaderPictureId)->pixmap();
        EXPECT_EQ(shown.isNull(), c.picture == 0);
        if (c.type == 1 && c.kind == 2) {
            dialog.show();
            EXPECT_EQ(dialog.windowTitle().toStdString(), "Change Flag Time");
            SaveScreenshot(dialog, "flag_time_dialog");
        }
    }
}

// OK sends the new time only when it changed, the picker was open to change and the lap view still
// holds the flag.
TEST_F(FlagDialogTest, OkSendsAChangedTimeOnly)
{
    const struct {
        const char* name;
        int64_t rtc;
        int64_t utc;
        bool step;
        bool closeView;
        uint32_t flagsMeanwhile;  // set on the stored row by another console while the dialog is open
        bool sent;
    } cases[] = {
        {"untouched", SRMLapRowFields::kNoTime, SRMLapRowFields::kNoTime, false, false, 0, false},
        {"an hour later", SRMLapRowFields::kNoTime, SRMLapRowFields::kNoTime, true, false, 0, true},
        {"an appliance's green flag", 5 * kHour, 6 * kHour, true, false, 0, false},
        {"lap view closed meanwhile", SRMLapRowFields::kNoTime, SRMLapRowFields::kNoTime, true, true, 0, false},
        {"flag deleted meanwhile", SRMLapRowFields::kNoTime, SRMLapRowFields::kNoTime, true, false,
         CRMLapViewRow::kFlagDeleted, false},
        {"flag changed meanwhile", SRMLapRowFields::kNoTime, SRMLapRowFields::kNoTime, true, false,
         CRMLapViewRow::kFlagPit, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CFlagDialog dialog(Run(), *OpenFlag(1, 0, c.rtc, c.utc), nullptr);
        dialog.Initialize(&m_module, &Comm(), nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(dialog.Create());
        dialog.show();
        EXPECT_EQ(Picker(dialog)->isEnabled(), c.rtc == c.utc);
        EXPECT_EQ(Picker(dialog)->GetTime(), 10 * kHour);
        if (c.step) {
            Picker(dialog)->setFocus();
            QTest::keyClick(Picker(dialog), Qt::Key_Up);  // the hours field
        }
        if (c.closeView)
            m_holder.DetachLapView(m_view);
        if (c.flagsMeanwhile != 0) {
            SRMLapRowFields changed = m_fields;
            changed.m_flags |= c.flagsMeanwhile;
            Rows(RM_LAPVIEW_CHANGED_ROWS, {{kFlagKey, changed}});
        }
        Clear();
        dialog.OnOK();
        EXPECT_EQ(dialog.result(), IDOK);
        // The new time onto the row as stored, the other console's change kept.
        using Sent = std::vector<SSentRow>;
        EXPECT_EQ(SentChangedRows(),
                  c.sent ? (Sent{{kFlagKey, m_fields.m_flags | c.flagsMeanwhile, 11 * kHour}}) : Sent{});
        m_holder.DetachLapView(m_view);
    }
}

// Enter on a flag row reaches the dialog through the timing manager for the shown run.
TEST_F(FlagDialogTest, TheManagerRunsTheDialogForTheShownRun)
{
    CTimingManager manager(&m_module, &Comm(), nullptr, nullptr, nullptr);
    manager.SetRun(&Run());
    CRMLapViewRow* row = OpenFlag(4, 0);
    WhenOpen<CFlagDialog>([](CFlagDialog* dialog) {
        dialog->GetDlgItem<CZTLDateTimeCtrl>(CFlagDialog::kPickerId)->HandleKey(Qt::Key_Up, {});
        dialog->OnOK();
    });
    manager.ShowFlagDialog(row);
    EXPECT_EQ(SentTimes(), (std::vector<std::pair<uint32_t, int64_t>>{{kFlagKey, 11 * kHour}}));
}

}  // namespace
}  // namespace ravelo::test
