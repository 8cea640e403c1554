/*
 * Shows one round as an editable table and keeps its task list in step with the selection.
 * SetContext copies the round before the dialog opens, OnInitDialog creates the tasks and fills
 * the table, and each task then works directly on that copy. Table rows carry bare pointers to the
 * copy's competitor records, so a change of the records is followed by FillTable, which renews the
 * pointers. CRoundTable passes mouse and key events on to the dialog, which reads the selection
 * back through Selected.
 */
#include "Libraries/ResultPage/dialogs/RoundDialog.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "Libraries/ResultPage/championship/Championship.h"
#include "Libraries/ResultPage/dialogs/ChampionshipDialogHeader.h"
#include "Libraries/ResultPage/dialogs/UTF8EditResultDialog.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/ImageList.h"
#include "console/controls/UTF8ListCtrl.h"
#include "console/controls/ZTLTasksControl.h"
#include "console/resources/Resources.h"
#include "framework/kernel/TextConversion.h"

namespace ravelo {

using Championship::CCompetitor;
using Championship::CResult;
using Championship::CResultRow;

namespace {

constexpr unsigned kTaskImages = 10090;
constexpr unsigned kTasksPicture = 10132;

// The records' table: a selection made by mouse or keys, and a double click, reach the dialog.
class CRoundTable : public CUTF8ListCtrl {
public:
    CRoundTable(CRoundDialog& dialog, QWidget* parent) : CUTF8ListCtrl(parent), m_dialog(dialog) {}

protected:
    // In these three handlers the base class goes first, because it moves the selection that
    // OnSelectionChanged then reads. In the opposite order the tasks would follow the previous
    // selection.
    void OnLButtonUp(const QPoint& point) override
    {
        CUTF8ListCtrl::OnLButtonUp(point);
        m_dialog.OnSelectionChanged();
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        CUTF8ListCtrl::mousePressEvent(event);
        m_dialog.OnSelectionChanged();
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        CUTF8ListCtrl::keyPressEvent(event);
        m_dialog.OnSelectionChanged();
    }
    // The base handler is not called here; the dialog alone decides what a double click does.
    void mouseDoubleClickEvent(QMouseEvent*) override { m_dialog.OnDoubleClick(); }

private:
    CRoundDialog& m_dialog;
};

void BuildRoundDialog(CZTLDialog& d)
{
    using D = CRoundDialog;
    d.setWindowTitle(QStringLiteral("lgLabel_Event_Result"));
    d.resize(820, 480);
    auto* column = new QVBoxLayout(&d);
    column->addLayout(ChampionshipDialogHeader(d, D::kTitle, "lgLabel_Event_Results_Info", D::kSubtitle,
                                               "lgLabel_Event_Results_Info_Special", D::kPicture));
    auto* fields = new QGridLayout();
    fields->addWidget(DialogControl<CZTLStatic>(d, -1, "lgLabel_Event_Name:"), 0, 0);
    fields->addWidget(DialogControl<CUTF8Edit>(d, D::kName), 0, 1);
    fields->addWidget(DialogControl<CZTLStatic>(d, -1, "lgLabel_Date:"), 1, 0);
    fields->addWidget(DialogControl<CUTF8Edit>(d, D::kDate), 1, 1);
    fields->setColumnStretch(1, 1);
    column->addLayout(fields);

    auto* body = new QGridLayout();
    // An empty widget that reserves the left column across both grid rows. It has no control id,
    // so OnInitDialog finds it by this object name and creates the task list inside it.
    auto* place = new QWidget(&d);
    place->setObjectName("tasks place");
    place->setFixedWidth(190);
    body->addWidget(place, 0, 0, 2, 1);
    body->addWidget(DialogControl<CZTLStatic>(d, D::kTableCaption, "lgLabel_Event_Result"), 0, 1);
    // The cast relies on this builder being registered only for the template id of CRoundDialog.
    // The table is made directly, without DialogControl, so its id has to be set as the object
    // name for Table() to find it.
    auto* table = new CRoundTable(static_cast<D&>(d), &d);
    table->setObjectName(QString::number(D::kTable));
    table->setMinimumSize(560, 240);
    body->addWidget(table, 1, 1);
    body->setColumnStretch(1, 1);
    body->setRowStretch(1, 1);
    column->addLayout(body, 1);
    auto* note = DialogControl<CZTLStatic>(d, D::kImportNote);
    note->setAlignment(Qt::AlignRight);
    column->addWidget(note);
    column->addLayout(DialogOkCancel(d));
}

}  // namespace

CRoundDialog::CRoundDialog(QWidget* parent) : CZTLDialog(kTemplateId, parent)
{
    static const bool registered = [] {
        RegisterDialogTemplate(kTemplateId, BuildRoundDialog);
        return true;
    }();
    (void)registered;
}

CRoundDialog::~CRoundDialog() = default;

void CRoundDialog::SetContext(CRMComm* comm, const Championship::CRound& round)
{
    m_pComm = comm;
    m_round.CopyFrom(round);
}

CUTF8ListCtrl* CRoundDialog::Table() const { return GetDlgItem<CUTF8ListCtrl>(kTable); }

bool CRoundDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    SetChampionshipDialogHeader(*this, kTitle, kPicture, 10130);
    if (g_pUITheme != nullptr)
        GetDlgItem<CZTLStatic>(kTableCaption)->SetFont(&g_pUITheme->m_pFontBold);
    // Runs once per dialog, so a repeated OnInitDialog does not create a second task list. It has
    // to come before FillTable, whose closing OnSelectionChanged returns early while m_tasks is
    // null and would leave the edit and delete tasks unset.
    if (m_tasks == nullptr) {
        m_images = std::make_unique<CImageList>();
        m_images->Create(LoadResourceImage(EResourceKind::kBitmap, kTaskImages), 16, RGB(255, 0, 255));
        m_tasks = new CZTLTasksControl();
        auto* place = findChild<QWidget*>("tasks place");
        m_tasks->Create(QRect(0, 0, place->width(), 320), place, kTasks);
        // The control gets a plain pointer, so the list is held in m_images for as long as the
        // dialog lives.
        m_tasks->SetImageList(m_images.get());
        m_tasks->SetPicture(kTasksPicture);
        const int group = m_tasks->AddGroup(TranslateKey("lgLabel_Competitor_Tasks"));
        m_tasks->AddTask(group, TranslateKey("lgLabel_Add_a_Competitor"), kAdd, 0, false, true);
        m_tasks->AddTask(group, TranslateKey("lgLabel_Edit_a_Competitor"), kEdit, 1, false, true);
        m_tasks->AddTask(group, TranslateKey("lgLabel_Delete_a_Competitor"), kDelete, 2, false, true);
        m_tasks->OnCommand = [this](int command) { OnCommand(command); };
        m_tasks->show();
    }
    GetDlgItem<CUTF8Edit>(kName)->SetWindowTextUTF8(m_round.name.c_str());
    GetDlgItem<CUTF8Edit>(kDate)->SetWindowTextUTF8(m_round.date.c_str());
    const std::string note = TranslateKey("lgLabel_This_Result_was_added") + ": " + m_round.importdate;
    GetDlgItem<CZTLStatic>(kImportNote)->SetWindowTextUTF8(note.c_str());
    Table()->SetExtendedStyle(LVS_EX_DOUBLEBUFFER | LVS_EX_FULLROWSELECT);
    FillTable();
    return true;
}

