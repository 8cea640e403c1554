/*
 * Runs the section editor from filling its controls to committing the edit. The caller gives the
 * data store, track and section to Setup, then opens the dialog; OnInitDialog copies the section
 * into the controls, and from then on the controls hold the edit. Choosing timelines rewrites the
 * length field, and the time-out field and its arrows follow each other. OnOK checks everything
 * first and only then writes to the track's change set and commits, so a refused or cancelled edit
 * leaves the track as it was.
 */
#include "Libraries/SetupPage/SectionDialog.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>

#include "Libraries/SetupPage/EditorControls.h"
#include "Libraries/SetupPage/ResultManagerRequests.h"
#include "Libraries/SetupPage/SetupPageTexts.h"
#include "Libraries/SetupPage/TrackEditRules.h"
#include "framework/data/BaseSection.h"
#include "framework/data/BaseTimeline.h"
#include "framework/data/Data.h"
#include "framework/data/ModifySection.h"
#include "framework/data/Track.h"

namespace ravelo {

namespace {

using S = CBaseSection;

// Creates the controls under the ids by which the other methods fetch them with GetDlgItem; labels
// that are never looked up get -1.
void BuildTemplate(CZTLDialog& d)
{
    using D = CSectionDialog;
    d.setWindowTitle("lgTitle_Section_Settings");
    QGridLayout* grid = EditorFrame(d, D::kPicture, D::kTitle);
    EditorRow(*grid, DialogControl<CUTF8Static>(d, -1, "lgLabel_Description:"), DialogControl<CUTF8Edit>(d, D::kName));
    EditorRow(*grid, DialogControl<CUTF8Static>(d, -1, "lgLabel_Short_Description:"),
              DialogControl<CUTF8Edit>(d, D::kShortName));
    EditorRow(*grid, DialogControl<CUTF8Static>(d, -1, "lgLabel_Entry_Timeline:"),
              DialogControl<CUTF8ComboBox>(d, D::kEntry));
    EditorRow(*grid, DialogControl<CUTF8Static>(d, -1, "lgLabel_Exit_Timeline:"),
              DialogControl<CUTF8ComboBox>(d, D::kExit));
    EditorRow(*grid, DialogControl<CUTF8Static>(d, -1, "lgLabel_Show:"), DialogControl<CUTF8ComboBox>(d, D::kShow));
    EditorRow(*grid, DialogControl<CUTF8Static>(d, -1, "lgLabel_Length:"), DialogControl<CUTF8Edit>(d, D::kLength),
              DialogControl<CUTF8Static>(d, D::kUnit));
    // The edit and its arrows in one cell: the arrows alone, the edit shows the number.
    auto* timeoutRow = new QHBoxLayout();
    timeoutRow->addWidget(DialogControl<CUTF8Edit>(d, D::kTimeout), 1);
    auto* spin = DialogControl<QSpinBox>(d, D::kTimeoutSpin);
    // As wide as it is high, the spin box has room for little more than its arrows.
    spin->setFixedWidth(spin->sizeHint().height());
    timeoutRow->addWidget(spin);
    // Read before anything is added, so that label, edit and unit all land on one new row below
    // the existing ones.
    const int row = grid->rowCount();
    grid->addWidget(DialogControl<CUTF8Static>(d, -1, "lgLabel_Timeout:"), row, 0);
    grid->addLayout(timeoutRow, row, 1);
    grid->addWidget(DialogControl<CUTF8Static>(d, -1, "lgLabel_Seconds"), row, 2);
    const struct {
        const char* key;
        int list;
    } rows[] = {
        {"lgLabel_Send_to_Feed:", D::kSendToFeed},
        {"lgLabel_Best_Lap_Section:", D::kBestLap},
        {"lgLabel_Pit_In_Out_Section:", D::kPitInOut},
    };
    for (const auto& row : rows)
        EditorRow(*grid, DialogControl<CUTF8Static>(d, -1, row.key), DialogControl<CUTF8ComboBox>(d, row.list));
    d.GetDlgItem<QWidget>(D::kName)->setMinimumWidth(220);
}

// Registers the template during static initialisation, before a dialog is built from kTemplateId;
// the comma expression gives the constant its value.
const bool kRegistered = (RegisterDialogTemplate(CSectionDialog::kTemplateId, BuildTemplate), true);

// Turns the current choice into a timeline through the id kept as item data, not through the row
// number. Gives null when nothing is chosen or the track does not know the id.
CBaseTimeline* Chosen(const CTrack& track, const CUTF8ComboBox& list)
{
    const int index = list.GetCurSel();
    return index < 0 ? nullptr : track.FindTimeline(static_cast<unsigned>(list.GetItemData(index)));
}

}  // namespace

CSectionDialog::CSectionDialog(QWidget* parent) : CZTLDialog(kTemplateId, parent)
{
    (void)kRegistered;
    InitialiseEveryOpen();
}

void CSectionDialog::Setup(CData* data, CTrack* track, const CBaseSection* section, int uniqueId)
{
    m_pData = data;
    m_pTrack = track;
    m_pSection = section;
    m_uniqueId = uniqueId;
}

bool CSectionDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    auto* timeout = GetDlgItem<CUTF8Edit>(kTimeout);
    auto* spin = GetDlgItem<QSpinBox>(kTimeoutSpin);
    // The connections outlive one opening, so they are made once; connecting again would run each
    // handler twice per change.
    if (!m_wired) {
        m_wired = true;
        for (const int id : {kName, kShortName})
            QObject::connect(GetDlgItem<QLineEdit>(id), &QLineEdit::textChanged, this, [this] { UpdateOk(); });
        for (const int id : {kEntry, kExit})
            QObject::connect(GetDlgItem<QComboBox>(id), &QComboBox::currentIndexChanged, this,
                             [this] { OnTimelineChosen(); });
        QObject::connect(spin, &QSpinBox::valueChanged, this,
                         [timeout](int value) { timeout->setText(QString::number(value)); });
        // The blocker stops the arrows from writing back into the edit. Typing 1500 puts the
        // arrows at 1000 and leaves 1500 in the field, so OnOK judges what was typed. The cap is
        // applied in 64 bits, before the cast, so that a long number cannot wrap in an int.
        QObject::connect(timeout, &QLineEdit::textChanged, this, [timeout, spin] {
            const QSignalBlocker quiet(spin);
            spin->setValue(static_cast<int>(std::min<int64_t>(timeout->GetInt64(), 1000)));
        });
    }
    InitEditorHeader(*this, kPicture, kTitle);
    // Needed before the length is written below; OnOK parses with the same factor, so text and
    // stored value stay on one scale.
    m_factor = GetLengthFactor(m_pTrack);
    GetDlgItem<QLabel>(kUnit)->setText(EditorText(GetLengthUnitKey(m_pTrack)));
    GetDlgItem<QLineEdit>(kLength)->setMaxLength(10);
    DigitsOnly(*GetDlgItem<QLineEdit>(kLength));
    GetDlgItem<QLineEdit>(kName)->setMaxLength(30);
    GetDlgItem<QLineEdit>(kShortName)->setMaxLength(4);
    DigitsOnly(*timeout);
    // Must come before the time-out text is set: a Qt spin box stops at 99 by default, so a stored
    // 120 would put the arrows at 99.
    spin->setRange(0, 1000);

