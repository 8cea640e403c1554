/*
 * Helpers shared by competitor lists for cell contents, tooltips, drag texts, selected keys,
 * transponder resets, the icon layout and keyboard commands. They are free functions that work on
 * the list passed in and keep no state of their own, apart from one cached menu image; what must
 * last between calls, such as the saved columns, belongs to the caller. Competitors are reached
 * through row keys and the list's client, so a key has to be looked up before use and may no
 * longer lead to a competitor.
 */
#include "Libraries/RegistrationPage/CompetitorListCells.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QToolTip>

#include "console/resources/Resources.h"
#include "console/widgets/RMListCtrl.h"
#include "framework/data/BaseCompetitor.h"
#include "framework/data/ModifyCompetitor.h"
#include "framework/kernel/Languages.h"
#include "framework/kernel/TextConversion.h"
#include "framework/views/RMComm.h"
#include "framework/views/TTView.h"
#include "framework/views/TTViewCell.h"
#include "platform/MessageBox.h"

namespace ravelo {

void FillCompetitorItem(const CRMListCtrl& list, LVITEMW* item, const CBaseCompetitor& competitor, bool iconMode,
                        size_t maxText, int classColumn)
{
    const int image = list.GetRMComm()->GetClassImage(competitor.m_class);
    if (iconMode) {
        std::string text = competitor.m_number + " " + competitor.GetDriverDisplayName(CBaseCompetitor::kFullName);
        if (text.size() > maxText)
            text.resize(maxText);
        item->pszText = QString::fromUtf8(text.c_str());
        item->iImage = image;
        item->mask |= LVIF_IMAGE;
        return;
    }
    // The qualified name bypasses virtual dispatch. A plain call would land in the list's own
    // GetDispInfo override, and one that uses this helper would then recurse without end.
    list.CRMListCtrl::GetDispInfo(item);
    // Compares the column's parameter, not its position, so the class picture stays with its
    // column when others are hidden or shown. A negative classColumn means no picture.
    if (classColumn >= 0 && static_cast<int>(list.GetColumnParam(item->iSubItem)) == classColumn) {
        item->mask |= LVIF_IMAGE;
        item->iImage = image;
    }
}

std::string CompetitorInfoTip(const CBaseCompetitor& competitor)
{
    return competitor.m_number + " " + competitor.GetDriverDisplayName(CBaseCompetitor::kFullName) + "\r\n" +
           competitor.m_class;
}

// Returns true for every tooltip event, even when there is no text and an old tip is merely
// hidden. The row from the hit test is passed on unchecked, so the callback must return an empty
// text where there is no row.
bool ShowRowInfoTip(CZTLListCtrl& list, QEvent* event, const std::function<std::string(int row)>& tip)
{
    if (event->type() != QEvent::ToolTip)
        return false;
    const auto* help = static_cast<QHelpEvent*>(event);
    // Going through the global position gives viewport coordinates whichever widget the event was
    // sent to.
    const int row = list.HitTest(list.viewport()->mapFromGlobal(help->globalPos()));
    QString text = QString::fromUtf8(tip(row).c_str());
    text.replace("\r\n", "\n");
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), text, &list);
    return true;
}

// The row number column is known by the parameter -1; the cast makes the unsigned value comparable
// with it. True tells the caller that the colours were set here.
bool DrawRowNumberCell(const CZTLListCtrl& list, NMLVCUSTOMDRAW* draw)
{
    if (static_cast<long>(list.GetColumnParam(draw->iSubItem)) != -1)
        return false;
    draw->clrTextBk = RGB(0xDC, 0xDC, 0xDC);
    draw->clrText = RGB(0, 0, 0);
    return true;
}

// A single row gives its number, two spaces and its name, as in "7  Name". No selection, no open
// view or a view without either column gives an empty text.
std::string CompetitorDragText(const CRMListCtrl& list, const std::string& multiple)
{
    if (list.GetSelectedCount() > 1)
        return multiple;
    const CTTViewRow* row = list.GetSelectedRow();
    if (row == nullptr || list.GetOpenView() == nullptr)
        return std::string();
    const CTTViewCell* number = list.GetOpenView()->GetCell(*row, "lgHeader_No");
    const CTTViewCell* name = list.GetOpenView()->GetCell(*row, "lgHeader_Name");
    if (number == nullptr || name == nullptr)
        return std::string();
    return EscapeAmpersands(std::string(number->GetText()) + "  " + name->GetText());
}

