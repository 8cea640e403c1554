/*
 * Shows the competitors and classes of one selected item id and lets a text search narrow the
 * competitor list. The constructor creates the child controls with the list disabled, Init gives
 * them their data source and connects the signals, and SelectItem then moves all of them to
 * another id. Init has to come first, because SelectItem looks runs and events up through
 * m_pRMComm. Key presses on the list pass through an event filter, become command numbers and are
 * forwarded to the list's own commands.
 */
#include "Libraries/RegistrationPage/RegistrationView.h"

#include <QKeyEvent>
#include <QResizeEvent>

#include "Libraries/RegistrationPage/ClassListCtrl.h"
#include "Libraries/RegistrationPage/CompetitorSearch.h"
#include "Libraries/RegistrationPage/EventRunCompetitorListCtrl.h"
#include "Libraries/RegistrationPage/RegistrationHeaderCtrl.h"
#include "Libraries/RegistrationPage/ViewModeMenu.h"
#include "console/controls/ImageList.h"
#include "console/controls/UTF8Controls.h"
#include "console/shell/DialogLib.h"
#include "console/widgets/ClassImages.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseRun.h"
#include "framework/kernel/Languages.h"
#include "framework/views/RMComm.h"

namespace ravelo {

namespace {

// Equals the initial value of m_item, so a view that was never given an item reports no item.
constexpr uint32_t kNoItem = 0xFFFFFFFF;
constexpr int kMargin = 4;
constexpr int kRowHeight = 24;
constexpr int kShowAllWidth = 90;
constexpr int kClassListHeight = 130;

// Accelerator table 10113: the list command of a key press, 0 for none.
unsigned AcceleratorOf(const QKeyEvent& key)
{
    // Only Shift and Ctrl take part in the comparison. Qt marks the keypad Enter with a keypad
    // modifier, which would otherwise keep it from matching NoModifier.
    const Qt::KeyboardModifiers mods = key.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
    switch (key.key()) {
    case Qt::Key_Insert:
        // Shift+Insert edits, while Insert and Ctrl+Insert create; Ctrl+Shift+Insert matches
        // neither test and gives 0.
        if (mods == Qt::ShiftModifier)
            return CRegistrationView::kEditCompetitors;
        return mods == Qt::NoModifier || mods == Qt::ControlModifier ? CRegistrationView::kNewCompetitor : 0u;
    case Qt::Key_Delete:
        return mods == Qt::NoModifier || mods == Qt::ControlModifier ? CRegistrationView::kRemoveCompetitors : 0u;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return mods == Qt::NoModifier ? CRegistrationView::kEditCompetitors : 0u;
    case Qt::Key_A:
        return mods == Qt::ControlModifier ? CRegistrationView::kSelectAll : 0u;
    default:
        return 0;
    }
}

}  // namespace

CRegistrationView::CRegistrationView(QWidget* parent) : CZTLFormView(kTemplateId, parent)
{
    setWindowFlags(Qt::Widget);
    setObjectName(QString::number(kTemplateId));
    m_header = new CRegistrationHeaderCtrl(this);
    m_search = new CUTF8Edit(this);
    m_search->setObjectName(QString::number(kSearchId));
    m_showAll = new CUTF8Button(this);
    m_showAll->setObjectName(QString::number(kShowAllId));
    m_showAll->setEnabled(false);
    m_competitors = new CEventRunCompetitorListCtrl(this);
    m_competitors->setObjectName(QString::number(kCompetitorListId));
    m_competitors->setEnabled(false);
    m_classes = new CClassListCtrl(this);
    m_classes->setObjectName(QString::number(kClassListId));
    // The filter sees the list's key presses before the list does, which is what lets eventFilter
    // take some of them away.
    m_competitors->installEventFilter(this);
}

CRegistrationView::~CRegistrationView()
{
    m_competitors->removeEventFilter(this);
    // The subject holds a pointer to this view as its observer, so the view has to sign off before
    // it is gone.
    Observe(nullptr);
}

void CRegistrationView::Init(CBaseModule* module, CRMComm* comm)
{
    m_pModule = module;
    m_pRMComm = comm;
    // The view owns the images and both lists receive the raw pointer, so the object must stay in
    // place while they use it. Init is a one-time call: another would replace the images and
    // connect the signals twice.
    m_images = std::make_unique<CImageList>();
    LoadClassImages(*m_images);
    m_classes->Init(comm, m_images.get());
    m_header->SetComm(comm);
    m_showAll->SetWindowTextUTF8(g_pLanguages->Translate("lgButton_ShowAll").c_str());
    m_search->SetCueBannerUTF8(g_pLanguages->Translate("lgLabel_Search_Text").c_str(), true);
    m_competitors->Init(module, comm, m_images.get());
    // textEdited is emitted for typing but not for clear(), so the clear() in OnShowAll does not
    // lead back into OnSearchChanged.
    connect(m_search, &QLineEdit::textEdited, this, [this] { OnSearchChanged(); });
    connect(m_showAll, &QPushButton::clicked, this, [this] { OnShowAll(); });
}

// Keeps at most one subscription: the old subject is left before the new one is joined, and null
// just leaves.
void CRegistrationView::Observe(CCompetitorsSubject* subject)
{
    if (m_observed != nullptr)
        m_observed->RemoveObserver(this);
    m_observed = subject;
    if (subject != nullptr)
        subject->AddObserver(this);
}

// Forgets the subject without calling RemoveObserver; otherwise the next Observe would call into
// an object that no longer exists.
void CRegistrationView::SubjectGone(CCompetitorsSubject* subject)
{
    if (subject == m_observed)
        m_observed = nullptr;
}

void CRegistrationView::SelectItem(uint32_t id, const std::string& classText)
{
    Observe(nullptr);
    m_item = id;
    // kNoItem has every bit set, including the top bit tested below for events, so it must be
    // sorted out first.
    if (id == kNoItem) {
        m_classes->CloseView();
    } else {
        CCompetitorsSubject* subject = nullptr;
        // The top bit selects an event, so 0x80000005 goes to GetEvent; kRunBit is tested only
        // when the top bit is clear. An id with neither bit observes nothing but still becomes the
        // owner of the lists.
        if ((id & 0x80000000u) != 0)
            subject = m_pRMComm->GetEvent(id);
        else if ((id & CRMComm::kRunBit) != 0)
            subject = m_pRMComm->GetRun(id);
        Observe(subject);
        m_classes->SetOwner(id);
    }
    // Empties the search box and disables Show All, so text typed for the previous item does not
    // remain beside the new one.
    OnShowAll();
    m_competitors->setEnabled(id != kNoItem);
    m_competitors->SetOwner(id, classText);
    m_header->SetItem(id);
}

// Shared by the button, an emptied search box and SelectItem, so each of them ends with nothing
// selected, rows sorted by class, no search text and the button disabled.
void CRegistrationView::OnShowAll()
{
    m_competitors->Reload();
    m_competitors->SelectAll(false);
    m_competitors->SortByViewColumn("lgHeader_Class");
    m_competitors->RedrawVisibleRows();
    if (!m_search->text().isEmpty())
        m_search->clear();
    m_showAll->setEnabled(false);
}

void CRegistrationView::OnSearchChanged()
{
    const std::string text = m_search->GetWindowTextUTF8();
    // Deleting the last character counts as Show All, not as a search for nothing.
    if (text.empty()) {
        OnShowAll();
        return;
    }
    FilterBySearchText(*m_competitors, text);
    m_showAll->setEnabled(true);
}

void CRegistrationView::OnAccelerator(unsigned command)
{
    switch (command) {
    case kNewCompetitor:
        m_competitors->OnCommand(CEventRunCompetitorListCtrl::kNew);
        break;
    case kRemoveCompetitors:
        m_competitors->OnCommand(CEventRunCompetitorListCtrl::kDelete);
        break;
    case kEditCompetitors:
        m_competitors->OnCommand(CEventRunCompetitorListCtrl::kEdit);
        break;
    case kSelectAll:
        m_competitors->OnCommand(CEventRunCompetitorListCtrl::kSelectAll);
        break;
    default:
        // An unknown command returns here, before the focus is moved.
        return;
    }
    m_competitors->setFocus();
}

bool CRegistrationView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_competitors && event->type() == QEvent::KeyPress)
        if (const unsigned command = AcceleratorOf(*static_cast<QKeyEvent*>(event)); command != 0) {
            OnAccelerator(command);
            // Returning true ends the event, so the list does not also react to a key that has
            // already run a command.
            return true;
        }
    return CZTLFormView::eventFilter(watched, event);
}

