/*
 * Edits one points scheme: its name, the points for each position and the treatment of the four
 * statuses in kStatusRows. LoadScheme copies the scheme into the controls, and the edits stay
 * there until OnOK reads them back, so Cancel leaves the scheme unchanged. With no scheme set,
 * OnOK creates one in the list first. The table ends in an empty row for the next position:
 * finishing an edit moves the selection down a row and m_editTimer opens the editor there, so a
 * column of points can be typed in one go.
 */
#include "Libraries/ResultPage/dialogs/PointsEditDialog.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

#include "Libraries/ResultPage/PointsSchemeList.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/FramedGroup.h"
#include "console/controls/UITheme.h"
#include "console/controls/UTF8ListCtrl.h"
#include "console/controls/ZTLStatic.h"
#include "framework/data/PointsScheme.h"
#include "framework/kernel/TextConversion.h"
#include "platform/UserLocale.h"

namespace ravelo {

// The points table: a click edits the selected row's points, Delete removes the row, and the
// position column is drawn bold.
class CPointsTableCtrl : public CUTF8ListCtrl {
public:
    CPointsTableCtrl(CPointsEditDialog& dialog, QWidget* parent) : CUTF8ListCtrl(parent), m_dialog(dialog) {}

protected:
    // False lets the edit begin; only the length of the text is limited here.
    bool NotifyBeginLabelEdit(int, QLineEdit& edit) override
    {
        edit.setMaxLength(CPointsEditDialog::kLabelLimit);
        return false;
    }
    // The result tells the control whether the typed text is accepted; the dialog checks it and
    // adds rows.
    bool NotifyEndLabelEdit(int item, const QString* text) override { return m_dialog.OnEndLabelEdit(item, text); }
    // Editing starts on release, with whatever row is selected by then; with no selection nothing
    // opens.
    void OnLButtonUp(const QPoint&) override
    {
        const int selected = GetNextSelectedItem(-1);
        if (selected >= 0)
            EditLabel(selected);
    }
    // Delete is used up here and does not reach the base class; other keys do.
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Delete) {
            m_dialog.OnDeleteRow();
            return;
        }
        CUTF8ListCtrl::keyPressEvent(event);
    }
    int NotifyCustomDraw(NMLVCUSTOMDRAW& draw) const override
    {
        if (draw.dwDrawStage == CDDS_PREPAINT || draw.dwDrawStage == CDDS_ITEMPREPAINT)
            return CDRF_NOTIFYSUBITEMDRAW;
        // Column 1 is the position, though it is displayed first.
        if (draw.dwDrawStage == (CDDS_ITEMPREPAINT | CDDS_SUBITEM) && draw.iSubItem == 1 && g_pUITheme != nullptr) {
            draw.font = &g_pUITheme->m_pFontBold;
            return CDRF_NEWFONT;
        }
        return CDRF_DODEFAULT;
    }

private:
    CPointsEditDialog& m_dialog;
};