// Selected rows with keys 14, -1 and 9 give {14, 9}: a row with key -1 has no competitor behind
// it. The result is a copy, unaffected by later changes to the selection.
std::vector<uint32_t> SelectedRowKeys(const CRMListCtrl& list)
{
    std::vector<uint32_t> keys;
    for (int row = list.GetNextSelectedItem(-1); row != -1; row = list.GetNextSelectedItem(row))
        if (list.GetRowKey(row) != -1)
            keys.push_back(static_cast<uint32_t>(list.GetRowKey(row)));
    return keys;
}

// Loaded at the first call and kept until the program ends, so callers may hold on to the
// reference.
const QImage& CompetitorMenuStrip()
{
    static const QImage strip = LoadResourceImage(EResourceKind::kBitmap, 10087);
    return strip;
}

void ResetSelectedTransponders(CRMListCtrl& list, uint32_t owner,
                               const std::function<bool(const CBaseCompetitor&)>& resets)
{
    if (list.GetSelectedCount() == 0)
        return;
    if (platform::ShowMessageBox(&list, g_pLanguages->Translate("lgMsgGeneral_Reset_Transponders"),
                                 g_pLanguages->Translate("lgTitle_Reset_Transponders"),
                                 MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    CRMComm* comm = list.GetRMComm();
    // The keys are collected after the operator's yes and before the first change, so the loop
    // runs over a fixed set. Each competitor is looked up anew, and one that is gone or that the
    // callback declines is passed over; the rest share one commit.
    for (uint32_t key : SelectedRowKeys(list)) {
        const CBaseCompetitor* competitor = comm->GetCompetitor(owner, key);
        if (competitor == nullptr || !resets(*competitor))
            continue;
        if (CModifyCompetitor* change = comm->ModifyCompetitor(owner, key))
            change->ClearTransponders();
    }
    comm->Commit(0, 0);
}

// An empty reportColumns means that no report layout is saved. Entering icon mode with columns 3,
// 1, 7 saves {3, 1, 7} and leaves only the name; going back shows 3, 1, 7 in that order and
// empties the vector.
void ApplyCompetitorIconLayout(CRMListCtrl& list, bool iconMode, std::vector<unsigned long>& reportColumns)
{
    if (!iconMode) {
        if (reportColumns.empty())
            return;
        list.HideAllColumns();
        for (unsigned long key : reportColumns)
            list.ShowColumn(key);
        reportColumns.clear();
        return;
    }
    // Saves only when nothing is saved yet. A repeated call in icon mode would otherwise overwrite
    // the report columns with the lone name column.
    if (reportColumns.empty())
        for (int index = 0; index < list.GetColumnCount(); ++index)
            reportColumns.push_back(list.GetColumnParam(index));
    list.HideAllColumns();
    list.ShowViewColumnNow("lgHeader_Name");
    if (list.GetColumnCount() > 0)
        list.SetColumnWidth(0, 200);
    list.SortByViewColumn("lgHeader_Class");
}

// Returns 0 when the key is no list command. Insert alone means new and with Shift edit; Delete
// and both Enter keys work with any modifier, while A counts only with Control.
unsigned ListAcceleratorCommand(const QKeyEvent& key)
{
    const bool control = (key.modifiers() & Qt::ControlModifier) != 0;
    const bool shift = (key.modifiers() & Qt::ShiftModifier) != 0;
    if (key.key() == Qt::Key_Insert)
        return shift ? kAccelEdit : kAccelNew;
    if (key.key() == Qt::Key_Delete)
        return kAccelDelete;
    if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter)
        return kAccelEdit;
    return key.key() == Qt::Key_A && control ? kAccelSelectAll : 0;
}

}  // namespace ravelo
