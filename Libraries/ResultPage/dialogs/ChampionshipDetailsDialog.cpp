/*
 * Edits the championship given to SetContext, or creates one when none was given. SetContext has
 * to come before OnInitDialog, which fills the lists, copies the championship's fields into the
 * controls and then adapts the visible controls to the chosen valid method. Nothing is written
 * back until OnOK has passed its checks, so a cancelled dialog leaves the championship as it was.
 * A new championship belongs to the dialog until the caller fetches it with TakeCreated.
 */
#include "Libraries/ResultPage/dialogs/ChampionshipDetailsDialog.h"

#include <cstdlib>

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include "Libraries/ResultPage/championship/Championship.h"
#include "Libraries/ResultPage/championship/ChampionshipList.h"
#include "Libraries/ResultPage/dialogs/ChampionshipDialogHeader.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/FramedGroup.h"
#include "framework/kernel/TimeTexts.h"

namespace ravelo {

using Championship::CChampionship;

namespace {

// Joins the number stored in the championship to the language key of its text in the list.
struct SEntry {
    int32_t value;
    const char* key;
};

// In these tables each value must equal its entry's index, without gaps. SelectPosition uses the
// stored value as an index, while OnOK reads most lists back through the item data, so a reordered
// table would show one choice and save another.
const SEntry kSortEntries[] = {{0, "lgCombo_MostPoints"}, {1, "lgCombo_LessPoints"}};
const SEntry kTieEntries[] = {{0, "lgCombo_Most_Runs_Won"},        {1, "lgCombo_Most_Rounds_Won"},
                              {2, "lgCombo_Result_of_Last_Run"},   {3, "lgCombo_Result_of_Last_Round"},
                              {4, "lgCombo_Points_of_All_Rounds"}, {5, "lgCombo_Points_of_Last_Round"},
                              {6, "lgCombo_Points_of_Last_Run"}};
// OnValidMethodChanged relies on this order too: it takes index 0 as "everything counts" and
// compares the index with kValidRuns.
const SEntry kValidEntries[] = {{0, "lgCombo_AllValid"}, {1, "lgCombo_Valid_Runs"}, {2, "lgCombo_Valid_Events"}};
const SEntry kIdentifierEntries[] = {
    {0, "lgCombo_GroupCar"}, {1, "lgCombo_GroupCarClass"}, {2, "lgCombo_GroupDriverRegistration"}, {3, "lgCombo_Name"}};
const SEntry kLayoutEntries[] = {{0, "lgCombo_EventTotals"}, {1, "lgCombo_RunTotals"}, {2, "lgCombo_EventRunTotals"}};

// The table is passed by reference to an array, so its length N comes from the type and a new
// entry needs no count changed.
template <size_t N>
void Fill(CUTF8ComboBox& combo, const SEntry (&entries)[N])
{
    // Clearing the list and adding its first item both move the current index. Blocked signals
    // keep a refill from running OnValidMethodChanged before the fields have their values.
    combo.blockSignals(true);
    combo.clear();
    for (const SEntry& entry : entries) {
        const int index = combo.AddStringUTF8(TranslateKey(entry.key).c_str());
        combo.SetItemData(index, entry.value);
    }
    combo.blockSignals(false);
}

// The entry at the stored value's position; none for a value outside the list.
void SelectPosition(CUTF8ComboBox& combo, int32_t value)
{
    // The tie list has 7 entries: a stored 6 selects the last one and a stored 7 clears the
    // selection, after which OnOK keeps the dialog open until the user picks an entry.
    combo.setCurrentIndex(value >= 0 && value < combo.count() ? value : -1);
}

// A label gets id -1 unless code has to find it again later.
void AddRow(CZTLDialog& d, QGridLayout& grid, int row, const char* label, QWidget* control, int labelId = -1)
{
    grid.addWidget(DialogControl<CZTLStatic>(d, labelId, label), row, 0);
    grid.addWidget(control, row, 1);
}

void BuildDetailsDialog(CZTLDialog& d)
{
    using D = CChampionshipDetailsDialog;
    d.setWindowTitle(QStringLiteral("lgTitle_Championship_Details"));
    d.setMinimumWidth(460);
    auto* column = new QVBoxLayout(&d);
    column->addLayout(ChampionshipDialogHeader(d, D::kTitle, "lgLabel_Championship_Wizard", D::kSubtitle,
                                               "lgLabel_Championship_Wizard_Special", D::kPicture));
    auto* layout = new QGridLayout();
    column->addLayout(layout);

    auto* general = new QGridLayout();
    AddRow(d, *general, 0, "lgLabel_Championship_Name:", DialogControl<CUTF8Edit>(d, D::kName));
    AddRow(d, *general, 1, "lgLabel_Season:", DialogControl<CUTF8Edit>(d, D::kSeason));
    AddRow(d, *general, 2, "lgLabel_Sort_Method:", DialogControl<CUTF8ComboBox>(d, D::kSort));
    AddRow(d, *general, 3, "lgLabel_Tie_Solver:", DialogControl<CUTF8ComboBox>(d, D::kTie));
    AddRow(d, *general, 4, "lgLabel_Valid_Results:", DialogControl<CUTF8ComboBox>(d, D::kValid));
    auto* count = new QHBoxLayout();
    auto* countEdit = DialogControl<CUTF8Edit>(d, D::kCount);
    countEdit->setFixedWidth(60);
    auto* spin = DialogControl<QSpinBox>(d, D::kCountSpin);
    // Must come before the connection below: the minimum of 1 lifts the box's initial 0 to 1, and
    // that change would otherwise write a 1 into the edit.
    spin->setRange(1, 100);
    // Narrow enough to leave little more than the arrows, as the number is shown in the edit
    // beside it.
    spin->setFixedWidth(18);
    spin->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    // The arrows step the edit's number; the edit holds the value.
    QObject::connect(spin, &QSpinBox::valueChanged, countEdit,
                     [countEdit](int value) { countEdit->setText(QString::number(value)); });
    count->addWidget(countEdit);
    count->addWidget(spin);
    count->addStretch();
    general->addLayout(count, 5, 1);
    // Added by hand and not through AddRow, since the row holds two controls. The label has an id
    // of its own because OnValidMethodChanged hides it together with the edit and the arrows.
    general->addWidget(DialogControl<CZTLStatic>(d, D::kCountLabel, "lgLabel_Valid_Count:"), 5, 0);
    general->addWidget(DialogControl<QCheckBox>(d, D::kDqAsZero, "lgobsLabel_DQ_Counts_As_Zero"), 6, 1);
    general->setColumnStretch(1, 1);
    FramedGroup(d, *layout, 0, -1, "lgLabel_General", general);

    auto* advanced = new QGridLayout();
    AddRow(d, *advanced, 0, "lgLabel_Unique_Identifier:", DialogControl<CUTF8ComboBox>(d, D::kIdentifier));
    advanced->setColumnStretch(1, 1);
    FramedGroup(d, *layout, 1, -1, "lgLabel_Advanced", advanced);

    // The layout is chosen in the display options; the list stays hidden here.
    auto* hiddenGroup = DialogControl<QGroupBox>(d, -1, "lgLabel_Display_Options");
    auto* hiddenLabel = DialogControl<CZTLStatic>(d, -1, "lgLabel_Select_Layout:");
    // Created although hidden: FillLists, ShowChampionship and OnOK look it up by its id, and it
    // carries the view mode through the dialog.
    auto* layoutList = DialogControl<CUTF8ComboBox>(d, D::kLayout);
    for (QWidget* hidden :
         {static_cast<QWidget*>(hiddenGroup), static_cast<QWidget*>(hiddenLabel), static_cast<QWidget*>(layoutList)})
        hidden->hide();
    auto* back = DialogControl<CUTF8Button>(d, 10049, "lgButton_Wiz_Back");
    back->setEnabled(false);
    back->hide();
    column->addLayout(DialogOkCancel(d));
}

}  // namespace

CChampionshipDetailsDialog::CChampionshipDetailsDialog(QWidget* parent) : CZTLDialog(kTemplateId, parent)
{
    // A local static is initialised once, so the template is registered by the first dialog
    // constructed and not again by later ones.
    static const bool registered = [] {
        RegisterDialogTemplate(kTemplateId, BuildDetailsDialog);
        return true;
    }();
    (void)registered;
}

// Defined here, where CChampionship is a complete type, which the unique_ptr in m_created needs to
// delete its object.
CChampionshipDetailsDialog::~CChampionshipDetailsDialog() = default;

void CChampionshipDetailsDialog::SetContext(Championship::CChampionshipList* list, CChampionship* championship)
{
    m_pList = list;
    m_pChampionship = championship;
    // True if the list holds this very object under its id. OnOK then looks it up again by id,
    // while a championship outside the list is used through the pointer, so the caller must keep
    // that one alive while the dialog is open.
    m_listed = championship != nullptr && list != nullptr && list->FindById(championship->entityId) == championship;
    m_listedId = championship != nullptr ? championship->entityId : -1;
}

// Hands over the ownership, so a second call returns null, as does a call after a cancelled dialog
// or after an edit of an existing championship. The pointer in m_pChampionship stays but does not
// own the object.
std::unique_ptr<CChampionship> CChampionshipDetailsDialog::TakeCreated() { return std::move(m_created); }

bool CChampionshipDetailsDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    GetDlgItem<QLineEdit>(kName)->setMaxLength(kTextLimit);
    GetDlgItem<QLineEdit>(kSeason)->setMaxLength(kTextLimit);
    // ShowChampionship sets this box just for an existing championship, so a new one depends on
    // the reset here.
    GetDlgItem<QCheckBox>(kDqAsZero)->setChecked(false);
    // The lists must be filled first, since ShowChampionship selects by position and an empty list
    // would end up without a selection.
    FillLists();
    ShowChampionship();
    // Keeps a second initialisation of the same dialog from connecting the handler again, which
    // would run it twice per change.
    if (!m_wired)
        QObject::connect(GetDlgItem<QComboBox>(kValid), &QComboBox::currentIndexChanged, this,
                         [this] { OnValidMethodChanged(); });
    m_wired = true;
    // Called directly because the selection was made with signals blocked, so no signal has
    // adapted the controls yet.
    OnValidMethodChanged();
    return false;
}

