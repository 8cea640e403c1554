/*
 * Shows the points schemes of a CPointsSchemeList as a sorted two-column list and lets the
 * operator create, edit, delete or choose one. FillList copies the list's pointers into m_shown,
 * and the list control asks for its cell texts through GetShown and ItemText while drawing. Row
 * numbers are therefore indexes into m_shown, and a change to the schemes has to be followed by
 * FillList. The selection outlives a refill as the pointer m_pSelected, not as a row. SetContext
 * belongs before the dialog is run, since OnInitDialog already fills the list.
 */
#include "Libraries/ResultPage/dialogs/PointSchemesDialog.h"

#include <algorithm>
#include <functional>

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "Libraries/ResultPage/PointsSchemeList.h"
#include "Libraries/ResultPage/dialogs/PointsEditDialog.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/FramedGroup.h"
#include "console/controls/UITheme.h"
#include "console/controls/UTF8ListCtrl.h"
#include "console/controls/ZTLButton.h"
#include "framework/data/PointsScheme.h"
#include "framework/kernel/TextConversion.h"

namespace ravelo {

// The schemes as rows asked for at drawing time; the name bold, the points in blue.
class CSchemeListCtrl : public CUTF8ListCtrl {
public:
    CSchemeListCtrl(CPointSchemesDialog& dialog, QWidget* parent) : CUTF8ListCtrl(parent), m_dialog(dialog)
    {
        SetOwnerData(true);
    }

protected:
    // The range check covers a row the control still counts after m_shown has become shorter, as
    // between the refill and SetItemCount in FillList.
    bool NotifyGetDispInfo(LVITEMW& item) const override
    {
        const auto& shown = m_dialog.GetShown();
        if (item.iItem < 0 || item.iItem >= static_cast<int>(shown.size()))
            return false;
        if ((item.mask & LVIF_TEXT) != 0)
            item.pszText = QString::fromStdString(CPointSchemesDialog::ItemText(*shown[item.iItem], item.iSubItem));
        return true;
    }
    int NotifyCustomDraw(NMLVCUSTOMDRAW& draw) const override
    {
        // Both prepaint stages must ask for the finer notifications, or the cell stage below is
        // not reached and nothing gets coloured or bold.
        if (draw.dwDrawStage == CDDS_PREPAINT || draw.dwDrawStage == CDDS_ITEMPREPAINT)
            return CDRF_NOTIFYSUBITEMDRAW;
        if (draw.dwDrawStage != (CDDS_ITEMPREPAINT | CDDS_SUBITEM))
            return CDRF_DODEFAULT;
        if (draw.iSubItem == 1)
            draw.clrText = RGB(23, 145, 217);
        // A colour takes effect by being written to draw, but a changed font also has to be
        // announced with CDRF_NEWFONT. Without a theme the name keeps the normal font.
        if (draw.iSubItem == 0 && g_pUITheme != nullptr) {
            draw.font = &g_pUITheme->m_pFontBold;
            return CDRF_NEWFONT;
        }
        return CDRF_DODEFAULT;
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        CUTF8ListCtrl::mouseDoubleClickEvent(event);
        if (HitTest(viewport()->mapFrom(this, event->position().toPoint())) >= 0)
            m_dialog.OnDoubleClick();
    }

private:
    CPointSchemesDialog& m_dialog;
};

namespace {

void BuildPointSchemesDialog(CZTLDialog& d)
{
    // The cast holds because this builder is registered only under the template id that
    // CPointSchemesDialog passes to its base.
    auto& dialog = static_cast<CPointSchemesDialog&>(d);
    d.setWindowTitle(QStringLiteral("lgTitle_Select_Scheme_Dialog"));
    auto* layout = new QGridLayout(&d);
    auto* grid = new QGridLayout();
    auto* list = new CSchemeListCtrl(dialog, &d);
    list->setObjectName(QString::number(CPointSchemesDialog::kList));
    list->setMinimumSize(420, 260);
    grid->addWidget(list, 0, 0, 4, 1);
    const std::pair<int, const char*> buttons[] = {{CPointSchemesDialog::kNew, "lgButton_New"},
                                                   {CPointSchemesDialog::kEdit, "lgButton_Edit"},
                                                   {CPointSchemesDialog::kDelete, "lgButton_Delete"}};
    // Runs parallel to buttons: entry i is the command of button i, and i is also the button's
    // grid row.
    const std::function<void()> commands[] = {[&dialog] { dialog.OnNew(); }, [&dialog] { dialog.OnEdit(); },
                                              [&dialog] { dialog.OnDelete(); }};
    for (int i = 0; i < 3; ++i) {
        auto* button = DialogControl<CZTLButton>(d, buttons[i].first, buttons[i].second);
        QObject::connect(button, &QPushButton::clicked, &d, commands[i]);
        grid->addWidget(button, i, 1);
    }
    // The list spans rows 0 to 3 and the buttons take 0 to 2; the empty row 3 takes the spare
    // height, so the buttons stay together at the top.
    grid->setRowStretch(3, 1);
    FramedGroup(d, *layout, 0, 0, "lgLabel_Point_Schemes", grid);
    layout->addLayout(DialogOkCancel(d), 1, 0);
}

}  // namespace

CPointSchemesDialog::CPointSchemesDialog(QWidget* parent) : CZTLDialog(kTemplateId, parent)
{
    // The static's initializer runs once per process, so later dialogs do not register the builder
    // again.
    static const bool registered = [] {
        RegisterDialogTemplate(kTemplateId, BuildPointSchemesDialog);
        return true;
    }();
    (void)registered;
}

// Keeps plain pointers and owns none of them, so they must stay valid while the dialog uses them.
// A null list gives an empty dialog; a null selected means no row is preselected.
void CPointSchemesDialog::SetContext(CRMComm* comm, CPointsSchemeList* list, CPointsScheme* selected)
{
    m_pComm = comm;
    m_pList = list;
    m_pSelected = selected;
}

CSchemeListCtrl* CPointSchemesDialog::List() const { return GetDlgItem<CSchemeListCtrl>(kList); }

bool CPointSchemesDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    CSchemeListCtrl* list = List();
    // Columns left from an earlier initialization go first, so they are not doubled.
    while (list->GetColumnCount() > 0)
        list->DeleteColumn(0);
    list->InsertColumnUTF8(0, TranslateKey("lgHeader_Name").c_str(), LVCFMT_LEFT, 120, 0);
    const int scrollBar = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // Before the first show the list has its least size only.
    const int client = std::max(list->viewport()->width(), list->minimumWidth() - 2 * list->frameWidth());
    // The points column gets what the 120 wide name column and a vertical scroll bar leave, but at
    // least 60. With the least width of 420, a frame of 1 and a scroll bar of 16 that is 418 - 16
    // - 120 = 282.
    list->InsertColumnUTF8(1, TranslateKey("lgHeader_Points").c_str(), LVCFMT_LEFT,
                           std::max(60, client - scrollBar - 120), 1);
    list->SetExtendedStyle(LVS_EX_DOUBLEBUFFER | LVS_EX_INFOTIP | LVS_EX_ONECLICKACTIVATE | LVS_EX_FULLROWSELECT |
                           LVS_EX_HEADERDRAGDROP);
    // The wait cursor stays until OnSchemesLoaded; FillList meanwhile shows the schemes that are
    // already there.
    setCursor(Qt::WaitCursor);
    FillList();
    return true;
}

