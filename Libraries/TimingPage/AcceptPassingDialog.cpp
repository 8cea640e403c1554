/*
 * Watches one run's lap view and asks, lap by lap, about laps below the run's minimum lap time.
 * Rows added to the view are filtered by IsShortLap and their keys queued; Refresh drops keys no
 * longer worth asking about, then shows the front one or hides the window. Yes marks that lap
 * deleted and No leaves it as it is; both pop the key and refresh, so the front of the queue is
 * the lap on screen.
 */
#include "Libraries/TimingPage/AcceptPassingDialog.h"

#include <cstdio>
#include <string>

#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include "console/controls/UITheme.h"
#include "console/resources/Resources.h"
#include "framework/data/BaseCompetitor.h"
#include "framework/data/BaseRun.h"
#include "framework/kernel/Languages.h"
#include "framework/kernel/Package.h"
#include "framework/kernel/TimeTexts.h"
#include "framework/views/RMComm.h"
#include "framework/views/RMLapViewRow.h"

namespace ravelo {

namespace {

constexpr uint32_t kNoRun = 0xFFFFFFFF;
constexpr int64_t kNoTime = SRMLapRowFields::kNoTime;
constexpr uint32_t kRedFlag = 4;

std::string Text(const std::string& key) { return g_pLanguages != nullptr ? g_pLanguages->Translate(key) : key; }

std::string Time(int64_t time)
{
    char buffer[64];
    FormatTime(buffer, sizeof buffer, time, true, static_cast<uint32_t>(TimeDecimals[0].load()), false);
    return buffer;
}

void BuildTemplate(CZTLDialog& d)
{
    auto* column = new QVBoxLayout(&d);
    auto* top = new QHBoxLayout();
    auto* picture = DialogControl<QLabel>(d, CAcceptPassingDialog::kPictureId);
    picture->setAttribute(Qt::WA_TranslucentBackground);
    picture->setPixmap(QPixmap::fromImage(LoadResourceImage(EResourceKind::kPng, CAcceptPassingDialog::kPicture)));
    picture->setAlignment(Qt::AlignTop);
    auto* texts = new QVBoxLayout();
    auto* question = DialogControl<CUTF8Static>(d, CAcceptPassingDialog::kQuestionId);
    question->setAttribute(Qt::WA_TranslucentBackground);
    question->setWordWrap(true);
    question->setMinimumWidth(340);
    texts->addWidget(question);
    auto* detail = DialogControl<CUTF8Static>(d, CAcceptPassingDialog::kDetailId);
    detail->setWordWrap(true);
    texts->addWidget(detail);
    top->addWidget(picture);
    top->addLayout(texts, 1);
    column->addLayout(top);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto* yes = DialogControl<QPushButton>(d, CAcceptPassingDialog::kYesId, "lgButton_Yes");
    yes->setDefault(true);
    buttons->addWidget(yes);
    buttons->addWidget(DialogControl<QPushButton>(d, CAcceptPassingDialog::kNoId, "lgButton_No"));
    column->addLayout(buttons);
}

const bool kRegistered = (RegisterDialogTemplate(CAcceptPassingDialog::kTemplateId, BuildTemplate), true);

}  // namespace

CAcceptPassingDialog::CAcceptPassingDialog(QWidget* parent) : CZTLDialog(kTemplateId, parent) { (void)kRegistered; }

CAcceptPassingDialog::~CAcceptPassingDialog()
{
    // The view can outlive this dialog and must not keep an observer that is gone.
    if (m_pLapView != nullptr)
        DetachLapView(m_pLapView);
}

bool CAcceptPassingDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    setWindowTitle(QString::fromStdString(Text("lgTitle_Passing_Below_MinTime")));
    if (g_pUITheme != nullptr)
        GetDlgItem<QLabel>(kQuestionId)->setFont(g_pUITheme->m_pFontBold);
    QObject::connect(GetDlgItem<QPushButton>(kYesId), &QPushButton::clicked, this, [this] { OnYes(); });
    QObject::connect(GetDlgItem<QPushButton>(kNoId), &QPushButton::clicked, this, [this] { OnNo(); });
    return true;
}

bool CAcceptPassingDialog::IsShortLap(const CRMLapViewRow& row, int64_t minimumLapTime)
{
    // Without a minimum no lap is short, and a lap equal to it is not short either: with a minimum
    // of 60000, 59999 goes on to the tests below and 60000 does not.
    if (minimumLapTime == kNoTime || row.m_lapTime >= minimumLapTime)
        return false;
    if ((row.m_flags & CRMLapViewRow::kFlagDeleted) != 0)
        return false;
    // A row without a competitor is not treated as hidden and can still be asked about.
    if (row.m_competitor != nullptr && row.m_competitor->IsHidden())
        return false;
    return row.GetFlagColour() != kRedFlag;
}

int64_t CAcceptPassingDialog::MinimumLapTime() const
{
    // The run is looked up anew on each call. A missing data object, run id or run gives kNoTime,
    // which IsShortLap takes as no minimum.
    const CBaseRun* run = m_pRMComm != nullptr && m_runId != kNoRun ? m_pRMComm->GetRun(m_runId) : nullptr;
    return run != nullptr ? run->m_minimumLapTime : kNoTime;
}

