/*
 * Steps a number held as text in a separate edit field. The position lives in that field alone: a
 * click reads the text, adds 1 or -1, clamps the sum and writes it back.
 */
#include "Libraries/ResultMonitor/SpinButtonCtrl.h"

#include <algorithm>

#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "Libraries/ResultMonitor/DesignerPages.h"
#include "console/controls/UTF8Controls.h"

namespace ravelo {

CSpinButtonCtrl::CSpinButtonCtrl(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const struct {
        Qt::ArrowType arrow;
        int delta;
    } buttons[] = {{Qt::UpArrow, 1}, {Qt::DownArrow, -1}};
    for (const auto& b : buttons) {
        auto* button = new QToolButton(this);
        button->setArrowType(b.arrow);
        button->setAutoRepeat(true);
        button->setFixedSize(18, 12);
        connect(button, &QToolButton::clicked, this, [this, delta = b.delta] { Step(delta); });
        column->addWidget(button);
    }
}

void CSpinButtonCtrl::SetRange(int lower, int upper)
{
    // std::clamp needs its bounds in order, so SetRange(10, 1) stores 1 and 10. The text already
    // in the field is not adjusted until the next SetPos.
    m_nLower = std::min(lower, upper);
    m_nUpper = std::max(lower, upper);
}

void CSpinButtonCtrl::SetPos(int position)
{
    if (m_pBuddy != nullptr)
        m_pBuddy->setText(QString::number(std::clamp(position, m_nLower, m_nUpper)));
}

int CSpinButtonCtrl::GetPos() const { return m_pBuddy != nullptr ? LeadingNumber(QStringToUtf8(m_pBuddy->text())) : 0; }

// With the range 1 to 10 and "10" in the field, a step up asks for 11 and writes 10.
void CSpinButtonCtrl::Step(int delta) { SetPos(GetPos() + delta); }

}  // namespace ravelo
