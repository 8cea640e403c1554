#pragma once
// The raw properties of a run: its event id (hexadecimal), its state (flag bits 1 and 2), its
// deleted flag and its preamble. OK stores them as a change copy of the run, or as a new run when
// there is none, and commits at once; an event id without hexadecimal digits, or one the data
// store holds no event for, is refused with a message and the dialog stays open; a run the store
// no longer holds ends it without a change. The name is shown only. GUI thread.

#include <cstdint>
#include <optional>
#include <string>

#include "console/controls/ZTLDialog.h"

namespace ravelo {

class CBaseRun;
class CRMComm;

class CDMRunDialog : public CZTLDialog {
public:
    static constexpr unsigned kTemplateId = 10511;
    static constexpr int kName = 10527;
    static constexpr int kEventId = 10536;
    static constexpr int kState = 10540;
    static constexpr int kPreamble = 10544;
    static constexpr int kDeleted = 10539;
    // State box items.
    static constexpr int kStateNone = 0;
    static constexpr int kStateRunning = 1;
    static constexpr int kStateStopped = 2;

    explicit CDMRunDialog(QWidget* parent = nullptr);

    void SetComm(CRMComm* comm) { m_comm = comm; }
    // Null for a new run; only its id is kept.
    void SetRun(const CBaseRun* run);

    bool OnInitDialog() override;
    void OnOK() override;

    // The value of the text's leading hexadecimal digits (after blanks and an optional "0x", as
    // "%X" reads); none without a digit.
    static std::optional<uint32_t> ReadHexId(const std::string& text);
    // The state box item a run's flags show, and the flags a chosen item leaves.
    static int StateOfFlags(uint32_t flags);
    static uint32_t FlagsWithState(uint32_t flags, int state);

private:
    CRMComm* m_comm = nullptr;
    // The dialog's loop may outlive the run: looked up again by id.
    std::optional<uint32_t> m_runId;  // none for a new run
};

}  // namespace ravelo