namespace {

// Ties the controls of one status to its key in the scheme. The points field counts only with
// method 1, fixed points, and is hidden otherwise.
struct SStatusRow {
    const char* label;
    int methodId;
    int pointsId;
    const char* key;  // the scheme's status key
};

// OnInitDialog indexes kDefaultMethods with this table's index, so a row added or moved here needs
// the same change there.
const SStatusRow kStatusRows[] = {
    {"lgLabel_DNS:", CPointsEditDialog::kDnsMethod, CPointsEditDialog::kDnsPoints, "DNS"},
    {"lgLabel_DNF:", CPointsEditDialog::kDnfMethod, CPointsEditDialog::kDnfPoints, "DNF"},
    {"lgLabel_DQ:", CPointsEditDialog::kDqMethod, CPointsEditDialog::kDqPoints, "DQ"},
    {"lgLabel_NotClassified:", CPointsEditDialog::kNotClassifiedMethod, CPointsEditDialog::kNotClassifiedPoints,
     "NOT_CLASSIFIED"},
};

// A new scheme's methods, in the order of kStatusRows.
const int kDefaultMethods[] = {2, 2, 0, 2};

// A number as the operator's locale reads it: digits with a fraction after that locale's
// separator; anything else ends it, an empty text is 0. "inf" and "nan" are no points.
double ReadLocaleNumber(const QString& text)
{
    // No end pointer is passed, so trailing text is dropped silently: "12,5" is 12.5 where the
    // comma is the separator and 12 where it is the point.
    const std::string utf8 = text.toStdString();
    const double value = strtod_l(utf8.c_str(), nullptr, platform::UserLocale());
    // This also catches overflow: "1e999" becomes infinity and counts as 0.
    return std::isfinite(value) ? value : 0.0;
}

QString ShortNumber(double value)
{
    char buffer[16];
    return QString::fromUtf8(FormatDoubleShort(buffer, value));
}

void BuildPointsEditDialog(CZTLDialog& d)
{
    d.setWindowTitle(QStringLiteral("lgTitle_Edit_Points"));
    auto* layout = new QGridLayout(&d);

    auto* nameLayout = new QVBoxLayout();
    nameLayout->addWidget(DialogControl<CUTF8Edit>(d, CPointsEditDialog::kName));
    FramedGroup(d, *layout, 0, 0, "lgLabel_Points_Scheme_Name", nameLayout);

    auto* dataLayout = new QVBoxLayout();
    auto* table = new CPointsTableCtrl(static_cast<CPointsEditDialog&>(d), &d);
    table->setObjectName(QString::number(CPointsEditDialog::kTable));
    table->setMinimumSize(200, 220);
    dataLayout->addWidget(table);
    dataLayout->addWidget(DialogControl<CZTLStatic>(d, -1, "lgLabel_Points_Edit_Note"));
    FramedGroup(d, *layout, 1, CPointsEditDialog::kDataGroup, "lgLabel_Points_Data", dataLayout);

    auto* grid = new QGridLayout();
    int line = 0;
    for (const SStatusRow& row : kStatusRows) {
        grid->addWidget(DialogControl<CZTLStatic>(d, -1, row.label), line, 0);
        grid->addWidget(DialogControl<CUTF8ComboBox>(d, row.methodId), line, 1);
        // Starts hidden; LoadScheme shows the field once the status's method is known.
        auto* points = DialogControl<CUTF8Edit>(d, row.pointsId);
        points->setFixedWidth(80);
        points->hide();
        grid->addWidget(points, line, 2);
        ++line;
    }
    FramedGroup(d, *layout, 2, 0, "lgLabel_Other", grid);
    layout->addLayout(DialogOkCancel(d), 3, 0);
}

}  // namespace

CPointsEditDialog::CPointsEditDialog(QWidget* parent) : CZTLDialog(kTemplateId, parent)
{
    static const bool registered = [] {
        RegisterDialogTemplate(kTemplateId, BuildPointsEditDialog);
        return true;
    }();
    (void)registered;
    // The next editor opens from the event loop, after the handler that ended the previous edit
    // has returned. The selection is read when the timer fires, so a row deleted or deselected in
    // between is not edited.
    m_editTimer.setSingleShot(true);
    m_editTimer.setInterval(10);
    QObject::connect(&m_editTimer, &QTimer::timeout, this, [this] {
        const int selected = Table()->GetNextSelectedItem(-1);
        if (selected >= 0)
            Table()->EditLabel(selected);
    });
}

void CPointsEditDialog::SetContext(CRMComm* comm, CPointsSchemeList* list)
{
    m_pComm = comm;
    m_pList = list;
}

CPointsTableCtrl* CPointsEditDialog::Table() const { return GetDlgItem<CPointsTableCtrl>(kTable); }

