#pragma once
// A sequence's settings: its name, its design width and height (the monitors' sizes offered
// first, then the usual sizes; any text is typed over them) and whether it stretches to the
// screen. OK refuses a width or height below 1 and keeps the dialog open; otherwise it writes
// the four into the sequence. Cancel writes nothing.
//
// Thread: the GUI thread.

#include <string>

#include "Libraries/ResultMonitor/DesignerDialog.h"
#include "console/controls/ZTLDialog.h"

namespace ravelo {

class CResultMonitorCatalog;
class CResultSequence;

class CEditSequenceDialog : public CZTLDialog {
public:
    static constexpr unsigned kTemplateId = 19519;
    static constexpr unsigned kHeaderPng = 19515;
    static constexpr int kName = 19537;
    static constexpr int kWidth = 19541;
    static constexpr int kHeight = 19542;
    static constexpr int kAdjustToScreen = 19604;

    CEditSequenceDialog(CResultSequence* sequence, CResultMonitorCatalog* catalog, QWidget* parent);

    bool OnInitDialog() override;
    void OnOK() override;

    template <typename T>
    T* Item(int id) const
    {
        return findChild<T*>(QString::number(id));
    }

private:
    CResultSequence* m_pSequence;
    CResultMonitorCatalog* m_pCatalog;
};

// The leading decimal integer of a text (blanks and a sign before it allowed); 0 without digits.
int LeadingInteger(const std::string& text);

}  // namespace ravelo
