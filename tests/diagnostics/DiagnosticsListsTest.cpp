// The diagnostics console's passing and competitor lists and its competitor dialog, offscreen on
// a result-manager client of the test thread whose data store is fed the data module's messages.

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
#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/Profile.h"
#include "console/controls/UITheme.h"
#include "console/controls/ZTLMenu.h"
#include "framework/data/BaseCompetitor.h"
#include "framework/data/BaseField.h"
#include "framework/data/BasePassing.h"
#include "framework/data/Data.h"
#include "framework/data/PassingList.h"
#include "framework/kernel/Languages.h"
#include "framework/views/RMComm.h"
#include "tests/support/BoundModule.h"
#include "tests/support/GlobalGuards.h"
#include "tests/support/KernelTestHost.h"
#include "tests/support/QtTestApp.h"

namespace ravelo::test {
namespace {

// The bits carry both the passing's kind and its deleted and invalid state, so callers can OR them
// together. The last argument does double duty: for a flag passing it holds the flag code, as the
// flag cases below use it.
CBasePassing Passing(uint32_t id, uint8_t bits, uint32_t transponder = 1234, uint32_t calculated = 0)
{
    CBasePassing p(id);
    p.m_bits = bits;
    p.m_transponder = transponder;
    p.m_calculatedBits = calculated;
    // Seconds since 1970 times a million gives microseconds, and the 64-bit operand keeps 1.7e15
    // from overflowing an int. Adding the id gives each id its own time, in id order.
    p.SetTime(int64_t{1700000000} * 1000000 + id);
    return p;
}

// Member order matters here: members are destroyed in reverse, so the client goes first, while the
// module it points at still exists, and the languages guard goes before the languages it refers
// to.
class DiagnosticsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QtTestApp();
        // SetUp runs once per test, but the static initialiser runs once per process, so the
        // language table is registered a single time however many tests follow.
        static const bool registered = RegisterLanguageTable(ControlsLanguageTable());
        (void)registered;
        m_languages.Init(m_environment.Package().GetFolder(CPackage::kFolderProgram));
        m_theme.Build();
        // The folder has to exist before the profile is pointed at an ini file inside it.
        std::filesystem::create_directories(m_environment.DataFolder() + "/Config");
        AppProfile().SetPath(m_environment.ConfigFile("Ravelo.ini"));
        // The recorder is bound to the module before the client is made on it, so it is in place
        // by the time the client starts to use the module.
        m_sent.Bind(m_module, 0x38, 77, kTestComputer);
        m_comm = std::make_unique<CRMComm>(&m_module, 1);
    }
    // The profile outlives the test, so its path is cleared here, while the temporary data folder
    // still exists; the members are destroyed only after TearDown.
    void TearDown() override { AppProfile().SetPath(""); }

    CData& Data() { return *m_comm->GetData(); }

    // New passings into the data store's own passing list, as the data module sends them.
    void AddStorePassings(std::vector<CBasePassing> passings)
    {
        // The message is laid out as a count followed by that many passings. Serialize writes when
        // its second argument is false and reads when it is true.
        CMessage m(0, 0, 0, 0);
        m.Write(static_cast<uint32_t>(passings.size()));
        for (CBasePassing& p : passings)
            p.Serialize(m, false);
        // Writing leaves the position at the end; without the rewind ReadNew would not start at
        // the count.
        m.Rewind();
        Data().GetPassingList().ReadNew(m);
    }

    // The kind decides which input the competitor dialog builds: 0 a line edit, 1 a combo box
    // limited to the choices, 2 a combo box that can also show a text outside them.
    void AddCompetitorField(const std::string& name, uint8_t kind, std::vector<std::string> choices = {})
    {
        auto* field = new CBaseField();
        field->m_firstText = name;
        // The key's number is the count of fields before this one is added, so calls on an empty
        // list give keys ending in 0, 1, 2.
        field->m_secondText = "lgHeader_CarAdditional" + std::to_string(Data().GetFieldCount(3));
        field->m_firstByte = 12;
        field->m_secondByte = kind;
        field->m_texts = std::move(choices);
        // The list is handed the raw pointer; the test keeps none and must not delete the field
        // itself.
        Data().GetFieldList(3)->Add(field);
    }

