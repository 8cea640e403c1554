#pragma once
// The race-time picker: a field editor for a duration or time of day in microseconds whose
// fields (hours, minutes, seconds, one to four decimals) are formatted and typed by the control
// itself, so that hours beyond 23, negative values and any number of decimals can be shown.
// Digits shift into the focused field from the right; Up/Down step it; Left/Right move between
// the fields; the spin buttons at the right edge (child 1000) act as Up and Down. Every accepted key
// ends with DateTimeChanged. The numeric edit takes only a signed
// decimal number with the user's decimal separator. GUI thread only.

#include <cstdint>
#include <string>
#include <vector>

#include <QWidget>

#include "console/controls/UTF8Controls.h"

namespace ravelo {

class CZTLDateTimeCtrl : public QWidget {
    Q_OBJECT

public:
    // The time of no value: shows 0 and leaves the days kept aside.
    static constexpr int64_t NO_TIME = INT64_MAX;
    static constexpr int64_t DEFAULT_MAXIMUM = 359999009999;
    // Values from here on keep their whole days aside.
    static constexpr int64_t DAYS_ASIDE_FROM = 4406400000000;

    enum EField { FIELD_HOURS, FIELD_MINUTES, FIELD_SECONDS, FIELD_FRACTION };
    // The spin buttons' child id and width.
    static constexpr int kSpinButtons = 1000;
    static constexpr int kSpinWidth = 16;

    explicit CZTLDateTimeCtrl(QWidget* parent = nullptr);

    // Without hours the minutes and seconds both on give "MM:SS", else seconds alone; with hours
    // the minutes flag is not consulted.
    void SetFormat(bool hours, bool minutes, bool seconds, int decimals);
    const std::string& GetFormat() const { return m_format; }
    void SetTime(int64_t microseconds);
    // The shown value with the days kept aside: what the owner reads.
    int64_t GetTime() const { return m_shown + m_daysAside; }
    int64_t GetShownTime() const { return m_shown; }
    void SetAllowNegative(bool allowed) { m_bAllowNegative = allowed; }
    void SetMaximum(int64_t maximum) { m_maximum = maximum; }

    // The field that takes the keys; fields the format does not show are refused.
    bool SetFocusField(EField field);
    EField GetFocusField() const { return m_focus; }
    // The text of one field, and the whole text as shown.
    std::string GetFieldText(EField field) const;
    std::string GetWindowTextUTF8() const;

    // One key for the focused field; false when it changed nothing.
    bool HandleKey(int key, Qt::KeyboardModifiers modifiers);

    QSize sizeHint() const override;

Q_SIGNALS:
    void DateTimeChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Posts press and release of the key, as the spin buttons' steps go through the key handling.
    void PostKey(int key);

    struct SPiece {
        bool field;
        EField which;
        std::string literal;
    };
    int64_t FieldStep(EField field) const;
    int64_t FieldValue(EField field) const;
    bool DecrementRefused(EField field) const;
    void Compose(int64_t hours, int64_t minutes, int64_t seconds, int64_t fraction);
    void ParseFormat();

    QWidget* m_spin = nullptr;
    int64_t m_shown = 0;
    int64_t m_daysAside = 0;
    int64_t m_maximum = DEFAULT_MAXIMUM;
    bool m_bAllowNegative = false;
    int m_decimals = 3;
    std::string m_format;
    std::vector<SPiece> m_pieces;
    EField m_focus = FIELD_HOURS;
};

class CZTLNumericEdit : public CUTF8Edit {
public:
    // The decimal separator is the user locale's, read here once.
    explicit CZTLNumericEdit(QWidget* parent = nullptr);
    const std::string& GetDecimalSeparator() const { return m_separator; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::string m_separator;
};

}  // namespace ravelo
