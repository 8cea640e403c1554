/*
 * Shows the readings of a run's transponders as a coloured grid and lets the user filter it.
 * SetRun fixes the columns from the track's timelines, then passings go through AddPassing into
 * m_analysis, which holds the rows, the thresholds and the chosen measure. New passings start a
 * one-shot timer, while slider and check box changes act on the list directly. The list asks
 * GetCellText and GetCellColors for its cells, and these read m_analysis and m_timelines at that
 * moment. Thresholds and check boxes are loaded in OnInitDialog and stored in the destructor.
 */
#include "Libraries/DecoderPage/diagnostics/AnalyzeDialog.h"

#include <QCheckBox>
#include <QResizeEvent>
#include <QSlider>

#include "Libraries/DecoderPage/diagnostics/CallbackListCtrl.h"
#include "Libraries/DecoderPage/diagnostics/DiagnosticsTexts.h"
#include "Libraries/DecoderPage/diagnostics/PlaceControl.h"
#include "console/controls/ColumnWidth.h"
#include "console/controls/Profile.h"
#include "console/controls/UITheme.h"
#include "console/controls/UTF8Controls.h"
#include "console/resources/Resources.h"
#include "framework/data/BaseCompetitor.h"
#include "framework/data/BaseCompetitorContainer.h"
#include "framework/data/BaseTimeline.h"
#include "framework/data/BaseTrack.h"
#include "framework/data/Run.h"
#include "framework/kernel/IdentifierTexts.h"

namespace ravelo {

namespace {

constexpr int kTitleLabel = 10618;
constexpr int kFrame = 10610;
constexpr int kInner = 10619;
constexpr const char* kSection = "TimelineManager";
constexpr COLORREF kGrey = RGB(230, 230, 230);
constexpr COLORREF kBlue = RGB(23, 145, 217);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr int kTimelineColumnWidth = 32;
constexpr uint32_t kRunning = CBaseRun::kFlagActive;

QString Text(const char* key) { return QString::fromStdString(DiagnosticsText(key)); }

// Places the controls in dialog units. Layout later moves nearly all of them, yet still takes the
// left margin from the title's x and the combo box's row and width from here.
void BuildTemplate(CZTLDialog& d)
{
    d.setWindowTitle(Text("lgTitle_Analyse_Transponders"));
    d.resize(DialogUnits(d, 0, 0, 406, 350).size());
    PlaceControl<CUTF8Static>(d, kTitleLabel, 7, 9, 200, 10, DiagnosticsText("lgLabel_Analyse_Transponders:"));
    PlaceControl<CUTF8ComboBox>(d, CAnalyzeDialog::kMeasure, 280, 7, 119, 12);
    PlaceControl<QLabel>(d, kFrame, 7, 300, 392, 45)->setFrameShape(QFrame::StyledPanel);
    PlaceControl<QLabel>(d, kInner, 8, 301, 390, 43);
    auto* list = PlaceControl<CCallbackListCtrl>(d, CAnalyzeDialog::kList, 7, 24, 392, 270);
    list->SetExtendedStyle(LVS_EX_DOUBLEBUFFER | LVS_EX_INFOTIP | LVS_EX_FULLROWSELECT);
    PlaceControl<CUTF8Static>(d, CAnalyzeDialog::kMinimumLabel, 140, 305, 120, 10, "Minimum:");
    PlaceControl<QSlider>(d, CAnalyzeDialog::kMinimum, 140, 316, 120, 12)->setOrientation(Qt::Horizontal);
    PlaceControl<CUTF8Static>(d, CAnalyzeDialog::kMaximumLabel, 270, 305, 120, 10, "Maximum:");
    PlaceControl<QSlider>(d, CAnalyzeDialog::kMaximum, 270, 316, 120, 12)->setOrientation(Qt::Horizontal);
    PlaceControl<QPushButton>(d, CAnalyzeDialog::kClear, 14, 316, 60, 14, DiagnosticsText("lgButton_Clear"));
    PlaceControl<QCheckBox>(d, CAnalyzeDialog::kShowValues, 140, 330, 120, 10, DiagnosticsText("lgLabel_ShowValues"));
    PlaceControl<QCheckBox>(d, CAnalyzeDialog::kBadOnly, 270, 330, 120, 10,
                            DiagnosticsText("lgLabel_ShowBadSignalsOnly"));
}

// Runs during static initialisation, so the template is known before the constructor below passes
// kTemplateId to the base class.
const bool kRegistered = [] {
    RegisterDialogTemplate(CAnalyzeDialog::kTemplateId, BuildTemplate);
    return true;
}();

}  // namespace

CAnalyzeDialog::CAnalyzeDialog(QWidget* parent) : CZTLDialog(kTemplateId, parent)
{
    (void)kRegistered;
    m_rebuild.setObjectName(QString::number(kRebuildTimer));
    m_rebuild.setSingleShot(true);
    m_rebuild.setInterval(kRebuildMs);
    QObject::connect(&m_rebuild, &QTimer::timeout, this, [this] { RebuildVisibleRows(); });
}

CAnalyzeDialog::~CAnalyzeDialog()
{
    // Without a list the controls were never built and the profile was not read; writing now would
    // replace the stored settings with defaults.
    if (GetList() == nullptr)
        return;
    CProfile& profile = AppProfile();
    const SAnalysisThresholds& t = m_analysis.m_thresholds;
    profile.WriteProfileInt(kSection, "MinStrength", t.minStrength);
    profile.WriteProfileInt(kSection, "MaxStrength", t.maxStrength);
    profile.WriteProfileInt(kSection, "MinHits", t.minHits);
    profile.WriteProfileInt(kSection, "MaxHits", t.maxHits);
    profile.WriteProfileInt(kSection, "ShowValues", m_showValues ? 1 : 0);
    profile.WriteProfileInt(kSection, "ShowAll", m_analysis.m_showAll ? 1 : 0);
}

CCallbackListCtrl* CAnalyzeDialog::GetList() const { return GetDlgItem<CCallbackListCtrl>(kList); }

bool CAnalyzeDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    const QImage icon = LoadResourceImage(EResourceKind::kIcon, 10650);
    if (!icon.isNull())
        setWindowIcon(QIcon(QPixmap::fromImage(icon)));
    CCallbackListCtrl* list = GetList();
    list->SetCells([this](int row, int key) { return GetCellText(row, key); },
                   [this](int row, int key) { return GetCellColors(row, key); });
    DefineColumns();

