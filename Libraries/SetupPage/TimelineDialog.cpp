/*
 * Edits one timeline of a track, or adds one when Setup was given none. Setup stores the target
 * and must come before the dialog opens; OnInitDialog then fills the controls from the timeline's
 * texts and flag bits, and OnOK turns them back into a timeline and commits it. On both ways
 * m_inPits decides which types and flags apply. OnOK also needs m_pData, which Setup does not set,
 * and does nothing without it or without a track.
 */
#include "Libraries/SetupPage/TimelineDialog.h"

#include <QComboBox>
#include <QLineEdit>

#include "Libraries/SetupPage/EditorControls.h"
#include "Libraries/SetupPage/TrackEditRules.h"
#include "framework/data/BaseTimeline.h"
#include "framework/data/Data.h"
#include "framework/data/ModifyTimeline.h"
#include "framework/data/Track.h"

namespace ravelo {

namespace {

using T = CBaseTimeline;

void BuildTemplate(CZTLDialog& d)
{
    using D = CTimelineDialog;
    d.setWindowTitle("lgTitle_Timeline_Settings");
    QGridLayout* grid = EditorFrame(d, D::kPicture, D::kTitle);
    EditorRow(*grid, DialogControl<CUTF8Static>(d, -1, "lgLabel_Name:"), DialogControl<CUTF8Edit>(d, D::kName));
    EditorRow(*grid, DialogControl<CUTF8Static>(d, -1, "lgLabel_Short_Name:"),
              DialogControl<CUTF8Edit>(d, D::kShortName));
    EditorRow(*grid, DialogControl<CUTF8Static>(d, -1, "lgLabel_Distance_From_SF:"),
              DialogControl<CUTF8Edit>(d, D::kDistance), DialogControl<CUTF8Static>(d, D::kUnit));
    EditorRow(*grid, DialogControl<CUTF8Static>(d, -1, "lgLabel_Type:"), DialogControl<CUTF8ComboBox>(d, D::kType));
    // These labels have ids of their own, unlike the -1 above, so that OnInitDialog can hide a
    // row's label together with its list.
    const struct {
        int label;
        const char* key;
        int list;
    } rows[] = {
        {D::kFirstAfterPitOutLabel, "lgCombo_FirstAfterPitout:", D::kFirstAfterPitOut},
        {D::kLastBeforePitInLabel, "lgobsLabel_LastBeforePitIn:", D::kLastBeforePitIn},
        {D::kSendToFeedLabel, "lgLabel_Send_to_Feed:", D::kSendToFeed},
        {D::kPitCounterLabel, "lgobsLabel_PitCounter:", D::kPitCounter},
    };
    for (const auto& row : rows)
        EditorRow(*grid, DialogControl<CUTF8Static>(d, row.label, row.key), DialogControl<CUTF8ComboBox>(d, row.list));
    d.GetDlgItem<QWidget>(D::kName)->setMinimumWidth(180);
}

const bool kRegistered = (RegisterDialogTemplate(CTimelineDialog::kTemplateId, BuildTemplate), true);

}  // namespace

CTimelineDialog::CTimelineDialog(QWidget* parent) : CZTLDialog(kTemplateId, parent)
{
    (void)kRegistered;
    InitialiseEveryOpen();
}

void CTimelineDialog::Setup(CTrack* track, const CBaseTimeline* timeline, bool inPits, uint8_t order, double x,
                            double y)
{
    m_pTrack = track;
    m_pTimeline = timeline;
    m_inPits = inPits;
    // Order and position go into a new timeline only; OnOK leaves those of an existing one as they
    // are.
    m_order = order;
    m_x = x;
    m_y = y;
}

bool CTimelineDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    // OnInitDialog runs again at each opening; without m_wired the signals would be connected once
    // more each time.
    if (!m_wired) {
        m_wired = true;
        for (const int id : {kName, kShortName})
            QObject::connect(GetDlgItem<QLineEdit>(id), &QLineEdit::textChanged, this, [this] { UpdateOk(); });
    }
    InitEditorHeader(*this, kPicture, kTitle);
    GetDlgItem<QLineEdit>(kName)->setMaxLength(20);
    GetDlgItem<QLineEdit>(kShortName)->setMaxLength(6);
    DigitsOnly(*GetDlgItem<QLineEdit>(kDistance));
    // Kept for OnOK, so the distance is read back with the factor it was shown with.
    m_factor = GetLengthFactor(m_pTrack);
    GetDlgItem<QLabel>(kUnit)->setText(EditorText(GetLengthUnitKey(m_pTrack)));

