/*
 * Paints a band that is worked out afresh from the client's data on each paint. SetObject stores
 * the id and opens the views for it; the observer callbacks only ask for a repaint, and paintEvent
 * then calls Describe, which looks the run or merge up by id and returns texts and positions.
 * Since no run or merge pointer is kept between paints, an item that has gone simply yields an
 * empty band. The view pointers are kept, so they must be dropped as soon as a view is closed or
 * deleted.
 */
#include "Libraries/ResultPage/panes/ResultHeaderCtrl.h"

#include <algorithm>
#include <utility>

#include <QPainter>

#include "console/controls/DC.h"
#include "console/controls/UITheme.h"
#include "console/widgets/RMCommImages.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseMerge.h"
#include "framework/data/BaseRun.h"
#include "framework/data/Data.h"
#include "framework/kernel/Languages.h"
#include "framework/kernel/Parameters.h"
#include "framework/kernel/TimeTexts.h"
#include "framework/views/RMComm.h"
#include "framework/views/TTView.h"
#include "framework/views/TTViewCell.h"
#include "framework/views/TTViewRow.h"

namespace ravelo {

namespace {

// The largest int64_t stands for "no elapsed time"; it is shown as "-" and never formatted.
constexpr int64_t kNoTime = 0x7FFFFFFFFFFFFFFF;
constexpr int kLeft = 40;
constexpr int kRightMargin = 10;

QString Text(const char* key) { return QString::fromStdString(g_pLanguages->Translate(key)); }

QFont ThemeFont(bool value)
{
    // Without a theme Qt's default font is used, so the band can be painted before one is set up.
    if (g_pUITheme == nullptr)
        return QFont();
    return value ? g_pUITheme->m_pFontHeading : g_pUITheme->m_pFontNormal;
}

QString Title(const CBaseEvent* event, const std::string& name)
{
    return QString::fromStdString((event != nullptr ? event->GetName() : std::string()) + " - " + name);
}

void DrawLine(QPainter& painter, const QFont& font, const QRect& box, const QString& text)
{
    // The font goes in first because fontMetrics() measures with the painter's current font, and
    // the elision depends on it.
    painter.setFont(font);
    painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     painter.fontMetrics().elidedText(text, Qt::ElideRight, box.width()));
}

}  // namespace

