// The unrelated-transponder window on a result-manager client fed module 5's messages and views:
// which transponder shows with how many waiting, what each action sends (also for all pending),
// the duplicate-number question and the generated registrations, linking competitors of the
// group and the database, the database tab's filter, and showing over a modal dialog.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>

#include <string>
#include <vector>

#include "Libraries/TimingPage/UnrelatedDialog.h"
#include "framework/data/BaseRun.h"
#include "framework/kernel/IdentifierTexts.h"
#include "framework/views/TTView.h"
#include "platform/MessageBox.h"
#include "tests/timingpage/OperatorDialogFixture.h"
#include "tests/views/ViewTestSupport.h"

namespace ravelo::test {
namespace {

constexpr uint32_t kA = 2001;
constexpr uint32_t kB = 2002;
constexpr uint32_t kC = 2003;
const std::string kHolder = CUnrelatedDialog::kPlaceholderNumber;

const CViewWriter& Unrelated()
{
    static const CViewWriter writer({{"lgHeader_Car_Transponders", kCellDWord}, {"lgHeader_Timeline", kCellString}});
    return writer;
}
const CViewWriter& Picker()
{
    static const CViewWriter writer({{"lgHeader_No", kCellString},
                                     {"lgHeader_Class", kCellString},
                                     {"lgHeader_Name", kCellString},
                                     {"lgHeader_Car_Transponders", kCellString},
                                     {"lgHeader_Car_RegNumber", kCellString}});
    return writer;
}

std::string Formatted(uint32_t transponder)
{
    char text[64];
    FormatTransponderNumber(text, sizeof text, transponder);
    return text;
}

class UnrelatedDialogTest : public OperatorDialogFixture {
protected:
    void TearDown() override
    {
        platform::SetMessageBoxHandler({});
        OperatorDialogFixture::TearDown();
    }
    void Open(CUnrelatedDialog& dialog, const std::vector<SEntry>& run = {})
    {
        ASSERT_NE(Comm().GetFirstEvent(), nullptr);
        Run().m_eventId = Comm().GetFirstEvent()->m_id;
        dialog.Initialize(&m_module, &Comm(), nullptr, nullptr, nullptr, nullptr);
        dialog.SetTickClock([] { return uint64_t{1000}; });
        dialog.SetRun(&Run());
        Send(RUN_SUBSCRIBE, kRun, run);
        ASSERT_NE(dialog.GetUnrelatedView(), nullptr);
        Unrelated().ApplyLayout(*dialog.GetUnrelatedView());
        Unrelated().ApplyWhole(*dialog.GetUnrelatedView(), {}, {});
        Clear();
    }
    static void Arrive(CUnrelatedDialog& dialog, const std::vector<uint32_t>& transponders)
    {
        std::vector<SRowDef> rows;
        for (const uint32_t t : transponders)
            rows.push_back({t, 0, {std::to_string(t), "Finish"}});
        Unrelated().ApplyAdded(*dialog.GetUnrelatedView(), {}, rows);
    }
    static std::string Label(CUnrelatedDialog& d, int id) { return d.GetDlgItem<QLabel>(id)->text().toStdString(); }
    static QCheckBox* ApplyToAll(CUnrelatedDialog& d)
    {
        return d.GetDlgItem<QCheckBox>(CUnrelatedDialog::kApplyToAllId);
    }
    static QLineEdit* Number(CUnrelatedDialog& d) { return d.findChild<QLineEdit*>("14707"); }
    // The picker's view as module 5 serves it, and the first row picked.
    static void Pick(CUnrelatedDialog& dialog, const std::vector<SRowDef>& rows)
    {
        CTTView* view = dialog.GetRelatedList()->GetOpenView();
        ASSERT_NE(view, nullptr);
        Picker().ApplyLayout(*view);
        Picker().ApplyWhole(*view, {}, rows);
        dialog.GetRelatedList()->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    }
    // Transponder A linked to group competitor 60, whose number 44 run competitor 5 holds too.
    void LinkGroupCompetitorOfARunNumber(CUnrelatedDialog& dialog)
    {
        Open(dialog, {{5, "44", {}}});
        Arrive(dialog, {kA});
        Send(EVENT_SUBSCRIBE, Run().m_eventId, {{60, "44", {9}}});
        dialog.SelectAction(CUnrelatedDialog::kLink);
        dialog.SelectTab(2);
        Pick(dialog, {{60, 0, {"44", "", "Driver 44", "9", "44"}}});
        dialog.OnOK();
    }
};

// Two transponders: the first shown with one in the buffer; "Apply to all" shows and is enabled
// only for the two "keep unrelated" actions.
TEST_F(UnrelatedDialogTest, TheFirstIsShownWithTheBufferAndApplyToAllByAction)
{
    CUnrelatedDialog dialog;
    Open(dialog);
    EXPECT_FALSE(dialog.isVisible());
    Arrive(dialog, {kA, kB});
    ASSERT_TRUE(dialog.isVisible());
    EXPECT_EQ(Label(dialog, CUnrelatedDialog::kTransponderId), Formatted(kA));
    EXPECT_EQ(Label(dialog, CUnrelatedDialog::kTimelineId), "Finish");
    EXPECT_EQ(Label(dialog, CUnrelatedDialog::kInBufferId), "In buffer: 1");
    EXPECT_EQ(dialog.GetSelectedAction(), CUnrelatedDialog::kCreate);
    EXPECT_TRUE(ApplyToAll(dialog)->isVisibleTo(&dialog));
    SaveScreenshot(dialog, "unrelated_dialog");
    const struct {
        int action;
        bool enabled;
    } cases[] = {{0, false}, {1, false}, {2, true}, {3, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        dialog.SelectAction(c.action);
        EXPECT_EQ(ApplyToAll(dialog)->isEnabled(), c.enabled);
        EXPECT_EQ(Number(dialog)->isVisibleTo(&dialog), c.action == 0);
        EXPECT_EQ(dialog.GetRelatedList()->GetOpenView() != nullptr, c.action == 1);
    }
    // The timing lists put a transponder in front, pending or not.
    dialog.ShowTransponder(kB);
    EXPECT_EQ(Label(dialog, CUnrelatedDialog::kTransponderId), Formatted(kB));
    dialog.ShowTransponder(kA);
    EXPECT_EQ(Label(dialog, CUnrelatedDialog::kTransponderId), Formatted(kA));
    EXPECT_EQ(dialog.GetPending().size(), 2u);
    // Removed by the result manager: the next one shows alone.
    Unrelated().ApplyRemoved(*dialog.GetUnrelatedView(), {}, {{kA, 0, {}}});
    EXPECT_EQ(Label(dialog, CUnrelatedDialog::kTransponderId), Formatted(kB));
    EXPECT_FALSE(dialog.GetDlgItem<QLabel>(CUnrelatedDialog::kInBufferId)->isVisibleTo(&dialog));
    dialog.OnCancel();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(dialog.GetPending().empty());
}

// The keep-unrelated actions for one or all pending: placeholders only for transponders no run
// competitor holds; keeping one unrelated deletes only a placeholder, never a real competitor
// that took the transponder meanwhile.
TEST_F(UnrelatedDialogTest, KeepUnrelatedActionsForOneOrAll)
{
    const struct {
        const char* name;
        int action;
        bool all;
        std::vector<SEntry> run;
        std::vector<SSentCompetitor> added;
        std::vector<SSentCompetitor> deleted;
        size_t left;
    } cases[] = {
        {"placeholder for each",
         2,
         true,
         {},
         {{kRun, kHolder, {kA}}, {kRun, kHolder, {kB}}, {kRun, kHolder, {kC}}},
         {},
         0},
        {"placeholder for the first", 2, false, {}, {{kRun, kHolder, {kA}}}, {}, 2},
        {"held by a run competitor",
         2,
         true,
         {{51, "12", {kA}}},
         {{kRun, kHolder, {kB}}, {kRun, kHolder, {kC}}},
         {},
         0},
        {"keep all", 3, true, {}, {}, {}, 0},
        {"keep one", 3, false, {}, {}, {}, 2},
        {"a real holder stays", 3, true, {{51, "12", {kA}}}, {}, {}, 0},
        {"the placeholder goes", 3, true, {{50, kHolder, {kB}, {}, ""}}, {}, {{kRun, "50", {}}}, 0},
        {"a numbered holder stays", 3, true, {{50, kHolder, {kB}}}, {}, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CUnrelatedDialog dialog;
        Open(dialog, c.run);
        Arrive(dialog, {kA, kB, kC});
        dialog.SelectAction(c.action);
        ApplyToAll(dialog)->setChecked(c.all);
        dialog.OnOK();
        EXPECT_EQ(SentCompetitors(COMPETITOR_ADD), c.added);
        EXPECT_EQ(SentCompetitors(COMPETITOR_DELETE), c.deleted);
        EXPECT_EQ(dialog.GetPending().size(), c.left);
    }
}

// Creating a competitor: an empty number does nothing; a number in use asks, No clears the edit,
// Yes creates it with a generated registration and "D" + the registration; a generated one that a
// competitor holds already is made again.
TEST_F(UnrelatedDialogTest, CreateAsksForANumberInUseAndMakesAFreeRegistration)
{
    const std::string first = CUnrelatedDialog::MakeRegistration("7", 1000);
    const std::string second = CUnrelatedDialog::MakeRegistration("7", 1001);
    ASSERT_NE(first, second);
    CUnrelatedDialog dialog;
    SEntry holder{1, "7", {1007}};
    holder.registration = first;
    Open(dialog, {holder});
    Arrive(dialog, {kA});
    std::vector<std::string> asked;
    int answer = IDNO;
    platform::SetMessageBoxHandler([&](const std::string& text, const std::string&, uint32_t) {
        asked.push_back(text);
        return answer;
    });
    dialog.OnOK();
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(Sent(COMPETITOR_ADD).empty());

    Number(dialog)->setText("7");
    dialog.OnOK();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "7 is already in use by Driver 7 . \r\nAre you sure you want to use this number?");
    EXPECT_TRUE(Number(dialog)->text().isEmpty());
    EXPECT_TRUE(Sent(COMPETITOR_ADD).empty());
    EXPECT_EQ(dialog.GetPending().size(), 1u);

    answer = IDYES;
    Number(dialog)->setText("7");
    dialog.OnOK();
    std::vector<CBaseCompetitor> whole;
    EXPECT_EQ(SentCompetitors(COMPETITOR_ADD, &whole), (std::vector<SSentCompetitor>{{kRun, "7", {kA}}}));
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_EQ(whole[0].m_registration, second);
    EXPECT_EQ(whole[0].m_driverRegistration, "D" + second);
    EXPECT_TRUE(dialog.GetPending().empty());
    EXPECT_FALSE(dialog.isVisible());
}

// The registration: the CRC-16 of the number and the low 16 bits of ticks times it, in lower-case
// hexadecimal without leading zeros.
TEST_F(UnrelatedDialogTest, TheRegistrationTextOfTheNumberAndTicks)
{
    for (const uint64_t ticks : {uint64_t{0}, uint64_t{1}, uint64_t{123456789}}) {
        const std::string r = CUnrelatedDialog::MakeRegistration("42", ticks);
        EXPECT_EQ(r.find_first_not_of("0123456789abcdef"), std::string::npos) << r;
        EXPECT_NE(r[0], '0');
    }
    EXPECT_NE(CUnrelatedDialog::MakeRegistration("42", 3), CUnrelatedDialog::MakeRegistration("43", 3));
    // Ticks 0: the second part is 0.
    const std::string zero = CUnrelatedDialog::MakeRegistration("42", 0);
    EXPECT_EQ(zero.back(), '0');
}

// Linking a group competitor: after the question for its number, which the run's copy holds, the
// run's copy and the group's competitor both get the transponder.
TEST_F(UnrelatedDialogTest, LinkingCopiesIntoTheRunAndTheGroup)
{
    {
        SCOPED_TRACE("group");
        platform::SetMessageBoxHandler([](const std::string&, const std::string&, uint32_t) { return IDYES; });
        CUnrelatedDialog dialog;
        LinkGroupCompetitorOfARunNumber(dialog);
        EXPECT_TRUE(SentCompetitors(COMPETITOR_ADD).empty());
        EXPECT_EQ(SentCompetitors(COMPETITOR_MODIFY),
                  (std::vector<SSentCompetitor>{{Run().m_eventId, "44", {kA}}, {kRun, "44", {kA}}}));
    }
}

// The link goes while the number question of a linked group competitor is open, and the
// competitors with it: answered Yes, the link sends nothing and reads no competitor that is gone.
TEST_F(UnrelatedDialogTest, ALinkGoneWhileTheNumberIsAskedEndsTheLinkingWithoutAChange)
{
    int asked = 0;
    platform::SetMessageBoxHandler([&](const std::string&, const std::string&, uint32_t) {
        ++asked;
        Comm().OnModuleChanged(RESULT_MANAGER_MODULE, kManagerKernel, kManagerComputer, 0);
        return IDYES;
    });
    CUnrelatedDialog dialog;
    LinkGroupCompetitorOfARunNumber(dialog);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(SentCompetitors(COMPETITOR_ADD).empty());
    EXPECT_TRUE(SentCompetitors(COMPETITOR_MODIFY).empty());
}

// The dialog is bound to another run while the number question of a create or a link is open:
// answered Yes, it gives the first run's transponder to no competitor of either run.
TEST_F(UnrelatedDialogTest, ARunChangeUnderTheNumberQuestionEndsTheDecisionWithoutAChange)
{
    for (const int action : {CUnrelatedDialog::kCreate, CUnrelatedDialog::kLink}) {
        SCOPED_TRACE(action);
        CUnrelatedDialog dialog;
        int asked = 0;
        platform::SetMessageBoxHandler([&](const std::string&, const std::string&, uint32_t) {
            ++asked;
            dialog.SetRun(Comm().GetRun(kActiveRun));
            return IDYES;
        });
        if (action == CUnrelatedDialog::kLink) {
            LinkGroupCompetitorOfARunNumber(dialog);
        } else {
            Open(dialog, {{5, "44", {}}});
            Arrive(dialog, {kA});
            Number(dialog)->setText("44");
            dialog.OnOK();
        }
        EXPECT_EQ(asked, 1);
        EXPECT_TRUE(SentCompetitors(COMPETITOR_ADD).empty());
        EXPECT_TRUE(SentCompetitors(COMPETITOR_MODIFY).empty());
        platform::SetMessageBoxHandler({});
        dialog.ClearRun();
        Clear();
    }
}

// Over an open modal dialog the window shows, the modal one keeps the foreground, and the window
// still takes the operator's decision.
TEST_F(UnrelatedDialogTest, ShownOverAModalDialogAndUsable)
{
    CUnrelatedDialog dialog;
    Open(dialog);
    QDialog modal;
    modal.setModal(true);
    modal.open();
    modal.activateWindow();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeModalWidget(), &modal);
    Arrive(dialog, {kA});
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.isEnabled());
    EXPECT_EQ(QApplication::activeModalWidget(), &modal);
    dialog.SelectAction(CUnrelatedDialog::kOnResults);
    dialog.OnOK();
    EXPECT_EQ(SentCompetitors(COMPETITOR_ADD), (std::vector<SSentCompetitor>{{kRun, kHolder, {kA}}}));
    modal.close();
}

}  // namespace
}  // namespace ravelo::test
