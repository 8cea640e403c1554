/*
 * Keeps a set of decoder ids, builds their text on request and shows it through two chained
 * one-shot timers. Activate starts the first timer; its timeout places and shows the label and
 * starts the second, whose timeout hides it. Update only replaces the text and never shows the
 * label, so ids and title must be set before it runs.
 */
#include "Libraries/DecoderPage/widgets/DMDecoderTooltip.h"

#include <algorithm>

#include "Libraries/DecoderPage/widgets/DecoderRules.h"
#include "framework/views/DMComm.h"

namespace ravelo {

CDMDecoderTooltip::CDMDecoderTooltip() : QLabel(nullptr, Qt::ToolTip)
{
    setMaximumWidth(kMaxWidth);
    setWordWrap(true);
    setTextFormat(Qt::PlainText);
    setMargin(8);
    setStyleSheet(QStringLiteral("QLabel { background: #ffffe1; border: 1px solid #767676; border-radius: 6px; }"));
    m_show.setSingleShot(true);
    m_show.setInterval(kInitialDelayMs);
    m_pop.setSingleShot(true);
    m_pop.setInterval(kAutoPopMs);
    QObject::connect(&m_show, &QTimer::timeout, this, [this] {
        // The text may have changed since the last show, so the size is recomputed before the
        // label is placed.
        adjustSize();
        move(m_at + QPoint(12, 16));
        show();
        m_pop.start();
    });
    QObject::connect(&m_pop, &QTimer::timeout, this, [this] { hide(); });
    setText(QString::fromStdString(DecoderWidgetText("lgLabel_Timeline")));
}

void CDMDecoderTooltip::SetTool(CDMComm* comm, QWidget* window, int toolId)
{
    m_comm = comm;
    m_window = window;
    m_toolId = toolId;
}

void CDMDecoderTooltip::AddDecoder(uint32_t decoderId)
{
    if (std::find(m_decoders.begin(), m_decoders.end(), decoderId) == m_decoders.end())
        m_decoders.push_back(decoderId);
}

int CDMDecoderTooltip::Update(CDMTrackItem* item)
{
    if (item == nullptr)
        return 0;
    std::vector<const CDMDecoder*> decoders;
    // Without a client, or for an id it does not find, the decoder is left out of the text.
    for (uint32_t id : m_decoders)
        if (const CDMDecoder* d = m_comm != nullptr ? m_comm->GetDecoder(id) : nullptr)
            decoders.push_back(d);
    m_text = DecoderTooltipText(decoders, m_comm);
    QString shown = QString::fromStdString(m_text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (!m_title.empty())
        shown = QString::fromStdString("\u24d8 " + m_title) + QStringLiteral("\n\n") + shown;
    setText(shown);
    return 0;
}

void CDMDecoderTooltip::Activate(bool active, const QPoint& global)
{
    m_active = active;
    m_at = global;
    if (active) {
        // Starting a running timer restarts it, so repeated activation postpones the show by
        // another full delay.
        m_show.start();
    } else {
        // Both timers stop, otherwise a pending show would bring the label back after
        // deactivation.
        m_show.stop();
        m_pop.stop();
        hide();
    }
}

}  // namespace ravelo