    auto* minimum = GetDlgItem<QSlider>(kMinimum);
    auto* maximum = GetDlgItem<QSlider>(kMaximum);
    // A new QSlider only reaches 99 and clamps setValue, so the range has to be widened before the
    // stored thresholds go in.
    minimum->setRange(0, 255);
    maximum->setRange(0, 255);
    CProfile& profile = AppProfile();
    SAnalysisThresholds& t = m_analysis.m_thresholds;
    t.minStrength = profile.GetProfileInt(kSection, "MinStrength", t.minStrength);
    t.maxStrength = profile.GetProfileInt(kSection, "MaxStrength", t.maxStrength);
    t.minHits = profile.GetProfileInt(kSection, "MinHits", t.minHits);
    t.maxHits = profile.GetProfileInt(kSection, "MaxHits", t.maxHits);
    m_showValues = profile.GetProfileInt(kSection, "ShowValues", 0) != 0;
    m_analysis.m_showAll = profile.GetProfileInt(kSection, "ShowAll", 0) != 0;
    // The box shows the opposite of the stored flag: ShowAll 0, the default, means it is checked
    // and only bad rows are listed.
    GetDlgItem<QCheckBox>(kBadOnly)->setChecked(!m_analysis.m_showAll);
    GetDlgItem<QCheckBox>(kShowValues)->setChecked(m_showValues);
    minimum->setValue(t.minStrength);
    maximum->setValue(t.maxStrength);
    // Nothing is connected yet, so this call sets the labels and rows by hand. With strength as
    // the measure it also reads back clamped values: a stored MaxStrength of 300 becomes 255.
    UpdateThresholds();

    auto* measure = GetDlgItem<QComboBox>(kMeasure);
    // The item index is passed on as the measure, so the order has to match the kMeasure
    // constants.
    measure->addItems({Text("lgHeader_Strength"), Text("lgHeader_StrengthNoise"), Text("lgHeader_Hits")});
    measure->setCurrentIndex(kMeasureStrength);

    QObject::connect(minimum, &QSlider::valueChanged, this, [this] { UpdateThresholds(); });
    QObject::connect(maximum, &QSlider::valueChanged, this, [this] { UpdateThresholds(); });
    QObject::connect(measure, &QComboBox::currentIndexChanged, this, [this](int index) { OnMeasureChanged(index); });
    QObject::connect(GetDlgItem<QCheckBox>(kShowValues), &QCheckBox::toggled, this, [this](bool on) {
        m_showValues = on;
        GetList()->viewport()->update();
    });
    QObject::connect(GetDlgItem<QCheckBox>(kBadOnly), &QCheckBox::toggled, this, [this](bool on) {
        m_analysis.m_showAll = !on;
        RebuildVisibleRows();
    });
    QObject::connect(GetDlgItem<QPushButton>(kClear), &QPushButton::clicked, this, [this] { ClearRows(); });
    Layout(width(), height());
    return true;
}

