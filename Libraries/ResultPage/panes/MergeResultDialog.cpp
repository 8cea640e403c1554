/*
 * Switches one pane between merges and lets the user narrow the list by text. ShowMerge lets go of
 * the previous merge, observes the new one, opens the list and resets the search, while Clear only
 * lets go. Typing in the search field leads to ApplySearch; emptying the field or pressing the
 * button leads to ShowAll. OnInitDialog has to run before SetComm and ShowMerge, because both use
 * the controls it fetches.
 */
#include "Libraries/ResultPage/panes/MergeResultDialog.h"
#include "Libraries/ResultPage/panes/ResultSearch.h"

#include <algorithm>
#include <vector>

#include <QPushButton>
#include <QResizeEvent>

#include "Libraries/ResultPage/panes/MergeResultListCtrl.h"
#include "Libraries/ResultPage/panes/ResultHeaderCtrl.h"
#include "console/controls/UTF8Controls.h"
#include "console/resources/Resources.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseMerge.h"
#include "framework/kernel/Languages.h"
#include "framework/views/TTColumn.h"
#include "framework/views/TTView.h"

namespace ravelo {

namespace {

// The rows stack downwards from the band: the search row starts 4 pixels below it, and the list
// starts at kHeight + 4 + 24 + 4, which is kHeight + 32.
constexpr int kSearchTop = CResultHeaderCtrl::kHeight + 4;
constexpr int kSearchHeight = 24;
constexpr int kListTop = kSearchTop + kSearchHeight + 4;

void BuildTemplate(CZTLDialog& d)
{
    DialogControl<CResultHeaderCtrl>(d, CResultHeaderCtrl::kControlId);
    DialogControl<CUTF8Edit>(d, CMergeResultDialog::kSearchId);
    DialogControl<QPushButton>(d, CMergeResultDialog::kShowAllId, "lgButton_ShowAll");
    DialogControl<CMergeResultListCtrl>(d, CMergeResultDialog::kListId);
}

// The comma expression runs the registration during static initialisation and yields true, so the
// template is known before a dialog is constructed.
const bool kRegistered = (RegisterDialogTemplate(CMergeResultDialog::kTemplateId, BuildTemplate), true);

}  // namespace

CMergeResultDialog::CMergeResultDialog(QWidget* parent) : CZTLDialog(kTemplateId, parent) {}

CMergeResultDialog::~CMergeResultDialog() { Detach(); }

bool CMergeResultDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    m_header = GetDlgItem<CResultHeaderCtrl>(CResultHeaderCtrl::kControlId);
    m_search = GetDlgItem<CUTF8Edit>(kSearchId);
    m_showAll = GetDlgItem<QPushButton>(kShowAllId);
    m_list = GetDlgItem<CMergeResultListCtrl>(kListId);
    m_showAll->setEnabled(false);
    connect(m_search, &QLineEdit::textChanged, this, [this] {
        if (m_search->text().isEmpty())
            ShowAll();
        else
            ApplySearch();
    });
    // m_showAll is held as a plain QWidget, and the clicked signal belongs to the button class,
    // hence the cast.
    connect(static_cast<QPushButton*>(m_showAll), &QPushButton::clicked, this, [this] { ShowAll(); });
    Layout();
    return true;
}

void CMergeResultDialog::SetComm(CBaseModule* mainModule, CRMComm* comm)
{
    m_main = mainModule;
    m_comm = comm;
    // The list receives a pointer to the member m_images, so the images live as long as the pane
    // does.
    if (m_images.Create(LoadResourceImage(EResourceKind::kBitmap, kImages), 16, RGB(255, 0, 255)))
        m_list->SetImageList(&m_images, LVSIL_SMALL);
    m_list->SetComm(mainModule, comm);
    m_search->SetCueBannerUTF8(g_pLanguages->Translate("lgLabel_Search_Text").c_str(), false);
    m_header->SetComm(comm);
}

// Leaves m_merge set; ShowMerge and Clear overwrite it straight afterwards. The merge must still
// exist here, because its event is read to end the second observation.
void CMergeResultDialog::Detach()
{
    if (m_merge == nullptr)
        return;
    CMergeRowsObserver::DetachSubject(m_merge);
    if (auto* event =
            m_merge->GetEvent() != nullptr ? dynamic_cast<CCompetitorsSubject*>(m_merge->GetEvent()) : nullptr)
        CCompetitorsObserver::DetachSubject(event);
    // Closing the list also stores its column settings.
    if (m_list != nullptr)
        m_list->Close();
    if (m_header != nullptr)
        m_header->SetObject(CResultHeaderCtrl::kNone, "");
}

void CMergeResultDialog::ShowMerge(CBaseMerge* merge, const std::string& classFilter)
{
    Detach();
    m_merge = merge;
    if (merge == nullptr)
        return;
    CMergeRowsObserver::AttachSubject(merge);
    if (auto* event = merge->GetEvent() != nullptr ? dynamic_cast<CCompetitorsSubject*>(merge->GetEvent()) : nullptr)
        CCompetitorsObserver::AttachSubject(event);
    m_list->Open(merge->m_id, classFilter);
    m_header->SetObject(merge->m_id, "");
    ClearSearchQuietly(*m_search);
    m_showAll->setEnabled(false);
}

void CMergeResultDialog::Clear()
{
    Detach();
    m_merge = nullptr;
}

void CMergeResultDialog::ApplySearch()
{
    // A merge without calculated results has no open view, so there is nothing to filter and the
    // button stays disabled.
    if (m_list->GetOpenView() == nullptr)
        return;
    // Every column of the view, the hidden ones too.
    FilterRowsByText(*m_list, m_search->GetWindowTextUTF8(), true);
    m_showAll->setEnabled(true);
}

void CMergeResultDialog::ShowAll()
{
    m_list->Reload();
    m_list->SelectAll(false);
    m_list->SortByViewColumn("lgHeader_Pos");
    m_list->viewport()->repaint();
    // When the user emptied the field by hand the text is already gone; only the button path still
    // has text to clear.
    if (!m_search->text().isEmpty())
        ClearSearchQuietly(*m_search);
    m_showAll->setEnabled(false);
}

void CMergeResultDialog::resizeEvent(QResizeEvent* event)
{
    CZTLDialog::resizeEvent(event);
    Layout();
}

void CMergeResultDialog::Layout()
{
    // Resize events can arrive before OnInitDialog. m_list is the last control fetched there, so
    // once it is set the others are too.
    if (m_list == nullptr)
        return;
    const int w = width();
    const int h = height();
    m_list->setGeometry(2, kListTop, std::max(0, w - 2 - 5), std::max(0, h - kListTop));
    m_header->setGeometry(0, 0, w, CResultHeaderCtrl::kHeight);
    // With a width of 500 and a size hint of 80, the button sits at x 420 and the search field is
    // 413 wide, which leaves a gap of 7. The list is then 493 wide, starting at x 2.
    const int buttonWidth = std::max(60, m_showAll->sizeHint().width());
    m_showAll->setGeometry(w - buttonWidth, kSearchTop, buttonWidth, kSearchHeight);
    m_search->setGeometry(0, kSearchTop, std::max(0, w - (buttonWidth + 7)), kSearchHeight);
    m_header->repaint();
}

}  // namespace ravelo
