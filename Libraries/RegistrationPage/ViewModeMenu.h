#pragma once
// The competitor lists' icon/details menu at the mouse, the current mode checked; no choice
// changes nothing. GUI thread only.
#include "console/controls/ZTLMenu.h"
#include "console/shell/DialogLib.h"
#include "framework/kernel/Languages.h"

namespace ravelo {

enum EListViewMode : unsigned { kListIconMode = 10000, kListReportMode = 10001 };

// List: a list with IsIconView and SetIconView.
template <class List>
void ChooseListViewMode(List& list)
{
    CZTLMenu menu;
    const bool icon = list.IsIconView();
    menu.AppendItem(MF_STRING | (icon ? MF_CHECKED : 0u), kListIconMode,
                    g_pLanguages->Translate("lgMenu_Icon_View").c_str());
    menu.AppendItem(MF_STRING | (icon ? 0u : MF_CHECKED), kListReportMode,
                    g_pLanguages->Translate("lgMenu_List_View").c_str());
    const unsigned choice = CDialogLib::PopupMenuHandler()(menu);
    if (choice == kListIconMode || choice == kListReportMode)
        list.SetIconView(choice == kListIconMode);
}

}  // namespace ravelo
