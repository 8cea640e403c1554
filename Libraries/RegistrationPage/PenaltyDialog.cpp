/*
 * Edits the corrections of one competitor after another, taken from a queue of ids. OnInitDialog
 * blanks the fields and attaches to the run's results view; once the view has the row of the first
 * competitor in the queue, LoadCompetitor shows the result without its corrections ("before") and
 * with them ("after"). The user edits the "after" side, and Save stores the differences as the new
 * corrections. OnNext drops the front of the queue and loads the next one, while a successful OK,
 * or Cancel, empties it. m_loaded is true only while the fields hold a competitor's result, and
 * Save refuses without it.
 */
#include "Libraries/RegistrationPage/PenaltyDialog.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QPixmap>
#include <QValidator>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "Libraries/RegistrationPage/NextOkCancel.h"
#include "Libraries/RegistrationPage/PenaltiesDialog.h"
#include "console/controls/UITheme.h"
#include "console/controls/ZTLDateTimeCtrl.h"
#include "console/resources/Resources.h"
#include "framework/data/BaseCompetitor.h"
#include "framework/data/BaseRun.h"
#include "framework/data/ModifyCompetitor.h"
#include "framework/kernel/Languages.h"
#include "framework/kernel/Package.h"
#include "framework/views/RMComm.h"
#include "framework/views/TTView.h"
#include "framework/views/TTViewCell.h"
#include "framework/views/TTViewRow.h"

