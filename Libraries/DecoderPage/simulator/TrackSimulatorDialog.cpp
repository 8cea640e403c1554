/*
 * Runs the simulated race as a page: button clicks reach OnCommand and go on to the model or the
 * core, three timers drive the model, and paintEvent draws the core's state through CTrackDrawing.
 * Model, drawing and the settings, speeds and timelines dialogs all work on the one m_core.
 * OnInitDialog has to run before the first command, as it creates the settings dialog and starts
 * the timers that the constructor only connects.
 */
#include "Libraries/DecoderPage/simulator/TrackSimulatorDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>

#include "Libraries/DecoderPage/TCompetitor.h"
#include "Libraries/DecoderPage/simulator/CompetitorTimelinesDialog.h"
#include "Libraries/DecoderPage/simulator/ControlsDialog.h"
#include "Libraries/DecoderPage/simulator/SimulatorTexts.h"
#include "Libraries/DecoderPage/simulator/SpeedsDialog.h"
#include "Libraries/DecoderPage/simulator/TrackDrawing.h"
#include "console/controls/DC.h"
#include "console/controls/UITheme.h"
#include "console/controls/UTF8Controls.h"
#include "console/controls/ZTLButton.h"
#include "framework/kernel/TextConversion.h"
#include "platform/MessageBox.h"
#include "platform/ProcessTimes.h"

namespace ravelo {

namespace {

// Left-to-right order of the toolbar. BuildTemplate places the buttons by it and OnInitDialog
// gives each its picture and click handler, so a new row also needs a case in OnCommand.
const struct {
    int id;
    unsigned picture;
} kButtons[] = {
    {CTrackSimulatorDialog::kSettings, 15006}, {CTrackSimulatorDialog::kStart, 15005},
    {CTrackSimulatorDialog::kReset, 15004},    {CTrackSimulatorDialog::kPause, 15007},
    {CTrackSimulatorDialog::kFaster, 15002},   {CTrackSimulatorDialog::kSlower, 15003},
    {CTrackSimulatorDialog::kSpeeds, 15051},   {CTrackSimulatorDialog::kTimelines, 15044},
};

// 27 - 4 = 23 pixels, which leaves 2 above and below; with the gap of 2 the buttons start at x =
// 2, 27, 52 and so on.
constexpr int kButtonSize = CTrackSimulatorDialog::kToolbarHeight - 4;
// The page colour: text colour of theme pair 0x111.
constexpr uint32_t kPageColour = 0x10000111;

void BuildTemplate(CZTLDialog& d)
{
    // Created before the buttons, because later siblings stack above earlier ones and the band
    // fills its background.
    auto* band = DialogControl<QLabel>(d, CTrackSimulatorDialog::kToolbarBand, nullptr);
    band->setAutoFillBackground(true);
    band->setGeometry(0, 0, d.width() + 100, CTrackSimulatorDialog::kToolbarHeight);
    auto* line = DialogControl<QFrame>(d, CTrackSimulatorDialog::kToolbarLine, nullptr);
    line->setFrameShape(QFrame::HLine);
    line->setGeometry(0, CTrackSimulatorDialog::kToolbarHeight, d.width() + 100, 1);
    int x = 2;
    for (const auto& b : kButtons) {
        auto* button = DialogControl<CZTLButton>(d, b.id, nullptr);
        button->setFocusPolicy(Qt::NoFocus);
        button->setGeometry(x, 2, kButtonSize, kButtonSize);
        x += kButtonSize + 2;
    }
    auto* label = DialogControl<CUTF8Static>(d, CTrackSimulatorDialog::kSpeedLabel, nullptr);
    label->setAttribute(Qt::WA_TranslucentBackground);
    // Eight buttons of 23 + 2 pixels take x from 2 to 202, so the label starts at 210.
    label->setGeometry(x + 8, 2, 160, CTrackSimulatorDialog::kToolbarHeight - 4);
}

// The template is registered as a side effect of initialising this constant.
const bool kRegistered = [] {
    RegisterDialogTemplate(CTrackSimulatorDialog::kDialogId, BuildTemplate);
    return true;
}();

}  // namespace

CTrackSimulatorDialog::CTrackSimulatorDialog(CRMComm* comm, CTSPassingSink& sink, CTSProfile& profile, CTSClock& clock)
    : m_comm(comm), m_core(sink, profile, clock)
{
    (void)kRegistered;
    SetTemplateId(kDialogId);
    connect(&m_passingTimer, &QTimer::timeout, this, [this] { m_model.OnTimer(CTrackSimulatorModel::kTimerPassings); });
    // The model steps first, then the area below the toolbar is invalidated; the toolbar is left
    // out of the frame-by-frame repaint.
    connect(&m_frameTimer, &QTimer::timeout, this, [this] {
        m_model.OnTimer(CTrackSimulatorModel::kTimerFrame);
        update(QRect(0, kToolbarHeight, width(), height() - kToolbarHeight));
    });
    connect(&m_loadTimer, &QTimer::timeout, this, [this] { OnLoadCheck(platform::ProcessTimes100ns()); });
}

CTrackSimulatorDialog::~CTrackSimulatorDialog() = default;

std::string CTrackSimulatorDialog::GetCaption() const { return SimulatorText("lgLabel_Track_Simulator"); }

COLORREF CTrackSimulatorDialog::GetColor() const
{
    return g_pUITheme != nullptr ? g_pUITheme->GetColor(kPageColour) : RGB(0, 0, 0);
}

bool CTrackSimulatorDialog::OnInitDialog()
{
    CFrameLibraryPage::OnInitDialog();
    for (const auto& b : kButtons) {
        auto* button = GetDlgItem<CZTLButton>(b.id);
        if (g_pUITheme != nullptr)
            g_pUITheme->StyleButton(button, b.picture, b.picture);
        else
            button->SetPngs(b.picture, b.picture);
        // The id is captured by value, since the lambda outlives the loop.
        connect(button, &QPushButton::clicked, this, [this, id = b.id] { OnCommand(id); });
    }
    auto* label = GetDlgItem<QLabel>(kSpeedLabel);
    QPalette palette = label->palette();
    const COLORREF colour = GetColor();
    palette.setColor(QPalette::WindowText, QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour)));
    label->setPalette(palette);
    UpdateSpeedLabel();
    m_passingTimer.start(100);
    m_loadTimer.start(1000);
    // Baseline for the first load check. Left at 0, the first difference would be all the
    // processor time since the process began.
    m_processTime = platform::ProcessTimes100ns();
    m_model.Open();
    m_frameTimer.start(m_model.FramePeriod());
    m_settings = std::make_unique<CControlsDialog>(m_core, this, [this] { FitTrack(); });
    UpdateButtons();
    return true;
}

