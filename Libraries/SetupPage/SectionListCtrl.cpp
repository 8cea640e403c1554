/*
 * Lists a track's sections without storing any cell text: m_sections holds pointers sorted by
 * order, and each cell is worked out when the list asks for it. SetContext defines the columns,
 * SetTrack fills the rows, and the OnSection methods keep them current, ending in Refresh. Menu
 * choices and double clicks meet in OnCommand, which opens the editor or deletes and commits; rows
 * are not changed there but when the change is reported back. While an editor is open, m_editor
 * and m_edited let SetTrack and OnSectionRemoved cancel it.
 */
#include "Libraries/SetupPage/SectionListCtrl.h"

#include <QContextMenuEvent>
#include <QMouseEvent>

#include <algorithm>
#include <optional>
#include <string>

#include "Libraries/SetupPage/SectionDialog.h"
#include "Libraries/SetupPage/SetupPageTexts.h"
#include "Libraries/SetupPage/TrackEditRules.h"
#include "console/controls/ZTLMenu.h"
#include "console/shell/DialogLib.h"
#include "framework/data/BaseSection.h"
#include "framework/data/BaseTimeline.h"
#include "framework/data/Data.h"
#include "framework/data/Track.h"

namespace ravelo {

namespace {

constexpr COLORREF kBlack = 0x000000;
constexpr COLORREF kWhite = 0xFFFFFF;

// The position in this table is the column number that GetCellText switches on, so both must be
// reordered together.
const struct {
    const char* caption;
    int width;
    int format;
} kColumns[] = {
    {"lgLabel_Short", 50, LVCFMT_LEFT},     {"lgLabel_Name", 100, LVCFMT_LEFT},   {"lgLabel_Entry", 80, LVCFMT_LEFT},
    {"lgLabel_Exit", 80, LVCFMT_LEFT},      {"lgLabel_Length", 50, LVCFMT_RIGHT}, {"lgLabel_Timeout", 80, LVCFMT_RIGHT},
    {"lgLabel_Speedtrap", 55, LVCFMT_LEFT}, {"lgLabel_Type", 55, LVCFMT_LEFT},    {"lgLabel_Order", 45, LVCFMT_RIGHT},
};

}  // namespace

// With owner data the control knows only a row count and fetches texts through GetDispInfo.
CSectionListCtrl::CSectionListCtrl(QWidget* parent) : CZTLListCtrl(parent) { SetOwnerData(true); }

void CSectionListCtrl::SetContext(CData* data)
{
    m_pData = data;
    RemoveAllColumns();
    // Keys are the column numbers plus one. The widths were set for a narrower font (5 pixels a
    // character): widened by this font's, so that the numbers fit.
    const int charWidth = std::max(5, fontMetrics().averageCharWidth());
    unsigned long key = 1;
    for (const auto& column : kColumns) {
        DefineColumn(key, SetupPageText(column.caption), column.caption, "", column.format,
                     column.width * charWidth / 5, true);
        ShowColumn(key++);
    }
}

void CSectionListCtrl::SetTrack(CTrack* track)
{
    // The editor holds a plain pointer to the old track, so it is cancelled before the switch.
    // Passing the same track again refills the list and leaves the editor open.
    if (track != m_pTrack && m_editor)
        m_editor->reject();
    m_pTrack = track;
    m_sections.clear();
    m_factor = GetLengthFactor(track);
    if (track != nullptr)
        for (CBaseSection* s = track->GetFirstSection(); s != nullptr; s = track->GetNextSection())
            m_sections.push_back(s);
    Refresh();
}

// Rows are indexes into m_sections, so it is sorted before the count is set. The stable sort keeps
// sections of equal order from swapping places. The repaint is asked for explicitly because texts
// can change while the count does not.
void CSectionListCtrl::Refresh()
{
    std::stable_sort(m_sections.begin(), m_sections.end(),
                     [](const CBaseSection* a, const CBaseSection* b) { return a->m_order < b->m_order; });
    SetItemCount(static_cast<int>(m_sections.size()));
    viewport()->update();
}

void CSectionListCtrl::OnSectionAdded(CBaseSection* section)
{
    // A section reported twice must not get two rows.
    if (std::find(m_sections.begin(), m_sections.end(), section) == m_sections.end())
        m_sections.push_back(section);
    Refresh();
}

// The pointer is already listed and its texts are read at drawing time, so sorting again and
// repainting is enough.
void CSectionListCtrl::OnSectionChanged(CBaseSection*) { Refresh(); }

void CSectionListCtrl::OnSectionRemoved(CBaseSection* section)
{
    // The editor keeps a pointer to this section, so it is cancelled before the row goes.
    if (section == m_edited && m_editor)
        m_editor->reject();
    std::erase(m_sections, section);
    Refresh();
}

void CSectionListCtrl::Clear()
{
    m_sections.clear();
    Refresh();
}

// Gives null for a row outside the list, including the -1 that stands for no selection.
CBaseSection* CSectionListCtrl::GetSectionAt(int row) const
{
    return row >= 0 && row < GetSectionCount() ? m_sections[static_cast<size_t>(row)] : nullptr;
}

// A timeline the track does not have leaves its cell empty. In the type column best lap goes
// before pit stop, so a section with both shows only the first. Order is stored from 0 and shown
// from 1.
std::string CSectionListCtrl::GetCellText(int row, int column) const
{
    const CBaseSection* s = GetSectionAt(row);
    if (s == nullptr)
        return {};
    auto timelineName = [this](uint32_t id) {
        const CBaseTimeline* t = m_pTrack != nullptr ? m_pTrack->FindTimeline(id) : nullptr;
        return t != nullptr ? t->m_name : std::string();
    };
    switch (column) {
    case 0:
        return s->m_shortName;
    case 1:
        return s->m_name;
    case 2:
        return timelineName(s->m_entryTimelineId);
    case 3:
        return timelineName(s->m_exitTimelineId);
    case 4:
        return FormatSmallLength(s->m_length, m_factor);
    case 5:
        return s->m_stopTimeout == CBaseSection::kNoTime ? "-" : FormatTimeoutSeconds(s->m_stopTimeout);
    case 6:
        return (s->m_flags & CBaseSection::kFlagSpeedTrap) != 0 ? SetupPageText("lgLabel_Yes") : "-";
    case 7:
        if ((s->m_flags & CBaseSection::kFlagBestLap) != 0)
            return SetupPageText("lgCombo_BestSection");
        return (s->m_flags & CBaseSection::kFlagPitStop) != 0 ? SetupPageText("lgCombo_PitSection") : "";
    case 8:
        return std::to_string(s->m_order + 1);
    default:
        return {};
    }
}

int CSectionListCtrl::GetDispInfo(LVITEMW* item) const
{
    // Takes off the 1 that SetContext added to the key: length has key 5 and reaches case 4.
    item->pszText =
        QString::fromStdString(GetCellText(item->iItem, static_cast<int>(GetColumnParam(item->iSubItem)) - 1));
    return 1;
}

int CSectionListCtrl::OnCustomDrawSubItem(NMLVCUSTOMDRAW* draw) const
{
    draw->clrText = kBlack;
    draw->clrTextBk = kWhite;
    return 1;
}

int CSectionListCtrl::GetNewUniqueId() const
{
    std::vector<uint8_t> used;
    for (const CBaseSection* s : m_sections)
        used.push_back(s->m_uniqueId);
    const std::optional<uint8_t> id = GetNewSectionUniqueId(used);
    return id ? *id : -1;
}

void CSectionListCtrl::BuildContextMenu(CZTLMenu& menu, int row) const
{
    // Edit and delete need a row under the cursor; add is offered anywhere, print whenever there
    // is a track.
    const unsigned onRow = row >= 0 ? 0 : MF_GRAYED;
    menu.AppendItem(0, kAddSection, SetupPageText("lgMenu_Add_Section").c_str());
    menu.AppendItem(onRow, kEditSection, SetupPageText("lgMenu_Edit_Section").c_str());
    menu.AppendItem(onRow, kDeleteSection, SetupPageText("lgMenu_Delete_Section").c_str());
    menu.AppendItem(MF_SEPARATOR, 0, "");
    menu.AppendItem(m_pTrack != nullptr ? 0 : MF_GRAYED, kPrintSections,
                    SetupPageText("lgMenu_Print_Sections").c_str());
}

void CSectionListCtrl::OnCommand(unsigned command)
{
    if (m_pTrack == nullptr)
        return;
    // Commands act on the selected row, not on the one under the cursor, which is why
    // contextMenuEvent selects first.
    CBaseSection* selected = GetSectionAt(GetNextSelectedItem(-1));
    switch (command) {
    case kAddSection:
    case kEditSection: {
        if (command == kEditSection && selected == nullptr)
            return;
        // Refused before the editor opens, so that -1 never reaches it as the id of a new section.
        if (command == kAddSection && GetNewUniqueId() < 0) {
            MessageBoxUTF8(SetupPageText("lgMsgGeneral_Section_Ids_Used").c_str(),
                           SetupPageText("lgTitle_Section_Settings").c_str(), MB_OK | MB_ICONINFORMATION);
            return;
        }
        CSectionDialog dialog(this);
        dialog.Setup(m_pData, m_pTrack, command == kEditSection ? selected : nullptr,
                     command == kEditSection ? -1 : GetNewUniqueId());
        // DoModal runs its own event loop, so a track change or removal can be reported while it
        // waits. Both members are set before it for that reason and cleared after it, as the
        // dialog lives on this stack frame. When adding, m_edited stays null and no removal
        // matches it.
        m_editor = &dialog;
        m_edited = command == kEditSection ? selected : nullptr;
        dialog.DoModal();
        m_editor = nullptr;
        m_edited = nullptr;
        break;
    }
    case kDeleteSection:
        if (selected != nullptr && m_pData != nullptr) {
            // The row stays until OnSectionRemoved is called for the section.
            m_pTrack->DeleteSection(selected);
            m_pData->Commit(0, 0);
        }
        break;
    case kPrintSections:
        Print();
        break;
    default:
        break;
    }
}

void CSectionListCtrl::contextMenuEvent(QContextMenuEvent* event)
{
    const int row = HitTest(viewport()->mapFromGlobal(event->globalPos()));
    if (row >= 0)
        SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    CZTLMenu menu;
    BuildContextMenu(menu, row);
    // Zero means the menu was closed without a choice.
    if (const unsigned command = CDialogLib::PopupMenuHandler()(menu); command != 0)
        OnCommand(command);
}

void CSectionListCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    CZTLListCtrl::mouseDoubleClickEvent(event);
    // A double click below the last row opens nothing.
    if (HitTest(event->position().toPoint()) >= 0)
        OnCommand(kEditSection);
}

}  // namespace ravelo
