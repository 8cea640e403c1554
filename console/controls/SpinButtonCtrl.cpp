/*
 * Steps the number in a buddy edit with two arrow buttons. The edit's text is the only store of
 * the position: each step reads it, adds one or subtracts one, and writes it back clamped. Without
 * a buddy, reading gives 0 and writing does nothing.
 */
#include "console/controls/SpinButtonCtrl.h"

#include <algorithm>
#include <climits>

#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "console/controls/UTF8Controls.h"

namespace ravelo {

// "12abc" gives 12 and "-5" gives 0, since a sign is no digit. The limit is tested after every
// digit, so the wider sum cannot overflow however long the text is.
int LeadingNumber(const std::string& text)
{
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + (c - '0');
        if (value >= INT_MAX)
            return INT_MAX;
    }
    return static_cast<int>(value);
}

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
        // Holding an arrow down repeats its clicked signal, and so the step.
        button->setAutoRepeat(true);
        button->setFixedSize(18, 12);
        connect(button, &QToolButton::clicked, this, [this, delta = b.delta] { Step(delta); });
        column->addWidget(button);
    }
}

void CSpinButtonCtrl::SetRange(int lower, int upper)
{
    // Limits given in reverse are put in order, because std::clamp requires the lower one first.
    m_nLower = std::min(lower, upper);
    m_nUpper = std::max(lower, upper);
}

void CSpinButtonCtrl::SetPos(int position)
{
    if (m_pBuddy != nullptr)
        m_pBuddy->setText(QString::number(std::clamp(position, m_nLower, m_nUpper)));
}

int CSpinButtonCtrl::GetPos() const { return m_pBuddy != nullptr ? LeadingNumber(QStringToUtf8(m_pBuddy->text())) : 0; }

// A typed 250 in a range of 0 to 100 becomes 100 with either arrow, as both 251 and 249 are
// clamped.
void CSpinButtonCtrl::Step(int delta) { SetPos(GetPos() + delta); }

}  // namespace ravelo