    auto* type = GetDlgItem<QComboBox>(kType);
    type->clear();
    type->addItem(EditorText("lgCombo_Normal_Timeline"));
    type->addItem(EditorText("lgCombo_Lapcounter_Timeline"));
    // OnOK reads the row number as the type, so the order is fixed: 0 normal, 1 lap counter, 2 pit
    // in, 3 pit out. The last two exist only in the pits.
    if (m_inPits) {
        type->addItem(EditorText("lgCombo_PitIn_Timeline"));
        type->addItem(EditorText("lgCombo_PitOut_Timeline"));
    }
    const T* t = m_pTimeline;
    const uint8_t flags = t != nullptr ? t->m_flags : uint8_t{T::kFlagSendToFeed};
    int typeIndex = 0;
    // The lap counter wins over the pit types. A timeline with both the lap counter and the pit-in
    // bit shows row 1, and OnOK with that row then clears the pit-in bit.
    if ((flags & T::kFlagLapCounter) != 0)
        typeIndex = 1;
    else if (m_inPits && (flags & T::kFlagPitIn) != 0)
        typeIndex = 2;
    else if (m_inPits && (flags & T::kFlagPitOut) != 0)
        typeIndex = 3;
    type->setCurrentIndex(t != nullptr ? typeIndex : 0);
    FillNoYes(*GetDlgItem<QComboBox>(kSendToFeed), (flags & T::kFlagSendToFeed) != 0);
    FillNoYes(*GetDlgItem<QComboBox>(kFirstAfterPitOut), t != nullptr && (flags & T::kFlagFirstAfterPitOut) != 0);
    FillNoYes(*GetDlgItem<QComboBox>(kLastBeforePitIn), t != nullptr && (flags & T::kFlagLastBeforePitIn) != 0);
    FillNoYes(*GetDlgItem<QComboBox>(kPitCounter), t != nullptr && (flags & T::kFlagPitCounter) != 0);

    GetDlgItem<QLineEdit>(kName)->setText(t != nullptr ? QString::fromStdString(t->m_name) : QString());
    GetDlgItem<QLineEdit>(kShortName)->setText(t != nullptr ? QString::fromStdString(t->m_shortName) : QString());
    GetDlgItem<QLineEdit>(kDistance)->setText(
        t != nullptr ? QString::fromStdString(FormatSmallLength(t->m_distanceFromSf, m_factor)) : QString());

    // An existing timeline shows the rows of where it is, a new one those of the list it joins.
    const bool trackRows = t != nullptr ? (flags & T::kFlagInPit) == 0 : !m_inPits;
    const bool pitCounterRow = t != nullptr ? (flags & T::kFlagPitCounter) != 0 : m_inPits;
    for (const int id : {kFirstAfterPitOut, kFirstAfterPitOutLabel, kLastBeforePitIn, kLastBeforePitInLabel})
        GetDlgItem<QWidget>(id)->setVisible(trackRows);
    for (const int id : {kPitCounter, kPitCounterLabel})
        GetDlgItem<QWidget>(id)->setVisible(pitCounterRow);
    // textChanged is not sent when setText leaves the text the same, as for a new timeline on
    // first opening, so the button is set here as well.
    UpdateOk();
    return true;
}

void CTimelineDialog::UpdateOk() { EnableOkWhenNamed(*this, kName, kShortName); }

void CTimelineDialog::OnOK()
{
    if (m_pTrack == nullptr || m_pData == nullptr || !GetDlgItem<QWidget>(IDOK)->isEnabled())
        return;
    const int typeIndex = GetDlgItem<QComboBox>(kType)->currentIndex();
    CModifyTimeline* t = nullptr;
    if (m_pTimeline != nullptr) {
        t = m_pTrack->ModifyTimeline(m_pTimeline);
    } else {
        t = m_pTrack->NewTimeline();
        // The id is chosen by type and side once, at creation; changing the type later keeps it.
        t->m_id = GetNewTimelineId(*m_pTrack, GetNewTimelineKind(typeIndex, m_inPits));
        t->m_flags = m_inPits ? T::kFlagInPit : 0;
        t->m_order = m_order;
        t->m_xPos = m_x;
        t->m_yPos = m_y;
    }
    t->m_name = GetDlgItem<CUTF8Edit>(kName)->GetWindowTextUTF8();
    t->m_shortName = GetDlgItem<CUTF8Edit>(kShortName)->GetWindowTextUTF8();
    t->m_distanceFromSf = ParseSmallLength(GetDlgItem<CUTF8Edit>(kDistance)->GetWindowTextUTF8(), m_factor);
    auto set = [&t](uint8_t bit, bool on) {
        // Only the named bit changes, so others such as kFlagInPit survive. Clearing bit 0x04 in
        // 0x05 gives 0x05 & ~0x04 = 0x01; the cast is needed because the operators yield int.
        t->m_flags = static_cast<uint8_t>(on ? t->m_flags | bit : t->m_flags & ~bit);
    };
    set(T::kFlagSendToFeed, IsYes(*GetDlgItem<QComboBox>(kSendToFeed)));
    set(T::kFlagLapCounter, typeIndex == 1);
    set(T::kFlagPitIn, typeIndex == 2);
    set(T::kFlagPitOut, typeIndex == 3);
    // The side decides which of these flags are read; the others are cleared whatever their lists
    // hold.
    if (m_inPits) {
        set(T::kFlagFirstAfterPitOut, false);
        set(T::kFlagLastBeforePitIn, false);
        set(T::kFlagPitCounter, IsYes(*GetDlgItem<QComboBox>(kPitCounter)));
    } else {
        set(T::kFlagFirstAfterPitOut, IsYes(*GetDlgItem<QComboBox>(kFirstAfterPitOut)));
        set(T::kFlagLastBeforePitIn, IsYes(*GetDlgItem<QComboBox>(kLastBeforePitIn)));
        set(T::kFlagPitCounter, false);
    }
    m_pData->Commit(0, 0);
    EndDialog(IDOK);
}

}  // namespace ravelo