// The address decides between schemes of equal type and name, so two different schemes never
// compare as equal and their order holds from one refill to the next.
bool CPointSchemesDialog::CompareSchemes(const CPointsScheme* a, const CPointsScheme* b)
{
    const auto typeA = static_cast<uint8_t>(a->GetAssignType());
    const auto typeB = static_cast<uint8_t>(b->GetAssignType());
    if (typeA != typeB)
        return typeA < typeB;
    const int byName = CompareNoCase(a->GetName(), b->GetName());
    if (byName != 0)
        return byName < 0;
    return std::less<const CPointsScheme*>()(a, b);
}

// Points are joined by single spaces and stop at kMaxShownPoints: a table of 40 positions shows
// its first 30, one without positions an empty cell.
std::string CPointSchemesDialog::ItemText(const CPointsScheme& scheme, int column)
{
    if (column == 0)
        return scheme.GetName();
    std::string text;
    const int count = std::min(static_cast<int>(scheme.GetPositionPoints().size()), kMaxShownPoints);
    char buffer[16];
    for (int position = 1; position <= count; ++position) {
        if (!text.empty())
            text += ' ';
        text += FormatDoubleShort(buffer, scheme.GetPoints(position, 0, -1, true));
    }
    return text;
}

void CPointSchemesDialog::FillList()
{
    m_shown.clear();
    if (m_pList != nullptr) {
        for (CPointsScheme* scheme = m_pList->GetFirst(); scheme != nullptr; scheme = m_pList->GetNext())
            m_shown.push_back(scheme);
    }
    std::sort(m_shown.begin(), m_shown.end(), &CompareSchemes);
    CSchemeListCtrl* list = List();
    // Without the control, m_shown is still filled and sorted; OnInitDialog calls here again once
    // the list exists.
    if (list == nullptr)
        return;
    list->SetItemCount(static_cast<int>(m_shown.size()));
    // The rows hold other schemes now: no selection stays on a row.
    for (int row = 0; row < list->GetItemCount(); ++row)
        list->SetItemState(row, 0, LVIS_SELECTED | LVIS_FOCUSED);
    // The old selection is looked up by address and not dereferenced, so a scheme that has left
    // the list simply leaves no row selected.
    const auto found = std::find(m_shown.begin(), m_shown.end(), m_pSelected);
    if (m_pSelected != nullptr && found != m_shown.end()) {
        const int index = static_cast<int>(found - m_shown.begin());
        list->SetItemState(index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        list->EnsureVisible(index);
        list->setFocus();
    }
    list->viewport()->update();
}

// Returns an index that is valid in m_shown, or -1 when no row is selected or the row lies beyond
// it.
int CPointSchemesDialog::SelectedItem() const
{
    const int item = List()->GetNextSelectedItem(-1);
    return item >= 0 && item < static_cast<int>(m_shown.size()) ? item : -1;
}

void CPointSchemesDialog::OnSchemesLoaded()
{
    unsetCursor();
    FillList();
}

void CPointSchemesDialog::OnSchemeFileRefused(const std::string& fileName, bool deleting, const std::string& reason)
{
    std::string text = TranslateKey("lgMsgWarning_Failed_to_Write_File") + "\n" + fileName;
    if (!reason.empty())
        text += "\n" + reason;
    Utf8MessageBox(this, text, TranslateKey(deleting ? "lgTitle_Delete_Points_Scheme" : "lgTitle_Edit_Points"),
                   MB_OK | MB_ICONWARNING);
}

// On Cancel the selection and the rows stay as they are. After OK a new or changed name may sort
// to another place, so the list is refilled and the row found again through the pointer.
void CPointSchemesDialog::RunEditor(CPointsScheme* scheme)
{
    CPointsEditDialog editor(this);
    editor.SetContext(m_pComm, m_pList);
    editor.SetScheme(scheme);
    if (editor.DoModal() != IDOK)
        return;
    m_pSelected = editor.GetScheme();
    FillList();
}

void CPointSchemesDialog::OnNew() { RunEditor(nullptr); }

void CPointSchemesDialog::OnEdit()
{
    const int item = SelectedItem();
    if (item >= 0)
        RunEditor(m_shown[item]);
}

// The question's default button is No, so a bare Enter deletes nothing. Only schemes of assign
// type 0, the table schemes, are passed to DeleteScheme.
void CPointSchemesDialog::OnDelete()
{
    const int item = SelectedItem();
    if (item < 0)
        return;
    const int answer =
        Utf8MessageBox(this, TranslateKey("lgMsgGeneral_Delete_Selected_Points_Scheme"),
                       TranslateKey("lgTitle_Delete_Points_Scheme"), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    if (answer != IDYES || m_shown[item]->GetAssignType() != 0 || m_pList == nullptr)
        return;
    // Cleared before the deletion, so that neither FillList nor GetSelected works with the deleted
    // scheme.
    if (m_pSelected == m_shown[item])
        m_pSelected = nullptr;
    m_pList->DeleteScheme(m_shown[item]);
    FillList();
}

void CPointSchemesDialog::OnDoubleClick()
{
    if (m_bManage != 0)
        OnEdit();
    else
        OnOK();
}

// Choosing needs a selected row, otherwise the dialog stays open after the message. Managing
// closes without one and leaves m_pSelected untouched.
void CPointSchemesDialog::OnOK()
{
    if (m_bManage == 0) {
        const int item = SelectedItem();
        if (item < 0) {
            Utf8MessageBox(this, TranslateKey("lgMsgGeneral_Please_Select_Points_Scheme"),
                           TranslateKey("lgTitle_Select_Scheme"), MB_OK | MB_ICONINFORMATION);
            return;
        }
        m_pSelected = m_shown[item];
    }
    EndDialog(IDOK);
}

}  // namespace ravelo
