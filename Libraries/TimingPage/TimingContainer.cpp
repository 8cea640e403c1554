/*
 * Shows the shown run's status strip above the timing dialog and passes run changes and key input
 * on to that dialog. StripNow collects everything the strip displays into one value from the run
 * and the first row of its run info view. View updates and a timer both lead to
 * UpdateStripIfChanged, which compares that value with the one last painted and requests a repaint
 * when they differ. SetRun and ClearRun pair the attaching and detaching of the view and the run's
 * observers, and both depend on m_runId naming the run currently followed.
 */
#include "Libraries/TimingPage/TimingContainer.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QTimerEvent>

#include "Libraries/TimingPage/TimingDialog.h"
#include "console/controls/DC.h"
#include "console/controls/UITheme.h"
#include "console/widgets/RMCommImages.h"
#include "framework/data/BaseEvent.h"
#include "framework/kernel/Languages.h"
#include "framework/kernel/Parameters.h"
#include "framework/kernel/TimeTexts.h"
#include "framework/views/TTView.h"
#include "framework/views/TTViewCell.h"
#include "framework/views/TTViewRow.h"

#include "framework/data/BaseRun.h"
#include "framework/views/RMComm.h"

namespace ravelo {

namespace {

std::string Text(const std::string& key) { return g_pLanguages != nullptr ? g_pLanguages->Translate(key) : key; }

std::string Time(int64_t time)
{
    char text[64] = "";
    FormatTime(text, sizeof text, time, true, 0, false);
    return text;
}

std::string Lower(std::string text)
{
    // The cast to unsigned char is required: std::tolower is undefined for negative values, which
    // bytes above 127 give where char is signed.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Sized in pixels because the strip's text boxes are laid out in fixed pixel coordinates.
QFont PixelFont(int pixels, bool bold)
{
    QFont font = g_pUITheme != nullptr ? g_pUITheme->m_pFontNormal : QFont();
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

}  // namespace

CTimingContainer::CTimingContainer(CBaseModule* module, CRMComm* comm, CCMComm* cmComm, CDMComm* dmComm,
                                   CTimingPage* page, QWidget* parent)
    : QWidget(parent), m_pComm(comm)
{
    setObjectName(QStringLiteral("TimingContainer"));
    // Nothing is erased: the paint covers the whole area, so the page behind is not painted with it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_dialog = std::make_unique<CTimingDialog>(module, comm, cmComm, dmComm, page, this);
    m_dialog->Create();
    // The dialog stays hidden until the first resizeEvent gives it its place below the strip.
    m_dialog->hide();
    m_dialog->resize(std::max(width(), 1), std::max(height(), 1));
    m_timerId = startTimer(100);
}

CTimingContainer::~CTimingContainer()
{
    // Must come before the dialog is destroyed, since ClearRun calls into it.
    ClearRun();
    m_dialog.reset();
}

void CTimingContainer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The top 55 pixels are left for the strip. A container of 40 pixels would give a height of
    // -15, so the height is held at 1 or more.
    m_dialog->setGeometry(0, 55, width(), std::max(height() - 55, 1));
    m_dialog->show();
}

void CTimingContainer::OnInput(int key, int64_t time) { m_dialog->OnInput(key, time); }

// Combines the two limits of a run. With a time and 3 laps the text is the time, "or", 3 and the
// lower-cased laps word; with 3 laps alone it is 3 and the laps-to-go label. A negative lapsToGo
// or a timeToGo of kNoValue means that limit is absent, and a time already overrun is shown as
// zero.
std::string CTimingContainer::ToGoText(int64_t timeToGo, int lapsToGo, int flagSpecial)
{
    const std::string time = timeToGo != kNoValue ? Time(timeToGo > 0 ? timeToGo : 0) : std::string();
    std::string text = time;
    if (lapsToGo >= 0) {
        const std::string laps = std::to_string(lapsToGo);
        text = !time.empty() ? time + " " + Text("lgLabel_Or") + " " + laps + " " +
                                   Lower(Text(lapsToGo == 1 ? "lgLabel_Lap" : "lgLabel_Laps"))
                             : laps + " " + Text(lapsToGo == 1 ? "lgLabel_LapToGo" : "lgLabel_LapsToGo");
    }
    // The finished label replaces an existing text; a run with neither limit keeps an empty one,
    // and the strip then leaves out the whole field.
    if (!text.empty() && flagSpecial == 2)
        text = Text("lgLabel_Finished");
    return text;
}

void CTimingContainer::OnViewUpdate(int, CTTView&) { UpdateStripIfChanged(); }

void CTimingContainer::OnViewDeleted(CTTView& view)
{
    // Dropping the pointer keeps ClearRun from detaching a deleted view and makes StripNow fall
    // back to the title alone.
    if (&view == m_view)
        m_view = nullptr;
}

void CTimingContainer::timerEvent(QTimerEvent* event)
{
    // The strip is looked at ten times a second but drawn only when what it shows changed, so
    // an elapsed time ticks on while an unchanged strip is not drawn again.
    if (event->timerId() == m_timerId)
        UpdateStripIfChanged();
    else
        QWidget::timerEvent(event);
}

void CTimingContainer::SetRun(CBaseRun* run)
{
    if (run == nullptr)
        return ClearRun();
    // The previous run must be released before m_runId is overwritten, because ClearRun finds it
    // through that id.
    if (run->m_id != m_runId)
        ClearRun();
    m_runId = run->m_id;
    // Type and flag bits are remembered as they were when the run was set; NeedsRebuild compares
    // the run's later state with them.
    m_type = run->GetType();
    m_bits = run->m_flags & kRebuildBits;
    if (m_pComm != nullptr) {
        CParameters parameters;
        parameters.SetUInt("UniqueID", run->m_id);
        m_view = m_pComm->GetView("lgView_RunInfo", false, parameters, 0);
        if (m_view != nullptr)
            AttachView(m_view);
    }
    // The casts choose which of the run's subjects the follower is added to; ClearRun removes it
    // from the same two.
    static_cast<CCompetitorsSubject*>(run)->AddObserver(&m_follower);
    static_cast<CAnnouncementsSubject*>(run)->AddObserver(&m_follower);
    m_dialog->SetRun(run);
    update();
}

void CTimingContainer::ClearRun()
{
    // Asks the comm directly instead of GetRun(), which hides deleted runs, so a run merely marked
    // deleted still loses its observers. A run the comm no longer finds is skipped.
    if (CBaseRun* run = m_runId != kNoRun && m_pComm != nullptr ? m_pComm->GetRun(m_runId) : nullptr) {
        static_cast<CCompetitorsSubject*>(run)->RemoveObserver(&m_follower);
        static_cast<CAnnouncementsSubject*>(run)->RemoveObserver(&m_follower);
    }
    if (m_view != nullptr)
        DetachView(m_view);
    m_dialog->ClearRun();
    m_view = nullptr;
    m_runId = kNoRun;
    update();
}

CBaseRun* CTimingContainer::GetRun() const
{
    if (m_runId == kNoRun || m_pComm == nullptr)
        return nullptr;
    CBaseRun* run = m_pComm->GetRun(m_runId);
    return run != nullptr && !run->IsDeleted() ? run : nullptr;
}

bool CTimingContainer::NeedsRebuild(const CBaseRun& run) const
{
    // A run other than the shown one gives false, whatever its type or flags.
    return run.m_id == m_runId && (run.GetType() != m_type || (run.m_flags & kRebuildBits) != m_bits);
}

// Fills the strip in stages: without a run just the prompt as title; with a run the image and
// title; with a row in the view also times, laps and best lap. The flags run and rows tell
// paintEvent how far it got.
CTimingContainer::SStrip CTimingContainer::StripNow() const
{
    SStrip strip;
    const CBaseRun* run = GetRun();
    if (run == nullptr) {
        strip.title = Text("lgLabel_Select_a_Run_To_Time");
        return strip;
    }
    strip.run = true;
    strip.image = CRMCommImages::GetRunImageIndex(*run);
    const CBaseEvent* event = run->GetEvent();
    strip.title = (event != nullptr ? event->GetName() : std::string()) + " - " + run->GetName();
    if (m_view == nullptr || m_view->GetOrderedRows().empty())
        return strip;
    const CTTViewRow& row = *m_view->GetOrderedRows().front();
    const auto cell = [this, &row](const char* key) { return m_view->GetCell(row, key); };
    const auto int64 = [&cell](const char* key) {
        const CTTViewCell* c = cell(key);
        // A missing cell reads as kNoValue, so an absent elapsed time shows as "-" and an absent
        // time to go counts as no time limit.
        return c != nullptr ? c->GetInt64() : kNoValue;
    };
    const auto text = [&cell](const char* key) {
        const CTTViewCell* c = cell(key);
        return c != nullptr ? std::string(c->GetText()) : std::string();
    };
    strip.rows = true;
    strip.elapsedLabel = Text("lgLabel_Elapsed");
    const int64_t elapsed = int64("lgHeader_ElapsedTime");
    strip.elapsed = elapsed != kNoValue ? Time(elapsed) : "-";
    const CTTViewCell* laps = cell("lgHeader_LapsToGo");
    const CTTViewCell* special = cell("lgHeader_FlagSpecial");
    // The fallbacks for missing cells are ToGoText's neutral values: -1 for no lap limit and 0 for
    // a flag that is not the finished one.
    strip.toGo = ToGoText(int64("lgHeader_TimeToGo"), laps != nullptr ? laps->GetInt() : -1,
                          special != nullptr ? static_cast<int>(special->GetDWord()) : 0);
    if (!strip.toGo.empty())
        strip.toGoLabel = Text("lgLabel_ToGo");
    const std::string qualification = text("lgHeader_NotQualifiedDescription");
    if (!qualification.empty())
        strip.qualification = Text("lgLabel_Qualification_Requirements") + ": " + qualification;
    strip.best = Text("lgHeader_BestTm") + ": " + text("lgHeader_Best_Laptime") + " " + Text("lgLabel_by") + " " +
                 text("lgHeader_BestLapBy");
    return strip;
}

void CTimingContainer::UpdateStripIfChanged()
{
    // Until a first paint has been recorded there is nothing to compare with, so a repaint is
    // requested regardless.
    if (!m_stripDrawn || StripNow() != m_drawnStrip)
        update(0, 0, width(), 50);
}

void CTimingContainer::paintEvent(QPaintEvent* event)
{
    // The same snapshot is recorded and drawn, so the later comparison refers to what this paint
    // used.
    const SStrip shown = StripNow();
    if (event->region().contains(QRect(0, 0, width(), 50))) {
        m_drawnStrip = shown;
        m_stripDrawn = true;
    }
    ++m_stripPaints;
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    const QRect strip(0, 0, width(), kStripHeight);
    painter.fillRect(strip, Qt::white);
    const COLORREF frame = g_pUITheme != nullptr ? g_pUITheme->m_crBorder : RGB(160, 160, 160);
    painter.setPen(ToQColor(frame));
    // With a one-pixel pen drawRect extends one pixel beyond the rectangle's width and height; the
    // adjustment keeps the right and bottom edges inside the strip.
    painter.drawRect(strip.adjusted(0, 0, -1, -1));
    painter.setPen(Qt::black);
    const int L = strip.left();
    const int T = strip.top();
    const int R = strip.right();
    const auto draw = [&painter](const QFont& font, const QRect& box, const std::string& text, bool ellipsis) {
        painter.setFont(font);
        const QString shown =
            ellipsis ? painter.fontMetrics().elidedText(QString::fromStdString(text), Qt::ElideRight, box.width())
                     : QString::fromStdString(text);
        painter.drawText(box, Qt::AlignTop | Qt::AlignLeft | Qt::TextSingleLine, shown);
    };
    const QFont base = PixelFont(12, false);
    if (!shown.run) {
        draw(PixelFont(16, true), QRect(QPoint(L + 45, T + 17), QPoint(L + 850, 35)), shown.title, false);
        return;
    }
    CDC dc(&painter);
    CRMCommImages::DrawImage(&dc, 5, T + 4, shown.image);
    // The title is elided to its box, as is the best lap line, so that a long name does not run
    // into the elapsed time starting at L + 400.
    draw(PixelFont(16, true), QRect(QPoint(L + 50, T + 4), QPoint(L + 390, T + 35)), shown.title, true);
    if (!shown.rows)
        return;
    draw(base, QRect(QPoint(L + 400, T + 5), QPoint(L + 600, T + 20)), shown.elapsedLabel, false);
    draw(PixelFont(21, true), QRect(QPoint(L + 400, T + 17), QPoint(L + 600, 45)), shown.elapsed, false);
    if (!shown.toGo.empty()) {
        draw(base, QRect(QPoint(L + 600, T + 5), QPoint(L + 800, T + 20)), shown.toGoLabel, false);
        draw(PixelFont(21, true), QRect(QPoint(L + 600, T + 17), QPoint(L + 800, 45)), shown.toGo, false);
    }
    if (!shown.qualification.empty())
        draw(base, QRect(QPoint(L + 50, T + 35), QPoint(R, T + 50)), shown.qualification, false);
    draw(base, QRect(QPoint(L + 50, T + 20), QPoint(L + 390, T + 45)), shown.best, true);
}

}  // namespace ravelo
