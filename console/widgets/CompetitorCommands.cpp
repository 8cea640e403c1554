/*
 * Builds the competitor menus of the result lists and carries out their commands. The append
 * functions put command numbers into a menu, and StatusOfCommand turns a chosen number back into a
 * status for SetStatusOfSelectedCompetitors, so both sides must use the same SStatusCommands. The
 * functions that act on a selection walk it row by row, take each row's key as the competitor id
 * and pass over key -1. Deletions and status changes go through the list's CRMComm and end in a
 * single commit.
 */
#include "console/widgets/CompetitorCommands.h"

#include <QImage>

#include <algorithm>
#include <initializer_list>

#include "console/controls/ZTLMenu.h"
#include "console/resources/Resources.h"
#include "console/shell/DialogLib.h"
#include "console/widgets/RMListCtrl.h"
#include "framework/data/BaseCompetitor.h"
#include "framework/data/CompetitorContainer.h"
#include "framework/data/ModifyCompetitor.h"
#include "framework/data/Run.h"
#include "framework/kernel/Languages.h"
#include "framework/views/RMComm.h"
#include "platform/MessageBox.h"

namespace ravelo {

namespace {

// Without a language table the key itself is shown.
std::string Text(const std::string& key) { return g_pLanguages != nullptr ? g_pLanguages->Translate(key) : key; }

}  // namespace

void ModifySelectedCompetitors(CRMListCtrl& list, uint32_t runId)
{
    CDialogLib* library = CDialogLib::Instance();
    // A run that is missing or of another type than CRun becomes null here, which leaves
    // competitors null and ends the function below.
    const auto* run = list.GetRMComm() != nullptr ? dynamic_cast<CRun*>(list.GetRMComm()->GetRun(runId)) : nullptr;
    const CCompetitorContainer* competitors = run != nullptr ? run->GetCompetitors() : nullptr;
    if (library == nullptr || competitors == nullptr || list.GetSelectedCount() == 0)
        return;
    // -1 starts the walk; after that each found row is passed in to get the next, until a negative
    // result.
    for (int item = list.GetNextSelectedItem(-1); item >= 0; item = list.GetNextSelectedItem(item)) {
        const int key = list.GetRowKey(item);
        // The key is tested while still signed: cast first, -1 would turn into the id 4294967295.
        // The lookup passes over rows whose competitor has left the run.
        if (key != -1 && competitors->GetCompetitor(static_cast<uint32_t>(key)) != nullptr)
            library->OpenCarDriverDialog(runId, static_cast<uint32_t>(key), false);
    }
    // Outside the loop, so that one dialog covers all the competitors loaded above.
    library->ShowCarDriverDialog();
    list.setFocus();
}

void DeleteSelectedCompetitors(CRMListCtrl& list, uint32_t runId)
{
    if (list.GetSelectedCount() == 0 || list.GetRMComm() == nullptr)
        return;
    const int answer = platform::ShowMessageBox(&list, Text("lgMsgGeneral_Delete_the_selected_competitors"),
                                                Text("lgTitle_Confirm_Competitor_Delete"), MB_YESNO | MB_ICONQUESTION);
    if (answer == IDNO)
        return;
    for (int item = list.GetNextSelectedItem(-1); item >= 0; item = list.GetNextSelectedItem(item)) {
        const int key = list.GetRowKey(item);
        if (key != -1)
            list.GetRMComm()->DeleteCompetitor(runId, static_cast<uint32_t>(key));
    }
    // The selection steers the loop above, so it is cleared only after the last row has been read,
    // and before the commit.
    list.SelectAll(false);
    list.GetRMComm()->Commit(0, 0);
    list.setFocus();
}

void AppendCompetitorEntries(CZTLMenu& menu, const CRMListCtrl& list, const CBaseCompetitor* single)
{
    constexpr unsigned kModify = 34003;
    constexpr unsigned kDelete = 34004;
    const int selected = list.GetSelectedCount();
    if (selected == 0)
        return;
    // Naming the competitor needs TranslateWithText and so the language table. With one row
    // selected but no table, the plural entries below are used, since Text can do without it.
    if (selected == 1 && g_pLanguages != nullptr) {
        // A null competitor gives an empty name; the entries still appear.
        const std::string name = single != nullptr ? single->GetDriverDisplayName(255) : std::string();
        menu.AppendImageItem(MF_STRING, kModify, g_pLanguages->TranslateWithText("lgMenu_Modify", name).c_str(),
                             &ResultListStrip(), 1);
        menu.AppendImageItem(MF_STRING, kDelete,
                             g_pLanguages->TranslateWithText("lgMenu_Remove_Competitor", name).c_str(),
                             &ResultListStrip(), 2);
    } else {
        menu.AppendImageItem(MF_STRING, kModify, Text("lgMenu_Modify_Competitors").c_str(), &ResultListStrip(), 1);
        menu.AppendImageItem(MF_STRING, kDelete, Text("lgMenu_Remove_Competitors").c_str(), &ResultListStrip(), 2);
    }
}

// The inverse of the numbers in AppendStatusEntries. The two commands that vary by list are
// compared first, because values known only at run time can't be case labels. The grayed captions
// 34007 and 34010 give -1 like any unknown command.
int StatusOfCommand(unsigned command, const SStatusCommands& commands)
{
    if (command == commands.garage)
        return 1;
    if (command == commands.dnfKeepsBestLap)
        return 5;
    switch (command) {
    case 34005:
        return 0;
    case 34008:
        return 2;
    case 34011:
        return 3;
    case 34009:
        return 4;
    case 34006:
        return 6;
    case 34012:
        return 7;
    default:
        return -1;
    }
}

// Each status value must match the one StatusOfCommand returns for the same entry. With status 4,
// "No" in the DNF pop-up is checked and that pop-up shows the status picture, while the DQ pop-up
// gets picture -1.
void AppendStatusEntries(CZTLMenu& menu, int status, const SStatusCommands& commands)
{
    const auto checked = [status](int value) { return status == value ? MF_CHECKED : MF_STRING; };
    menu.AppendItem(checked(0), 34005, Text("lgMenu_Active").c_str());
    menu.AppendItem(checked(6), 34006, Text("lgMenu_DNS").c_str());
    // Picks a pop-up's picture: statusImage if the current status is among the pop-up's values,
    // otherwise -1 for none.
    const auto among = [status, &commands](std::initializer_list<int> values) {
        return std::find(values.begin(), values.end(), status) != values.end() ? commands.statusImage : -1;
    };
    CZTLMenu* dnf = menu.AppendPopup(Text("lgMenu_DNF").c_str(), commands.strip, among({2, 4, 5}));
    // A grayed caption: it titles the choices below it and can't be picked.
    dnf->AppendItem(MF_GRAYED, 34007, Text("lgMenu_Competitor_Keeps_Position").c_str());
    dnf->AppendItem(MF_SEPARATOR, 0, nullptr);
    dnf->AppendItem(checked(2), 34008, Text("lgCombo_Yes").c_str());
    dnf->AppendItem(checked(4), 34009, Text("lgCombo_No").c_str());
    dnf->AppendItem(checked(5), commands.dnfKeepsBestLap, Text("lgCombo_No_Keep_Best").c_str());
    CZTLMenu* dq = menu.AppendPopup(Text("lgMenu_DQ").c_str(), commands.strip, among({3, 7}));
    dq->AppendItem(MF_GRAYED, 34010, Text("lgMenu_Competitor_Keeps_Position").c_str());
    dq->AppendItem(MF_SEPARATOR, 0, nullptr);
    dq->AppendItem(checked(3), 34011, Text("lgCombo_Yes").c_str());
    dq->AppendItem(checked(7), 34012, Text("lgCombo_No").c_str());
    menu.AppendItem(checked(1), commands.garage, Text("lgobsMenu_Garage").c_str());
}

void SetStatusOfSelectedCompetitors(CRMListCtrl& list, uint32_t runId, uint8_t status)
{
    CRMComm* comm = list.GetRMComm();
    if (comm == nullptr)
        return;
    bool changed = false;
    for (int item = list.GetNextSelectedItem(-1); item >= 0; item = list.GetNextSelectedItem(item)) {
        const int key = list.GetRowKey(item);
        if (key == -1)
            continue;
        // Null when there is no competitor to change; the row is then passed over.
        if (CModifyCompetitor* competitor = comm->ModifyCompetitor(runId, static_cast<uint32_t>(key))) {
            competitor->m_status = status;
            changed = true;
        }
    }
    // If no row led to a change, nothing is committed.
    if (changed)
        comm->Commit(0, 0);
}

const QImage& ResultListStrip()
{
    // Loaded at the first call and kept until the program ends, so menus may be given its address.
    static const QImage strip = LoadResourceImage(EResourceKind::kBitmap, 18042);
    return strip;
}

// Needs no selection, unlike the competitor entries: these commands concern the list as a whole.
void AppendResultListEntries(CZTLMenu& menu)
{
    menu.AppendImageItem(MF_STRING, 34017, Text("lgMenu_Print_Results").c_str(), &ResultListStrip(), 3);
    menu.AppendImageItem(MF_STRING, 34018, Text("lgMenu_Export_Results").c_str(), &ResultListStrip(), 9);
    menu.AppendItem(MF_SEPARATOR, 0, nullptr);
    menu.AppendImageItem(MF_STRING, 34016, Text("lgMenu_Change_Column_Settings").c_str(), &ResultListStrip(), 10);
}

}  // namespace ravelo
