#include "console/controls/ZTLDateTimeCtrl.h"

#include <langinfo.h>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include <QCoreApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include "console/controls/Colors.h"
#include "platform/UserLocale.h"

namespace ravelo {

namespace {

constexpr int64_t HOUR = 3600000000;
constexpr int64_t MINUTE = 60000000;
constexpr int64_t SECOND = 1000000;
constexpr int MARGIN = 3;

std::string Printed(const char* format, int64_t value)
{
    char text[32];
    std::snprintf(text, sizeof text, format, static_cast<int>(value));
    return text;
}

int DigitOf(int key) { return key >= Qt::Key_0 && key <= Qt::Key_9 ? key - Qt::Key_0 : -1; }

}  // namespace

CZTLDateTimeCtrl::CZTLDateTimeCtrl(QWidget* parent) : QWidget(parent), m_spin(new QWidget(this))
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_spin->setObjectName(QString::number(kSpinButtons));
    auto* arrows = new QVBoxLayout(m_spin);
    arrows->setContentsMargins(0, 1, 1, 1);
    arrows->setSpacing(0);
    for (const auto& [arrow, key] : {std::pair{Qt::UpArrow, Qt::Key_Up}, {Qt::DownArrow, Qt::Key_Down}}) {
        auto* button = new QToolButton(m_spin);
        button->setArrowType(arrow);
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoRepeat(true);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        connect(button, &QToolButton::clicked, this, [this, key = key] { PostKey(key); });
        arrows->addWidget(button);
    }
    SetFormat(true, true, true, 3);
}