void CChampionshipDetailsDialog::FillLists()
{
    Fill(*GetDlgItem<CUTF8ComboBox>(kSort), kSortEntries);
    Fill(*GetDlgItem<CUTF8ComboBox>(kTie), kTieEntries);
    Fill(*GetDlgItem<CUTF8ComboBox>(kValid), kValidEntries);
    Fill(*GetDlgItem<CUTF8ComboBox>(kIdentifier), kIdentifierEntries);
    Fill(*GetDlgItem<CUTF8ComboBox>(kLayout), kLayoutEntries);
}

void CChampionshipDetailsDialog::ShowChampionship()
{
    auto* valid = GetDlgItem<CUTF8ComboBox>(kValid);
    // Silent until the count and the check box are filled as well; OnInitDialog then runs the
    // handler once for the finished state.
    valid->blockSignals(true);
    if (m_pChampionship != nullptr) {
        SetChampionshipDialogHeader(*this, kTitle, kPicture, 10119);
        GetDlgItem<CUTF8Edit>(kName)->SetWindowTextUTF8(m_pChampionship->name.c_str());
        GetDlgItem<CUTF8Edit>(kSeason)->SetWindowTextUTF8(m_pChampionship->season.c_str());
        SelectPosition(*GetDlgItem<CUTF8ComboBox>(kSort), m_pChampionship->sort);
        SelectPosition(*GetDlgItem<CUTF8ComboBox>(kIdentifier), m_pChampionship->duplicate);
        SelectPosition(*GetDlgItem<CUTF8ComboBox>(kTie), m_pChampionship->tie);
        SelectPosition(*valid, m_pChampionship->validmethod);
        SelectPosition(*GetDlgItem<CUTF8ComboBox>(kLayout), m_pChampionship->viewmode);
        GetDlgItem<QLineEdit>(kCount)->setText(QString::number(m_pChampionship->validcount));
        // Holds for the valid runs method alone: under another method OnValidMethodChanged clears
        // the tick right afterwards, and OnOK then stores false.
        GetDlgItem<QCheckBox>(kDqAsZero)->setChecked(m_pChampionship->dqaszero);
    } else {
        SetChampionshipDialogHeader(*this, kTitle, kPicture, 10120);
        GetDlgItem<CUTF8Edit>(kName)->SetWindowTextUTF8(TranslateKey("lgLabel_a_New_Championship").c_str());
        // A four-digit year and its terminator take 5 of the 16 bytes.
        char year[16];
        GetDlgItem<CUTF8Edit>(kSeason)->SetWindowTextUTF8(FormatCurrentTime(year, sizeof year, "%Y", true));
        // The defaults are enumerators used as list positions, which works because the tables hold
        // each value at its own index.
        SelectPosition(*GetDlgItem<CUTF8ComboBox>(kIdentifier), CChampionship::kDuplicateNoClass);
        SelectPosition(*GetDlgItem<CUTF8ComboBox>(kSort), CChampionship::kMostPoints);
        SelectPosition(*valid, CChampionship::kValidAll);
        SelectPosition(*GetDlgItem<CUTF8ComboBox>(kTie), CChampionship::kMostRunsWon);
        SelectPosition(*GetDlgItem<CUTF8ComboBox>(kLayout), CChampionship::kViewRunEvent);
    }
    valid->blockSignals(false);
}

