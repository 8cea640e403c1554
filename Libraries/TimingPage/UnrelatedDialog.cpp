/*
 * Asks the operator what becomes of a transponder that passed without a competitor of the bound
 * run. Updates of the unrelated view fill the queue m_pending; its front entry is the one on
 * display, and ShowNext refreshes, opens or hides the window to match the queue. OnOK applies the
 * selected action to the front entry, writes the change through the result-manager client with a
 * commit, removes the entry and calls ShowNext again. The picker on the right is opened for the
 * link action and reads run, group or database competitors according to its tab. SetRun binds the
 * run, its observer and two views, and ClearRun undoes that in full.
 */
#include "Libraries/TimingPage/UnrelatedDialog.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>

#include "console/controls/Colors.h"
#include "console/controls/DC.h"
#include "console/controls/UITheme.h"
#include "console/controls/ZTLTabCtrl.h"
#include "console/resources/Resources.h"
#include "console/widgets/RMCommImages.h"
#include "framework/data/BaseCompetitor.h"
#include "framework/data/BaseCompetitorContainer.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseRun.h"
#include "framework/data/BaseTxTranslation.h"
#include "framework/data/ModifyCompetitor.h"
#include "framework/kernel/IdentifierTexts.h"
#include "framework/kernel/Languages.h"
#include "framework/kernel/Parameters.h"
#include "framework/kernel/R5Parser.h"
#include "framework/views/RMComm.h"
#include "framework/views/TTView.h"
#include "framework/views/TTViewCell.h"
#include "framework/views/TTViewRow.h"
#include "platform/MessageBox.h"