void CZTLDateTimeCtrl::PostKey(int key)
{
    QCoreApplication::postEvent(this, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
    QCoreApplication::postEvent(this, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
}

void CZTLDateTimeCtrl::resizeEvent(QResizeEvent*)
{
    m_spin->setGeometry(width() - kSpinWidth, 0, kSpinWidth, height());
}

void CZTLDateTimeCtrl::SetFormat(bool hours, bool minutes, bool seconds, int decimals)
{
    m_decimals = decimals;
    if (hours)
        m_format = seconds ? "' 'XXXX':'XXX':'XX" : "' 'XXXX':'XXX";
    else
        m_format = minutes && seconds ? "' 'XXX':'XX" : "' 'XX";
    if (decimals > 0)
        m_format += "'.'X";
    ParseFormat();
    update();
}

void CZTLDateTimeCtrl::ParseFormat()
{
    m_pieces.clear();
    for (std::size_t i = 0; i < m_format.size();) {
        if (m_format[i] == '\'') {
            const std::size_t end = m_format.find('\'', i + 1);
            const std::size_t stop = end == std::string::npos ? m_format.size() : end;
            m_pieces.push_back({false, FIELD_HOURS, m_format.substr(i + 1, stop - i - 1)});
            i = stop + 1;
            continue;
        }
        std::size_t run = 0;
        while (i + run < m_format.size() && m_format[i + run] == 'X')
            ++run;
        if (run == 0) {
            m_pieces.push_back({false, FIELD_HOURS, std::string(1, m_format[i])});
            ++i;
            continue;
        }
        const EField which = run >= 4   ? FIELD_HOURS
                             : run == 3 ? FIELD_MINUTES
                             : run == 2 ? FIELD_SECONDS
                                        : FIELD_FRACTION;
        m_pieces.push_back({true, which, {}});
        i += run;
    }
    if (!SetFocusField(m_focus))
        for (const SPiece& piece : m_pieces)
            if (piece.field && SetFocusField(piece.which))
                break;
}

void CZTLDateTimeCtrl::SetTime(int64_t microseconds)
{
    if (microseconds == NO_TIME) {
        m_shown = 0;
    } else if (microseconds < DAYS_ASIDE_FROM) {
        m_shown = microseconds;
        m_daysAside = 0;
    } else {
        m_daysAside = microseconds / (24 * HOUR) * (24 * HOUR);
        m_shown = microseconds - m_daysAside;
    }
    update();
}

bool CZTLDateTimeCtrl::SetFocusField(EField field)
{
    for (const SPiece& piece : m_pieces)
        if (piece.field && piece.which == field) {
            m_focus = field;
            update();
            return true;
        }
    return false;
}

int64_t CZTLDateTimeCtrl::FieldStep(EField field) const
{
    switch (field) {
    case FIELD_HOURS:
        return HOUR;
    case FIELD_MINUTES:
        return MINUTE;
    case FIELD_SECONDS:
        return SECOND;
    case FIELD_FRACTION:
        break;
    }
    static constexpr int64_t steps[] = {100000, 10000, 1000, 100};
    return m_decimals >= 1 && m_decimals <= 4 ? steps[m_decimals - 1] : 1;
}

int64_t CZTLDateTimeCtrl::FieldValue(EField field) const
{
    switch (field) {
    case FIELD_HOURS:
        return m_shown / HOUR;
    case FIELD_MINUTES:
        return m_shown / MINUTE % 60;
    case FIELD_SECONDS:
        return m_shown / SECOND % 60;
    case FIELD_FRACTION:
        break;
    }
    return m_shown % SECOND;
}

std::string CZTLDateTimeCtrl::GetFieldText(EField field) const
{
    const int64_t value = FieldValue(field);
    switch (field) {
    case FIELD_HOURS:
        return Printed(m_shown < 0 ? "-%02d" : "%02d", std::llabs(value));
    case FIELD_MINUTES:
    case FIELD_SECONDS:
        return Printed("%02d", std::llabs(value));
    case FIELD_FRACTION:
        break;
    }
    char format[16];
    std::snprintf(format, sizeof format, "%%0%dd", m_decimals);
    return Printed(format, std::llabs(value / FieldStep(field)));
}

std::string CZTLDateTimeCtrl::GetWindowTextUTF8() const
{
    std::string text;
    for (const SPiece& piece : m_pieces)
        text += piece.field ? GetFieldText(piece.which) : piece.literal;
    return text;
}

bool CZTLDateTimeCtrl::DecrementRefused(EField field) const
{
    if (m_bAllowNegative || field == FIELD_FRACTION)
        return false;
    for (int above = FIELD_HOURS; above <= field; ++above)
        if (FieldValue(static_cast<EField>(above)) != 0)
            return false;
    return true;
}

void CZTLDateTimeCtrl::Compose(int64_t hours, int64_t minutes, int64_t seconds, int64_t fraction)
{
    m_shown = ((hours * 60 + minutes) * 60 + seconds) * SECOND + fraction;
}

bool CZTLDateTimeCtrl::HandleKey(int key, Qt::KeyboardModifiers modifiers)
{
    const bool keypad = (modifiers & Qt::KeypadModifier) != 0;
    const EField field = m_focus;
    int64_t hours = FieldValue(FIELD_HOURS);
    int64_t minutes = FieldValue(FIELD_MINUTES);
    int64_t seconds = FieldValue(FIELD_SECONDS);
    int64_t fraction = FieldValue(FIELD_FRACTION);
    const int64_t step = FieldStep(field);
    const int digit = DigitOf(key);
    if (key == Qt::Key_Up || (keypad && key == Qt::Key_Plus)) {
        m_shown += step;
    } else if (key == Qt::Key_Down || (keypad && key == Qt::Key_Minus)) {
        if (DecrementRefused(field))
            return false;
        m_shown -= step;
    } else if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
        switch (field) {
        case FIELD_HOURS:
            hours /= 10;
            break;
        case FIELD_MINUTES:
            minutes /= 10;
            break;
        case FIELD_SECONDS:
            seconds /= 10;
            break;
        case FIELD_FRACTION:
            fraction = fraction / step / 10 * step;
            break;
        }
        Compose(hours, minutes, seconds, fraction);
    } else if (digit >= 0) {
        switch (field) {
        case FIELD_HOURS:
            hours = hours % 10 * 10 + digit;
            if (hours < 0)
                hours = 99;
            break;
        case FIELD_MINUTES:
            minutes = minutes % 10 * 10 + digit;
            if (minutes > 59)
                minutes = 0;
            else if (minutes < 0)
                minutes = 59;
            break;
        case FIELD_SECONDS:
            seconds = seconds % 10 * 10 + digit;
            if (seconds >= 60 || seconds < 0)
                seconds = digit;
            break;
        case FIELD_FRACTION:
            fraction = (fraction - fraction % step) * 10 % SECOND + digit * step;
            if (fraction > 999999)
                fraction = 0;
            else if (fraction < 0)
                fraction = 999999;
            break;
        }
        Compose(hours, minutes, seconds, fraction);
    } else {
        return false;
    }
    if (!m_bAllowNegative && m_shown < 0)
        m_shown = m_maximum;
    else if (m_shown > m_maximum)
        m_shown = 0;
    update();
    Q_EMIT DateTimeChanged();
    return true;
}

void CZTLDateTimeCtrl::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Left || key == Qt::Key_Right) {
        // The neighbouring field in the shown order.
        std::vector<EField> fields;
        for (const SPiece& piece : m_pieces)
            if (piece.field)
                fields.push_back(piece.which);
        for (std::size_t i = 0; i < fields.size(); ++i)
            if (fields[i] == m_focus) {
                if (key == Qt::Key_Left && i > 0)
                    SetFocusField(fields[i - 1]);
                else if (key == Qt::Key_Right && i + 1 < fields.size())
                    SetFocusField(fields[i + 1]);
                break;
            }
        return;
    }
    if (!HandleKey(key, event->modifiers()))
        QWidget::keyPressEvent(event);
}

