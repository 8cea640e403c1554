#include "Libraries/TimingPage/TimingContainer.h"

#include <QPainter>

#include "framework/data/BaseRun.h"
#include "framework/views/RMComm.h"

namespace ravelo {

CTimingContainer::CTimingContainer(CRMComm* comm, QWidget* parent) : QWidget(parent), m_pComm(comm)
{
    setObjectName(QStringLiteral("TimingContainer"));
}

void CTimingContainer::SetRun(CBaseRun* run)
{
    if (run == nullptr)
        return ClearRun();
    if (run->m_id != m_runId)
        ClearRun();
    m_runId = run->m_id;
    m_type = run->GetType();
    m_bits = run->m_flags & kRebuildBits;
    m_name = run->GetName();
    static_cast<CCompetitorsSubject*>(run)->AddObserver(&m_follower);
    static_cast<CAnnouncementsSubject*>(run)->AddObserver(&m_follower);
    update();
}

void CTimingContainer::ClearRun()
{
    if (CBaseRun* run = m_runId != kNoRun && m_pComm != nullptr ? m_pComm->GetRun(m_runId) : nullptr) {
        static_cast<CCompetitorsSubject*>(run)->RemoveObserver(&m_follower);
        static_cast<CAnnouncementsSubject*>(run)->RemoveObserver(&m_follower);
    }
    m_runId = kNoRun;
    m_name.clear();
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
    return run.m_id == m_runId &&
           (run.GetType() != m_type || (run.m_flags & kRebuildBits) != m_bits || run.GetName() != m_name);
}

void CTimingContainer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect strip(0, 0, width(), kStripHeight);
    painter.fillRect(strip, QColor(0x20, 0x30, 0x48));
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(18);
    painter.setFont(font);
    const CBaseRun* run = GetRun();
    const QString text = run != nullptr ? QString::fromStdString(run->GetName()) : QString();
    painter.drawText(strip.adjusted(10, 0, -10, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
    if (run != nullptr && run->IsActive())
        painter.drawText(strip.adjusted(10, 0, -10, 0), Qt::AlignVCenter | Qt::AlignRight, QStringLiteral("\u25CF"));
}

}  // namespace ravelo