    TestEnvironment m_environment;
    CLanguages m_languages;
    LanguagesGuard m_languagesGuard{&m_languages};
    CUITheme m_theme;
    OwnerModule m_module;
    SentMessages m_sent;
    std::unique_ptr<CRMComm> m_comm;
};

// Cells an operator reads off a passing: the MAC from the decoder id, flag names by code (with
// codes outside the name table as their number), the date (none before 1970), the timeline
// looked up in no track and the missing transponder.
TEST_F(DiagnosticsTest, PassingCellsFollowTheirFields)
{
    struct SCase {
        const char* what;
        CBasePassing passing;
        int key;
        std::string text;
    };
    auto decoder = [](uint32_t id) {
        CBasePassing p = Passing(1, CBasePassing::kKindTransponder);
        p.m_decoderId = id;
        return p;
    };
    auto flag = [](uint32_t code) { return Passing(2, CBasePassing::kKindFlag, 0, code); };
    CBasePassing before1970 = Passing(3, 0);
    // Passing() sets a time well after 1970, so the field is overwritten directly with a negative
    // value to reach the case without a date.
    before1970.m_timeOfDay = -5000000;
    CBasePassing noDriver = Passing(4, 0);
    // The MAC's last three bytes are the decoder id in hex: 257 is 0x000101 and gives 00-01-01,
    // while 0x7F123456 loses its top byte and gives 12-34-56. Flag codes outside the table appear
    // in decimal, so 0x3F reads 63.
    const SCase cases[] = {
        {"decoder 256 has no MAC", decoder(256), 12, ""},
        {"decoder 257", decoder(257), 12, "02-7A-3C-00-01-01"},
        {"only the low 24 bits", decoder(0x7F123456), 12, "02-7A-3C-12-34-56"},
        {"green flag", flag(1), 2, "Green flag"},
        {"code 5 has no name", flag(5), 2, ""},
        {"S = 8", flag(8), 2, "White flag"},
        {"S = 0x10", flag(0x10), 2, "Finish flag"},
        {"S = 0x18", flag(0x18), 2, "Extra flag"},
        {"S = 0x40 names entry 5", flag(0x40), 2, ""},
        {"S = 0x20 is outside the table", flag(0x20), 2, "32"},
        {"S = 0x3F is outside the table", flag(0x3F), 2, "63"},
        {"flag passings show no hits", flag(1), 4, ""},
        {"no transponder", Passing(5, 0, 0xFFFFFFFF), 2, "Unassigned"},
        {"before 1970 no date", before1970, 11, ""},
        {"no track, no timeline", Passing(6, 0), 1, ""},
        {"no driver", noDriver, 13, "-"},
    };
    // The null argument stands for having no track, which is why the timeline cell stays empty.
    for (const SCase& c : cases)
        EXPECT_EQ(GetPassingCellText(c.passing, nullptr, c.key), c.text) << c.what;
    const std::string date = GetPassingCellText(Passing(7, 0), nullptr, 11);
    // Only the length is compared because the day depends on the time zone: 1700000000 is 22:13
    // UTC, so a zone two hours ahead already shows the next day.
    EXPECT_EQ(date.size(), 10u) << date;  // dd/mm/yyyy in local time
}

