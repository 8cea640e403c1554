#pragma once
// The passing monitor of the timing page: a two-digit counter of the raw passings that the timing
// hardware reports at the start/finish lines while a run is active (99 is followed by 0), its
// reset (also F12), and a beep per counted passing when "Beep" is ticked
// ("Operator"/"BeepOnPassing"). GUI thread only; the beep plays on its own thread.

#include "Libraries/TimingPage/PassingBeep.h"
#include "console/controls/ZTLDialog.h"
#include "framework/views/DMCommObserver.h"
#include "framework/views/RMCommObserver.h"

namespace ravelo {

class CBaseModule;
class CBaseRun;
class CDMComm;
class CRMComm;
class CZTLCounter;

class CPassingCounterDialog : public CZTLDialog, public CRMCommObserver, public CDMCommObserver {
public:
    static constexpr unsigned kTemplateId = 14542;
    static constexpr int kCounterId = 14543;
    static constexpr int kResetId = 14544;
    static constexpr int kBeepId = 14545;
    static constexpr int kBeepLabelId = 14547;

    // The beep player comes from the factory (the environment's output unless a test gives one).
    CPassingCounterDialog(CBaseModule* module, CDMComm* dmComm, CRMComm* rmComm, QWidget* parent = nullptr,
                          CPassingBeep::OutputFactory output = platform::OpenSoundOutput);
    // Unregisters; writes the beep box back only while the beep works; saves the placement.
    ~CPassingCounterDialog() override;

    bool OnInitDialog() override;
    void OnCancel() override { hide(); }
    void OnOK() override {}
    void Reset();
    int GetCount() const { return m_count; }
    bool IsBeepReady() const { return m_beepReady; }
    CPassingBeep& GetBeep() { return m_beep; }

    void OnActiveRunChanged(CBaseRun* run) override;
    void OnPassing(CBasePassing* passing) override;
    // Module 3 reports the hardware's raw passings as lists (message 80): each counts as one.
    void OnPassings(CObjectVector<CBasePassing>* passings) override;

private:
    void ShowCount();

    CBaseModule* m_pModule;
    CDMComm* m_pDMComm;
    CRMComm* m_pRMComm;
    CBaseRun* m_pActiveRun = nullptr;
    bool m_beepReady = false;
    int m_count = 0;
    CZTLCounter* m_counter = nullptr;
    CPassingBeep m_beep;
};

}  // namespace ravelo