// Leaves just the three fixed columns, keys 0 to 2. This drops the timeline columns too; SetRun
// adds those from key 3.
void CAnalyzeDialog::DefineColumns()
{
    CCallbackListCtrl* list = GetList();
    list->RemoveAllColumns();
    const QFontMetrics metrics(list->font());
    list->DefineColumn(0, "#", "#", "", LVCFMT_LEFT, 30, true);
    list->DefineColumn(1, DiagnosticsText("lgHeader_Name"), "Name", "", LVCFMT_LEFT, 85, true);
    const std::string tx = DiagnosticsText("lgHeader_TxNo");
    list->DefineColumn(2, tx, "TxNo", "", LVCFMT_RIGHT, CaptionFittingWidth(metrics, tx, 60), true);
    for (unsigned long key = 0; key < 3; ++key)
        list->ShowColumn(key);
}

// Takes the slider positions as the limits of the current measure and rebuilds the rows. Strength
// and hits share the two sliders, so m_measure must be up to date first. For strength against
// noise neither branch applies and both pairs stay as they are.
void CAnalyzeDialog::UpdateThresholds()
{
    SAnalysisThresholds& t = m_analysis.m_thresholds;
    const int low = GetDlgItem<QSlider>(kMinimum)->value();
    const int high = GetDlgItem<QSlider>(kMaximum)->value();
    const auto label = [this](int id, const char* key, int value) {
        GetDlgItem<QLabel>(id)->setText(QString::asprintf("%s (%d):", DiagnosticsText(key).c_str(), value));
    };
    if (m_analysis.m_measure == kMeasureStrength) {
        t.minStrength = low;
        t.maxStrength = high;
        label(kMinimumLabel, "lgLabel_MinimumStrength", low);
        label(kMaximumLabel, "lgLabel_MaximumStrength", high);
    } else if (m_analysis.m_measure == kMeasureHits) {
        t.minHits = low;
        t.maxHits = high;
        label(kMinimumLabel, "lgLabel_MinimumHits", low);
        label(kMaximumLabel, "lgLabel_MaximumHits", high);
    }
    RebuildVisibleRows();
}

void CAnalyzeDialog::OnMeasureChanged(int measure)
{
    m_analysis.m_measure = measure;
    const bool sliders = measure != kMeasureStrengthNoise;
    for (int id : {kMinimum, kMinimumLabel, kMaximum, kMaximumLabel})
        GetDlgItem(id)->setVisible(sliders);
    // A copy, because the sliders still stand at the previous measure's values. With strength at
    // 80 and 200 and hits at 3 and 20, setting the minimum to 3 with signals on would run
    // UpdateThresholds at once and store 200 as the hits maximum.
    const SAnalysisThresholds t = m_analysis.m_thresholds;
    auto* minimum = GetDlgItem<QSlider>(kMinimum);
    auto* maximum = GetDlgItem<QSlider>(kMaximum);
    // The positions change before the thresholds are read back from them.
    const QSignalBlocker blockMinimum(minimum);
    const QSignalBlocker blockMaximum(maximum);
    if (measure == kMeasureStrength) {
        minimum->setValue(t.minStrength);
        maximum->setValue(t.maxStrength);
    } else if (measure == kMeasureHits) {
        minimum->setValue(t.minHits);
        maximum->setValue(t.maxHits);
    }
    UpdateThresholds();
    GetList()->viewport()->update();
}

void CAnalyzeDialog::ClearRows()
{
    m_analysis.Clear();
    if (CCallbackListCtrl* list = GetList())
        list->SetItemCount(0);
}