namespace ravelo {

namespace {

// Marks a missing time in stored corrections and in view cells alike. It has to become 0 before
// any subtraction, or the difference would be meaningless or overflow.
constexpr int64_t kNoTime = 0x7FFFFFFFFFFFFFFF;

std::string Translate(const std::string& key) { return g_pLanguages != nullptr ? g_pLanguages->Translate(key) : key; }

std::string PointsText(double value)
{
    // Takes a signed value, unlike the list's formatter. A fraction of up to 0.0001 counts as
    // none, so 3.00005 is shown as "3".
    char text[64];
    // The form follows the magnitude's fraction: -1.5 is "-1.5", not rounded to "-2".
    std::snprintf(text, sizeof text, std::fabs(std::fmod(value, 1.0)) > 0.0001 ? "%g" : "%0.0lf", value);
    return text;
}

void BuildTemplate(CZTLDialog& d)
{
    using D = CPenaltyDialog;
    d.setWindowTitle("lgTitle_Correction");
    auto* column = new QVBoxLayout(&d);
    auto* header = new QHBoxLayout();
    auto* picture = DialogControl<QLabel>(d, D::kPicture);
    picture->setFixedSize(32, 32);
    header->addWidget(picture);
    auto* texts = new QVBoxLayout();
    texts->addWidget(DialogControl<CUTF8Static>(d, D::kTitle));
    texts->addWidget(DialogControl<CUTF8Static>(d, D::kInfo, "lgLabel_Penalty_Info"));
    header->addLayout(texts, 1);
    column->addLayout(header);
    auto* grid = new QGridLayout();
    // Each entry makes one grid row: label, result before, arrow, result after and the correction.
    // The time flag picks a time control over a plain edit, and the rest of the code has to fetch
    // the control by that same type.
    const struct {
        const char* label;
        int before;
        int after;
        int correction;
        bool time;
    } rows[] = {
        {"lgLabel_Total_Time:", D::kTotalBefore, D::kTotalAfter, D::kTotalLabel, true},
        {"lgLabel_Laps:", D::kLapsBefore, D::kLapsAfter, D::kLapsLabel, false},
        {"lgLabel_Best_Laptime:", D::kBestBefore, D::kBestAfter, D::kBestLabel, true},
        {"lgLabel_Points:", D::kPointsBefore, D::kPointsAfter, D::kPointsLabel, false},
    };
    int at = 0;
    for (const auto& row : rows) {
        grid->addWidget(DialogControl<CUTF8Static>(d, -1, row.label), at, 0);
        QWidget* before = row.time ? static_cast<QWidget*>(DialogControl<CZTLDateTimeCtrl>(d, row.before))
                                   : DialogControl<CUTF8Edit>(d, row.before);
        QWidget* after = row.time ? static_cast<QWidget*>(DialogControl<CZTLDateTimeCtrl>(d, row.after))
                                  : DialogControl<CUTF8Edit>(d, row.after);
        before->setMinimumWidth(130);
        after->setMinimumWidth(130);
        // The "before" value is for reading only, but Save still uses it as the base of the
        // difference.
        before->setEnabled(false);
        grid->addWidget(before, at, 1);
        // The row number is also the offset of the arrow's id: the four rows use kFirstArrow + 0
        // to + 3 and the position row below uses + 4. The ids must therefore be consecutive.
        grid->addWidget(DialogControl<QLabel>(d, D::kFirstArrow + at), at, 2);
        grid->addWidget(after, at, 3);
        auto* correction = DialogControl<CUTF8Static>(d, row.correction);
        correction->setMinimumWidth(130);
        grid->addWidget(correction, at, 4);
        ++at;
    }
    grid->addWidget(DialogControl<QCheckBox>(d, D::kCorrectPosition, "lgLabel_Correct_Position"), at, 0, 1, 3);
    grid->addWidget(DialogControl<QLabel>(d, D::kFirstArrow + at), at, 2);
    grid->addWidget(DialogControl<CUTF8Edit>(d, D::kPosition), at++, 3);
    grid->addWidget(DialogControl<CUTF8Static>(d, -1, "lgLabel_Comment:"), at, 0);
    grid->addWidget(DialogControl<CUTF8Edit>(d, D::kComment), at++, 1, 1, 4);
    column->addLayout(grid);
    auto* note = DialogControl<CUTF8Static>(d, -1, "lgLabel_Position_Penalty_Note");
    note->setWordWrap(true);
    column->addWidget(note);
    // The template argument has to be the dialog's real type, because DialogNextOkCancel casts to
    // it unchecked to reach OnNext, OnOK and OnCancel.
    column->addLayout(DialogNextOkCancel<CPenaltyDialog>(d, D::kNext));
}

const bool kRegistered = (RegisterDialogTemplate(CPenaltyDialog::kTemplateId, BuildTemplate), true);

// "+2" becomes "(+2)", while the text for no correction stays bare. It is recognised by its
// translation, so the format functions must return exactly that text.
std::string Bracketed(const std::string& form)
{
    return form == Translate("lgLabel_NoCorrection") ? form : "(" + form + ")";
}

// A column index below 0, a missing cell and the column's own "none" value all come out as 0, so
// the caller can calculate with the result directly.
int64_t CellInt64(const CTTViewRow& row, int column, int64_t none)
{
    const CTTViewCell* cell = column >= 0 ? row.GetCell(column) : nullptr;
    const int64_t value = cell != nullptr ? cell->GetInt64() : none;
    return value == none ? 0 : value;
}

// Laps and positions are integer cells, which answer GetInt and not GetInt64.
int64_t CellCount(const CTTViewRow& row, int column, int64_t none)
{
    // The "none" value depends on the column: the laps are read with 65535 and the position with
    // -1, and a cell holding that value is shown as 0.
    const CTTViewCell* cell = column >= 0 ? row.GetCell(column) : nullptr;
    const int64_t value = cell != nullptr ? cell->GetInt() : none;
    return value == none ? 0 : value;
}

}  // namespace

CPenaltyDialog::CPenaltyDialog(QWidget* parent) : CZTLDialog(kTemplateId, parent)
{
    (void)kRegistered;
    InitialiseEveryOpen();
}

CPenaltyDialog::~CPenaltyDialog() { LeaveView(); }

// Competitors are edited in the order they are queued. An id already waiting, or on show at the
// front, is not added again.
void CPenaltyDialog::QueueCompetitor(uint32_t competitorId)
{
    if (std::find(m_queue.begin(), m_queue.end(), competitorId) == m_queue.end())
        m_queue.push_back(competitorId);
}

// May be called at any time, also twice in a row, since the pointer is cleared after the detach.
// The destructor, done and each new opening rely on this.
void CPenaltyDialog::LeaveView()
{
    if (m_view != nullptr)
        DetachView(m_view);
    m_view = nullptr;
}

void CPenaltyDialog::Wire()
{
    m_wired = true;
    // textChanged also fires when the code itself sets a text, so the labels are worked out
    // several times while LoadCompetitor fills the fields.
    for (const int id : {kLapsAfter, kPointsAfter, kPosition})
        QObject::connect(GetDlgItem<QLineEdit>(id), &QLineEdit::textChanged, this,
                         [this] { UpdateCorrectionLabels(); });
    for (const int id : {kTotalAfter, kBestAfter})
        QObject::connect(GetDlgItem<CZTLDateTimeCtrl>(id), &CZTLDateTimeCtrl::DateTimeChanged, this,
                         [this] { UpdateCorrectionLabels(); });
    QObject::connect(GetDlgItem<QCheckBox>(kCorrectPosition), &QCheckBox::toggled, this,
                     [this](bool on) { GetDlgItem<QWidget>(kPosition)->setEnabled(on); });
}

bool CPenaltyDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    // OnInitDialog can run again for a later opening of the same dialog. Connecting again would
    // make each edit run its slot twice.
    if (!m_wired)
        Wire();
    // Blocks Save until this opening has loaded a row of its own.
    m_loaded = false;
    // With -1 the cell helpers answer 0, so a column left over from an earlier view cannot be read
    // by mistake.
    m_totalColumn = m_lapsColumn = m_bestColumn = m_pointsColumn = m_positionColumn = -1;
    const int decimals = TimeDecimals[0].load();
    for (const int id : {kTotalBefore, kTotalAfter})
        GetDlgItem<CZTLDateTimeCtrl>(id)->SetFormat(true, true, true, decimals);
    for (const int id : {kBestBefore, kBestAfter})
        GetDlgItem<CZTLDateTimeCtrl>(id)->SetFormat(false, true, true, decimals);
    for (const int id : {kLapsBefore, kLapsAfter})
        GetDlgItem<QLineEdit>(id)->setMaxLength(4);
    for (const int id : {kPointsBefore, kPointsAfter})
        GetDlgItem<QLineEdit>(id)->setMaxLength(6);
    // The validators belong to the dialog and are made once; the laps edit is tested on behalf of
    // all three. Without the test each opening would add another set that lives as long as the
    // dialog.
    if (GetDlgItem<QLineEdit>(kLapsAfter)->validator() == nullptr) {
        GetDlgItem<QLineEdit>(kLapsAfter)->setValidator(new QIntValidator(0, 9999, this));
        // Points are read back with a '.' whatever the operator's locale.
        auto* points = new QDoubleValidator(-9999.0, 9999.0, 3, this);
        points->setNotation(QDoubleValidator::StandardNotation);
        points->setLocale(QLocale::c());
        GetDlgItem<QLineEdit>(kPointsAfter)->setValidator(points);
        GetDlgItem<QLineEdit>(kPosition)->setValidator(new QIntValidator(0, 9999, this));
    }
    // Undoes the narrower range that LoadCompetitor set for an earlier competitor.
    SetPositionRange(0, 9999);
    GetDlgItem<QLabel>(kPicture)->setPixmap(QPixmap::fromImage(LoadResourceImage(EResourceKind::kPng, 11174)));
    const QPixmap arrow = QPixmap::fromImage(LoadResourceImage(EResourceKind::kPng, 11164));
    for (int id = kFirstArrow; id <= kLastArrow; ++id)
        GetDlgItem<QLabel>(id)->setPixmap(arrow);
    if (g_pUITheme != nullptr)
        GetDlgItem<QWidget>(kTitle)->setFont(g_pUITheme->m_pFontBold);
    // Nothing of an earlier competitor stays on show until this one's row arrives.
    GetDlgItem<CUTF8Static>(kTitle)->SetWindowTextUTF8(Translate("lgLabel_Correct_Results_for").c_str());
    for (const int id : {kTotalBefore, kTotalAfter, kBestBefore, kBestAfter})
        GetDlgItem<CZTLDateTimeCtrl>(id)->SetTime(0);
    for (const int id : {kLapsBefore, kLapsAfter, kPointsBefore, kPointsAfter, kPosition, kComment})
        GetDlgItem<QLineEdit>(id)->clear();
    for (const int id : {kTotalLabel, kLapsLabel, kBestLabel, kPointsLabel})
        GetDlgItem<CUTF8Static>(id)->clear();
    GetDlgItem<QCheckBox>(kCorrectPosition)->setChecked(false);
    // Nothing can be typed before the result is there, because LoadCompetitor would overwrite it.
    for (const int id : {kTotalAfter, kLapsAfter, kBestAfter, kPointsAfter, kCorrectPosition, kPosition})
        GetDlgItem<QWidget>(id)->setEnabled(false);
    GetDlgItem<QWidget>(kNext)->hide();
    GetDlgItem<QPushButton>(IDOK)->setDefault(true);
    // A view left from an earlier opening is detached before m_view is overwritten; afterwards
    // there would be no pointer left to detach it with.
    LeaveView();
    // Without the run no view is opened and nothing gets loaded, so OK saves nothing and the
    // dialog stays open until it is cancelled.
    if (m_pRMComm != nullptr && m_pRMComm->GetRun(m_runId) != nullptr) {
        CParameters parameters;
        parameters.SetUInt("UniqueID", m_runId);
        m_view = m_pRMComm->GetView("lgView_Results", false, parameters, 0);
        AttachView(m_view);
    }
    return true;
}