void CChampionshipDetailsDialog::OnValidMethodChanged()
{
    const int selection = GetDlgItem<QComboBox>(kValid)->currentIndex();
    // False for index 0 and also for -1, so without a selection the count controls stay hidden.
    const bool counting = selection > 0;
    auto* count = GetDlgItem<QLineEdit>(kCount);
    for (int id : {kCount, kCountLabel, kCountSpin})
        GetDlgItem(id)->setVisible(counting);
    if (counting) {
        // With the old number selected, the first digit typed replaces it.
        count->setFocus();
        count->selectAll();
    }
    auto* dq = GetDlgItem<QCheckBox>(kDqAsZero);
    // The option applies to single runs. It is unticked when hidden, so that OnOK does not store a
    // setting the user cannot see; switching to another method and back therefore loses the tick.
    dq->setVisible(selection == CChampionship::kValidRuns);
    if (selection != CChampionship::kValidRuns)
        dq->setChecked(false);
}

void CChampionshipDetailsDialog::OnOK()
{
    const std::string name = GetDlgItem<CUTF8Edit>(kName)->GetWindowTextUTF8();
    // A championship needs a name, so the dialog stays open without one.
    if (name.empty())
        return;
    auto* sort = GetDlgItem<CUTF8ComboBox>(kSort);
    auto* tie = GetDlgItem<CUTF8ComboBox>(kTie);
    auto* valid = GetDlgItem<CUTF8ComboBox>(kValid);
    auto* identifier = GetDlgItem<CUTF8ComboBox>(kIdentifier);
    // A list without a selection keeps the dialog open; nothing is created or changed before.
    for (const CUTF8ComboBox* list : {sort, tie, valid, identifier})
        if (list->GetCurSel() < 0)
            return;
    // A listed championship may have been read anew or deleted while the dialog was open, which
    // leaves the old pointer dangling. The id finds the present object; if there is none, the
    // dialog ends as cancelled and the input is dropped.
    if (m_listed) {
        m_pChampionship = m_pList->FindById(m_listedId);
        if (m_pChampionship == nullptr) {
            EndDialog(IDCANCEL);
            return;
        }
    }
    // Reached with null just when SetContext was given no championship. The new object is created
    // after the checks above, so a refused OK leaves none behind.
    if (m_pChampionship == nullptr) {
        m_created = m_pList->NewChampionship();
        m_pChampionship = m_created.get();
    }
    CChampionship& c = *m_pChampionship;
    c.name = name;
    c.season = GetDlgItem<CUTF8Edit>(kSeason)->GetWindowTextUTF8();
    c.sort = static_cast<int32_t>(sort->GetItemData(sort->GetCurSel()));
    c.tie = static_cast<int32_t>(tie->GetItemData(tie->GetCurSel()));
    c.validmethod = static_cast<int32_t>(valid->GetItemData(valid->GetCurSel()));
    // Reads the leading number: "8 runs" gives 8, and an empty or non-numeric text gives 0. The
    // count is stored even when the method hides its edit.
    c.validcount =
        static_cast<int32_t>(std::strtol(GetDlgItem<CUTF8Edit>(kCount)->GetWindowTextUTF8().c_str(), nullptr, 10));
    c.dqaszero = GetDlgItem<QCheckBox>(kDqAsZero)->isChecked();
    // A stored layout outside the list stays as it is.
    if (const int layout = GetDlgItem<CUTF8ComboBox>(kLayout)->GetCurSel(); layout >= 0)
        c.viewmode = layout;
    // The item data is read by the index checked above, so it belongs to a real entry.
    c.duplicate = static_cast<int32_t>(identifier->GetItemData(identifier->GetCurSel()));
    EndDialog(IDOK);
}

}  // namespace ravelo