void CZTLDateTimeCtrl::mousePressEvent(QMouseEvent* event)
{
    const QFontMetrics metrics(font());
    int x = MARGIN;
    for (const SPiece& piece : m_pieces) {
        const int width =
            metrics.horizontalAdvance(QString::fromStdString(piece.field ? GetFieldText(piece.which) : piece.literal));
        if (piece.field && event->position().x() < x + width) {
            SetFocusField(piece.which);
            break;
        }
        x += width;
    }
    setFocus(Qt::MouseFocusReason);
}

QSize CZTLDateTimeCtrl::sizeHint() const
{
    const QFontMetrics metrics(font());
    return QSize(metrics.horizontalAdvance(QStringLiteral(" -00:00:00.0000")) + 2 * MARGIN + 4 + kSpinWidth,
                 metrics.height() + 2 * MARGIN);
}

void CZTLDateTimeCtrl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), ToQColor(GetSysColor(isEnabled() ? COLOR_WINDOW : COLOR_BTNFACE)));
    painter.setPen(ToQColor(GetSysColor(COLOR_BTNSHADOW)));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    const QFontMetrics metrics(font());
    int x = MARGIN;
    for (const SPiece& piece : m_pieces) {
        const QString text = QString::fromStdString(piece.field ? GetFieldText(piece.which) : piece.literal);
        const QRect cell(x, 0, metrics.horizontalAdvance(text), height());
        const bool focused = piece.field && piece.which == m_focus && hasFocus();
        if (focused)
            painter.fillRect(cell, ToQColor(GetSysColor(COLOR_HIGHLIGHT)));
        painter.setPen(ToQColor(GetSysColor(focused ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT)));
        painter.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter, text);
        x += cell.width();
    }
}

CZTLNumericEdit::CZTLNumericEdit(QWidget* parent) : CUTF8Edit(parent)
{
    const char* separator = nl_langinfo_l(RADIXCHAR, platform::UserLocale());
    m_separator = separator != nullptr && *separator != '\0' ? separator : ".";
}

void CZTLNumericEdit::keyPressEvent(QKeyEvent* event)
{
    const QString typed = event->text();
    if (typed.isEmpty() || typed.at(0).category() == QChar::Other_Control) {
        CUTF8Edit::keyPressEvent(event);  // navigation, Backspace, Delete, shortcuts
        return;
    }
    const QString separator = QString::fromStdString(m_separator);
    if (separator.size() == 1 && typed == separator) {
        if (text().isEmpty()) {
            setText(QStringLiteral("0") + separator);
            setCursorPosition(2);
            return;
        }
        if (text().contains(separator))
            return;
        CUTF8Edit::keyPressEvent(event);
        return;
    }
    if (typed.size() == 1 && ((typed.at(0) >= u'0' && typed.at(0) <= u'9') || typed.at(0) == u'-'))
        CUTF8Edit::keyPressEvent(event);
}

}  // namespace ravelo