void CTrackSimulatorDialog::OnLoadCheck(uint64_t processTime)
{
    // 100 ns units over an assumed interval of one second, as a percentage: 5,000,000 units are
    // 0.5 s and give 50. Several busy threads can push it above 100.
    const double load = static_cast<double>(processTime - m_processTime) / 100'000;
    m_processTime = processTime;
    // Starting a running QTimer restarts it with the new interval.
    if (m_model.OnLoadCheck(load))
        m_frameTimer.start(m_model.FramePeriod());
}

// Cases that return either refresh the buttons themselves or open a dialog that disables the page;
// the others fall through to UpdateButtons.
void CTrackSimulatorDialog::OnCommand(int id)
{
    switch (id) {
    case kSettings:
        return Settings();
    case kStart:
        m_model.Start();
        break;
    case kReset:
        return Reset();
    case kPause:
        m_model.Pause();
        break;
    case kFaster:
        m_model.Faster();
        UpdateSpeedLabel();
        update();
        break;
    case kSlower:
        m_model.Slower();
        UpdateSpeedLabel();
        update();
        break;
    case kSpeeds:
        return OpenSpeeds();
    case kTimelines:
        return OpenTimelines();
    default:
        break;
    }
    UpdateButtons();
}

void CTrackSimulatorDialog::Settings()
{
    // Only a running race needs the question. Any answer but yes leaves the race as it is and just
    // sets the check marks right again.
    if (m_core.m_running != 0 && platform::ShowMessageBox(this, SimulatorText("lgText_StopTheRace"), "Ravelo",
                                                          MB_YESNO | MB_ICONQUESTION) != IDYES)
        return UpdateButtons();
    if (m_settings->DoModal() == IDOK)
        Reset();
    UpdateButtons();
}

