#pragma once
// What every operator component of the timing console is to the timing manager: it follows the
// shown run and the keys. The manager hands each component its clients once, before its window
// exists. GUI thread only.

#include <cstdint>

namespace ravelo {

class CBaseModule;
class CBaseRun;
class CCMComm;
class CDMComm;
class CRMComm;
class CTimingManager;
class CTimingPage;

class CTimingComponent {
public:
    virtual ~CTimingComponent() = default;

    void Initialize(CBaseModule* module, CRMComm* rmComm, CCMComm* cmComm, CDMComm* dmComm, CTimingManager* manager,
                    CTimingPage* page)
    {
        m_pModule = module;
        m_pRMComm = rmComm;
        m_pCMComm = cmComm;
        m_pDMComm = dmComm;
        m_pManager = manager;
        m_pPage = page;
    }

    // The shown run changed; a component opens and observes the run's views here.
    virtual void SetRun(CBaseRun* run) = 0;
    // No run is shown any more.
    virtual void ClearRun() = 0;
    // A key code (virtual key, + 0x10000 with Ctrl, + 0x20000 with Alt) with its time.
    virtual void OnInput(int /*key*/, int64_t /*time*/) {}

protected:
    CBaseModule* m_pModule = nullptr;
    CRMComm* m_pRMComm = nullptr;
    CCMComm* m_pCMComm = nullptr;
    CDMComm* m_pDMComm = nullptr;
    CTimingManager* m_pManager = nullptr;
    CTimingPage* m_pPage = nullptr;
};

}  // namespace ravelo