CResultHeaderCtrl::CResultHeaderCtrl(QWidget* parent) : QWidget(parent)
{
    setObjectName(QString::number(kControlId));
    setMinimumHeight(kHeight);
    // Tells Qt not to erase the background; this holds because paintEvent covers the whole widget
    // with its pixmap.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CResultHeaderCtrl::~CResultHeaderCtrl()
{
    CloseViews();
    if (m_pRMComm != nullptr && m_pRMComm->GetData() != nullptr) {
        // The subject is named because the data object has two subject bases, each with observers
        // of its own.
        m_pRMComm->GetData()->CMergesSubject::RemoveObserver(this);
        m_pRMComm->GetData()->CRunsSubject::RemoveObserver(this);
    }
}

void CResultHeaderCtrl::SetComm(CRMComm* comm)
{
    m_pRMComm = comm;
    if (comm == nullptr || comm->GetData() == nullptr)
        return;
    LinkObserver(static_cast<CMergesObserver*>(this), static_cast<CMergesSubject*>(comm->GetData()));
    LinkObserver(static_cast<CRunsObserver*>(this), static_cast<CRunsSubject*>(comm->GetData()));
}

void CResultHeaderCtrl::SetObject(uint32_t id, const std::string& classFilter)
{
    m_id = id;
    CloseViews();
    if (id != kNone && m_pRMComm != nullptr) {
        // An id with bit 30 set, such as 0x40000005, opens both views; a merge id such as
        // 0x20000007 opens only the competitors. The class filter goes into the run-info view
        // alone.
        if ((id & CRMComm::kRunBit) != 0) {
            CParameters parameters;
            parameters.SetUInt("UniqueID", id);
            if (!classFilter.empty())
                parameters.SetString("ClassFilter", classFilter);
            m_runInfo = m_pRMComm->GetView("lgView_RunInfo", false, parameters, 0);
            AttachView(m_runInfo);
        }
        CParameters parameters;
        parameters.SetUInt("UniqueID", id);
        m_competitors = m_pRMComm->GetView("lgView_Competitors", false, parameters, 0);
        AttachView(m_competitors);
    }
    Repaint();
}

void CResultHeaderCtrl::CloseViews()
{
    // The list is built in full before the loop starts, so both members are already null when the
    // first view is detached, and a callback during the detach finds no old pointer.
    for (CTTView* view : {std::exchange(m_runInfo, nullptr), std::exchange(m_competitors, nullptr)})
        DetachView(view);
}

void CResultHeaderCtrl::Repaint()
{
    // Counts requests, not paints: Qt may merge several update() calls into one paintEvent.
    ++m_repaints;
    update();
}

void CResultHeaderCtrl::Update(int action, CBaseRun* run, int, int)
{
    // Action 0 is ignored, as are changes to a run other than the shown one.
    if (action != 0 && run != nullptr && run->m_id == m_id)
        Repaint();
}

void CResultHeaderCtrl::Update(int action, CBaseMerge* merge, int, int)
{
    if (action != 0 && merge != nullptr && merge->m_id == m_id)
        Repaint();
}

void CResultHeaderCtrl::OnViewOpened(CTTView&) { Repaint(); }

void CResultHeaderCtrl::OnViewUpdate(int, CTTView&) { Repaint(); }

void CResultHeaderCtrl::OnViewDeleted(CTTView& view)
{
    // Forgets the pointer before the repaint, so that neither Describe nor a later CloseViews
    // touches the deleted view.
    if (&view == m_runInfo)
        m_runInfo = nullptr;
    if (&view == m_competitors)
        m_competitors = nullptr;
    Repaint();
}

CResultHeaderCtrl::SContent CResultHeaderCtrl::Describe() const
{
    SContent content;
    // The untouched content has image -1, which makes paintEvent draw the frame alone. An id whose
    // run or merge is not found ends the same way.
    if (m_pRMComm == nullptr || m_id == kNone)
        return content;
    if ((m_id & CRMComm::kRunBit) != 0) {
        DescribeRun(content);
    } else if ((m_id & CRMComm::kMergeBit) != 0) {
        const CBaseMerge* merge = m_pRMComm->GetMerge(m_id);
        if (merge != nullptr) {
            content.image = CRMCommImages::GetMergeImageIndex(*merge);
            content.title = Title(merge->GetEvent(), merge->GetName());
        }
    }
    return content;
}

void CResultHeaderCtrl::DescribeRun(SContent& content) const
{
    const CBaseRun* run = m_pRMComm->GetRun(m_id);
    if (run == nullptr)
        return;
    content.image = CRMCommImages::GetRunImageIndex(*run);
    content.title = Title(run->GetEvent(), run->GetName());
    // Picture and title are set by now, so they show even while the view has no row; the pairs
    // follow with the repaint that OnViewOpened or OnViewUpdate asks for.
    if (m_runInfo == nullptr || m_runInfo->GetOrderedRows().empty())
        return;
    const CTTViewRow& row = *m_runInfo->GetOrderedRows().front();
    const auto text = [this, &row](const char* key) {
        const CTTViewCell* cell = m_runInfo->GetCell(row, key);
        return cell != nullptr ? QString::fromUtf8(cell->GetText()) : QString();
    };
    const CTTViewCell* elapsedCell = m_runInfo->GetCell(row, "lgHeader_ElapsedTime");
    const int64_t elapsed = elapsedCell != nullptr ? elapsedCell->GetInt64() : kNoTime;
    char buffer[32] = "";
    if (elapsed != kNoTime)
        FormatTime(buffer, sizeof buffer, elapsed, false, 1, false);
    content.pairs.push_back({kLeft, 0, Text("lgLabel_Elapsed"), elapsed != kNoTime ? buffer : "-"});
    const QString qualification = text("lgHeader_NotQualifiedDescription");
    if (!qualification.isEmpty())
        content.pairs.push_back({400, 0, Text("lgLabel_Qualification_Requirements"), qualification});
    content.pairs.push_back({170, 0,
                             Text("lgHeader_BestTm") + " " + Text("lgLabel_by") + " " + text("lgHeader_BestLapBy"),
                             text("lgHeader_Best_Laptime")});
    // The qualification pair takes x 400 when it has a text, which moves the status to 600 and the
    // uploaded flag to 750; otherwise they stand at 400 and 550.
    const int status = qualification.isEmpty() ? 400 : 600;
    content.pairs.push_back(
        {status, 0, Text("lgobsLabel_ResultStatus"), QString::fromStdString(run->GetResultStatusText())});
    // Without a qualification the pairs start at 40, 170, 400 and 550, and the loops below set
    // their right ends to 160, 390, 540 and 0. The 0 of the last pair lets it run to the band's
    // edge. The pairs need not be in order of x, as each one is compared with all the others.
    content.pairs.push_back(
        {status + 150, 0, Text("lgobsLabel_Uploaded"), Text(run->m_uploaded ? "lgLabel_Yes" : "lgLabel_No")});
    // Each pair ends where the next one to its right begins, so no text runs under another.
    for (SPair& pair : content.pairs)
        for (const SPair& other : content.pairs)
            if (other.x > pair.x && (pair.right == 0 || other.x - kRightMargin < pair.right))
                pair.right = other.x - kRightMargin;
}

void CResultHeaderCtrl::paintEvent(QPaintEvent*)
{
    // Everything is drawn into a pixmap and copied in one step, so no half-painted band is seen.
    QPixmap buffer(size());
    buffer.fill(Qt::white);
    {
        // The inner block ends this painter before the pixmap is drawn onto the widget.
        QPainter painter(&buffer);
        const COLORREF frame = g_pUITheme != nullptr ? g_pUITheme->m_crBorder : 0;
        painter.setPen(QColor(GetRValue(frame), GetGValue(frame), GetBValue(frame)));
        painter.drawRect(0, 0, width() - 1, height() - 1);
        const SContent content = Describe();
        if (content.image >= 0) {
            CDC dc(&painter);
            CRMCommImages::DrawImage(&dc, 4, 2, content.image);
            painter.setPen(Qt::black);
            const int right = width() - kRightMargin;
            DrawLine(painter, ThemeFont(true), QRect(QPoint(kLeft, 4), QPoint(right, 35)), content.title);
            for (const SPair& pair : content.pairs) {
                // A narrow band cuts the pair short: at width 500 the limit is 490, so a pair with
                // right end 540 stops at 490.
                const int end = pair.right != 0 ? std::min(pair.right, right) : right;
                DrawLine(painter, ThemeFont(false), QRect(QPoint(pair.x, 24), QPoint(end, 44)), pair.label);
                DrawLine(painter, ThemeFont(true), QRect(QPoint(pair.x, 38), QPoint(end, 58)), pair.value);
            }
        }
    }
    QPainter(this).drawPixmap(0, 0, buffer);
}

}  // namespace ravelo
