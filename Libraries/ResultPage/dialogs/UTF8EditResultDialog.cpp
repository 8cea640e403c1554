/*
 * Edits one competitor's data and the points and positions for the results of a round, or adds a
 * new competitor. SetRound has to be called before the dialog opens; a null record there means
 * adding. ShowCompetitor copies the record into the controls and SaveCompetitor writes them back
 * into the round, which happens on OK and also on each move to a neighbour. The lines are matched
 * to the round's results by index, and at most kLines of them are shown and saved.
 */
#include "Libraries/ResultPage/dialogs/UTF8EditResultDialog.h"

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>

#include <QGridLayout>
#include <QVBoxLayout>

#include "Libraries/ResultPage/championship/Round.h"
#include "Libraries/ResultPage/dialogs/ChampionshipDialogHeader.h"
#include "console/controls/FramedGroup.h"
#include "console/controls/ZTLButton.h"
#include "framework/data/BaseCompetitor.h"
#include "framework/kernel/TextConversion.h"
#include "framework/views/RMComm.h"

namespace ravelo {

using Championship::CCompetitor;
using Championship::CResult;
using Championship::CResultRow;

namespace {

constexpr uint32_t kCompetitorDatabase = 0x80000000u;
// A position field with this text leaves the stored position as it is when saving, whereas an
// empty field clears it.
constexpr const char* kPositionUnchanged = "?";

void BuildEditResultDialog(CZTLDialog& d)
{
    using D = CUTF8EditResultDialog;
    d.setWindowTitle(QStringLiteral("lgTitle_Edit_Competitor_Result"));
    d.setMinimumWidth(500);
    auto* column = new QVBoxLayout(&d);
    column->addLayout(ChampionshipDialogHeader(d, D::kTitle, "lgLabel_Edit_Points", 0, nullptr, D::kPicture));
    auto* layout = new QGridLayout();
    column->addLayout(layout);

    auto* fields = new QGridLayout();
    // The order gives the grid rows. Only the class gets a combo box, which the loop below picks
    // out by id.
    const struct {
        const char* label;
        int id;
    } rows[] = {{"lgHeader_Number:", D::kNumber},
                {"lgLabel_Class:", D::kClass},
                {"lgLabel_First_Name:", D::kFirstName},
                {"lgLabel_Last_Name:", D::kLastName}};
    int line = 0;
    for (const auto& row : rows) {
        fields->addWidget(DialogControl<CZTLStatic>(d, -1, row.label), line, 0);
        QWidget* control = nullptr;
        if (row.id == D::kClass) {
            auto* combo = DialogControl<CUTF8ComboBox>(d, row.id);
            // A class that is not in the list can be typed. NoInsert keeps Enter from adding the
            // typed text to the list.
            combo->setEditable(true);
            combo->setInsertPolicy(QComboBox::NoInsert);
            control = combo;
        } else {
            control = DialogControl<CUTF8Edit>(d, row.id);
        }
        fields->addWidget(control, line++, 1);
    }
    fields->setColumnStretch(1, 1);
    FramedGroup(d, *layout, 0, 10059, "lgLabel_Competitor", fields);

    auto* results = new QGridLayout();
    results->addWidget(DialogControl<CZTLStatic>(d, 10077, "lgLabel_Points"), 0, 1);
    results->addWidget(DialogControl<CZTLStatic>(d, 10084, "lgHeader_Pos"), 0, 2);
    // The captions take grid row 0, so line n stands in row n + 1. All kLines lines are created
    // here because the builder does not know the round; OnInitDialog hides the surplus.
    for (int n = 0; n < D::kLines; ++n) {
        results->addWidget(DialogControl<CZTLStatic>(d, D::kLineName[n]), n + 1, 0);
        auto* points = DialogControl<CUTF8Edit>(d, D::kLinePoints[n]);
        points->setFixedWidth(90);
        results->addWidget(points, n + 1, 1);
        auto* position = DialogControl<CUTF8Edit>(d, D::kLinePosition[n]);
        position->setFixedWidth(60);
        results->addWidget(position, n + 1, 2);
    }
    results->setColumnStretch(0, 1);
    FramedGroup(d, *layout, 1, 10086, "lgLabel_Result", results);

    auto* buttons = new QHBoxLayout();
    auto* previous = DialogControl<CZTLButton>(d, D::kPrevious, "lgButton_Previous");
    auto* next = DialogControl<CZTLButton>(d, D::kNext, "lgButton_Next");
    // The dialog is the context object, so Qt drops the connection when the dialog is destroyed.
    QObject::connect(previous, &QPushButton::clicked, &d, [&d] { static_cast<D&>(d).OnPrevious(); });
    QObject::connect(next, &QPushButton::clicked, &d, [&d] { static_cast<D&>(d).OnNext(); });
    buttons->addWidget(previous);
    buttons->addWidget(next);
    buttons->addLayout(DialogOkCancel(d), 1);
    column->addLayout(buttons);
}

}  // namespace

CUTF8EditResultDialog::CUTF8EditResultDialog(QWidget* parent) : CZTLDialog(kTemplateId, parent)
{
    static const bool registered = [] {
        RegisterDialogTemplate(kTemplateId, BuildEditResultDialog);
        return true;
    }();
    (void)registered;
}

void CUTF8EditResultDialog::SetRound(Championship::CRound* round, CCompetitor* record)
{
    // Both pointers are kept, not copied, so the round has to outlive the dialog. Edits go
    // straight into it.
    m_pRound = round;
    m_pRecord = record;
}

bool CUTF8EditResultDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    // Comes before ShowCompetitor because filling a combo box can change its edit text; in the
    // opposite order the record's class could be replaced by a list entry.
    FillClasses();
    if (g_pUITheme != nullptr)
        for (int id : {10084, 10077, 10059, 10086})
            if (auto* caption = GetDlgItem<CZTLStatic>(id))
                caption->SetFont(&g_pUITheme->m_pFontNormal);
    ShowCompetitor();
    for (int n = 0; n < kLines; ++n) {
        const CResult* result = m_pRound->GetResult(n);
        for (int id : {kLineName[n], kLinePoints[n], kLinePosition[n]})
            GetDlgItem(id)->setVisible(result != nullptr);
        if (result != nullptr)
            GetDlgItem<CZTLStatic>(kLineName[n])->SetWindowTextUTF8(result->name.c_str());
    }
    return true;
}