void CPenaltyDialog::OnViewOpened(CTTView& view)
{
    // The positions are looked up by header for the view at hand, and have to be known before
    // LoadCompetitor reads a row.
    m_totalColumn = view.FindColumnIndex("lgHeader_TotalTm");
    m_lapsColumn = view.FindColumnIndex("lgHeader_Laps");
    m_bestColumn = view.FindColumnIndex("lgHeader_BestTm");
    m_pointsColumn = view.FindColumnIndex("lgHeader_Points");
    m_positionColumn = view.FindColumnIndex("lgHeader_Pos");
}

void CPenaltyDialog::OnViewUpdate(int code, CTTView&)
{
    // The notice may concern any row. While the competitor's own row is missing, LoadCompetitor
    // returns with m_loaded false and the next notice tries again. Once loaded, later updates are
    // ignored so that they do not overwrite what the user is typing.
    if (code == CTTView::kNotifyWholeRowSet && !m_loaded)
        LoadCompetitor();
}

void CPenaltyDialog::OnViewDeleted(CTTView& view)
{
    // The view is going away by itself, so there is no detach. Values already loaded can still be
    // saved, as Save does not use the view.
    if (m_view == &view)
        m_view = nullptr;
}

void CPenaltyDialog::LoadCompetitor()
{
    // Reset before the early returns: if the next competitor's row is not there yet, the fields
    // still hold the previous one and must not be saved under the new id.
    m_loaded = false;
    if (m_queue.empty() || m_view == nullptr)
        return;
    const CBaseCompetitor* c = m_pRMComm->GetCompetitor(m_runId, m_queue.front());
    const CTTViewRow* row = m_view->FindRow(m_queue.front());
    if (c == nullptr || row == nullptr)
        return;
    GetDlgItem<CUTF8Static>(kTitle)->SetWindowTextUTF8(
        (Translate("lgLabel_Correct_Results_for") + " " + c->m_number + " - " + c->m_name).c_str());

    // The view's total already contains the stored correction, so taking it off gives the plain
    // result: a total of 65 with a correction of +5 shows 60 before and 65 after.
    const int64_t totalCorrection = c->m_correctionTotalTime == kNoTime ? 0 : c->m_correctionTotalTime;
    const int64_t total = CellInt64(*row, m_totalColumn, kNoTime);
    GetDlgItem<CZTLDateTimeCtrl>(kTotalBefore)->SetTime(total - totalCorrection);
    GetDlgItem<CZTLDateTimeCtrl>(kTotalAfter)->SetTime(total);
    // Worked out like the times: 12 laps with a correction of -1 show 13 before and 12 after.
    const int64_t laps = CellCount(*row, m_lapsColumn, 65535);
    GetDlgItem<QLineEdit>(kLapsBefore)->setText(QString::number(laps - c->m_correctionLaps));
    GetDlgItem<QLineEdit>(kLapsAfter)->setText(QString::number(laps));
    const int64_t bestCorrection = c->m_correctionBestLapTime == kNoTime ? 0 : c->m_correctionBestLapTime;
    const int64_t best = CellInt64(*row, m_bestColumn, kNoTime);
    GetDlgItem<CZTLDateTimeCtrl>(kBestBefore)->SetTime(best - bestCorrection);
    GetDlgItem<CZTLDateTimeCtrl>(kBestAfter)->SetTime(best);

    const CBaseRun* run = m_pRMComm->GetRun(m_runId);
    // A position can be corrected only when the run has flag 0x4 and not 0x2. Otherwise the box is
    // unticked, and Save then stores 0 for the position.
    const bool positionAllowed = run != nullptr && (run->m_flags & 0x4) != 0 && (run->m_flags & 0x2) == 0;
    auto* box = GetDlgItem<QCheckBox>(kCorrectPosition);
    box->setEnabled(positionAllowed);
    box->setChecked(positionAllowed && c->m_correctionPosition != 0);
    // With 12 rows in the view the positions 1 to 12 are accepted. The lower bound of 1 keeps the
    // range valid for a view without rows.
    SetPositionRange(1, std::max(1, m_view->GetRowCount()));
    GetDlgItem<QLineEdit>(kPosition)->setText(QString::number(CellCount(*row, m_positionColumn, -1)));
    // Set here as well, because toggled fires only when the box changes its state.
    GetDlgItem<QWidget>(kPosition)->setEnabled(positionAllowed && box->isChecked());

    // Points come from the competitor and not from the view, and m_points does not include the
    // correction: 10 with +2.5 shows 10 before and 12.5 after. A sum of exactly -1 is shown as 0.
    double sum = c->m_points + c->m_correctionPoints;
    if (sum == -1.0)
        sum = 0.0;
    GetDlgItem<QLineEdit>(kPointsBefore)->setText(QString::fromStdString(PointsText(sum - c->m_correctionPoints)));
    GetDlgItem<QLineEdit>(kPointsAfter)->setText(QString::fromStdString(PointsText(sum)));
    // Read back from the edit and not taken from PointsText, because the edit cuts a longer text
    // to its six characters and Save compares with what was really shown.
    m_shownPointsAfter = GetDlgItem<QLineEdit>(kPointsAfter)->text();
    GetDlgItem<QLineEdit>(kComment)->setText(QString::fromStdString(c->m_comment));
    for (const int id : {kTotalAfter, kLapsAfter, kBestAfter, kPointsAfter})
        GetDlgItem<QWidget>(id)->setEnabled(true);
    m_loaded = true;
    // The calls made while the fields were filling saw a mix of old and new values, and a text
    // that stays the same sends no signal at all. This call settles the labels on the complete
    // set.
    UpdateCorrectionLabels();
    // The competitor on show is still at the front of the queue, so more than one entry means that
    // another follows. Enter then goes to Next, and to OK for the last one.
    const bool more = m_queue.size() > 1;
    GetDlgItem<QWidget>(kNext)->setVisible(more);
    GetDlgItem<QPushButton>(kNext)->setDefault(more);
    GetDlgItem<QPushButton>(IDOK)->setDefault(!more);
}

