#pragma once
// The up-down control beside a number edit: two arrow buttons that step its buddy edit's number
// inside a range and write the new number into the edit. The edit itself takes any text; the
// range binds only the arrows.
//
// Thread: the GUI thread.

#include <string>

#include <QWidget>

class QLineEdit;

namespace ravelo {

// The leading decimal digits of the text; none give 0. Very long runs of digits stop at the
// largest int.
int LeadingNumber(const std::string& text);

class CSpinButtonCtrl : public QWidget {
public:
    explicit CSpinButtonCtrl(QWidget* parent = nullptr);

    void SetBuddy(QLineEdit* buddy) { m_pBuddy = buddy; }
    void SetRange(int lower, int upper);
    // The position, clamped to the range, written into the buddy as "%d".
    void SetPos(int position);
    // The buddy's leading number.
    int GetPos() const;

private:
    void Step(int delta);

    QLineEdit* m_pBuddy = nullptr;
    int m_nLower = 0;
    int m_nUpper = 100;
};

}  // namespace ravelo
