// The diagnostics lists and the competitor dialog on a run of the result-manager client's data
// store, fed the data module's messages: the passing list's transponder filter, and competitors
// stored and deleted through the run as the messages the module receives.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include "Libraries/DecoderPage/diagnostics/CompetitorListCtrl.h"
#include "Libraries/DecoderPage/diagnostics/DMCompetitorDialog.h"
#include "Libraries/DecoderPage/diagnostics/DiagnosticCells.h"
#include "Libraries/DecoderPage/diagnostics/PassingListCtrl.h"
#include "console/controls/Profile.h"
#include "framework/data/BaseField.h"
#include "framework/data/Data.h"
#include "framework/data/Run.h"
#include "tests/diagnostics/DiagnosticsRunFixture.h"
#include "tests/support/QtTestApp.h"

namespace ravelo::test {
namespace {

class DiagnosticsRunTest : public DiagnosticsRunFixture {
protected:
    // The run's competitors 1 (registered) and 2 (no registration, hidden), as its subscription answers;
    // the page watches them, as here, so that the run holds them.
    void SubscribeRun()
    {
        m_watcher.AttachSubject(&Run());
        Deliver(RUN_SUBSCRIBE, [](CMessage& m) {
            m.Write(kRun).Write(uint32_t{2});
            for (uint32_t id : {1u, 2u}) {
                CBaseCompetitor c;
                c.m_id = id;
                c.m_number = std::to_string(id * 10);
                c.m_registration = id == 1 ? "R1" : "";
                c.m_flags = id == 2 ? CBaseCompetitor::kFlagHidden : 0;
                c.m_additional = {"Blue"};
                c.Serialize(m, false);
            }
            m.Write(uint32_t{0});
        });
    }
    // Competitor field i of the store (type 3), an edit of the key.
    void AddField(const std::string& name, const std::string& key)
    {
        auto* field = new CBaseField();
        field->m_firstText = name;
        field->m_secondText = key;
        field->m_firstNumber = 70;
        Comm().GetData()->GetFieldList(3)->Add(field);
    }