void CRoundDialog::FillTable()
{
    CUTF8ListCtrl* table = Table();
    // Redrawing is off while rows and columns are rebuilt, so the half-filled table is not
    // painted. The method has no early return, so the matching SetRedraw(true) is always reached.
    table->SetRedraw(false);
    table->DeleteAllItems();
    // The columns go as well as the rows, since the result columns are added again below. Deleting
    // column 0 moves the others down, so the loop runs until none is left.
    while (table->GetColumnCount() > 0)
        table->DeleteColumn(0);
    // The order has to match the cell numbers 0 to 4 written for each record below, and the number
    // of entries has to match kFixedColumns, where the result columns start.
    const struct {
        const char* key;
        int width;
    } fixed[kFixedColumns] = {{"lgHeader_Pos", 40},
                              {"lgHeader_No", 50},
                              {"lgHeader_First_Name", 130},
                              {"lgHeader_Last_Name", 130},
                              {"lgHeader_Class", 110}};
    int column = 0;
    for (const auto& f : fixed) {
        table->InsertColumnUTF8(column, TranslateKey(f.key).c_str(), LVCFMT_LEFT, f.width, column);
        ++column;
    }
    for (const auto& result : m_round.Results().Items()) {
        // Wide enough for points such as "12.5" and a short result name in the console's font.
        table->InsertColumnUTF8(column, result->name.c_str(), LVCFMT_LEFT, 60, column);
        ++column;
    }
    int row = 0;
    for (const auto& record : m_round.Competitors().Items()) {
        table->InsertItemUTF8(row, record->position.c_str(), -1);
        // The row stores the address of a record that m_round owns. It goes stale when the record
        // is removed, so the table has to be filled again before Selected is used.
        table->SetItemData(row, reinterpret_cast<intptr_t>(record.get()));
        table->SetItemTextUTF8(row, 1, record->no.c_str());
        table->SetItemTextUTF8(row, 2, record->firstname.c_str());
        table->SetItemTextUTF8(row, 3, record->lastname.c_str());
        table->SetItemTextUTF8(row, 4, record->classname.c_str());
        int sub = kFixedColumns;
        for (const auto& result : m_round.Results().Items()) {
            // Looked up by result id, so the points land under the right heading even if the
            // record lacks a row for some results. In a round with two results, a record with 12.5
            // points for the first alone shows "12.5" in column 5 and "--" in column 6.
            const CResultRow* found = record->FindResultRow(result->id);
            char points[32];
            table->SetItemTextUTF8(row, sub++, found != nullptr ? FormatDoubleShort(points, found->points) : "--");
        }
        ++row;
    }
    table->SetRedraw(true);
    // Refilling changes the selection without a mouse or key event, so the tasks are updated by
    // hand.
    OnSelectionChanged();
}