bool CPointsEditDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    CPointsTableCtrl* table = Table();
    table->DeleteAllItems();
    while (table->GetColumnCount() > 0)
        table->DeleteColumn(0);
    table->InsertColumnUTF8(0, TranslateKey("lgHeader_Points").c_str(), LVCFMT_LEFT, 100, 0);
    table->InsertColumnUTF8(1, TranslateKey("lgHeader_Pos").c_str(), LVCFMT_LEFT, 60, 1);
    // A list view edits the label in column 0 only, so the points have to be column 0; the display
    // order then puts the position in front of them.
    table->SetColumnOrderArray({1, 0});
    table->SetExtendedStyle(LVS_EX_DOUBLEBUFFER | LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP | LVS_EX_ONECLICKACTIVATE);

    for (size_t i = 0; i < std::size(kStatusRows); ++i) {
        auto* combo = GetDlgItem<CUTF8ComboBox>(kStatusRows[i].methodId);
        // Filling the combo changes its index, which on a repeated initialization would run
        // OnMethodChanged and move the focus.
        combo->blockSignals(true);
        combo->clear();
        for (const char* item : {"lgCombo_NoPoints", "lgCombo_FixedPoints", "lgCombo_BasedOnPosition"})
            combo->AddString(QString::fromStdString(TranslateKey(item)));
        combo->SetCurSel(kDefaultMethods[i]);
        combo->blockSignals(false);
        const int methodId = kStatusRows[i].methodId;
        // Connected once only, or a second initialization would make each change run the handler
        // twice.
        if (!m_methodsWired)
            QObject::connect(combo, &QComboBox::currentIndexChanged, this,
                             [this, methodId] { OnMethodChanged(methodId); });
    }
    m_methodsWired = true;
    LoadScheme();
    // Comes after LoadScheme, because setting a method to fixed points there gives the focus to
    // that status's points field.
    auto* name = GetDlgItem<QLineEdit>(kName);
    name->setFocus();
    name->selectAll();
    // False tells the caller that the focus has been set here.
    return false;
}

// Without a scheme the default methods stay and the table gets just its empty row.
void CPointsEditDialog::LoadScheme()
{
    CPointsTableCtrl* table = Table();
    if (m_pScheme != nullptr) {
        GetDlgItem<QLineEdit>(kName)->setText(QString::fromStdString(m_pScheme->GetName()));
        if (m_pScheme->GetAssignType() == 0) {
            const int count = static_cast<int>(m_pScheme->GetPositionPoints().size());
            for (int i = 1; i <= count; ++i) {
                const int row =
                    table->InsertItem(table->GetItemCount(), ShortNumber(m_pScheme->GetPoints(i, 0, 20, true)), -1);
                table->SetItemText(row, 1, QString::number(i));
            }
        }
        for (const SStatusRow& status : kStatusRows) {
            GetDlgItem<CUTF8ComboBox>(status.methodId)->SetCurSel(m_pScheme->GetOtherMethod(std::string(status.key)));
            GetDlgItem<QLineEdit>(status.pointsId)
                ->setText(ShortNumber(m_pScheme->GetOtherPoints(std::string(status.key))));
        }
        // Built-in schemes, assign types 1 and 2, keep their name and have no table to edit; their
        // status methods and points can still be changed.
        const bool builtIn = m_pScheme->GetAssignType() == 1 || m_pScheme->GetAssignType() == 2;
        GetDlgItem(kName)->setEnabled(!builtIn);
        table->setEnabled(!builtIn);
    }
    // Done for new schemes too: their methods were set with signals blocked, so OnMethodChanged
    // has not run for them.
    for (const SStatusRow& status : kStatusRows)
        GetDlgItem(status.pointsId)->setVisible(GetDlgItem<CUTF8ComboBox>(status.methodId)->GetCurSel() == 1);
    AppendEmptyRow();
}

// The position is the row index plus one: after three filled rows the new row has index 3 and
// shows 4.
void CPointsEditDialog::AppendEmptyRow()
{
    CPointsTableCtrl* table = Table();
    const int row = table->InsertItem(table->GetItemCount(), QString(), -1);
    table->SetItemText(row, 1, QString::number(row + 1));
}