// Row pictures and cell colours in their order of precedence.
TEST_F(DiagnosticsTest, PassingColoursAndPicturesFollowPrecedence)
{
    constexpr uint8_t kDeleted = CBasePassing::kBitDeleted;
    constexpr uint8_t kInvalid = CBasePassing::kBitInvalid;
    EXPECT_EQ(GetPassingRowImage(Passing(1, CBasePassing::kKindManual)), 1);
    // Manual wins over invalid: the picture is 1 with or without the invalid bit.
    EXPECT_EQ(GetPassingRowImage(Passing(1, CBasePassing::kKindManual | kInvalid)), 1);
    EXPECT_EQ(GetPassingRowImage(Passing(1, CBasePassing::kKindPhotocell2)), 2);
    EXPECT_EQ(GetPassingRowImage(Passing(1, 0, 5, 1)), 5);
    // The same calculated bit gives picture 5 on a valid passing and 17 on an invalid one.
    EXPECT_EQ(GetPassingRowImage(Passing(1, kInvalid, 5, 1)), 17);
    // Deleted wins over invalid when both bits are set.
    EXPECT_EQ(GetPassingRowImage(Passing(1, kInvalid | kDeleted)), 4);
    // For a flag passing the value 1 is a flag code and not a calculated bit, so it gives no
    // picture, unlike the transponder passing above with the same value.
    EXPECT_EQ(GetPassingRowImage(Passing(1, CBasePassing::kKindFlag, 0, 1)), -1);

    struct SCase {
        const char* what;
        CBasePassing passing;
        int key;
        COLORREF background, text;
    };
    // An invalid passing is greyed in column 3 only, while a deleted one is also greyed in column
    // 4. A transponder of 0x6000000 gets the same text colour as a missing one.
    const SCase cases[] = {
        {"id column", Passing(1, 0), 0, RGB(240, 240, 240), RGB(0, 0, 0)},
        {"photocell", Passing(1, CBasePassing::kKindPhotocell1), 4, RGB(255, 255, 0), RGB(128, 128, 128)},
        {"warm-up flag", Passing(1, CBasePassing::kKindFlag, 0, 0), 4, RGB(128, 39, 197), RGB(255, 255, 255)},
        {"finish flag", Passing(1, CBasePassing::kKindFlag, 0, 0x10), 4, RGB(0, 0, 0), RGB(255, 255, 255)},
        {"red flag", Passing(1, CBasePassing::kKindFlag, 0, 4), 4, RGB(222, 50, 50), RGB(0, 0, 0)},
        {"deleted", Passing(1, kDeleted), 4, RGB(192, 192, 192), RGB(255, 0, 0)},
        {"invalid time", Passing(1, kInvalid), 3, RGB(192, 192, 192), RGB(255, 0, 0)},
        {"invalid other cell", Passing(1, kInvalid), 4, RGB(255, 255, 255), RGB(0, 0, 0)},
        {"marked transponder", Passing(1, 0, 5, 1), 2, RGB(222, 50, 50), RGB(0, 0, 0)},
        {"unregistered range", Passing(1, 0, 0x6000000), 2, RGB(255, 255, 255), RGB(23, 145, 217)},
        {"no transponder", Passing(1, 0, 0xFFFFFFFF), 2, RGB(255, 255, 255), RGB(23, 145, 217)},
    };
    for (const SCase& c : cases) {
        const SCellColors colors = GetPassingCellColors(c.passing, nullptr, c.key);
        EXPECT_EQ(colors.background, c.background) << c.what;
        EXPECT_EQ(colors.text, c.text) << c.what;
    }
}