CCompetitor* CRoundDialog::Selected() const
{
    // Starting from -1 finds the first selected row; with none the result is negative and the
    // method returns null.
    const int row = Table()->GetNextSelectedItem(-1);
    return row >= 0 ? reinterpret_cast<CCompetitor*>(Table()->GetItemData(row)) : nullptr;
}

void CRoundDialog::OnSelectionChanged()
{
    if (m_tasks == nullptr)
        return;
    const bool selected = Selected() != nullptr;
    m_tasks->EnableTask(kEdit, selected);
    m_tasks->EnableTask(kDelete, selected);
}

void CRoundDialog::RunEditorFor(CCompetitor* record)
{
    CUTF8EditResultDialog editor(this);
    editor.SetComm(m_pComm);
    // The editor works on the dialog's own copy of the round. A null record makes it add a
    // competitor when it saves.
    editor.SetRound(&m_round, record);
    if (RunEditor(editor) == IDOK)
        m_competitorsChanged = true;
    // Filled again whatever the editor returned, because it also saves a record when the user
    // moves to a neighbour, before any OK.
    FillTable();
}

void CRoundDialog::OnDoubleClick() { RunEditorFor(Selected()); }

void CRoundDialog::OnCommand(int command)
{
    switch (command) {
    case kAdd:
        RunEditorFor(nullptr);
        break;
    case kEdit:
        // The selection is checked again although the task is disabled without one. A null passed
        // on from here would open the editor for adding.
        if (CCompetitor* record = Selected())
            RunEditorFor(record);
        break;
    case kDelete:
        if (CCompetitor* record = Selected()) {
            if (platform::ShowMessageBox(this, TranslateKey("lgMsgGeneral_Delete_the_selected_competitors"),
                                         TranslateKey("lgTitle_Confirm_Competitor_Delete"),
                                         MB_YESNO | MB_ICONQUESTION) != IDYES)
                return;
            // The table still holds the removed record's address at this point, so FillTable
            // follows before anything can ask for the selection.
            m_round.RemoveCompetitor(record);
            m_competitorsChanged = true;
            FillTable();
        }
        break;
    default:
        break;
    }
}

void CRoundDialog::OnOK()
{
    // Both texts are taken as typed, with no check of their form. Cancel does not come through
    // here, so the copy then keeps the name and date it was given.
    m_round.name = GetDlgItem<CUTF8Edit>(kName)->GetWindowTextUTF8();
    m_round.date = GetDlgItem<CUTF8Edit>(kDate)->GetWindowTextUTF8();
    EndDialog(IDOK);
}

}  // namespace ravelo