// Switches the grid to another run, or to none with null. The run's passings are not read here;
// ReloadPassings or AddPassings bring them. Without a track, or before the controls exist,
// m_timelines stays empty.
void CAnalyzeDialog::SetRun(CRun* run)
{
    ClearRows();
    m_timelines.clear();
    if (GetList() != nullptr)
        DefineColumns();
    if (isVisible())
        hide();
    m_run = run;
    m_analysis.m_startTime = 0;
    m_track = run != nullptr ? run->GetTrack() : nullptr;
    if (m_track == nullptr || GetList() == nullptr)
        return;
    for (const CBaseTimeline* timeline : AnalysisTimelines(*m_track)) {
        if (std::find(m_timelines.begin(), m_timelines.end(), timeline->m_id) != m_timelines.end())
            continue;
        // The key is taken before the push, which makes key - 3 the index into m_timelines. The
        // second distinct timeline gets key 4, and GetCellText(row, 4) looks up m_timelines[1]. A
        // skipped duplicate uses up no key.
        const unsigned long key = 3 + m_timelines.size();
        m_timelines.push_back(timeline->m_id);
        // The whole short name, however long.
        const std::string caption = timeline->GetShortName();
        // Wide enough for a three-digit value when the values show.
        const QFontMetrics metrics(GetList()->font());
        const int width = std::max(CaptionFittingWidth(metrics, caption, kTimelineColumnWidth),
                                   CaptionFittingWidth(metrics, "888", kTimelineColumnWidth));
        GetList()->DefineColumn(key, caption, "Timeline" + std::to_string(timeline->m_id), "", LVCFMT_CENTER, width,
                                true);
        GetList()->ShowColumn(key);
    }
}

void CAnalyzeDialog::AddPassing(const CBasePassing& passing)
{
    // An active timer is not restarted, or a steady stream of passings would keep putting the
    // rebuild off. Passings at 0, 200 and 400 ms lead to one rebuild at about 500 ms, not at 900.
    if (m_analysis.AddPassing(passing) && !m_rebuild.isActive())
        m_rebuild.start();
}

void CAnalyzeDialog::AddPassings(CObjectVector<CBasePassing>* added)
{
    if (added == nullptr)
        return;
    for (int i = 0; i < added->GetCount(); ++i)
        AddPassing(*added->GetAt(static_cast<unsigned>(i)));
}

// Adds to the rows already there, so a caller wanting a fresh start clears first, as SetStartTime
// does. The run itself keeps the position between GetFirstPassing and GetNextPassing, so nothing
// in the loop may start another walk over its passings.
void CAnalyzeDialog::ReloadPassings()
{
    if (m_run == nullptr)
        return;
    for (CBasePassing* p = m_run->GetFirstPassing(); p != nullptr; p = m_run->GetNextPassing())
        AddPassing(*p);
}

void CAnalyzeDialog::SetStartTime(int64_t timeOfDay)
{
    if (m_run == nullptr || (m_run->GetFlags() & kRunning) != 0)
        return;
    // Set before the reload, so that the passings are added again under the new start time.
    m_analysis.m_startTime = timeOfDay;
    ClearRows();
    ReloadPassings();
}

// Lets go of the run as well as the rows. Afterwards ReloadPassings and SetStartTime do nothing
// until SetRun gets a run again.
void CAnalyzeDialog::ClearAndHide()
{
    ClearRows();
    SetRun(nullptr);
    hide();
}

void CAnalyzeDialog::RebuildVisibleRows()
{
    // A slider or check box can get here while the timer is pending; this call already does the
    // timer's work.
    m_rebuild.stop();
    m_analysis.RebuildVisible();
    CCallbackListCtrl* list = GetList();
    if (list == nullptr)
        return;
    list->SetItemCount(static_cast<int>(m_analysis.GetVisibleRows().size()));
    // The row count may be unchanged while the contents differ, so the visible page is redrawn
    // explicitly.
    const int top = list->GetTopIndex();
    list->RedrawItems(top, top + list->GetCountPerPage());
}

std::string CAnalyzeDialog::GetCellText(int row, int key) const
{
    const std::vector<CDMTransponderRow*>& rows = m_analysis.GetVisibleRows();
    if (row < 0 || row >= static_cast<int>(rows.size()))
        return {};
    const CDMTransponderRow& r = *rows[static_cast<size_t>(row)];
    if (key == 0 || key == 1) {
        const CBasePassing* first = r.GetFirstPassing();
        const CBaseCompetitorContainer* competitors = m_run != nullptr ? m_run->GetCompetitorContainer() : nullptr;
        const CBaseCompetitor* c = nullptr;
        // The competitor is looked up by the transponder of the row's first passing. The value
        // 0xFFFFFFFF is left out of the lookup, so such a row shows "-" for number and name, like
        // one with no passing or no match.
        if (r.m_transponder != 0xFFFFFFFFu && first != nullptr && competitors != nullptr)
            c = competitors->FindByTransponder(first->GetTransponder());
        if (c == nullptr)
            return "-";
        return key == 0 ? c->GetNumber() : c->GetFirstName() + " " + c->GetLastName();
    }
    if (key == 2) {
        char text[32];
        return FormatTransponderNumber(text, sizeof text, r.m_transponder);
    }
    const size_t column = static_cast<size_t>(key - 3);
    if (!m_showValues || column >= m_timelines.size())
        return {};
    const CBasePassing* p = r.GetPassing(m_timelines[column]);
    return p != nullptr ? std::to_string(MeasureValue(*p, m_analysis.m_measure)) : std::string();
}

