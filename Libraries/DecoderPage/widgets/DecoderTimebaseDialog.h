#pragma once
// How module 3 picks its timebase decoder (by itself, or the one an operator marks) and the time
// zone of the decoder clocks: read from the client's copy, sent as message 256 on OK; the dialog
// keeps nothing. GUI thread.

#include "console/controls/ZTLDialog.h"

namespace ravelo {

class CDMComm;

class CDecoderTimebaseDialog : public CZTLDialog {
public:
    static constexpr unsigned kTemplate = 16570;
    static constexpr int kTimebaseList = 16639;
    static constexpr int kZoneList = 16640;

    CDecoderTimebaseDialog(CDMComm* comm, QWidget* parent);
    bool OnInitDialog() override;
    void OnOK() override;

private:
    CDMComm* m_comm;
};

// Modal; the dialog's result.
int ShowTimebaseDialog(CDMComm* comm, QWidget* parent = nullptr);

}  // namespace ravelo
