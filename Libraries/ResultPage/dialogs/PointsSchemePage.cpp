/*
 * Lets the user give point schemes to classes and hands the result to the points object as groups.
 * The list itself is the working state: column 0 is the shown text, column 1 the scheme's name,
 * the hidden key column the class names joined by tabs, and the item data the scheme pointer.
 * OnInitDialog requests the schemes and fills the rows; OnSchemesLoaded then applies the stored
 * choice, since names can be resolved only from then on. Clicks and combining change the rows, and
 * Validate reads them back. After SetRowScheme, call RefreshSchemeColumn, or the shown name stays
 * old.
 */
#include "Libraries/ResultPage/dialogs/PointsSchemePage.h"

#include <map>
#include <set>
#include <vector>

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

#include "Libraries/ResultPage/Points.h"
#include "Libraries/ResultPage/PointsSchemeList.h"
#include "Libraries/ResultPage/dialogs/PointSchemesDialog.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/UITheme.h"
#include "console/controls/UTF8ListCtrl.h"
#include "console/controls/ZTLButton.h"
#include "console/resources/Resources.h"
#include "console/widgets/ClassImages.h"
#include "framework/data/BaseCompetitor.h"
#include "framework/data/BaseMerge.h"
#include "framework/data/BaseMergeRow.h"
#include "framework/data/BaseRun.h"
#include "framework/data/Merge.h"
#include "framework/data/PointsScheme.h"
#include "framework/data/Run.h"
#include "framework/kernel/TextConversion.h"
#include "framework/kernel/XmlDocument.h"
#include "framework/views/RMComm.h"