void CUTF8EditResultDialog::FillClasses()
{
    auto* combo = GetDlgItem<CUTF8ComboBox>(kClass);
    combo->clear();
    // Without a client the list stays empty, but a class can still be typed.
    if (m_pComm == nullptr)
        return;
    std::set<std::string> classes;  // sorted, each once
    for (CBaseCompetitor* c = m_pComm->GetFirstCompetitor(kCompetitorDatabase); c != nullptr;
         c = m_pComm->GetNextCompetitor(kCompetitorDatabase))
        if (!c->IsHidden() && !c->GetClass().empty())
            classes.insert(c->GetClass());
    for (const std::string& text : classes)
        combo->AddStringUTF8(text.c_str());
}

void CUTF8EditResultDialog::ShowCompetitor()
{
    SetChampionshipDialogHeader(*this, kTitle, kPicture, m_pRecord != nullptr ? 10122 : 10123);
    // Stands in for the missing record when adding, so the code below blanks the fields without a
    // case of its own.
    const CCompetitor empty;
    const CCompetitor& record = m_pRecord != nullptr ? *m_pRecord : empty;
    GetDlgItem<CUTF8Edit>(kNumber)->SetWindowTextUTF8(record.no.c_str());
    GetDlgItem<CUTF8Edit>(kFirstName)->SetWindowTextUTF8(record.firstname.c_str());
    GetDlgItem<CUTF8Edit>(kLastName)->SetWindowTextUTF8(record.lastname.c_str());
    GetDlgItem<CUTF8ComboBox>(kClass)->setEditText(Utf8ToQString(record.classname));
    for (int n = 0; n < kLines; ++n) {
        const CResult* result = m_pRound->GetResult(n);
        // A result without a row in this record shows two empty fields, which differs from a row
        // that holds 0 points.
        const CResultRow* row = result != nullptr ? record.FindResultRow(result->id) : nullptr;
        char points[32];
        GetDlgItem<CUTF8Edit>(kLinePoints[n])
            ->SetWindowTextUTF8(row != nullptr ? FormatDoubleShort(points, row->points) : "");
        GetDlgItem<CUTF8Edit>(kLinePosition[n])->SetWindowTextUTF8(row != nullptr ? row->position.c_str() : "");
    }
    // A competitor being added is not in the round yet and has no neighbours, so both buttons are
    // disabled for it, as they are at either end of the round.
    GetDlgItem(kNext)->setEnabled(m_pRecord != nullptr && m_pRound->GetNextCompetitor(m_pRecord) != nullptr);
    GetDlgItem(kPrevious)->setEnabled(m_pRecord != nullptr && m_pRound->GetPreviousCompetitor(m_pRecord) != nullptr);
}

