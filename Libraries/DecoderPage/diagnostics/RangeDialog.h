#pragma once
// Adds a range of passing ids to a run or edits one: start and stop, compared as unsigned so that
// a stop of -1 (an open end) always fits. OK stores and commits at once; a start above the stop or
// a number outside 32 bits keeps the dialog open, and a run or range the store no longer holds as
// it was opened on ends it without a change. Cancel forgets the range, so the next add starts
// empty. GUI thread.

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
    // The range null for a new one. Only the run's id and the range's place and bounds are kept.
    void Setup(CRun* run, CBaseRange* range);
    // The edited range as the store holds it now, or null.
    CBaseRange* GetRange() const;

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
    CRun* StoredRun() const;

    // The dialog's loop may outlive the run and its ranges: looked up again when it returns. A
    // range has no id: its place, and the bounds it had when the dialog opened.
    std::optional<uint32_t> m_runId;
    int m_rangeIndex = -1;  // -1 for a new range
    int32_t m_openedBegin = 0;
    int32_t m_openedEnd = 0;
};

}  // namespace ravelo