    const S* s = m_pSection;
    // A new section starts with only the feed role on.
    const uint8_t flags = s != nullptr ? s->m_flags : uint8_t{S::kFlagSendToFeed};
    FillNoYes(*GetDlgItem<QComboBox>(kSendToFeed), (flags & S::kFlagSendToFeed) != 0);
    FillNoYes(*GetDlgItem<QComboBox>(kBestLap), (flags & S::kFlagBestLap) != 0);
    FillNoYes(*GetDlgItem<QComboBox>(kPitInOut), (flags & S::kFlagPitStop) != 0);
    auto* show = GetDlgItem<QComboBox>(kShow);
    show->clear();
    for (const char* key : {"lgCombo_Time", "lgCombo_Speed", "lgCombo_TimeSpeed"})
        show->addItem(EditorText(key));
    // The indexes follow the order of the three keys above, and OnOK maps them back: 0 time, 1
    // speed, 2 both. With both flags set, speed trap wins.
    show->setCurrentIndex((flags & S::kFlagSpeedTrap) != 0 ? 1 : (flags & S::kFlagWithTrack) != 0 ? 2 : 0);

    // The lists are filled before the length: filling them must not overwrite the stored length.
    for (const int id : {kEntry, kExit}) {
        auto* list = GetDlgItem<CUTF8ComboBox>(id);
        // Without the blocker, adding and selecting items would call OnTimelineChosen for each
        // change.
        const QSignalBlocker quiet(list);
        list->clear();
        if (m_pTrack == nullptr)
            continue;
        const uint32_t chosen = s == nullptr   ? S::kNoTimeline
                                : id == kEntry ? s->m_entryTimelineId
                                               : s->m_exitTimelineId;
        for (CBaseTimeline* t = m_pTrack->GetFirstTimeline(); t != nullptr; t = m_pTrack->GetNextTimeline()) {
            const int index = list->AddStringUTF8((t->m_name + "   (" + t->m_shortName + ")").c_str());
            // The id stored here is what Chosen reads back.
            list->SetItemData(index, t->m_id);
            if (t->m_id == chosen)
                list->SetCurSel(index);
        }
        // A Qt combo box makes the first item added to an empty list current by itself. For a new
        // section, or a stored id that is no longer on the track, that would pass for a real
        // choice, so the selection is cleared and OnOK asks for one.
        if (s == nullptr || list->GetCurSel() < 0 || list->GetItemData(list->GetCurSel()) != chosen)
            list->SetCurSel(-1);
    }
    GetDlgItem<QLineEdit>(kName)->setText(s != nullptr ? QString::fromStdString(s->m_name) : QString());
    GetDlgItem<QLineEdit>(kShortName)->setText(s != nullptr ? QString::fromStdString(s->m_shortName) : QString());
    GetDlgItem<QLineEdit>(kLength)->setText(
        s != nullptr ? QString::fromStdString(FormatSmallLength(s->m_length, m_factor)) : QString());
    timeout->setText(s != nullptr ? QString::fromStdString(FormatTimeoutSeconds(s->m_stopTimeout)) : QString());
    // Called directly because setting a text equal to the old one sends no change signal, as with
    // empty fields on a first opening.
    UpdateOk();
    return true;
}