void CPenaltyDialog::SetPositionRange(int low, int high)
{
    // QLineEdit hands out its validator as const, hence the cast. Before the validator is
    // installed this does nothing.
    if (auto* range = const_cast<QIntValidator*>(
            qobject_cast<const QIntValidator*>(GetDlgItem<QLineEdit>(kPosition)->validator())))
        range->setRange(low, high);
}

bool CPenaltyDialog::CheckRanges()
{
    // The validators refuse keystrokes out of range; a value left half typed, empty or set from
    // elsewhere is refused here with the focus on its edit.
    for (const int id : {kLapsAfter, kPointsAfter, kPosition}) {
        auto* edit = GetDlgItem<QLineEdit>(id);
        // An unticked position is stored as 0 whatever its edit holds, so its text must not hold
        // up the save.
        if (id == kPosition && !GetDlgItem<QCheckBox>(kCorrectPosition)->isChecked())
            continue;
        if (!edit->hasAcceptableInput()) {
            edit->setFocus();
            edit->selectAll();
            return false;
        }
    }
    return true;
}

void CPenaltyDialog::UpdateCorrectionLabels()
{
    // The labels show "after" minus "before", the same difference that Save stores: laps changed
    // from 13 to 12 read "(-1)".
    const auto time = [this](int before, int after) {
        return Bracketed(FormatTimeCorrection(GetDlgItem<CZTLDateTimeCtrl>(after)->GetTime() -
                                              GetDlgItem<CZTLDateTimeCtrl>(before)->GetTime()));
    };
    // Text that is not a number yet, such as an empty edit, counts as 0, so the labels can follow
    // each keystroke.
    const auto number = [this](int id) { return std::atoll(GetDlgItem<QLineEdit>(id)->text().toUtf8().constData()); };
    const auto decimal = [this](int id) {
        return std::strtod(GetDlgItem<QLineEdit>(id)->text().toUtf8().constData(), nullptr);
    };
    GetDlgItem<CUTF8Static>(kTotalLabel)->SetWindowTextUTF8(time(kTotalBefore, kTotalAfter).c_str());
    GetDlgItem<CUTF8Static>(kBestLabel)->SetWindowTextUTF8(time(kBestBefore, kBestAfter).c_str());
    GetDlgItem<CUTF8Static>(kLapsLabel)
        ->SetWindowTextUTF8(
            Bracketed(FormatCountCorrection(static_cast<int>(number(kLapsAfter) - number(kLapsBefore)))).c_str());
    GetDlgItem<CUTF8Static>(kPointsLabel)
        ->SetWindowTextUTF8(Bracketed(FormatPointsCorrection(decimal(kPointsAfter) - decimal(kPointsBefore))).c_str());
}