namespace ravelo {

namespace {

constexpr uint32_t kNoRun = 0xFFFFFFFF;
// Shares its value with kNoRun but means something else: as the picker's owner it stands for the
// combined tab, where each row names its own owner in its cells.
constexpr uint32_t kNoOwner = 0xFFFFFFFF;

std::string Text(const std::string& key) { return g_pLanguages != nullptr ? g_pLanguages->Translate(key) : key; }

// The size is the room handed to the formatter, so it bounds the text; the result is copied up to
// the first zero character.
std::string TransponderText(uint32_t transponder, size_t size)
{
    std::vector<char> buffer(size, '\0');
    FormatTransponderNumber(buffer.data(), buffer.size(), transponder);
    return buffer.data();
}

// The table is built on the first call and kept for the life of the program. The vector is not
// changed after that, so the returned pointer stays valid.
const uint16_t* CrcTable()
{
    static const auto table = [] {
        std::vector<uint16_t> t(256);
        InitCrc16Table(t.data());
        return t;
    }();
    return table.data();
}

// Builds the controls under their ids and lays them out. OnInitDialog finds them again by the same
// ids and types, so a control changed here has to be changed there too.
void BuildTemplate(CZTLDialog& d)
{
    d.setWindowTitle("lgTitle_Unrelated_Transponder_Dialog");
    auto* column = new QVBoxLayout(&d);
    auto* banner = new QHBoxLayout();
    auto* picture = DialogControl<QLabel>(d, CUnrelatedDialog::kBannerId);
    picture->setAttribute(Qt::WA_TranslucentBackground);
    banner->addWidget(picture);
    auto* bannerTexts = new QVBoxLayout();
    auto* headline = DialogControl<CUTF8Static>(d, CUnrelatedDialog::kHeadlineId);
    headline->setAttribute(Qt::WA_TranslucentBackground);
    bannerTexts->addWidget(headline);
    auto* detail = DialogControl<CUTF8Static>(d, CUnrelatedDialog::kDetailId);
    detail->setAttribute(Qt::WA_TranslucentBackground);
    bannerTexts->addWidget(detail);
    banner->addLayout(bannerTexts, 1);
    column->addLayout(banner);

    auto* body = new QHBoxLayout();
    auto* left = new QVBoxLayout();
    auto* transponderRow = new QHBoxLayout();
    transponderRow->addWidget(DialogControl<CUTF8Static>(d, CUnrelatedDialog::kTransponderId), 1);
    transponderRow->addWidget(DialogControl<CUTF8Static>(d, CUnrelatedDialog::kTimelineId));
    left->addLayout(transponderRow);
    auto* actions = DialogControl<CUnrelatedActionList>(d, CUnrelatedDialog::kActionListId);
    // Room for four rows of 65 pixels, one for each action OnInitDialog adds: with a frame of 1
    // that is 260 + 2 + 2 = 264. The scroll bar is off, so a further action needs a greater height
    // here.
    actions->setFixedSize(380, 4 * 65 + 2 * actions->frameWidth() + 2);
    actions->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    left->addWidget(actions);
    auto* bufferRow = new QHBoxLayout();
    bufferRow->addWidget(DialogControl<QCheckBox>(d, CUnrelatedDialog::kApplyToAllId, "lgButton_Apply_to_All"));
    bufferRow->addStretch(1);
    bufferRow->addWidget(DialogControl<CUTF8Static>(d, CUnrelatedDialog::kInBufferId));
    left->addLayout(bufferRow);
    left->addStretch(1);
    body->addLayout(left);

    // The picker's controls stay the dialog's own children: they are found by id.
    auto* right = new QVBoxLayout();
    auto* searchRow = new QHBoxLayout();
    searchRow->addWidget(DialogControl<QLineEdit>(d, CUnrelatedDialog::kSearchId), 1);
    searchRow->addWidget(DialogControl<QPushButton>(d, CUnrelatedDialog::kShowAllId, "lgButton_ShowAll"));
    right->addLayout(searchRow);
    right->addWidget(DialogControl<CZTLTabCtrl>(d, CUnrelatedDialog::kTabsId));
    auto* list = DialogControl<CRelatedCompetitorListCtrl>(d, CUnrelatedDialog::kRelatedListId);
    list->setMinimumSize(420, 240);
    right->addWidget(list, 1);
    body->addLayout(right, 1);
    column->addLayout(body, 1);
    column->addLayout(DialogOkCancel(d));
}

// Runs during static initialization, so that the template is registered before a dialog is
// constructed with its id. The comma expression gives true whatever the call does.
const bool kRegistered = (RegisterDialogTemplate(CUnrelatedDialog::kTemplateId, BuildTemplate), true);

}  // namespace

// --- The action items ---------------------------------------------------------------------------

CUnrelatedActionListItem::CUnrelatedActionListItem(int action, std::string title, std::string description)
    : m_action(action), m_title(std::move(title)), m_description(std::move(description))
{
}

void CUnrelatedActionListItem::Draw(CDC* dc, int left, int top, int right, int bottom, bool selected, int, bool isLast)
{
    dc->FillSolidRect(QRect(left, top, right - left, bottom - top),
                      GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    dc->SetTextColor(GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    dc->SetBkMode(TRANSPARENT);
    // The picture number is derived from the action id, so renumbering the actions also changes
    // their pictures.
    CRMCommImages::DrawImage(dc, left + 5, top + 5, m_action + 9);
    DrawBoldText(dc, left + 50, top + 5, m_title);
    if (g_pUITheme != nullptr)
        dc->SelectFont(g_pUITheme->m_pFontNormal);
    dc->SetTextColor(GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    // Keeps 50 pixels free at the left for the picture and 45 at the right: in a row from 0 to 380
    // the description wraps within 380 - 45 - 50 = 285 pixels.
    QRect text(left + 50, top + 22, right - 45 - (left + 50), bottom - (top + 22));
    dc->DrawText(QString::fromStdString(m_description), text, DT_WORDBREAK);
    if (!isLast)
        dc->FillSolidRect(QRect(left, bottom - 1, right - left, 1), RGB(0xC0, 0xC0, 0xC0));
}

// --- The competitor picker ----------------------------------------------------------------------

bool CRelatedCompetitorListCtrl::HasPassings(const CTTViewRow& row) const
{
    // Goes from the picker's row to the competitor's id in the run, then to that competitor's row
    // in the results view. Whatever is missing on the way counts as no passings.
    const CTTView* view = GetOpenView();
    CRMComm* comm = GetRMComm();
    if (view == nullptr || m_pResults == nullptr || comm == nullptr)
        return false;
    uint32_t owner = m_owner;
    uint32_t id = row.GetId();
    // With no fixed owner the row's own id does not say whose competitor it is, so owner and id
    // are both taken from cells.
    if (owner == kNoOwner) {
        const CTTViewCell* ownerCell = view->GetCell(row, "lgHeader_Run_or_Group");
        const CTTViewCell* idCell = view->GetCell(row, "lgHeader_CompetitorID");
        if (ownerCell == nullptr || idCell == nullptr)
            return false;
        owner = ownerCell->GetDWord();
        id = idCell->GetDWord();
    }
    // An id is meaningful only within its owner. A competitor of an owner with the event bit is
    // therefore matched by registration to one of the run, whose id is the one the results view
    // knows.
    if ((owner & CRMComm::kEventBit) != 0) {
        const CTTViewCell* registration = view->GetCell(row, "lgHeader_Car_RegNumber");
        const CBaseCompetitor* inRun =
            registration != nullptr ? comm->FindCompetitorByRegistration(m_runId, registration->GetText()) : nullptr;
        if (inRun == nullptr)
            return false;
        id = inRun->m_id;
    }
    const CTTViewRow* result = m_pResults->FindRow(id);
    const CTTViewCell* passings = result != nullptr ? m_pResults->GetCell(*result, "lgHeader_HasPassings") : nullptr;
    return passings != nullptr && passings->GetDWord() != 0;
}

void CRelatedCompetitorListCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The base class handles the click first, so the selection is settled when the callback runs.
    // The dialog sets OnOK as the callback, and linking needs a selected row.
    CRMListCtrl::mouseDoubleClickEvent(event);
    if (m_onDoubleClick && GetSelectedRow() != nullptr)
        m_onDoubleClick();
}

int CRelatedCompetitorListCtrl::OnCustomDrawSubItem(NMLVCUSTOMDRAW* draw) const
{
    // The base class fills in its colours first; the grey has to come after it to win. This runs
    // for each cell drawn, so HasPassings is evaluated again for every column of a row.
    const int result = CRMListCtrl::OnCustomDrawSubItem(draw);
    if (const CTTViewRow* row = RowAt(static_cast<int>(draw->dwItemSpec)); row != nullptr && HasPassings(*row))
        draw->clrText = RGB(0xC0, 0xC0, 0xC0);
    return result;
}

// --- The dialog ---------------------------------------------------------------------------------

CUnrelatedDialog::CUnrelatedDialog(QWidget* parent) : CZTLDialog(kTemplateId, parent)
{
    (void)kRegistered;
    // Milliseconds of a steady clock. FreeRegistration uses them as a varying starting number, not
    // as a time of day, so their origin does not matter.
    m_tick = [] {
        return static_cast<uint64_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
                .count());
    };
}

// Takes the dialog off everything that still holds a pointer to it. Subjects and views that ended
// earlier have already been dropped by SubjectGone and OnViewDeleted, so no call here reaches
// them.
CUnrelatedDialog::~CUnrelatedDialog()
{
    FollowCompetitors(false);
    if (m_pRun != nullptr)
        m_pRun->RemoveObserver(static_cast<CCompetitorsObserver*>(this));
    if (m_pUnrelatedView != nullptr)
        DetachView(m_pUnrelatedView);
    if (m_pResultsView != nullptr)
        DetachView(m_pResultsView);
}

bool CUnrelatedDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    setWindowTitle(QString::fromStdString(Text("lgTitle_Unrelated_Transponder_Dialog")));
    m_actions = GetDlgItem<CUnrelatedActionList>(kActionListId);
    m_applyToAll = GetDlgItem<QCheckBox>(kApplyToAllId);
    m_search = GetDlgItem<QLineEdit>(kSearchId);
    m_showAll = GetDlgItem<QPushButton>(kShowAllId);
    m_tabs = GetDlgItem<CZTLTabCtrl>(kTabsId);
    m_list = GetDlgItem<CRelatedCompetitorListCtrl>(kRelatedListId);
    GetDlgItem<QLabel>(kBannerId)->setPixmap(
        QPixmap::fromImage(LoadResourceImage(EResourceKind::kPng, kBannerPicture)));
    GetDlgItem<QLabel>(kHeadlineId)->setText(QString::fromStdString(Text("lgLabel_Unrelated_Transponder_Detected")));
    GetDlgItem<QLabel>(kDetailId)->setText(
        QString::fromStdString(Text("lgLabel_Unrelated_Transponder_Detected_Details")));
    if (g_pUITheme != nullptr) {
        GetDlgItem<QLabel>(kHeadlineId)->setFont(g_pUITheme->m_pFontBold);
        GetDlgItem<QLabel>(kInBufferId)->setFont(g_pUITheme->m_pFontBold);
        QFont big = g_pUITheme->m_pFontBold;
        big.setPixelSize(16);
        GetDlgItem<QLabel>(kTransponderId)->setFont(big);
        GetDlgItem<QLabel>(kTimelineId)->setFont(big);
    }
    const struct {
        int action;
        const char* title;
        const char* description;
    } items[] = {
        {kLink, "lgLabel_Unrelated_Select_Competitor", "lgLabel_Unrelated_Select_Competitor_Extra"},
        {kCreate, "lgLabel_Unrelated_Create_Competitor", "lgLabel_Unrelated_Create_Competitor_Extra"},
        {kOnResults, "lgLabel_Unrelated_On_Results", "lgLabel_Unrelated_On_Results_Extra"},
        {kKeepUnrelated, "lgLabel_Keep_Unrelated", "lgLabel_Keep_Unrelated_Extra"},
    };
    for (const auto& item : items)
        m_actions->AddItem(new CUnrelatedActionListItem(item.action, Text(item.title), Text(item.description)));
    // The number edit lies inside the first item.
    m_number = new QLineEdit(m_actions->viewport());
    m_number->setObjectName(QString::number(kNumberEditId));
    m_number->setMaxLength(5);
    // Leaves 10 pixels to the inner right edge: with a list 380 wide and a frame of 1 the edit
    // spans 328 to 368 of 378 pixels.
    m_number->setGeometry(m_actions->width() - 2 * m_actions->frameWidth() - 50, 10, 40, 20);
    if (g_pUITheme != nullptr)
        m_number->setFont(g_pUITheme->m_pFontNormal);
    // OnActionChanged uses the number edit and the picker's controls, so they have to be in place
    // before this is set.
    m_actions->m_onSelChange = [this] { OnActionChanged(); };
    m_actions->SelectItemById(kCreate);
    m_list->SetComm(nullptr, m_pRMComm);
    m_search->setPlaceholderText(QString::fromStdString(Text("lgLabel_Search_Text")));
    QObject::connect(m_search, &QLineEdit::textChanged, this, [this] { OnSearch(); });
    QObject::connect(m_showAll, &QPushButton::clicked, this, [this] { ShowAll(); });
    // A change of tab takes the same path as a change of action, because ShowPicker reads the
    // current tab itself and reopens the list for it.
    QObject::connect(m_tabs, &QTabBar::currentChanged, this, [this] { OnActionChanged(); });
    m_list->m_onDoubleClick = [this] { OnOK(); };
    m_applyToAll->setEnabled(false);
    ShowPicker(false);
    return true;
}

CBaseRun* CUnrelatedDialog::Run() const
{
    // Looks the run up by id on each call instead of using m_pRun, which serves only to hold and
    // release the observer.
    return m_pRMComm != nullptr && m_runId != kNoRun ? m_pRMComm->GetRun(m_runId) : nullptr;
}

uint32_t CUnrelatedDialog::EventId() const
{
    const CBaseRun* run = Run();
    // Without a run the result is kNoOwner, which is no usable owner; FollowCompetitors and
    // RegistrationHeld skip it.
    return run != nullptr ? run->m_eventId : kNoOwner;
}

void CUnrelatedDialog::SetRun(CBaseRun* run)
{
    // Unbinds the former run first, also when the new one is null, so its queue, views and
    // observer do not carry over.
    ClearRun();
    if (run == nullptr || m_pRMComm == nullptr)
        return;
    // The window must exist before the list and the tabs are used below, as OnInitDialog is what
    // sets those pointers.
    Create();
    m_runId = run->m_id;
    // The run's competitors are held while it is bound: every decision edits them.
    m_pRun = run;
    m_pRun->AddObserver(static_cast<CCompetitorsObserver*>(this));
    CParameters parameters;
    parameters.SetUInt("UniqueID", run->m_id);
    // The member is assigned before the view is attached, because OnViewUpdate ignores a view that
    // is not m_pUnrelatedView.
    m_pUnrelatedView = m_pRMComm->GetView("lgView_UnrelatedTx", true, parameters, 0);
    AttachView(m_pUnrelatedView);
    m_pResultsView = m_pRMComm->GetView("lgView_Results", true, parameters, 0);
    AttachView(m_pResultsView);
    m_list->SetRun(m_pResultsView, m_runId);
    // The order is fixed by ShowPicker, which maps the tab index to an owner: 0 combined, 1 run, 2
    // group, 3 database.
    for (const char* key : {"lgHeader_Run_or_Group", "lgLabel_Run", "lgLabel_Group", "lgLabel_Database"})
        m_tabs->addTab(QString::fromStdString(Text(key)));
}

void CUnrelatedDialog::ClearRun()
{
    // Before OnInitDialog has run there are no controls to reset and SetRun has bound nothing yet.
    if (m_actions == nullptr)
        return;
    if (isVisible())
        hide();
    FollowCompetitors(false);
    m_number->show();
    ShowPicker(false);
    m_applyToAll->setEnabled(false);
    m_actions->SelectItemById(kCreate);
    // Removing tabs moves the current index, which would otherwise call OnActionChanged and
    // ShowPicker for a run that is being released.
    QSignalBlocker block(m_tabs);
    while (m_tabs->count() > 0)
        m_tabs->removeTab(0);
    m_pending.clear();
    // Points into an entry of m_pending, so it must not outlive the queue.
    m_pLastShown = nullptr;
    if (m_pUnrelatedView != nullptr)
        DetachView(m_pUnrelatedView);
    if (m_pResultsView != nullptr)
        DetachView(m_pResultsView);
    m_list->CloseView();
    m_pUnrelatedView = m_pResultsView = nullptr;
    // Takes the results view away from the picker as well, since HasPassings would otherwise go on
    // reading a view the dialog has detached.
    m_list->SetRun(nullptr, kNoRun);
    if (m_pRun != nullptr)
        m_pRun->RemoveObserver(static_cast<CCompetitorsObserver*>(this));
    m_pRun = nullptr;
    m_runId = kNoRun;
}

// Both places that insert into the queue ask this first, so a transponder is queued at most once
// and RemovePending can stop at the first match.
bool CUnrelatedDialog::IsPending(uint32_t transponder) const
{
    return std::any_of(m_pending.begin(), m_pending.end(),
                       [transponder](const auto& info) { return info->m_transponder == transponder; });
}

// Asked after a message box: while it was open the run may have changed or the transponder may
// have left the queue, and the answer then applies to nothing.
bool CUnrelatedDialog::StillAsked(uint32_t runId, uint32_t transponder) const
{
    return runId != kNoRun && m_runId == runId && IsPending(transponder);
}

void CUnrelatedDialog::RemovePending(uint32_t transponder)
{
    for (auto it = m_pending.begin(); it != m_pending.end(); ++it)
        if ((*it)->m_transponder == transponder) {
            // Cleared with the entry, because ShowNext compares addresses: a later entry allocated
            // at the same place would pass for the one already shown and keep the old input.
            if (it->get() == m_pLastShown)
                m_pLastShown = nullptr;
            m_pending.erase(it);
            return;
        }
}

void CUnrelatedDialog::ShowTransponder(uint32_t transponder)
{
    if (!IsPending(transponder)) {
        auto info = std::make_unique<CUnrelatedInfo>();
        info->m_transponder = transponder;
        m_pending.insert(m_pending.begin(), std::move(info));
    } else {
        auto it = std::find_if(m_pending.begin(), m_pending.end(),
                               [transponder](const auto& info) { return info->m_transponder == transponder; });
        // Moves the entry to the front and keeps the order of the others: with A, B, C queued,
        // asking for C gives C, A, B.
        std::rotate(m_pending.begin(), it, it + 1);
    }
    ShowNext();
}

void CUnrelatedDialog::OnViewUpdate(int code, CTTView& view)
{
    if (&view != m_pUnrelatedView)
        return;
    // Added rows come from the view's changed rows, a whole new row set from its ordered rows. New
    // transponders go to the back, so the question on display is not replaced.
    if (code == CTTView::kNotifyRowsAdded || code == CTTView::kNotifyWholeRowSet) {
        const std::vector<CTTViewRow*>& rows =
            code == CTTView::kNotifyRowsAdded ? view.GetChangedRows() : view.GetOrderedRows();
        for (const CTTViewRow* row : rows)
            if (!IsPending(row->GetId())) {
                auto info = std::make_unique<CUnrelatedInfo>();
                info->m_transponder = row->GetId();
                m_pending.push_back(std::move(info));
            }
    } else if (code == CTTView::kNotifyRowsRemoved) {
        // A row that left the unrelated view needs no answer any more, so its question goes even
        // while it is on display.
        for (const auto& row : view.GetRemovedRows())
            RemovePending(row->GetId());
    }
    // Reached for other update codes too, which keeps the timeline text of the displayed
    // transponder current.
    ShowNext();
}

void CUnrelatedDialog::OnViewDeleted(CTTView& view)
{
    if (&view == m_pResultsView) {
        m_pResultsView = nullptr;
        // The picker stays usable without results; HasPassings then returns false and no row is
        // greyed.
        m_list->SetRun(nullptr, m_runId);
    }
    if (&view == m_pUnrelatedView) {
        // Nulled before ClearRun, which would otherwise detach from the view that is just being
        // deleted.
        m_pUnrelatedView = nullptr;
        ClearRun();
    }
}

void CUnrelatedDialog::SubjectGone(CCompetitorsSubject* subject)
{
    // Only the pointers are dropped. The subject is ending, so RemoveObserver is not called on it,
    // and later clean-up must not find it either.
    std::erase(m_followed, subject);
    if (subject == m_pRun)
        m_pRun = nullptr;
}

// Observes the group's and the database's competitors while the window is open, since the picker
// and the registration check read them. The run has its own observer, held from SetRun to
// ClearRun.
void CUnrelatedDialog::FollowCompetitors(bool follow)
{
    if (!follow) {
        for (CCompetitorsSubject* subject : m_followed)
            subject->RemoveObserver(static_cast<CCompetitorsObserver*>(this));
        m_followed.clear();
        return;
    }
    // A repeated call must not register the dialog twice, as each subject is released once.
    if (!m_followed.empty() || m_pRMComm == nullptr)
        return;
    for (const uint32_t owner : {EventId(), kDatabase})
        if (CBaseEvent* event = owner != kNoOwner ? m_pRMComm->GetEvent(owner) : nullptr) {
            CCompetitorsSubject* subject = event;
            subject->AddObserver(static_cast<CCompetitorsObserver*>(this));
            m_followed.push_back(subject);
        }
}

void CUnrelatedDialog::ShowNext()
{
    if (m_pending.empty()) {
        if (isVisible())
            hide();
        FollowCompetitors(false);
        return;
    }
    Create();
    const CUnrelatedInfo* front = m_pending.front().get();
    const uint32_t transponder = front->m_transponder;
    std::string text = TransponderText(transponder, 64);
    // With a translation both are shown, the translated text first and the transponder number in
    // brackets after it.
    if (const CBaseTxTranslation* translation =
            m_pRMComm != nullptr ? m_pRMComm->GetTxTranslation(transponder) : nullptr)
        text = translation->GetText() + " (" + text + ")";
    std::string timeline;
    if (const CTTViewRow* row = m_pUnrelatedView != nullptr ? m_pUnrelatedView->FindRow(transponder) : nullptr)
        if (const CTTViewCell* cell = m_pUnrelatedView->GetCell(*row, "lgHeader_Timeline"))
            timeline = cell->GetText();
    GetDlgItem<QLabel>(kTransponderId)->setText(QString::fromStdString(text));
    GetDlgItem<QLabel>(kTimelineId)->setText(QString::fromStdString(timeline));
    // Only a new front entry resets the form; a mere update of the same entry keeps a number that
    // is being typed. With linking selected the picker also stays open, with its search and
    // selection, for the next transponder.
    if (front != m_pLastShown && GetSelectedAction() != kLink) {
        m_actions->SelectItemById(kCreate);
        m_number->show();
        m_number->setFocus();
        m_number->selectAll();
        ShowPicker(false);
        m_applyToAll->setEnabled(false);
    }
    const size_t n = m_pending.size();
    auto* inBuffer = GetDlgItem<QLabel>(kInBufferId);
    if (n >= 2) {
        char buffer[128];
        // The entry on display is not counted: three in the queue show as 2.
        std::snprintf(buffer, sizeof buffer, "%s: %d", Text("lgLabel_In_Buffer").c_str(), static_cast<int>(n - 1));
        inBuffer->setText(QString::fromUtf8(buffer));
        inBuffer->show();
    } else {
        inBuffer->hide();
    }
    m_applyToAll->setVisible(n >= 2);
    m_pLastShown = front;
    // A window already open keeps its size and place. The steps below belong to the opening alone.
    if (isVisible())
        return;
    FollowCompetitors(true);
    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    ShowBesideModal();
}

int CUnrelatedDialog::GetSelectedAction() const { return m_actions != nullptr ? m_actions->GetSelectedItemId() : -1; }

void CUnrelatedDialog::SelectAction(int action)
{
    m_actions->SelectItemById(action);
    OnActionChanged();
}

void CUnrelatedDialog::SelectTab(int tab) { m_tabs->setCurrentIndex(tab); }

void CUnrelatedDialog::SetSearchText(const std::string& text) { m_search->setText(QString::fromStdString(text)); }

void CUnrelatedDialog::OnActionChanged()
{
    const int action = GetSelectedAction();
    m_number->setVisible(action == kCreate);
    if (action == kCreate) {
        m_number->setFocus();
        m_number->selectAll();
    }
    ShowPicker(action == kLink);
    // Relies on the numeric order of the action ids. In OnOK only kOnResults and kKeepUnrelated go
    // on to further entries; creating and linking need an answer for each transponder.
    m_applyToAll->setEnabled(action >= kOnResults);
}

void CUnrelatedDialog::ShowPicker(bool show)
{
    for (QWidget* control : std::initializer_list<QWidget*>{m_search, m_showAll, m_tabs, m_list})
        control->setVisible(show);
    // Closes the list and resets the owner in every case, so hiding the picker, or showing it
    // without a run, leaves no view open behind it.
    m_list->CloseView();
    m_pickerOwner = kNoOwner;
    m_list->SetPickerOwner(kNoOwner);
    if (show && m_runId != kNoRun) {
        // Without tabs the current index is -1, which is treated as the combined tab.
        const int tab = std::max(0, m_tabs->currentIndex());
        m_pickerOwner = tab == 1 ? m_runId : tab == 2 ? EventId() : tab == 3 ? kDatabase : kNoOwner;
        // Tells LinkToCompetitor whether a row's id is the competitor's id within m_pickerOwner or
        // whether owner and id have to be read from cells.
        m_bSpecificOwner = tab > 0;
        m_list->SetPickerOwner(m_pickerOwner);
        CParameters parameters;
        // The combined view is opened for the run, the plain competitor view for the owner the tab
        // stands for.
        parameters.SetUInt("UniqueID", tab > 0 ? m_pickerOwner : m_runId);
        m_list->OpenViewWithParameters(tab > 0 ? "lgView_Competitors" : "lgView_CombinedCompetitors", 1, &parameters,
                                       0);
        m_list->SortByViewColumn("lgHeader_Class");
        for (const char* key : {"lgHeader_No", "lgHeader_Class", "lgHeader_Name", "lgHeader_Car_Transponders"})
            m_list->ShowViewColumn(key);
        // Clears what was searched before, so it has to come before the database tab fills in its
        // own search text below.
        ShowAll();
        // If the database already knows the transponder, its tab opens narrowed to that
        // transponder, so the likely competitor need not be searched for by hand.
        if (tab == 3 && !m_pending.empty() && m_pRMComm != nullptr) {
            const uint32_t transponder = m_pending.front()->m_transponder;
            if (m_pRMComm->FindCompetitorByTransponder(kDatabase, transponder) != nullptr) {
                const CBaseTxTranslation* translation = m_pRMComm->GetTxTranslation(transponder);
                const std::string text =
                    translation != nullptr ? translation->GetText() : TransponderText(transponder, 32);
                {
                    // With the signal let through, OnSearch would query every shown column; here
                    // only the transponder column is meant.
                    QSignalBlocker block(m_search);
                    m_search->setText(QString::fromStdString(text));
                }
                m_list->RequeryView({"lgHeader_Car_Transponders"}, {text}, 1, 1);
            }
        }
    }
    adjustSize();
}

void CUnrelatedDialog::ShowAll()
{
    m_list->Reload();
    m_list->SelectAll(false);
    m_list->viewport()->repaint();
    if (!m_search->text().isEmpty()) {
        // Clearing the text would signal OnSearch, which answers an empty text by calling ShowAll
        // again.
        QSignalBlocker block(m_search);
        m_search->clear();
    }
    m_showAll->setEnabled(false);
}

void CUnrelatedDialog::OnSearch()
{
    const CTTView* view = m_list->GetOpenView();
    if (view == nullptr)
        return;
    const std::string text = m_search->text().toStdString();
    if (text.empty())
        return ShowAll();
    // Keys and values run in parallel: with four columns shown and the text 12, there are four
    // keys and four times 12, so each shown column is searched for the same text.
    std::vector<std::string> keys;
    std::vector<std::string> values;
    for (int i = 0; i < view->GetColumnCount(); ++i)
        if (const CTTColumn* column = view->GetColumn(i);
            column != nullptr && m_list->IsViewColumnShown(column->GetKey())) {
            keys.push_back(column->GetKey());
            values.push_back(text);
        }
    m_showAll->setEnabled(true);
    m_list->Reload();
    m_list->RequeryView(keys, values, 1, 1);
}

void CUnrelatedDialog::OnOK()
{
    if (m_pRMComm == nullptr)
        return;
    const int action = GetSelectedAction();
    // Normally one pass for the front entry; further passes follow only for the two actions that
    // honour the apply-to-all box.
    while (!m_pending.empty()) {
        const uint32_t transponder = m_pending.front()->m_transponder;
        bool goOn = false;
        if (action == kCreate || action == kLink) {
            // A refused number or a missing selection leaves the entry in the queue and the window
            // as it is, so the operator can correct the input and confirm again.
            if (!(action == kCreate ? CreateCompetitor(transponder) : LinkToCompetitor(transponder)))
                return;
        } else if (action == kOnResults) {
            // A competitor of the run that already has the transponder is left alone, and no
            // second one is made for it.
            if (m_pRMComm->FindCompetitorByTransponder(m_runId, transponder) == nullptr) {
                if (CModifyCompetitor* placeholder = m_pRMComm->NewCompetitor(m_runId)) {
                    placeholder->SetTransponder(0, transponder);
                    // The keep-unrelated action recognises the placeholder by this number together
                    // with an empty registration, so no registration is assigned here.
                    placeholder->m_number = kPlaceholderNumber;
                    placeholder->m_firstName = "- " + TransponderText(transponder, 16) + " -";
                    m_pRMComm->Commit(0, 0);
                }
            }
            goOn = m_applyToAll->isChecked();
        } else if (action == kKeepUnrelated) {
            goOn = m_pending.size() >= 2 && m_applyToAll->isChecked();
            // Only the placeholder of "show on results" goes: a real competitor that took the
            // transponder meanwhile stays.
            const CBaseCompetitor* holder = m_pRMComm->FindCompetitorByTransponder(m_runId, transponder);
            if (holder != nullptr && holder->m_number == kPlaceholderNumber && holder->m_registration.empty()) {
                m_pRMComm->DeleteCompetitor(m_runId, holder->m_id);
                m_pRMComm->Commit(0, 0);
            }
        } else {
            return;
        }
        // Removed by transponder rather than from the front, since a view update during the step
        // may have changed the queue; an entry already gone is ignored.
        RemovePending(transponder);
        if (!goOn)
            break;
    }
    ShowNext();
}

std::string CUnrelatedDialog::MakeRegistration(const std::string& number, uint64_t ticks)
{
    const uint16_t crc = ComputeCrc16String(CrcTable(), number.c_str());
    // Keeps the low 16 bits of the product. A checksum of 0 counts as 1, or the ticks would have
    // no effect. For example, checksum 0x10 and 5 ticks give 0x50 and the text 1050.
    const auto mixed = static_cast<uint16_t>(ticks * (crc != 0 ? crc : 1u));
    char buffer[16];
    // Neither part is padded, so the text has two to eight hexadecimal digits and fits the buffer.
    std::snprintf(buffer, sizeof buffer, "%x%x", static_cast<unsigned>(crc), static_cast<unsigned>(mixed));
    return buffer;
}

bool CUnrelatedDialog::RegistrationHeld(const std::string& registration)
{
    // Checks the three places a registration must be unique in; a run without a group skips the
    // second. The caller must have made sure that m_pRMComm is set.
    for (const uint32_t owner : {m_runId, EventId(), kDatabase})
        if (owner != kNoOwner && m_pRMComm->FindCompetitorByRegistration(owner, registration) != nullptr)
            return true;
    return false;
}

std::string CUnrelatedDialog::FreeRegistration(const std::string& number)
{
    // Registrations identify competitors across database, group and run: a repeat would merge two.
    const uint64_t start = m_tick();
    // The second half of a registration depends only on the low 16 bits of the ticks, so after
    // 0x10000 steps the candidates would repeat.
    for (uint64_t step = 0; step < 0x10000; ++step) {
        std::string registration = MakeRegistration(number, start + step);
        if (!RegistrationHeld(registration))
            return registration;
    }
    return MakeRegistration(number, start);
}

bool CUnrelatedDialog::CreateCompetitor(uint32_t transponder)
{
    const std::string number = m_number->text().toStdString();
    const uint32_t runId = m_runId;
    // An empty number is refused without a message, and the entry stays in the queue.
    if (number.empty() || !ConfirmNumber(number))
        return false;
    // A run change under the question gives the old run's transponder to no competitor.
    if (!StillAsked(runId, transponder))
        return false;
    CModifyCompetitor* competitor = m_pRMComm->NewCompetitor(m_runId);
    if (competitor == nullptr)
        return false;
    competitor->SetTransponder(0, transponder);
    competitor->m_number = number;
    competitor->m_registration = FreeRegistration(number);
    // Derived from the registration just chosen, so the two have to be set in this order.
    competitor->m_driverRegistration = "D" + competitor->m_registration;
    m_pRMComm->Commit(0, 0);
    m_number->clear();
    return true;
}

bool CUnrelatedDialog::LinkToCompetitor(uint32_t transponder)
{
    const CTTViewRow* row = m_list->GetSelectedRow();
    const CTTView* view = m_list->GetOpenView();
    if (row == nullptr || view == nullptr)
        return false;
    uint32_t owner = m_pickerOwner;
    uint32_t id = row->GetId();
    // On the combined tab the row tells the owner and the id itself, as in HasPassings.
    if (!m_bSpecificOwner) {
        const CTTViewCell* ownerCell = view->GetCell(*row, "lgHeader_Run_or_Group");
        const CTTViewCell* idCell = view->GetCell(*row, "lgHeader_CompetitorID");
        if (ownerCell == nullptr || idCell == nullptr)
            return false;
        owner = ownerCell->GetDWord();
        id = idCell->GetDWord();
    }
    const CBaseCompetitor* source = m_pRMComm->GetCompetitor(owner, id);
    if (source == nullptr)
        return false;
    // A competitor of a run has the run bit without the event bit. It already takes part under its
    // number, so the question about a number in use is left out for it.
    const bool runOwner = (owner & CRMComm::kEventBit) == 0 && (owner & CRMComm::kRunBit) != 0;
    const uint32_t runId = m_runId;
    if (!runOwner && !ConfirmNumber(source->m_number))
        return false;
    // The question let the link go meanwhile, and the competitors with it, or the run changed.
    source = m_pRMComm->GetCompetitor(owner, id);
    if (source == nullptr || !StillAsked(runId, transponder))
        return false;
    // The copy is taken first: the change sets may move what source points at.
    const CBaseCompetitor s = *source;
    std::string registration = s.m_registration;
    if (runOwner) {
        if (CModifyCompetitor* p = m_pRMComm->ModifyCompetitor(owner, id)) {
            // The transponder replaces those the competitor had; it is not added to them.
            p->ClearTransponders();
            p->SetTransponder(0, transponder);
        }
    } else {
        // A group or database competitor is matched to the run by registration. If the run has it,
        // that entry is overwritten with the source's data; otherwise a new one is made, so the
        // same competitor does not appear twice.
        const CBaseCompetitor* inRun = m_pRMComm->FindCompetitorByRegistration(m_runId, s.m_registration);
        CModifyCompetitor* p =
            inRun != nullptr ? m_pRMComm->ModifyCompetitor(m_runId, inRun->m_id) : m_pRMComm->NewCompetitor(m_runId);
        if (p != nullptr) {
            p->CopyFrom(s, true);
            // Comes after the copy, so that transponders taken over from the source do not remain
            // beside the new one.
            p->ClearTransponders();
            p->SetTransponder(0, transponder);
            registration = p->m_registration;
        }
    }
    // Keeps the group in step: a group competitor with the same registration gets the transponder
    // too. If there is none, one is added only for a choice on the database tab, not for a row of
    // the combined tab. The database competitor itself is not edited.
    const uint32_t group = EventId();
    if (const CBaseCompetitor* g = m_pRMComm->FindCompetitorByRegistration(group, registration)) {
        if (CModifyCompetitor* copy = m_pRMComm->ModifyCompetitor(group, g->m_id)) {
            copy->ClearTransponders();
            copy->SetTransponder(0, transponder);
        }
    } else if (m_pickerOwner == kDatabase) {
        if (CModifyCompetitor* copy = m_pRMComm->NewCompetitor(group)) {
            copy->CopyFrom(s, false);
            copy->SetTransponder(0, transponder);
        }
    }
    // One commit covers the changes to run and group.
    m_pRMComm->Commit(0, 0);
    m_list->SelectAll(false);
    ShowAll();
    return true;
}

bool CUnrelatedDialog::ConfirmNumber(const std::string& number)
{
    // Without a run or its competitors there is nothing to clash with, so the number is accepted.
    CBaseCompetitorContainer* competitors = Run() != nullptr ? Run()->GetCompetitorContainer() : nullptr;
    if (competitors == nullptr)
        return true;
    // Only the first competitor with the number is asked about. Every path after the question
    // returns, so the container's cursor is not advanced once the message box has been open.
    for (CBaseCompetitor* c = competitors->GetFirst(); c != nullptr; c = competitors->GetNext()) {
        if (c->m_number != number)
            continue;
        char text[1024];
        // The translated text is itself the format and takes three strings in this order: number,
        // driver name, class. Each translation has to keep to that.
        std::snprintf(text, sizeof text, Text("lgMsGeneral_Number_In_Use_By_Question").c_str(), number.c_str(),
                      c->GetDriverDisplayName(255).c_str(), c->m_class.c_str());
        // The second button is the default, so a plain Enter answers No and does not give the
        // number out twice.
        const int answer = platform::ShowMessageBox(this, text, Text("lgTitle_Number_Warning"),
                                                    MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
        // A window closed meanwhile (a lost link) makes no competitor.
        if (IsClosedFromOutside())
            return false;
        if (answer == IDYES)
            return true;
        // After a No the edit is emptied for another number; the callers return false and the
        // transponder stays in the queue.
        m_number->clear();
        return false;
    }
    return true;
}

// Drops the whole queue, not just the transponder on display. The run and its views stay bound, so
// the next transponder the view reports opens the window again.
void CUnrelatedDialog::OnCancel()
{
    m_pLastShown = nullptr;
    m_pending.clear();
    // Cancelling may come before OnInitDialog has created the edit.
    if (m_number != nullptr)
        m_number->clear();
    if (isVisible())
        hide();
    FollowCompetitors(false);
}

}  // namespace ravelo