void CSectionDialog::UpdateOk() { EnableOkWhenNamed(*this, kName, kShortName); }

// Replaces the length in the field, even one typed by hand, but only when both timelines are
// chosen and a length can be worked out; otherwise the field keeps its text. A length typed after
// the choice stays.
void CSectionDialog::OnTimelineChosen()
{
    if (m_pTrack == nullptr)
        return;
    const CBaseTimeline* entry = Chosen(*m_pTrack, *GetDlgItem<CUTF8ComboBox>(kEntry));
    const CBaseTimeline* exit = Chosen(*m_pTrack, *GetDlgItem<CUTF8ComboBox>(kExit));
    if (entry == nullptr || exit == nullptr)
        return;
    if (const std::optional<double> length = GetSectionLength(*entry, *exit, m_pTrack->GetLength()))
        GetDlgItem<QLineEdit>(kLength)->setText(QString::fromStdString(FormatSmallLength(*length, m_factor)));
}

void CSectionDialog::OnOK()
{
    // The button state is tested here too, since this method can be called without a click; it
    // carries the name check made by UpdateOk.
    if (m_pTrack == nullptr || m_pData == nullptr || !GetDlgItem<QWidget>(IDOK)->isEnabled())
        return;
    const CBaseTimeline* entry = Chosen(*m_pTrack, *GetDlgItem<CUTF8ComboBox>(kEntry));
    const CBaseTimeline* exit = Chosen(*m_pTrack, *GetDlgItem<CUTF8ComboBox>(kExit));
    // Entry is checked before exit and the first one absent ends the attempt, with the focus on
    // its list. Past this loop both pointers are non-null, which the id assignments below rely on.
    for (const auto& [timeline, key, list] : {std::tuple{entry, "lgMsgGeneral_Entry_Timeline_Error", kEntry},
                                              std::tuple{exit, "lgMsgGeneral_Exit_Timeline_Error", kExit}}) {
        if (timeline == nullptr) {
            MessageBoxUTF8(SetupPageText(key).c_str(), SetupPageText("lgTitle_Timeline_Error").c_str(),
                           MB_OK | MB_ICONINFORMATION);
            GetDlgItem<QWidget>(list)->setFocus();
            return;
        }
    }
    // Checked on the text, before it is parsed and before a section is created or copied, so the
    // dialog can stay open with nothing to undo.
    if (!IsTimeoutInRange(GetDlgItem<CUTF8Edit>(kTimeout)->GetWindowTextUTF8())) {
        MessageBoxUTF8(SetupPageText("lgMsgGeneral_Timeout_Range", std::to_string(kMaximumTimeoutSeconds)).c_str(),
                       SetupPageText("lgTitle_Section_Timeout").c_str(), MB_OK | MB_ICONINFORMATION);
        GetDlgItem<QWidget>(kTimeout)->setFocus();
        return;
    }
    // Taken before the edit is written, for the comparison with the new flags below. The 0 of a
    // new section is never compared.
    const uint8_t oldFlags = m_pSection != nullptr ? m_pSection->m_flags : 0;
    CModifySection* s = nullptr;
    if (m_pSection != nullptr) {
        s = m_pTrack->ModifySection(m_pSection);
    } else {
        s = m_pTrack->NewSection();
        // Only a new section gets its id here; an existing one keeps its own. The cast would turn
        // -1 into 255, so the caller must pass a real id when adding.
        s->m_uniqueId = static_cast<uint8_t>(m_uniqueId);
    }
    s->m_name = GetDlgItem<CUTF8Edit>(kName)->GetWindowTextUTF8();
    s->m_shortName = GetDlgItem<CUTF8Edit>(kShortName)->GetWindowTextUTF8();
    s->m_entryTimelineId = entry->m_id;
    s->m_exitTimelineId = exit->m_id;
    s->m_length = ParseSmallLength(GetDlgItem<CUTF8Edit>(kLength)->GetWindowTextUTF8(), m_factor);
    s->m_stopTimeout = ParseTimeoutSeconds(GetDlgItem<CUTF8Edit>(kTimeout)->GetWindowTextUTF8());
    const int show = GetDlgItem<QComboBox>(kShow)->currentIndex();
    // Built from zero out of the controls, so a further flag needs a control here to survive OK.
    // Feed on and show index 2 give kFlagSendToFeed | kFlagWithTrack; speed trap and with-track
    // cannot both result, as the list has one choice.
    uint8_t flags = 0;
    if (IsYes(*GetDlgItem<QComboBox>(kSendToFeed)))
        flags |= S::kFlagSendToFeed;
    if (IsYes(*GetDlgItem<QComboBox>(kBestLap)))
        flags |= S::kFlagBestLap;
    if (IsYes(*GetDlgItem<QComboBox>(kPitInOut)))
        flags |= S::kFlagPitStop;
    if (show == 1)
        flags |= S::kFlagSpeedTrap;
    if (show == 2)
        flags |= S::kFlagWithTrack;
    s->m_flags = flags;
    const bool workingCopy = (m_pTrack->m_flags & kTrackFlagWorkingCopy) != 0;
    // Only a changed existing section can ask for the views to be dropped; the rule weighs old
    // flags, new flags and whether the track is a working copy.
    if (m_pSection != nullptr && SectionChangeRebuildsViews(oldFlags, flags, workingCopy))
        SendDeleteAllViews(*m_pData);
    m_pData->Commit(0, 0);
    EndDialog(IDOK);
}

}  // namespace ravelo