CRMLapViewRow* CAcceptPassingDialog::Row(uint32_t key) const
{
    // The queue holds keys and not row pointers, so a lap is looked up again before each use and
    // callers must handle null.
    return m_pLapView != nullptr ? m_pLapView->FindRow(key) : nullptr;
}

void CAcceptPassingDialog::SetRun(CBaseRun* run)
{
    // Detaches the previous view first, even when the new run is null, so the dialog watches at
    // most one view.
    ClearRun();
    if (run == nullptr || m_pRMComm == nullptr)
        return;
    m_runId = run->m_id;
    m_pLapView = m_pRMComm->GetLapView(run->m_id);
    AttachLapView(m_pLapView);
}

void CAcceptPassingDialog::ClearRun()
{
    // The queued keys belong to the old view and must go with it; with the queue empty, the
    // Refresh at the end hides the window.
    m_queue.clear();
    if (m_pLapView != nullptr)
        DetachLapView(m_pLapView);
    m_pLapView = nullptr;
    m_runId = kNoRun;
    Refresh();
}

void CAcceptPassingDialog::OnRowsAdded(CRMLapView&, const std::vector<CRMLapViewRow*>& rows)
{
    const int64_t minimum = MinimumLapTime();
    // New keys go to the back, so a batch that arrives while a question is open does not push that
    // lap from the front.
    for (const CRMLapViewRow* row : rows)
        if (IsShortLap(*row, minimum))
            m_queue.push_back(row->m_key);
    Refresh();
}

void CAcceptPassingDialog::OnLapViewCleared(CRMLapView&)
{
    // The view stays attached, so laps added after the clearing are still checked.
    m_queue.clear();
    Refresh();
}

void CAcceptPassingDialog::Refresh()
{
    // Only a lap the result manager still holds as not counting normally is worth the question.
    while (!m_queue.empty()) {
        const CRMLapViewRow* row = Row(m_queue.front());
        // The flag is tested here and not when the key is queued, so a lap whose state changed
        // while it waited is dropped without a question.
        if (row != nullptr && (row->m_flags & CRMLapViewRow::kFlagSecondMarker) != 0)
            break;
        m_queue.pop_front();
    }
    if (m_queue.empty()) {
        if (isVisible())
            hide();
        return;
    }
    Create();
    // The loop above stopped on a key whose row was found, which is what allows this dereference
    // without a null check.
    const CRMLapViewRow& row = *Row(m_queue.front());
    char text[512];
    const std::string by = "[" + row.GetCompetitorNumber() + "] " + row.GetDriverName();
    // The translated text is itself the format string, so a translation may hold no more than one
    // %s here, and two in the lap time text below. snprintf cuts a longer result to fit the
    // buffer.
    std::snprintf(text, sizeof text, Text("lgLabel_Passing_Below_MinTime").c_str(), by.c_str());
    GetDlgItem<QLabel>(kQuestionId)->setText(QString::fromUtf8(text));
    const int64_t minimum = MinimumLapTime();
    const std::string lap = Time(row.m_lapTime);
    // How far the lap lies under the minimum: a minimum of 60000 and a lap of 58500 give 1500,
    // formatted as a time. It is empty when the run no longer has a minimum.
    const std::string faster = minimum != kNoTime ? Time(minimum - row.m_lapTime) : std::string();
    std::snprintf(text, sizeof text, Text("lgLabel_Lap_Time_Is").c_str(), lap.c_str(), faster.c_str());
    GetDlgItem<QLabel>(kDetailId)->setText(QString::fromUtf8(text).remove(QLatin1Char('\r')));
    // A window already on screen only needed its texts replaced.
    if (isVisible())
        return;
    ShowBesideModal();
}

void CAcceptPassingDialog::OnYes()
{
    if (m_queue.empty())
        return;
    const uint32_t key = m_queue.front();
    // The key leaves the queue before the lap is changed, so a Refresh reached during the commit
    // already looks at the next lap.
    m_queue.pop_front();
    if (const CRMLapViewRow* row = Row(key); row != nullptr && m_pRMComm != nullptr) {
        // The row itself is const; the deletion is set on a modifiable copy and takes effect
        // through Commit. If the row or the copy is null, the dialog just moves on to the next
        // question.
        if (CRMModifyLapViewRow* copy = m_pRMComm->ModifyLapViewRow(m_runId, *row)) {
            copy->SetDeleted(true);
            m_pRMComm->Commit(0, 0);
        }
    }
    Refresh();
}

void CAcceptPassingDialog::OnNo()
{
    if (!m_queue.empty())
        m_queue.pop_front();
    Refresh();
}

void CAcceptPassingDialog::OnCancel()
{
    // Drops all waiting questions, not just the one shown, and leaves their laps unchanged.
    // Refresh then hides the window, which can come back for laps added later.
    m_queue.clear();
    Refresh();
}

}  // namespace ravelo