// The list of the data store's passings: its pop-up offers what undoes a passing's state, and
// a flag command over the selection becomes one change set with the bits set or cleared.
TEST_F(DiagnosticsTest, FlagCommandsChangeTheSelectedPassingsInOneCommit)
{
    constexpr uint8_t kDeleted = CBasePassing::kBitDeleted;
    constexpr uint8_t kInvalid = CBasePassing::kBitInvalid;
    // Row n holds passing n + 1. The four cover a plain passing, one already deleted and invalid,
    // a flag, and one without a transponder.
    AddStorePassings({Passing(1, 0), Passing(2, kDeleted | kInvalid), Passing(3, CBasePassing::kKindFlag, 0, 0x18),
                      Passing(4, 0, 0xFFFFFFFF)});
    CPassingListCtrl list;
    list.Init(m_comm.get());
    list.resize(900, 240);
    // With no run selected the list shows the data store's own passings, hence the four rows.
    list.SetRun(nullptr);
    ASSERT_EQ(list.GetItemCount(), 4);
    EXPECT_EQ(list.GetItemTextUTF8(2, 2), "Extra flag");
    EXPECT_EQ(list.GetItemTextUTF8(3, 2), "Unassigned");

    auto menuTexts = [&](int row) {
        CZTLMenu menu;
        list.BuildContextMenu(menu, row);
        std::vector<std::string> texts;
        for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
            QString text;
            // Items are addressed by position because separators have no command to look them up
            // by; they come back as empty texts.
            menu.GetItemText(static_cast<unsigned>(i), text, MF_BYPOSITION);
            texts.push_back(text.toStdString());
        }
        return texts;
    };
    // The decoder-log import ends every menu, also beside no row; grayed without a running run.
    EXPECT_EQ(menuTexts(0),
              (std::vector<std::string>{"Delete passings", "Invalidate passings", "", "Import decoder log"}));
    EXPECT_EQ(menuTexts(1),
              (std::vector<std::string>{"Undelete passings", "Validate passings", "", "Import decoder log"}));
    // A flag passing can be deleted but not invalidated, so its menu lacks that entry.
    EXPECT_EQ(menuTexts(2), (std::vector<std::string>{"Delete passings", "", "Import decoder log"}));
    // Row 9 lies beyond the four rows and stands for a click beside the passings.
    EXPECT_EQ(menuTexts(9), (std::vector<std::string>{"Import decoder log"}));
    CZTLMenu importMenu;
    list.BuildContextMenu(importMenu, 9);
    ASSERT_EQ(importMenu.GetMenuItemCount(), 1);
    EXPECT_EQ(importMenu.GetItem(0)->m_nCommand, kImportDecoderLog);
    EXPECT_NE(importMenu.GetItem(0)->m_nFlags & MF_GRAYED, 0u);

    list.show();
    SaveScreenshot(list, "diagnostics_passing_list");
    list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    list.OnCommand(kInvalidatePassings);
    // The command also clears the selection.
    EXPECT_EQ(list.GetNextSelectedItem(-1), -1);
    auto& changes = Data().GetPassingList().GetChangeSet().GetModifyList();
    // Passing 2 was invalid already and still enters the change set, so the count is two and its
    // bits come out unchanged.
    ASSERT_EQ(changes.GetCount(), 2);
    EXPECT_EQ(changes.GetAt(0)->m_bits, kInvalid);
    EXPECT_EQ(changes.GetAt(1)->m_bits, kDeleted | kInvalid);
    // The rows stay as they were until the store's notification.
    EXPECT_EQ(Data().GetPassingList().GetPassing(1)->m_bits, 0);
}

// Competitor cells: "----" for a number without registration, the first transponder, and the
// hidden look in every column but the id.
TEST_F(DiagnosticsTest, CompetitorCellsAndColours)
{
    CBaseCompetitor c;
    c.m_id = 0x40000012;
    c.m_number = "17";
    c.m_firstName = "Ana";
    c.m_lastName = "Lopes";
    c.m_additional = {"red"};
    EXPECT_EQ(GetCompetitorCellText(c, 0), "0x40000012");
    // The number is set to 17, yet it stays hidden until the registration is filled in below.
    EXPECT_EQ(GetCompetitorCellText(c, 1), "----");
    EXPECT_EQ(GetCompetitorCellText(c, 2), "Ana Lopes");
    EXPECT_EQ(GetCompetitorCellText(c, 4), "-");
    EXPECT_EQ(GetCompetitorCellText(c, 6), "red");
    // Custom fields start at column 6. This competitor has one, so column 7 is past the end and
    // reads empty.
    EXPECT_EQ(GetCompetitorCellText(c, 7), "");
    c.m_registration = "R1";
    c.m_transponders = {0xFFFFFFFF, 5};
    EXPECT_EQ(GetCompetitorCellText(c, 1), "17");
    // Only the first transponder counts: the valid 5 behind the missing one is not shown.
    EXPECT_EQ(GetCompetitorCellText(c, 4), "Unassigned");
    c.m_transponders = {1234567};
    EXPECT_EQ(GetCompetitorCellText(c, 4), "1234567");
    EXPECT_EQ(GetCompetitorCellColors(c, 6).background, RGB(240, 240, 240));
    EXPECT_EQ(GetCompetitorCellColors(c, 3).background, RGB(255, 255, 255));
    c.m_flags = CBaseCompetitor::kFlagHidden;
    EXPECT_EQ(GetCompetitorCellColors(c, 0).background, RGB(240, 240, 240));
    // The hidden flag turns column 3 from white to grey with red text, while the id column keeps
    // the background it had.
    EXPECT_EQ(GetCompetitorCellColors(c, 3).background, RGB(192, 192, 192));
    EXPECT_EQ(GetCompetitorCellColors(c, 3).text, RGB(255, 0, 0));
}