void CUTF8EditResultDialog::SaveCompetitor()
{
    // The new record is created only when saving, so cancelling an add leaves no blank competitor
    // in the round. Keeping it in m_pRecord makes another save change the same record and not add
    // one more.
    if (m_pRecord == nullptr)
        m_pRecord = m_pRound->AddCompetitor();
    CCompetitor& record = *m_pRecord;
    record.no = GetDlgItem<CUTF8Edit>(kNumber)->GetWindowTextUTF8();
    record.firstname = GetDlgItem<CUTF8Edit>(kFirstName)->GetWindowTextUTF8();
    record.lastname = GetDlgItem<CUTF8Edit>(kLastName)->GetWindowTextUTF8();
    std::string classname;
    GetDlgItem<CUTF8ComboBox>(kClass)->GetWindowTextUTF8(classname);
    record.classname = classname;
    for (int n = 0; n < kLines; ++n) {
        const CResult* result = m_pRound->GetResult(n);
        // The results are numbered without gaps, so the first null ends the loop.
        if (result == nullptr)
            break;
        // A row is made for each shown result even when its fields are blank. Such a result then
        // has 0 points and is no longer missing.
        CResultRow* row = record.GetOrAddResultRow(result->id);
        // "inf" and "nan" are no points either.
        const double points = std::strtod(GetDlgItem<CUTF8Edit>(kLinePoints[n])->GetWindowTextUTF8().c_str(), nullptr);
        // A number too large for a double comes back as infinity and is stored as 0 as well.
        row->points = std::isfinite(points) ? points : 0.0;
        const std::string position = GetDlgItem<CUTF8Edit>(kLinePosition[n])->GetWindowTextUTF8();
        if (position != kPositionUnchanged)
            row->position = position;
    }
    // With one result the round's place is that result's place, so it is not left empty.
    if (m_pRound->GetResultCount() == 1) {
        // With several results record.position keeps its value, because this dialog has no field
        // for the place in the whole round.
        const std::string position = GetDlgItem<CUTF8Edit>(kLinePosition[0])->GetWindowTextUTF8();
        if (position != kPositionUnchanged)
            record.position = position;
    }
}

void CUTF8EditResultDialog::MoveTo(CCompetitor* record)
{
    // Without a neighbour nothing happens, and the fields are not saved either.
    if (record == nullptr)
        return;
    // Saving has to come before m_pRecord changes, because it writes the fields into the record
    // m_pRecord points to; afterwards they would overwrite the neighbour. What is saved here stays
    // in the round even if the dialog is cancelled later.
    SaveCompetitor();
    m_pRecord = record;
    ShowCompetitor();
}

void CUTF8EditResultDialog::OnNext()
{
    // While adding there is no record to start from. The check also means that MoveTo only saves
    // existing records and adds none during a move.
    if (m_pRecord != nullptr)
        MoveTo(m_pRound->GetNextCompetitor(m_pRecord));
}

void CUTF8EditResultDialog::OnPrevious()
{
    if (m_pRecord != nullptr)
        MoveTo(m_pRound->GetPreviousCompetitor(m_pRecord));
}

void CUTF8EditResultDialog::OnOK()
{
    // Saved before the dialog ends, so the caller finds the round up to date when it sees IDOK.
    SaveCompetitor();
    EndDialog(IDOK);
}

}  // namespace ravelo
