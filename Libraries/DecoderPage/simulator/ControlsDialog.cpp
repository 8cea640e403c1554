/*
 * Builds the settings form, fills it from the core when it opens and writes it back on OK. A
 * static initializer registers the builder under the template id that the constructor passes to
 * its base class. Builder, OnInitDialog and OnOK share one table of radio button ids, whose order
 * gives the core's track type number. OnOK depends on its order: the track is loaded first, then
 * the numbers are stored, the page fits the track, and the race and its active loops are set up
 * last.
 */
#include "Libraries/DecoderPage/simulator/ControlsDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "Libraries/DecoderPage/TSCore.h"
#include "Libraries/DecoderPage/simulator/OptionsHeader.h"
#include "Libraries/DecoderPage/simulator/SimulatorTexts.h"
#include "console/controls/UTF8Controls.h"

namespace ravelo {

namespace {

// The position in this array is the value kept in m_trackType: 0 oval, 1 road, 2 multiloop. The
// control ids do not run in that order, so a type cannot be worked out from an id, and reordering
// the entries would change the meaning of stored types.
constexpr int kTrackTypes[] = {CControlsDialog::kOval, CControlsDialog::kRoad, CControlsDialog::kMultiloop};

void BuildTemplate(CZTLDialog& d)
{
    auto* layout = new QVBoxLayout(&d);
    AddOptionsHeader(d, *layout, "lgTitle_Simulator_Settings", 15012);
    QGridLayout* grid = AddOptionsGroup(d, *layout, "lgLabel_Race_Parameters");
    const struct {
        int id;
        const char* key;
    } edits[] = {{CControlsDialog::kCompetitors, "lgLabel_No_Competitors"},
                 {CControlsDialog::kLaps, "lgLabel_No_Of_Laps"},
                 {CControlsDialog::kRetirePercentage, "lgLabel_Retire_Percentage"},
                 {CControlsDialog::kPitStops, "lgLabel_Average_Pitstops"}};
    int row = 0;
    for (const auto& e : edits) {
        grid->addWidget(new QLabel(QString::fromStdString(SimulatorText(e.key)), &d), row, 0);
        auto* edit = DialogControl<CUTF8Edit>(d, e.id, nullptr);
        edit->setAlignment(Qt::AlignRight);
        // Digits alone can be typed, so no minus sign gets in; empty text passes too and is later
        // read as 0.
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
        edit->setFixedWidth(80);
        grid->addWidget(edit, row++, 1);
    }
    QGridLayout* types = AddOptionsGroup(d, *layout, "lgLabel_Track_Type");
    const char* typeKeys[] = {"lgButton_Oval", "lgButton_Road", "lgButton_Multiloop"};
    for (int i = 0; i < 3; ++i)
        types->addWidget(DialogControl<QRadioButton>(d, kTrackTypes[i], SimulatorText(typeKeys[i]).c_str()), 0, i);
    QGridLayout* options = AddOptionsGroup(d, *layout, "lgLabel_Options");
    options->addWidget(
        DialogControl<QCheckBox>(d, CControlsDialog::kPhotocells, SimulatorText("lgButton_UsePhotoCells").c_str()), 0,
        0);
    layout->addLayout(DialogOkCancel(d));
    d.GetDlgItem<QPushButton>(IDOK)->setText(QString::fromStdString(SimulatorText("lgButton_OK")));
    d.GetDlgItem<QPushButton>(IDCANCEL)->setText(QString::fromStdString(SimulatorText("lgButton_Cancel")));
}

// The registration is a side effect of initialising this constant, which the constructor mentions
// so that it counts as used.
const bool kRegistered = [] {
    RegisterDialogTemplate(CControlsDialog::kTemplateId, BuildTemplate);
    return true;
}();

}  // namespace

CControlsDialog::CControlsDialog(CTSCore& core, QWidget* page, std::function<void()> fitTrack)
    : CZTLDialog(kTemplateId, page), m_core(core), m_fitTrack(std::move(fitTrack))
{
    (void)kRegistered;
    InitialiseEveryOpen();
}

bool CControlsDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    const struct {
        int id;
        int32_t value;
    } values[] = {{kCompetitors, m_core.m_competitorCount},
                  {kLaps, m_core.m_lapCount},
                  {kRetirePercentage, m_core.m_retirePercentage},
                  {kPitStops, m_core.m_pitStopCount}};
    for (const auto& v : values)
        GetDlgItem<QLineEdit>(v.id)->setText(QString::number(v.value));
    GetDlgItem<QCheckBox>(kPhotocells)->setChecked(m_core.m_usePhotoCells != 0);
    m_trackType = m_core.m_trackType;
    // A type of -1 matches no button; OnOK then loads no track unless the user picks one.
    for (int i = 0; i < 3; ++i)
        GetDlgItem<QRadioButton>(kTrackTypes[i])->setChecked(i == m_trackType);
    // The parent's centre on the screen less this dialog's own centre gives the top left corner
    // that centres it.
    if (parentWidget() != nullptr)
        move(parentWidget()->mapToGlobal(parentWidget()->rect().center()) - rect().center());
    return true;
}

void CControlsDialog::OnOK()
{
    for (int i = 0; i < 3; ++i)
        if (GetDlgItem<QRadioButton>(kTrackTypes[i])->isChecked())
            m_trackType = i;
    if (m_trackType >= 0) {
        m_core.m_trackType = m_trackType;
        m_core.LoadCurrentTrack();
    }
    const auto read = [this](int id) { return ReadEditNumber(GetDlgItem<QLineEdit>(id)->text()); };
    m_core.m_competitorCount = std::max(1, read(kCompetitors));
    m_core.m_lapCount = std::max(1, read(kLaps));
    // The upper limit is the lap count stored just above, so laps must come first: 5 laps and 9
    // pit stops give 5 pit stops.
    m_core.m_pitStopCount = std::clamp(read(kPitStops), 0, m_core.m_lapCount);
    m_core.m_retirePercentage = std::clamp(read(kRetirePercentage), 0, 100);
    m_core.m_usePhotoCells = GetDlgItem<QCheckBox>(kPhotocells)->isChecked() ? 1 : 0;
    if (m_fitTrack)
        m_fitTrack();
    // Runs after the track and all the numbers are in the core, since the new race is to be set up
    // from them.
    m_core.SetupRace();
    m_core.RebuildActiveLoops();
    EndDialog(IDOK);
}

}  // namespace ravelo