// The dialog builds one input per competitor field, 28 pixels apart from 200 pixels below the
// number edit, of the field's kind; a hidden competitor without registration shows "No"; OK for
// an owner that is no run stores nothing.
TEST_F(DiagnosticsTest, CompetitorDialogBuildsTheCustomFieldInputs)
{
    AddCompetitorField("Team", 0);
    AddCompetitorField("Tyres", 1, {"Slick", "Wet"});
    AddCompetitorField("Sponsor", 2);
    CBaseCompetitor c;
    c.m_id = 9;
    c.m_number = "7";
    c.m_firstName = "Ana";
    c.m_flags = CBaseCompetitor::kFlagHidden;
    // These texts match the fields by position. "Rain" is deliberately not among the choices for
    // Tyres.
    c.m_additional = {"Blue", "Rain", "Acme"};
    c.m_transponders = {1234, 5678};

    CDMCompetitorDialog dialog;
    dialog.SetComm(m_comm.get());
    dialog.Setup(0x80000001, &c);
    // Counted after Setup, so the comparison at the end covers just what happens while the dialog
    // is open and on OK.
    const size_t sentBefore = m_sent.Messages().size();
    bool checked = false;
    // Registered before DoModal, which blocks until the dialog closes; the checks run inside its
    // modal loop, and OnOK at their end lets it return.
    WhenOpen<CDMCompetitorDialog>([&](CDMCompetitorDialog*) {
        const QRect number = dialog.GetDlgItem(10573)->geometry();
        int y = number.y() + 200;
        // Control ids count down from 850 as the fields go up, so the first field is 850 at 200
        // pixels below the number edit, then 849 at 228 and 848 at 256.
        for (int id : {850, 849, 848}) {
            QWidget* input = dialog.GetDlgItem(id);
            ASSERT_NE(input, nullptr) << id;
            EXPECT_EQ(input->geometry().y(), y) << id;
            EXPECT_EQ(input->geometry().x(), number.x()) << id;
            y += 28;
        }
        EXPECT_EQ(dialog.GetDlgItem<QLineEdit>(850)->text(), "Blue");
        auto* tyres = dialog.GetDlgItem<QComboBox>(849);
        EXPECT_FALSE(tyres->isEditable());
        EXPECT_EQ(tyres->currentText(), "Slick");  // no choice "Rain": the first
        // Sponsor has no choices at all, and its box still shows the stored text.
        EXPECT_EQ(dialog.GetDlgItem<QComboBox>(848)->currentText(), "Acme");
        EXPECT_EQ(dialog.GetDlgItem<QComboBox>(10507)->currentText(), "No");
        EXPECT_EQ(dialog.GetDlgItem<QLineEdit>(10575)->text(), "");
        EXPECT_EQ(dialog.GetDlgItem<QListWidget>(10574)->count(), 2);
        SaveScreenshot(dialog, "diagnostics_competitor_dialog");
        checked = true;
        dialog.OnOK();
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // The flag is set near the end of the callback, so this fails if the checks never ran or
    // stopped early.
    EXPECT_TRUE(checked);
    EXPECT_EQ(m_sent.Messages().size(), sentBefore);
    EXPECT_TRUE(Data().GetPassingList().GetChangeSet().IsEmpty());
}

}  // namespace
}  // namespace ravelo::test
