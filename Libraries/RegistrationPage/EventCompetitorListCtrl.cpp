/*
 * Shows an event's competitors by reading group, run and competitor IDs from each view row and
 * looking the competitor up in the client. Cell text, info tips and editing all start from those
 * IDs, so they depend on the column indices that OnViewOpened finds. The list also attaches itself
 * to the event's groups and runs, and must detach before it goes away. Several overrides call
 * CRMListCtrl directly, passing over the database list's behaviour in between.
 */
#include "Libraries/RegistrationPage/EventCompetitorListCtrl.h"

#include <algorithm>

#include <QKeyEvent>
#include <QMouseEvent>

#include "Libraries/RegistrationPage/CompetitorListCells.h"
#include "console/shell/DialogLib.h"
#include "framework/data/BaseCompetitor.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseRun.h"
#include "framework/views/RMComm.h"
#include "framework/views/TTView.h"
#include "framework/views/TTViewCell.h"
#include "framework/views/TTViewRow.h"

namespace ravelo {

namespace {

// A minimum for the group and run columns: a width of 60 becomes 120, while 150 stays.
constexpr int kNameColumnWidth = 120;

}  // namespace

CEventCompetitorListCtrl::CEventCompetitorListCtrl(uint32_t eventId, QWidget* parent)
    : CDatabaseCompetitorListCtrl(parent), m_eventId(eventId)
{
    SetDragEnabled(false);
    SetDropEnabled(false);
    // Turns off the inherited saving of settings. This list stores its columns itself, under its
    // own key, in CloseView.
    m_bKeepsSettings = false;
}

// No group or run may keep a pointer to a destroyed list. After CloseView there is nothing left to
// detach, and the call does no harm.
CEventCompetitorListCtrl::~CEventCompetitorListCtrl() { StopObserving(); }

void CEventCompetitorListCtrl::OpenViewWithParameters(const std::string& name, int isPrivate,
                                                      const CParameters* parameters, int tag)
{
    CRMListCtrl::OpenViewWithParameters(name, isPrivate, parameters, tag);
    Observe();
}

void CEventCompetitorListCtrl::Observe()
{
    CRMComm* comm = GetRMComm();
    if (comm == nullptr)
        return;
    // The client's cursors are shared: the owners are taken first, attached after.
    std::vector<CCompetitorsSubject*> owners;
    // A run names only its group, so the event is found one step further up: a run with m_eventId
    // 12 counts if group 12 has this event as its parent. Template runs are left out.
    for (CBaseRun* run = comm->GetFirstRun(); run != nullptr; run = comm->GetNextRun())
        if (!run->IsTemplate())
            if (const CBaseEvent* group = comm->GetEvent(run->m_eventId);
                group != nullptr && group->m_parentId == m_eventId)
                owners.push_back(run);
    for (CBaseEvent* group = comm->GetFirstEvent(); group != nullptr; group = comm->GetNextEvent())
        if (group->m_parentId == m_eventId)
            owners.push_back(group);
    // Opening a view again may find owners already attached; the search keeps each one attached
    // once.
    for (CCompetitorsSubject* owner : owners)
        if (std::find(m_observed.begin(), m_observed.end(), owner) == m_observed.end()) {
            AttachSubject(owner);
            m_observed.push_back(owner);
        }
}

void CEventCompetitorListCtrl::StopObserving()
{
    // The member is emptied before the first detach, so a SubjectGone call during the loop cannot
    // change the vector being walked.
    for (CCompetitorsSubject* owner : std::exchange(m_observed, {}))
        DetachSubject(owner);
}

// Drops the pointer without detaching, so that StopObserving does not touch the subject later.
void CEventCompetitorListCtrl::SubjectGone(CCompetitorsSubject* subject)
{
    m_observed.erase(std::remove(m_observed.begin(), m_observed.end(), subject), m_observed.end());
}

void CEventCompetitorListCtrl::CloseView()
{
    // Columns are saved while the view is still open. With no open view, as on a second close,
    // nothing is written over the saved settings.
    if (GetOpenView() != nullptr)
        SaveColumnSettings(kColumnSettings);
    CRMListCtrl::CloseView();
    StopObserving();
}

void CEventCompetitorListCtrl::OnViewOpened(CTTView& view)
{
    CRMListCtrl::OnViewOpened(view);
    if (&view != GetOpenView())
        return;
    WidenNarrowColumns();
    // Group and run names are longer than numbers.
    CObjectMap<unsigned long, CZTLHeaderColumn>::Position at;
    for (CZTLHeaderColumn* c = m_columns.GetFirst(at); c != nullptr; c = m_columns.GetNext(at))
        if (c->m_strInternalName == "lgHeader_Group" || c->m_strInternalName == "lgHeader_Run")
            c->m_nWidth = std::max(c->m_nWidth, kNameColumnWidth);
    // Defaults are applied first and the saved columns loaded afterwards, so the user's settings
    // have the last word.
    ShowDefaultColumns(view);
    m_nRunColumn = view.FindColumnIndex("lgHeader_RunID");
    m_nCompetitorColumn = view.FindColumnIndex("lgHeader_CompetitorID");
    m_nGroupColumn = view.FindColumnIndex("lgHeader_GroupID");
    HideAllColumns();
    CZTLListCtrl::LoadColumnSettings(kColumnSettings);
    if (OnRowsChanged)
        OnRowsChanged();
}

// With the indices at -1, Cell returns 0 for every ID and the rows resolve to no competitor until
// a view opens again.
void CEventCompetitorListCtrl::OnViewDeleted(CTTView& view)
{
    // The view is gone: only forget it.
    if (&view == GetOpenView())
        m_nRunColumn = m_nCompetitorColumn = m_nGroupColumn = -1;
    CRMListCtrl::OnViewDeleted(view);
}

// A missing column or cell reads as 0, which the callers take as no ID.
uint32_t CEventCompetitorListCtrl::Cell(const CTTViewRow& row, int column) const
{
    const CTTViewCell* cell = column >= 0 ? row.GetCell(column) : nullptr;
    return cell != nullptr ? cell->GetDWord() : 0;
}

CEventCompetitorListCtrl::SRowIds CEventCompetitorListCtrl::RowIds(int item) const
{
    const CTTViewRow* row = RowAt(item);
    if (row == nullptr)
        return {};
    return {Cell(*row, m_nGroupColumn), Cell(*row, m_nRunColumn), Cell(*row, m_nCompetitorColumn)};
}

// The run takes precedence over the group: group 5, run 9, competitor 3 looks up competitor 3 in
// run 9, and with run 0 it looks in group 5. With neither there is no owner to ask.
const CBaseCompetitor* CEventCompetitorListCtrl::CompetitorOfRow(int item) const
{
    const SRowIds ids = RowIds(item);
    CRMComm* comm = GetRMComm();
    if (comm == nullptr || (ids.group == 0 && ids.run == 0))
        return nullptr;
    return comm->GetCompetitor(ids.run != 0 ? ids.run : ids.group, ids.competitor);
}

int CEventCompetitorListCtrl::GetDispInfo(LVITEMW* item) const
{
    // A row whose owner or competitor the client lacks stays empty.
    if (const CBaseCompetitor* competitor = CompetitorOfRow(item->iItem))
        FillCompetitorItem(*this, item, *competitor, false, 0, ViewColumnIndex("lgHeader_Class"));
    return 1;
}

bool CEventCompetitorListCtrl::event(QEvent* event)
{
    return ShowRowInfoTip(*this, event,
                          [this](int row) {
                              const CBaseCompetitor* competitor = CompetitorOfRow(row);
                              return competitor != nullptr ? CompetitorInfoTip(*competitor) : std::string();
                          }) ||
           CRMListCtrl::event(event);
}

// Replaces the database list's drag, so rows cannot be dragged from here.
int CEventCompetitorListCtrl::OnBeginDrag(int) { return 0; }

// Edits one competitor even when several rows are selected. The run decides which dialog call is
// used, by the same precedence as in CompetitorOfRow.
void CEventCompetitorListCtrl::EditFirstSelected()
{
    CDialogLib* dialogs = CDialogLib::Instance();
    const int first = GetNextSelectedItem(-1);
    if (dialogs == nullptr || first < 0)
        return;
    const SRowIds ids = RowIds(first);
    if (ids.run != 0)
        dialogs->OpenCarDriverDialog(ids.run, ids.competitor, false);
    else
        dialogs->OpenCarDriverDialogForEvent(ids.group, ids.competitor, false);
    dialogs->ShowCarDriverDialog();
}

void CEventCompetitorListCtrl::keyPressEvent(QKeyEvent* event)
{
    switch (ListAcceleratorCommand(*event)) {
    case kAccelEdit:
        EditFirstSelected();
        break;
    case kAccelSelectAll:
        SelectAll(true);
        break;
    case kAccelNew:
    case kAccelDelete:
        // Neither the event nor the database changes from this list.
        break;
    default:
        // Other keys go straight to CRMListCtrl, so the database list's own key handling is not
        // reached.
        CRMListCtrl::keyPressEvent(event);
        break;
    }
}

void CEventCompetitorListCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The hit test only tells a row from empty space; which competitor opens depends on the
    // selection.
    if (HitTest(event->position().toPoint()) >= 0)
        EditFirstSelected();
}

}  // namespace ravelo
