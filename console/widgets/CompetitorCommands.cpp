#include "console/widgets/CompetitorCommands.h"

#include <QImage>

#include "console/controls/ZTLMenu.h"
#include "console/resources/Resources.h"
#include "console/shell/DialogLib.h"
#include "console/widgets/RMListCtrl.h"
#include "framework/data/BaseCompetitor.h"
#include "framework/data/CompetitorContainer.h"
#include "framework/data/Run.h"
#include "framework/kernel/Languages.h"
#include "framework/views/RMComm.h"
#include "platform/MessageBox.h"

namespace ravelo {

namespace {

std::string Text(const std::string& key) { return g_pLanguages != nullptr ? g_pLanguages->Translate(key) : key; }

}  // namespace

void ModifySelectedCompetitors(CRMListCtrl& list, uint32_t runId)
{
    CDialogLib* library = CDialogLib::Instance();
    const auto* run = list.GetRMComm() != nullptr ? dynamic_cast<CRun*>(list.GetRMComm()->GetRun(runId)) : nullptr;
    const CCompetitorContainer* competitors = run != nullptr ? run->GetCompetitors() : nullptr;
    if (library == nullptr || competitors == nullptr || list.GetSelectedCount() == 0)
        return;
    for (int item = list.GetNextSelectedItem(-1); item >= 0; item = list.GetNextSelectedItem(item)) {
        const int key = list.GetRowKey(item);
        if (key != -1 && competitors->GetCompetitor(static_cast<uint32_t>(key)) != nullptr)
            library->OpenCarDriverDialog(runId, static_cast<uint32_t>(key), false);
    }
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
    if (selected == 1 && g_pLanguages != nullptr) {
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

const QImage& ResultListStrip()
{
    static const QImage strip = LoadResourceImage(EResourceKind::kBitmap, 18042);
    return strip;
}

void AppendResultListEntries(CZTLMenu& menu)
{
    menu.AppendImageItem(MF_STRING, 34017, Text("lgMenu_Print_Results").c_str(), &ResultListStrip(), 3);
    menu.AppendImageItem(MF_STRING, 34018, Text("lgMenu_Export_Results").c_str(), &ResultListStrip(), 9);
    menu.AppendItem(MF_SEPARATOR, 0, nullptr);
    menu.AppendImageItem(MF_STRING, 34016, Text("lgMenu_Change_Column_Settings").c_str(), &ResultListStrip(), 10);
}

}  // namespace ravelo