void CRegistrationView::SwitchView() { ChooseListViewMode(*m_competitors); }

void CRegistrationView::Print() { m_competitors->OnCommand(CEventRunCompetitorListCtrl::kPrint); }

void CRegistrationView::ExportCompetitors()
{
    if (CDialogLib* library = CDialogLib::Instance())
        library->ExportCompetitors(m_competitors->GetOwner(), 0, m_competitors);
}

void CRegistrationView::resizeEvent(QResizeEvent* event)
{
    CZTLFormView::resizeEvent(event);
    const int cx = event->size().width();
    const int cy = event->size().height();
    m_header->setGeometry(0, 0, cx, CRegistrationHeaderCtrl::kHeight);
    const int searchTop = CRegistrationHeaderCtrl::kHeight + kMargin;
    m_showAll->setGeometry(cx - kShowAllWidth - kMargin, searchTop, kShowAllWidth, kRowHeight);
    // With cx = 800 the button starts at 706 and the box is 699 wide, leaving a gap of 7. The
    // clamp keeps the width from going negative in a narrow pane.
    m_search->setGeometry(0, searchTop, std::max(0, cx - kShowAllWidth - kMargin - 7), kRowHeight);
    m_classes->setGeometry(0, cy - kClassListHeight, cx, kClassListHeight);
    const int listTop = searchTop + kRowHeight + kMargin;
    // The list takes what remains between the search row and the class list, less a gap of 10; a
    // pane too low for it gives height 0.
    m_competitors->setGeometry(0, listTop, cx, std::max(0, cy - kClassListHeight - 10 - listTop));
}

}  // namespace ravelo