// Does nothing to the core unless a race is running; the check marks are refreshed either way.
void CTrackSimulatorDialog::Reset()
{
    if (m_core.m_running != 0) {
        m_core.Reset();
        m_core.m_finished = 0;
        m_core.m_paused = 0;
        update();
    }
    UpdateButtons();
}

// The dialog is modeless, so the timers and the race go on, but the page takes no input until
// OnModelessClosed. Disabling a widget disables its children too, hence the dialog is enabled
// after the page is disabled; the other way round it would end up disabled as well.
void CTrackSimulatorDialog::OpenSpeeds()
{
    auto* dialog = new SpeedsDialog(m_core, this, [this] { OnModelessClosed(); });
    m_modeless = dialog;
    dialog->Create();
    dialog->show();
    setEnabled(false);
    dialog->setEnabled(true);
}

void CTrackSimulatorDialog::OpenTimelines()
{
    auto* dialog = new CompetitorTimelinesDialog(m_core, this, [this] { OnModelessClosed(); });
    m_modeless = dialog;
    dialog->Create();
    dialog->show();
    setEnabled(false);
    dialog->setEnabled(true);
}

void CTrackSimulatorDialog::OnModelessClosed()
{
    m_modeless = nullptr;
    setEnabled(true);
}

// Reads the marks back from the core, so they show its state and not merely which button was
// clicked.
void CTrackSimulatorDialog::UpdateButtons()
{
    GetDlgItem<CZTLButton>(kStart)->SetCheck(m_core.m_running != 0);
    GetDlgItem<CZTLButton>(kPause)->SetCheck(m_core.m_paused != 0);
}

void CTrackSimulatorDialog::UpdateSpeedLabel()
{
    const std::string label = SimulatorText("lgLabel_SpeedFactor");
    // Two decimals: a factor of 1.5 ends the label in ":1.50".
    GetDlgItem<QLabel>(kSpeedLabel)
        ->setText(QString::fromStdString(FormatText("%s:%.2f", label.c_str(), m_model.SpeedFactor())));
}

void CTrackSimulatorDialog::FitTrack()
{
    m_core.SetViewSize(width(), height());
    m_core.FitTrack(width(), height());
}

void CTrackSimulatorDialog::resizeEvent(QResizeEvent* event)
{
    CFrameLibraryPage::resizeEvent(event);
    m_core.SetViewSize(width(), height());
    // Without main points there is no track to fit, and only the view size is passed on.
    if (!m_core.m_mainPoints.empty()) {
        FitTrack();
        // After the fit, so that the competitors are placed with the new scale and not the old
        // one.
        for (const auto& c : m_core.m_competitors)
            c->Move();
        m_core.m_redraw = 1;
        update();
    }
    // A resize may arrive before the controls exist, so both lookups are tested.
    if (auto* band = GetDlgItem<QWidget>(kToolbarBand))
        band->resize(width() + 100, kToolbarHeight);
    if (auto* line = GetDlgItem<QWidget>(kToolbarLine))
        line->resize(width() + 100, 1);
}

void CTrackSimulatorDialog::paintEvent(QPaintEvent* event)
{
    if (m_comm == nullptr)
        return;
    // The first fit waits until the page is really painted.
    if (m_firstPaint) {
        m_firstPaint = false;
        FitTrack();
    }
    const QRect clip = event->rect();
    // The frame is composed off screen and copied in one go, so no half-drawn state shows. The
    // image is only as large as the clip; the translation keeps page coordinates valid, so with a
    // clip at (0, 27) page point (10, 30) lands on image point (10, 3).
    QImage frame(clip.size(), QImage::Format_RGB32);
    {
        // The scope ends the painter, and the CDC before it, ahead of the image being drawn to the
        // page.
        QPainter painter(&frame);
        painter.translate(-clip.topLeft());
        CDC dc(&painter);
        CTrackDrawing(m_core).Paint(dc, clip);
    }
    m_model.OnPainted();
    QPainter(this).drawImage(clip.topLeft(), frame);
}

}  // namespace ravelo