    class CompetitorWatcher : public CCompetitorsObserver {};
    CompetitorWatcher m_watcher;
};

CBasePassing Passing(uint32_t id, uint32_t transponder, uint8_t kind = CBasePassing::kKindTransponder)
{
    CBasePassing p(id);
    p.m_bits = kind;
    p.m_transponder = transponder;
    p.SetTime(int64_t{36000} * 1000000 + id);
    return p;
}

std::vector<uint32_t> Ids(const CPassingListCtrl& list)
{
    std::vector<uint32_t> ids;
    for (const CBasePassing* p : list.GetRows())
        ids.push_back(p->m_id);
    return ids;
}

// A filter keeps its transponders and every flag passing; passings appended later stay even
// when the filter does not hold them, until the next rebuild; another run clears the filter.
TEST_F(DiagnosticsRunTest, TheTransponderFilterKeepsFlagPassings)
{
    RunPassings({Passing(1, 100), Passing(2, 200), Passing(3, 0, CBasePassing::kKindFlag), Passing(4, 100)});
    ASSERT_EQ(Run().GetPassingCount(), 4);
    CPassingListCtrl list;
    list.Init(&Comm());
    list.SetRun(&Run());
    EXPECT_EQ(Ids(list), (std::vector<uint32_t>{1, 2, 3, 4}));
    list.SetTransponderFilter({100});
    EXPECT_EQ(Ids(list), (std::vector<uint32_t>{1, 3, 4}));

    // The run owns its passings, the list only points at them: this one lives with the test.
    CBasePassing fifth(Passing(5, 300));
    CObjectVector<CBasePassing> added;
    added.Add(&fifth);
    list.AppendPassings(&added);
    EXPECT_EQ(Ids(list), (std::vector<uint32_t>{1, 3, 4, 5}));
    list.SetRun(&Run());
    EXPECT_EQ(Ids(list), (std::vector<uint32_t>{1, 3, 4}));
    list.SetRun(nullptr);
    EXPECT_TRUE(list.GetFilter().empty());

    // Invalidating through the run sends the run's passing change, one message for both.
    list.SetRun(&Run());
    list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    m_sent.Clear();
    list.OnCommand(kInvalidatePassings);
    EXPECT_EQ(Types(), std::vector<uint16_t>{PASSINGS_CHANGED});
}

// The competitor list shows the run's competitors with the store's custom-field columns (but
// never the two hidden keys); the dialog's OK without a competitor adds one to the run with the
// texts typed; delete removes the selection at once.
TEST_F(DiagnosticsRunTest, CompetitorsAreAddedAndDeletedThroughTheRun)
{
    SubscribeRun();
    AddField("Team", "lgHeader_CarAdditional0");
    AddField("Secret", "lgHeader_CarAdditional8");
    CCompetitorListCtrl list;
    list.Init(&Comm());
    list.resize(700, 200);
    list.SetOwner(kRun);
    ASSERT_EQ(list.GetItemCount(), 2);
    EXPECT_TRUE(list.IsColumnShown(6));
    EXPECT_FALSE(list.IsColumnShown(7));
    EXPECT_EQ(list.GetItemTextUTF8(0, 1), "10");
    EXPECT_EQ(list.GetItemTextUTF8(1, 1), "----");
    EXPECT_EQ(list.GetItemTextUTF8(0, 6), "Blue");
    list.show();
    SaveScreenshot(list, "diagnostics_competitor_list");

    m_sent.Clear();
    WhenOpen<CDMCompetitorDialog>([](CDMCompetitorDialog* dialog) {
        QTest::keyClicks(dialog->GetDlgItem<QLineEdit>(10572), "R9");
        QTest::keyClicks(dialog->GetDlgItem<QLineEdit>(10573), "99");
        QTest::keyClicks(dialog->GetDlgItem<QLineEdit>(10575), "12");
        QTest::keyClicks(dialog->GetDlgItem<QLineEdit>(850), "Red");
        dialog->OnOK();
    });
    list.OnCommand(kNewCompetitor);
    const auto added = Sent(COMPETITOR_ADD);
    ASSERT_EQ(added.size(), 1u);
    CMessage& copy = const_cast<CMessage&>(*added[0]);
    copy.Rewind();
    uint32_t owner = 0, count = 0, id = 0;
    copy.Read(owner).Read(count).Read(id);
    CBaseCompetitor stored;
    stored.Serialize(copy, true);
    EXPECT_EQ(owner, kRun);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(stored.GetRegistration(), "R9");
    EXPECT_EQ(stored.GetNumber(), "99");
    EXPECT_EQ(stored.GetAdditionalField(0), "Red");
    EXPECT_EQ(stored.m_points, 0.0);  // the points edit is never stored

    // Competitor 2 has no registration: it shows as not hidden, and OK clears its hidden bit.
    m_sent.Clear();
    list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    std::string shownHidden;
    WhenOpen<CDMCompetitorDialog>([&](CDMCompetitorDialog* dialog) {
        shownHidden = dialog->GetDlgItem<QComboBox>(10507)->currentText().toStdString();
        dialog->OnOK();
    });
    list.OnCommand(kEditCompetitor);
    EXPECT_EQ(shownHidden, "No");
    const auto modified = Sent(COMPETITOR_MODIFY);
    ASSERT_EQ(modified.size(), 1u);
    CMessage& change = const_cast<CMessage&>(*modified[0]);
    change.Rewind();
    change.Read(owner).Read(count).Read(id);
    CBaseCompetitor edited;
    edited.Serialize(change, true);
    EXPECT_EQ(id, 2u);
    EXPECT_FALSE(edited.IsHidden());
    EXPECT_EQ(edited.GetAdditionalField(0), "Blue");

    m_sent.Clear();
    list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    list.OnCommand(kDeleteCompetitors);
    EXPECT_EQ(Types(), std::vector<uint16_t>{COMPETITOR_DELETE});
}

}  // namespace
}  // namespace ravelo::test