// Colours do not depend on m_showValues: with the numbers off the grid still shows the quality. A
// white cell means the row has no passing for that timeline, as opposed to a bad one.
SCellColors CAnalyzeDialog::GetCellColors(int row, int key) const
{
    if (key < 3)
        return {kGrey, kBlue};
    const std::vector<CDMTransponderRow*>& rows = m_analysis.GetVisibleRows();
    const size_t column = static_cast<size_t>(key - 3);
    const CBasePassing* p = nullptr;
    if (row >= 0 && row < static_cast<int>(rows.size()) && column < m_timelines.size())
        p = rows[static_cast<size_t>(row)]->GetPassing(m_timelines[column]);
    if (p == nullptr)
        return {kWhite, kBlack};
    return {GetQualityColor(*p, m_analysis.m_measure, m_analysis.m_thresholds), kBlack};
}

void CAnalyzeDialog::resizeEvent(QResizeEvent* event)
{
    CZTLDialog::resizeEvent(event);
    // A resize can arrive before the controls are there, and Layout uses them unchecked.
    if (GetList() != nullptr)
        Layout(event->size().width(), event->size().height());
}

// Stacks the bottom band upwards from the window's lower edge and gives the list the rest. With cx
// 900 and a margin of 10 the sliders start at 300 and 600, each 280 wide. With cy 600 and heights
// of 20, 24 and 16 for check box, slider and label, checkY is 569, sliderY 541, labelY 523 and
// bandTop 513. The frame then ends at 596 and the list at 509.
void CAnalyzeDialog::Layout(int cx, int cy)
{
    const int m = GetDlgItem(kTitleLabel)->x();
    const int a = cx / 3;
    QWidget* measure = GetDlgItem(kMeasure);
    measure->move(cx - 7 - measure->width(), measure->y());
    const int checkHeight = GetDlgItem(kShowValues)->sizeHint().height();
    const int checkY = cy - 11 - checkHeight;
    GetDlgItem(kShowValues)->setGeometry(a, checkY, a - 2 * m, checkHeight);
    GetDlgItem(kBadOnly)->setGeometry(2 * a, checkY, a - 2 * m, checkHeight);
    const int sliderHeight = GetDlgItem(kMinimum)->sizeHint().height();
    const int sliderY = checkY - 4 - sliderHeight;
    const int labelHeight = GetDlgItem(kMinimumLabel)->sizeHint().height();
    const int labelY = sliderY - 2 - labelHeight;
    QWidget* clear = GetDlgItem(kClear);
    clear->move(2 * m, sliderY);
    GetDlgItem(kMinimum)->setGeometry(a, sliderY, a - 2 * m, sliderHeight);
    GetDlgItem(kMinimumLabel)->setGeometry(a, labelY, a - 2 * m, labelHeight);
    GetDlgItem(kMaximum)->setGeometry(2 * a, sliderY, a - 2 * m, sliderHeight);
    GetDlgItem(kMaximumLabel)->setGeometry(2 * a, labelY, a - 2 * m, labelHeight);
    const int bandTop = labelY - 10;
    GetDlgItem(kFrame)->setGeometry(m, bandTop, cx - 2 * m, cy - 4 - bandTop);
    GetDlgItem(kInner)->setGeometry(m + 1, bandTop + 1, cx - 2 * m - 2, cy - 6 - bandTop);
    // Sent behind their siblings so that they do not cover the sliders and check boxes; kInner,
    // lowered last, ends up at the very bottom.
    GetDlgItem(kFrame)->lower();
    GetDlgItem(kInner)->lower();
    QWidget* list = GetList();
    // QRect::bottom() is the last pixel row inside the box, so + 6 leaves five free rows.
    const int listTop = measure->geometry().bottom() + 6;
    list->setGeometry(m, listTop, cx - 2 * m, bandTop - 4 - listTop);
}

}  // namespace ravelo