// Returns true only after a commit. Each refusal comes before the first field is written, so a
// failed call leaves the competitor as it was.
bool CPenaltyDialog::Save()
{
    // Fields that never showed the competitor's result would save corrections from nothing.
    if (m_queue.empty() || !m_loaded || !CheckRanges())
        return false;
    // Looked up again by id, since the competitor may have been deleted while the dialog was open.
    if (m_pRMComm->GetCompetitor(m_runId, m_queue.front()) == nullptr) {
        platform::ShowMessageBox(this, Translate("lgobsMessageWarning_CompetitorAlreadyDeletedCannotSave"),
                                 Translate("lgobsTitle_CompetitorAlreadyDeleted"), MB_OK | MB_ICONWARNING);
        return false;
    }
    CModifyCompetitor* change = m_pRMComm->ModifyCompetitor(m_runId, m_queue.front());
    if (change == nullptr)
        return false;
    const auto text = [this](int id) { return GetDlgItem<QLineEdit>(id)->text().toUtf8(); };
    change->m_comment = text(kComment).toStdString();
    // The difference replaces the stored correction and is not added to it, because "before" is
    // already free of the old one: with 60 before and 70 after, an old +5 becomes +10.
    change->m_correctionTotalTime =
        GetDlgItem<CZTLDateTimeCtrl>(kTotalAfter)->GetTime() - GetDlgItem<CZTLDateTimeCtrl>(kTotalBefore)->GetTime();
    change->m_correctionLaps =
        static_cast<int16_t>(std::atoi(text(kLapsAfter).constData()) - std::atoi(text(kLapsBefore).constData()));
    change->m_correctionBestLapTime =
        GetDlgItem<CZTLDateTimeCtrl>(kBestAfter)->GetTime() - GetDlgItem<CZTLDateTimeCtrl>(kBestBefore)->GetTime();
    // The position is stored as the wanted place itself and not as a difference; 3 in the edit is
    // stored as 3.
    change->m_correctionPosition = GetDlgItem<QCheckBox>(kCorrectPosition)->isChecked()
                                       ? static_cast<int16_t>(std::atoi(text(kPosition).constData()))
                                       : int16_t{0};
    // Points are shown rounded to their form: an untouched field keeps the stored correction.
    if (GetDlgItem<QLineEdit>(kPointsAfter)->text() != m_shownPointsAfter)
        change->m_correctionPoints = std::strtod(text(kPointsAfter).constData(), nullptr) -
                                     std::strtod(text(kPointsBefore).constData(), nullptr);
    m_pRMComm->Commit(0, 0);
    return true;
}

void CPenaltyDialog::OnOK()
{
    // A refused save keeps the dialog and its queue, so the user can correct the value and try
    // again.
    if (!Save())
        return;
    // Competitors still waiting are dropped too; left in the queue, they would come up at the next
    // opening.
    m_queue.clear();
    EndDialog(IDOK);
}

void CPenaltyDialog::OnNext()
{
    // A refused value keeps this competitor on show, as OK does.
    if (m_loaded && !m_queue.empty() && !CheckRanges())
        return;
    // The result is ignored on purpose: a competitor that has been deleted, or whose row never
    // came, is passed over and does not block the rest of the queue.
    Save();
    if (!m_queue.empty())
        m_queue.erase(m_queue.begin());
    LoadCompetitor();
}

void CPenaltyDialog::OnCancel()
{
    m_queue.clear();
    EndDialog(IDCANCEL);
}

void CPenaltyDialog::done(int result)
{
    // Detached when the dialog ends, so that no row arriving later loads a competitor into a
    // closed dialog.
    LeaveView();
    CZTLDialog::done(result);
}

}  // namespace ravelo