namespace ravelo {

// The class rows: rows 0 and 2 in bold, a row without scheme asks for one in blue; a click
// chooses the scheme of the row.
class CClassGroupListCtrl : public CUTF8ListCtrl {
public:
    CClassGroupListCtrl(CPointsSchemePage& page, QWidget* parent) : CUTF8ListCtrl(parent), m_page(page) {}

protected:
    // Drawing is asked about in stages: the answer to the control and item stages requests a call
    // per cell, and only in that last stage are colour and font set. A new font has to be reported
    // with CDRF_NEWFONT, while a changed text colour needs no special answer. Row 2 is left out of
    // the blue because it is a heading and takes no scheme.
    int NotifyCustomDraw(NMLVCUSTOMDRAW& draw) const override
    {
        if (draw.dwDrawStage == CDDS_PREPAINT || draw.dwDrawStage == CDDS_ITEMPREPAINT)
            return CDRF_NOTIFYSUBITEMDRAW;
        if (draw.dwDrawStage != (CDDS_ITEMPREPAINT | CDDS_SUBITEM))
            return CDRF_DODEFAULT;
        const int row = static_cast<int>(draw.dwItemSpec);
        const bool head = m_page.HasHeadRows();
        if (draw.iSubItem == 1 && m_page.GetRowScheme(row) == nullptr && !(head && row == 2))
            draw.clrText = RGB(23, 145, 217);
        if (draw.iSubItem == 0 && head && (row == 0 || row == 2) && g_pUITheme != nullptr) {
            draw.font = &g_pUITheme->m_pFontBold;
            return CDRF_NEWFONT;
        }
        return CDRF_DODEFAULT;
    }
    void OnLButtonUp(const QPoint& point) override
    {
        // The base class handles the release first, so that the selection counted afterwards is
        // the current one. A release outside the rows updates the button but opens no chooser;
        // with several rows selected OnListClick returns at once, which leaves room to pick
        // classes for combining.
        CUTF8ListCtrl::OnLButtonUp(point);
        m_page.UpdateCombine();
        if (HitTest(point) >= 0)
            m_page.OnListClick();
    }

private:
    CPointsSchemePage& m_page;
};

namespace {

void BuildSchemePage(CZTLDialog& d)
{
    // The cast is unchecked: this builder may be registered only for the template id of
    // CPointsSchemePage.
    auto& page = static_cast<CPointsSchemePage&>(d);
    auto* layout = new QVBoxLayout(&d);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* list = new CClassGroupListCtrl(page, &d);
    list->setObjectName(QString::number(CPointsSchemePage::kList));
    layout->addWidget(list, 1);
    auto* row = new QHBoxLayout();
    auto* live = DialogControl<QCheckBox>(d, CPointsSchemePage::kLivePoints, "lgButton_LivePoints");
    row->addWidget(live);
    row->addStretch(1);
    auto* combine = DialogControl<CZTLButton>(d, CPointsSchemePage::kCombine, "lgButton_Combine_Classes");
    combine->setEnabled(false);
    QObject::connect(combine, &QPushButton::clicked, &d, [&page] { page.OnCombine(); });
    row->addWidget(combine);
    layout->addLayout(row);
}

QString Text(const std::string& utf8) { return QString::fromStdString(utf8); }

}  // namespace

CPointsSchemePage::CPointsSchemePage(QWidget* parent) : CZTLWizardPageCallback(kTemplateId, parent)
{
    // Registration runs once per process, on the first page created.
    static const bool registered = [] {
        RegisterDialogTemplate(kTemplateId, BuildSchemePage);
        return true;
    }();
    (void)registered;
}

// The run's competitor list is left by m_competitors' own destructor: the points object, the
// wizard's, may be gone by now.
CPointsSchemePage::~CPointsSchemePage() = default;

void CPointsSchemePage::SetContext(CWFComm* files, CRMComm* comm, CPoints* points)
{
    m_pFiles = files;
    m_pComm = comm;
    m_pPoints = points;
}

CUTF8ListCtrl* CPointsSchemePage::List() const { return GetDlgItem<CUTF8ListCtrl>(kList); }

std::string CPointsSchemePage::GetTitle() { return TranslateKey("lgLabel_Points_Scheme_Page"); }
std::string CPointsSchemePage::GetSubtitle() { return TranslateKey("lgLabel_Points_Scheme_Page_Special"); }

bool CPointsSchemePage::OnInitDialog()
{
    CZTLWizardPageCallback::OnInitDialog();
    m_schemes = std::make_unique<CPointsSchemeList>(m_pFiles, this);
    m_schemes->RequestList();
    // The wait cursor stays until OnSchemesLoaded takes it away; the rows are already filled
    // below, without schemes.
    setCursor(Qt::WaitCursor);
    CUTF8ListCtrl* list = List();
    while (list->GetColumnCount() > 0)
        list->DeleteColumn(0);
    list->InsertColumnUTF8(0, TranslateKey("lgHeader_Class").c_str(), LVCFMT_LEFT, 250, 0);
    list->InsertColumnUTF8(1, TranslateKey("lgHeader_Points_Scheme").c_str(), LVCFMT_LEFT, 200, 1);
    // Zero width hides this column. It holds the class names that Validate passes on, apart from
    // the shown text, which is translated in row 0 and joined by commas in a combined row.
    list->InsertColumnUTF8(kKeyColumn, "", LVCFMT_LEFT, 0, kKeyColumn);
    if (m_images.GetImageCount() == 0)
        LoadClassImages(m_images);
    list->SetImageList(&m_images, LVSIL_SMALL);
    list->SetExtendedStyle(LVS_EX_DOUBLEBUFFER | LVS_EX_INFOTIP | LVS_EX_ONECLICKACTIVATE | LVS_EX_FULLROWSELECT |
                           LVS_EX_HEADERDRAGDROP);
    FillClasses();
    // Only a run is observed; the rows of a merge are collected when FillClasses runs.
    if (m_pPoints != nullptr && m_pPoints->IsRun() && m_pComm != nullptr)
        if (auto* run = dynamic_cast<CCompetitorsSubject*>(m_pComm->GetRun(m_pPoints->GetContextId())))
            m_competitors.AttachSubject(run);
    return true;
}

void CPointsSchemePage::OnCompetitorsChanged()
{
    // Filling the rows again drops chosen schemes and combined groups, so updates that leave the
    // set of classes as it was, such as a changed name, must end here.
    if (CollectClasses() == m_classes)
        return;
    FillClasses();
    // Before the schemes are loaded no stored name can be resolved; OnSchemesLoaded makes up for
    // it later.
    if (m_bSchemesLoaded)
        ApplyStoredAssignment();
    RefreshSchemeColumn();
}

std::set<std::string> CPointsSchemePage::CollectClasses() const
{
    std::set<std::string> classes;
    if (m_pPoints == nullptr || m_pComm == nullptr)
        return classes;
    if (m_pPoints->IsRun()) {
        if (CBaseRun* run = m_pComm->GetRun(m_pPoints->GetContextId())) {
            const uint32_t id = run->GetId();
            // First and next share a position kept by m_pComm, so the loop body must not start
            // another walk over the competitors.
            for (CBaseCompetitor* c = m_pComm->GetFirstCompetitor(id); c != nullptr; c = m_pComm->GetNextCompetitor(id))
                if (!c->IsHidden())
                    classes.insert(c->m_class);
        }
    } else if (auto* merge = dynamic_cast<CMerge*>(m_pComm->GetMerge(m_pPoints->GetContextId()))) {
        for (CBaseMergeRow* row = merge->GetFirstRow(); row != nullptr; row = merge->GetNextRow())
            classes.insert(row->m_class);
    }
    return classes;
}

void CPointsSchemePage::FillClasses()
{
    CUTF8ListCtrl* list = List();
    // The scheme pointers are item data and go with the rows.
    list->DeleteAllItems();
    m_classes = CollectClasses();
    const std::set<std::string>& classes = m_classes;
    if (auto* live = GetDlgItem<QCheckBox>(kLivePoints); live != nullptr && m_pPoints != nullptr) {
        const CBaseRun* run =
            m_pPoints->IsRun() && m_pComm != nullptr ? m_pComm->GetRun(m_pPoints->GetContextId()) : nullptr;
        live->setVisible(m_pPoints->IsRun());
        live->setChecked(run != nullptr && !run->GetNamedBlocks().empty());
    }
    // With classes A and B the rows are 0 one scheme, 1 gap, 2 heading, 3 A, 4 B. With a single
    // class there are no head rows and row 0 is the class itself.
    m_bHeadRows = classes.size() > 1;
    if (m_bHeadRows) {
        list->InsertItemUTF8(0, TranslateKey("lgLabel_Use_one_scheme").c_str(), -1);
        list->InsertItemUTF8(1, "", -1);
        list->InsertItemUTF8(2, TranslateKey("lgLabel_Select_a_scheme_per_class").c_str(), -1);
    }
    std::string all;
    for (const std::string& name : classes) {
        // m_pComm is set whenever this loop runs, because CollectClasses returns no classes
        // without it.
        const int row = list->InsertItemUTF8(list->GetItemCount(), name.c_str(), m_pComm->GetClassImage(name));
        list->SetItemTextUTF8(row, kKeyColumn, name.c_str());
        all += name + "\t";
    }
    // Row 0 stands for all classes at once: for A and B its key is A, tab, B, tab.
    if (m_bHeadRows)
        list->SetItemTextUTF8(0, kKeyColumn, all.c_str());
    RefreshSchemeColumn();
}

void CPointsSchemePage::OnSchemesLoaded()
{
    unsetCursor();
    m_bSchemesLoaded = true;
    ApplyStoredAssignment();
    RefreshSchemeColumn();
}

void CPointsSchemePage::ApplyStoredAssignment()
{
    if (m_pPoints == nullptr || m_pComm == nullptr)
        return;
    const uint32_t id = m_pPoints->GetContextId();
    uint32_t eventId = 0;
    std::string text;
    if (m_pPoints->IsRun()) {
        const CBaseRun* run = m_pComm->GetRun(id);
        if (run == nullptr)
            return;
        eventId = run->GetEventId();
        text = run->GetParameterString(CPoints::kParameter);
    } else {
        const CBaseMerge* merge = m_pComm->GetMerge(id);
        if (merge == nullptr)
            return;
        eventId = merge->m_eventId;
        text = merge->GetParameterString(CPoints::kParameter);
    }
    CXmlDocument document;
    bool found = document.SetDocumentUtf8(text) && document.FindElementUtf8("ASSIGN");
    // Without an assignment of its own, the run or merge takes the first one found among the runs
    // of the same event.
    for (CBaseRun* other = m_pComm->GetFirstRun(); !found && other != nullptr; other = m_pComm->GetNextRun()) {
        if (other->GetEventId() != eventId)
            continue;
        CXmlDocument stored;
        if (stored.SetDocumentUtf8(other->GetParameterString(CPoints::kParameter)) &&
            stored.FindElementUtf8("ASSIGN")) {
            document.SetDocumentUtf8(other->GetParameterString(CPoints::kParameter));
            found = document.FindElementUtf8("ASSIGN");
        }
    }
    if (!found)
        return;
    CUTF8ListCtrl* list = List();
    // An assignment per class needs more than one row to tell apart. Otherwise row 0 takes the
    // scheme, be it the one-scheme row or the only class.
    const bool perClass = ParseWholeNumber(document.GetAttributeText("PERCLASS")) != 0 && list->GetItemCount() > 1;
    document.EnterElement();
    while (document.FindElementUtf8("POINTS")) {
        const QString wanted = Text(document.GetAttributeText("CLASS"));
        int row = -1;
        if (perClass) {
            for (int r = 0; r < list->GetItemCount() && row < 0; ++r)
                if (list->GetItemText(r, 0).startsWith(wanted, Qt::CaseInsensitive))
                    row = r;
        } else if (list->GetItemCount() > 0) {
            row = 0;
        }
        CPointsScheme* scheme = m_schemes ? m_schemes->FindByName(document.GetAttributeText("SCHEME")) : nullptr;
        // A class that is no longer listed or a scheme that no longer exists is passed over; the
        // other entries still apply.
        if (row < 0 || scheme == nullptr)
            continue;
        SetRowScheme(row, scheme);
    }
}

CPointsScheme* CPointsSchemePage::GetRowScheme(int row) const
{
    const CUTF8ListCtrl* list = List();
    if (list == nullptr || row < 0 || row >= list->GetItemCount())
        return nullptr;
    // Item data of zero means no scheme. The row only borrows the pointer, so nothing else may be
    // stored there and nothing is freed with the row.
    return reinterpret_cast<CPointsScheme*>(list->GetItemData(row));
}

void CPointsSchemePage::SetRowScheme(int row, CPointsScheme* scheme)
{
    List()->SetItemData(row, reinterpret_cast<intptr_t>(scheme));
}

void CPointsSchemePage::RefreshSchemeColumn()
{
    CUTF8ListCtrl* list = List();
    for (int row = 0; row < list->GetItemCount(); ++row) {
        if (m_bHeadRows && (row == 1 || row == 2))
            continue;
        const CPointsScheme* scheme = GetRowScheme(row);
        list->SetItemTextUTF8(row, 1,
                              (scheme != nullptr ? scheme->GetName() : TranslateKey("lgTitle_Select_Scheme")).c_str());
    }
    list->viewport()->update();
}

void CPointsSchemePage::OnListClick()
{
    CUTF8ListCtrl* list = List();
    if (list->GetSelectedCount() != 1)
        return;
    const int row = list->GetNextSelectedItem(-1);
    if (m_bHeadRows && (row == 1 || row == 2))
        return;
    CPointSchemesDialog chooser(this);
    chooser.m_bManage = 0;
    chooser.SetContext(m_pComm, m_schemes.get(), GetRowScheme(row));
    if (chooser.DoModal() != IDOK) {
        list->viewport()->update();
        return;
    }
    SetRowScheme(row, chooser.GetSelected());
    // One scheme for all and schemes per class exclude each other: choosing in row 3 clears row 0,
    // and choosing in row 0 clears rows 3 onwards. Otherwise Validate would add a class to two
    // groups.
    if (m_bHeadRows && row > 0)
        SetRowScheme(0, nullptr);
    if (m_bHeadRows && row == 0)
        for (int other = 3; other < list->GetItemCount(); ++other)
            SetRowScheme(other, nullptr);
    RefreshSchemeColumn();
}

void CPointsSchemePage::UpdateCombine()
{
    if (QWidget* combine = GetDlgItem(kCombine))
        combine->setEnabled(List()->GetSelectedCount() > 1);
}

void CPointsSchemePage::OnCombine()
{
    CUTF8ListCtrl* list = List();
    if (list->GetSelectedCount() <= 1)
        return;
    if (Utf8MessageBox(this, TranslateKey("lgMsgGeneral_Combine_Classes"), TranslateKey("lgTitle_Combine_Classes"),
                       MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    std::vector<int> rows;
    for (int row = list->GetNextSelectedItem(-1); row >= 0; row = list->GetNextSelectedItem(row))
        rows.push_back(row);
    std::string text;
    std::string key;
    for (const int row : rows) {
        // Parts come from the key column, so a group can be combined further. Classes A and B give
        // the text "A, B" and the key A, tab, B.
        const std::string part = list->GetItemTextUTF8(row, kKeyColumn);
        text += (text.empty() ? "" : ", ") + part;
        key += (key.empty() ? "" : "\t") + part;
    }
    // Deleting from the end keeps the remaining indexes right: with rows 3 and 5, removing 3 first
    // would move 5 to 4.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        list->DeleteItem(*it);
    const int added = list->InsertItemUTF8(list->GetItemCount(), text.c_str(), 0);
    list->SetItemTextUTF8(added, kKeyColumn, key.c_str());
    // The group starts without a scheme, even if its classes had one.
    SetRowScheme(added, nullptr);
    for (int row = 0; row < list->GetItemCount(); ++row)
        list->SetItemState(row, row == added ? LVIS_SELECTED | LVIS_FOCUSED : 0, LVIS_SELECTED | LVIS_FOCUSED);
    UpdateCombine();
    RefreshSchemeColumn();
}

bool CPointsSchemePage::CanGoNext()
{
    const CUTF8ListCtrl* list = List();
    // One row with a scheme is enough; classes left without one get no group.
    for (int row = 0; list != nullptr && row < list->GetItemCount(); ++row)
        if (GetRowScheme(row) != nullptr)
            return true;
    return false;
}

bool CPointsSchemePage::Validate()
{
    if (m_pPoints == nullptr)
        return true;
    // Going back and forward runs this again, so the earlier groups are cleared before the rows
    // are added.
    m_pPoints->ClearGroups();
    const CUTF8ListCtrl* list = List();
    for (int row = 0; row < list->GetItemCount(); ++row)
        if (CPointsScheme* scheme = GetRowScheme(row))
            m_pPoints->AddGroup(list->GetItemTextUTF8(row, kKeyColumn), scheme);
    const auto* live = GetDlgItem<QCheckBox>(kLivePoints);
    // The box is hidden for a merge but still exists, so its state counts only for a run.
    m_pPoints->SetLive(m_pPoints->IsRun() && live != nullptr && live->isChecked());
    return true;
}

}  // namespace ravelo
