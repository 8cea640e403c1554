/*
 * Lists the competitors of one owner id and opens the edit dialog on them. m_rows holds borrowed
 * pointers, one per row, and is the shared state: SetOwner fills it from the container, the append
 * and remove calls follow the container's change lists, and the two draw handlers read it through
 * RowCompetitor. Init has to supply the comm object first, because without it OnCommand does
 * nothing and SetOwner adds no field columns.
 */
#include "Libraries/DecoderPage/diagnostics/CompetitorListCtrl.h"

#include <algorithm>

#include <QContextMenuEvent>

#include "Libraries/DecoderPage/diagnostics/DMCompetitorDialog.h"
#include "Libraries/DecoderPage/diagnostics/DiagnosticCells.h"
#include "Libraries/DecoderPage/diagnostics/DiagnosticsTexts.h"
#include "console/controls/ColumnWidth.h"
#include "framework/data/BaseCompetitorContainer.h"
#include "framework/data/BaseField.h"
#include "framework/data/CompetitorContainer.h"
#include "framework/data/Data.h"
#include "framework/data/Event.h"
#include "framework/data/Run.h"
#include "framework/views/RMComm.h"

namespace ravelo {

namespace {

struct SColumn {
    const char* caption;
    int format;
    int width;
};
// The index is the column key handed to GetCompetitorCellText, so reordering entries changes which
// value a column shows.
constexpr SColumn kColumns[] = {
    {"lgHeader_UniqueID", LVCFMT_RIGHT, 80}, {"lgHeader_Number", LVCFMT_RIGHT, 45},
    {"lgHeader_Name", LVCFMT_LEFT, 80},      {"lgHeader_Class", LVCFMT_LEFT, 80},
    {"lgHeader_TxNo", LVCFMT_RIGHT, 75},     {"lgHeader_Registration", LVCFMT_RIGHT, 80},
};
constexpr unsigned kCompetitorFields = 3;

bool IsHiddenField(const CBaseField& field)
{
    return field.m_secondText == "lgHeader_CarAdditional8" || field.m_secondText == "lgHeader_CarAdditional9";
}

}  // namespace

// The dialog has this list as Qt parent and is owned by the unique_ptr too. The member is
// destroyed before the QWidget base, and a dying QObject leaves its parent's child list, so it is
// deleted once.
CCompetitorListCtrl::CCompetitorListCtrl(QWidget* parent)
    : CZTLListCtrl(parent), m_dialog(std::make_unique<CDMCompetitorDialog>(this))
{
    SetOwnerData(true);
}

// Defined here, where CDMCompetitorDialog is a complete type, as the unique_ptr's deleter needs.
CCompetitorListCtrl::~CCompetitorListCtrl() = default;

void CCompetitorListCtrl::Init(CRMComm* comm)
{
    m_comm = comm;
    DefineColumns();
    m_dialog->SetComm(comm);
}

void CCompetitorListCtrl::DefineColumns()
{
    RemoveAllColumns();
    // A column is at least as wide as its caption, so that no caption is cut.
    const QFontMetrics metrics(font());
    for (size_t i = 0; i < std::size(kColumns); ++i) {
        const std::string caption = DiagnosticsText(kColumns[i].caption);
        int width = CaptionFittingWidth(metrics, caption, kColumns[i].width);
        // The id column holds "0x" and eight digits whole.
        if (i == 0)
            width = CaptionFittingWidth(metrics, "0x00000000", width);
        DefineColumn(i, caption, kColumns[i].caption, "", kColumns[i].format, width, true);
        ShowColumn(i);
    }
}

CBaseCompetitorContainer* CCompetitorListCtrl::OwnerCompetitors(uint32_t owner) const
{
    return OwnerCompetitorsOf(m_comm, owner);
}

void CCompetitorListCtrl::SetOwner(uint32_t owner)
{
    m_rows.clear();
    m_owner = owner;
    if (CBaseCompetitorContainer* competitors = OwnerCompetitors(owner))
        for (CBaseCompetitor* c = competitors->GetFirst(); c != nullptr; c = competitors->GetNext())
            m_rows.push_back(c);
    DefineColumns();
    if (m_comm != nullptr) {
        CData* data = m_comm->GetData();
        const int count = data->GetFieldCount(kCompetitorFields);
        const QFontMetrics metrics(font());
        for (int i = 0; i < count; ++i) {
            const CBaseField* field = data->GetField(kCompetitorFields, static_cast<unsigned>(i));
            if (field == nullptr || IsHiddenField(*field))
                continue;
            // Keys follow the field index even past skipped fields: with field 1 hidden, fields 0
            // and 2 get keys 6 and 8. Counting only the shown ones would shift later fields to
            // another key.
            DefineColumn(static_cast<unsigned long>(6 + i), field->m_firstText, field->m_secondText, "", LVCFMT_LEFT,
                         CaptionFittingWidth(metrics, field->m_firstText, static_cast<int>(field->m_firstNumber)),
                         true);
            ShowColumn(static_cast<unsigned long>(6 + i));
        }
    }
    SetItemCount(static_cast<int>(m_rows.size()));
    viewport()->update();
}

// Takes in the container's change list without rebuilding. A competitor that already has a row is
// not added twice; the repaint shows its current values. The owner must be the one given to
// SetOwner, since it is not compared with m_owner.
void CCompetitorListCtrl::AppendAddedCompetitors(uint32_t owner)
{
    if (CBaseCompetitorContainer* competitors = OwnerCompetitors(owner)) {
        CObjectVector<CBaseCompetitor>& added = competitors->GetChanged();
        for (int i = 0; i < added.GetCount(); ++i) {
            CBaseCompetitor* c = added.GetAt(static_cast<unsigned>(i));
            if (std::find(m_rows.begin(), m_rows.end(), c) == m_rows.end())
                m_rows.push_back(c);
        }
    }
    SetItemCount(static_cast<int>(m_rows.size()));
    viewport()->update();
}

// Matches by address alone and does not read the removed objects. It has to run before the list is
// drawn again, as RowCompetitor would still hand out the old pointers.
void CCompetitorListCtrl::RemoveRemovedCompetitors(uint32_t owner)
{
    if (CBaseCompetitorContainer* competitors = OwnerCompetitors(owner)) {
        CObjectVector<CBaseCompetitor>& removed = competitors->GetDeleted();
        for (int i = 0; i < removed.GetCount(); ++i)
            std::erase(m_rows, removed.GetAt(static_cast<unsigned>(i)));
    }
    SetItemCount(static_cast<int>(m_rows.size()));
    viewport()->update();
}

void CCompetitorListCtrl::Clear()
{
    m_rows.clear();
    SetItemCount(0);
}

// Null for a row outside m_rows, including the -1 that stands for no selection; the callers rely
// on this.
const CBaseCompetitor* CCompetitorListCtrl::RowCompetitor(int row) const
{
    return row >= 0 && row < static_cast<int>(m_rows.size()) ? m_rows[static_cast<size_t>(row)] : nullptr;
}

int CCompetitorListCtrl::GetDispInfo(LVITEMW* item) const
{
    const CBaseCompetitor* c = RowCompetitor(item->iItem);
    if (c == nullptr)
        return 0;
    item->pszText = QString::fromStdString(GetCompetitorCellText(*c, static_cast<int>(GetColumnParam(item->iSubItem))));
    return 1;
}

int CCompetitorListCtrl::OnCustomDrawSubItem(NMLVCUSTOMDRAW* draw) const
{
    const CBaseCompetitor* c = RowCompetitor(static_cast<int>(draw->dwItemSpec));
    if (c == nullptr)
        return 0;
    const SCellColors colors = GetCompetitorCellColors(*c, static_cast<int>(GetColumnParam(draw->iSubItem)));
    draw->clrTextBk = colors.background;
    draw->clrText = colors.text;
    return 1;
}

void CCompetitorListCtrl::OnCommand(unsigned command)
{
    if (m_comm == nullptr)
        return;
    switch (command) {
    case kNewCompetitor:
        m_dialog->Setup(m_owner, nullptr);
        m_dialog->DoModal();
        break;
    case kEditCompetitor:
        // Opens the first selected row; with nothing selected RowCompetitor(-1) is null and no
        // dialog appears.
        if (CBaseCompetitor* c = const_cast<CBaseCompetitor*>(RowCompetitor(GetNextSelectedItem(-1)))) {
            m_dialog->Setup(m_owner, c);
            m_dialog->DoModal();
        }
        break;
    case kDeleteCompetitors: {
        // Deleting works for runs only: for another owner run is null and the loop deletes
        // nothing.
        auto* run =
            (m_owner & CBaseRun::kRunIdBit) != 0 ? dynamic_cast<CRun*>(m_comm->GetData()->GetRun(m_owner)) : nullptr;
        for (int row = GetNextSelectedItem(-1); row >= 0; row = GetNextSelectedItem(row))
            if (const CBaseCompetitor* c = RowCompetitor(row); c != nullptr && run != nullptr)
                run->DeleteCompetitor(c->m_id);
        // One commit after the loop covers all selected rows. This code leaves m_rows alone;
        // RemoveRemovedCompetitors takes the rows out.
        m_comm->GetData()->Commit(0, 0);
        break;
    }
    default:
        break;
    }
}

// The list's right click does nothing; its commands come from the page.
void CCompetitorListCtrl::contextMenuEvent(QContextMenuEvent* event) { event->accept(); }

// The base class handles the click first, so that the edit works on the selection it leaves.
void CCompetitorListCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    CZTLListCtrl::mouseDoubleClickEvent(event);
    OnCommand(kEditCompetitor);
}

}  // namespace ravelo