// A null text means the edit was abandoned. False keeps the old cell text, also after the message
// about a text that is no number.
bool CPointsEditDialog::OnEndLabelEdit(int item, const QString* text)
{
    if (text == nullptr)
        return false;
    const std::u16string typed = text->toStdU16String();
    if (IsNumberText(typed.c_str(), typed.size(), 0, true) == 0) {
        Utf8MessageBox(this, TranslateKey("lgMsgGeneral_Please_Enter_Only_Numbers"),
                       TranslateKey("lgTitle_Enter_Numbers_Only"), MB_OK | MB_ICONINFORMATION);
        return false;
    }
    CPointsTableCtrl* table = Table();
    table->SetItemText(item, 0, *text);
    // An edit in the last row appends another one first, so row item + 1 exists when it is
    // selected below. With rows 0 to 3, ending the edit of row 3 adds row 4 and selects it.
    if (item == table->GetItemCount() - 1)
        AppendEmptyRow();
    table->SetItemState(item, 0, LVIS_SELECTED | LVIS_FOCUSED);
    table->SetItemState(item + 1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_editTimer.start();
    return true;
}

// The points below the deleted row move up one position, so the numbers are written again from the
// row before it. Deleting index 2 of five rows rewrites indexes 1 to 3 as 2, 3 and 4.
void CPointsEditDialog::OnDeleteRow()
{
    CPointsTableCtrl* table = Table();
    const int selected = table->GetNextSelectedItem(-1);
    if (selected < 0)
        return;
    table->DeleteItem(selected);
    for (int row = selected > 0 ? selected - 1 : 0; row < table->GetItemCount(); ++row)
        table->SetItemText(row, 1, QString::number(row + 1));
}

// Shows or hides the points field of the one status whose combo changed, and puts the cursor in it
// when it appears.
void CPointsEditDialog::OnMethodChanged(int methodId)
{
    for (const SStatusRow& status : kStatusRows) {
        if (status.methodId != methodId)
            continue;
        QWidget* points = GetDlgItem(status.pointsId);
        const bool fixed = GetDlgItem<CUTF8ComboBox>(methodId)->GetCurSel() == 1;
        points->setVisible(fixed);
        if (fixed)
            points->setFocus();
    }
}

// The name is checked and a new scheme created before anything is written, so an early return
// leaves the dialog open with all entries intact.
void CPointsEditDialog::OnOK()
{
    auto* nameEdit = GetDlgItem<QLineEdit>(kName);
    const std::string name = nameEdit->text().toStdString();
    if (name.empty()) {
        Utf8MessageBox(this, TranslateKey("lgMsgGeneral_Please_Specify_Scheme_Name"),
                       TranslateKey("lgTitle_Specify_Scheme_Name"), MB_OK | MB_ICONINFORMATION);
        nameEdit->setFocus();
        return;
    }
    if (m_pScheme == nullptr) {
        // No scheme comes back when the list refuses the name, or when there is no list; both end
        // in the same message.
        CPointsScheme* created = m_pList != nullptr ? m_pList->CreateScheme(name) : nullptr;
        if (created == nullptr) {
            Utf8MessageBox(this, TranslateKey("lgMsgGeneral_Scheme_Exists_Specify_Other_Name"),
                           TranslateKey("lgTitle_Scheme_Name_Already_Exists"), MB_OK | MB_ICONINFORMATION);
            nameEdit->setFocus();
            return;
        }
        // Kept in the member so that GetScheme hands the new scheme to the caller, which selects
        // it.
        m_pScheme = created;
    }
    m_pScheme->SetName(name);
    if (m_pScheme->GetAssignType() == 0) {
        CPointsTableCtrl* table = Table();
        std::vector<double> points;
        const int rows = table->GetItemCount();
        for (int row = 0; row < rows; ++row) {
            const double value = ReadLocaleNumber(table->GetItemText(row, 0));
            // Only the last row is dropped when it is empty or 0. Gaps keep their position: rows
            // "25", "", "15", "" are stored as 25, 0, 15.
            if (row == rows - 1 && value == 0)
                break;
            points.push_back(value);
        }
        m_pScheme->SetPositionPoints(std::move(points));
    }
    // Points are stored whatever the method is, so a hidden value is still there when the method
    // goes back to fixed points.
    for (const SStatusRow& status : kStatusRows) {
        const std::string key = status.key;
        m_pScheme->SetOtherMethod(key, GetDlgItem<CUTF8ComboBox>(status.methodId)->GetCurSel());
        m_pScheme->SetOtherPoints(key, ReadLocaleNumber(GetDlgItem<QLineEdit>(status.pointsId)->text()));
    }
    // Without a list the changes stay in the scheme object and no save is requested.
    if (m_pList != nullptr)
        m_pList->SaveScheme(*m_pScheme);
    EndDialog(IDOK);
}

}  // namespace ravelo
