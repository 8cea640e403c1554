#pragma once
// Adds a range of passing ids to a run or edits one: start and stop, compared as unsigned so that
// a stop of -1 (an open end) always fits. OK stores and commits at once; a start above the stop,
// a number outside 32 bits or a range the run no longer holds keeps the dialog open. Cancel
// forgets the range, so the next add starts empty. GUI thread.

#include <cstdint>
#include <optional>
#include <string>

#include "console/controls/ZTLDialog.h"

namespace ravelo {

class CBaseRange;
class CRMComm;
class CRun;

class CRangeDialog : public CZTLDialog {
public:
    static constexpr unsigned kTemplateId = 10531;
    static constexpr int kStart = 10559;
    static constexpr int kStop = 10560;

    explicit CRangeDialog(QWidget* parent = nullptr);

    void SetComm(CRMComm* comm) { m_comm = comm; }
    // The range null for a new one.
    void Setup(CRun* run, CBaseRange* range);
    CBaseRange* GetRange() const { return m_range; }

    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    // A decimal number as "%d" reads it (blanks, a sign, digits; 0 without digits); none when it
    // does not fit 32 bits.
    static std::optional<int32_t> ReadDecimal(const std::string& text);
    // Start not above stop, both read as unsigned.
    static bool IsOrdered(int32_t start, int32_t stop);

private:
    CRMComm* m_comm = nullptr;
    CRun* m_run = nullptr;          // not owned: the data store's
    CBaseRange* m_range = nullptr;  // likewise; null for a new range
};

}  // namespace ravelo
