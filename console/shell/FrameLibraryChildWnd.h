#pragma once
// The child frame of one console module: a CZTLBaseChildWnd that owns the module's page container
// and passes the module's notifications on to it. Every operation does nothing while no container
// exists. GUI thread only.

#include <cstdint>
#include <memory>

#include "console/controls/ZTLBaseChildWnd.h"

namespace ravelo {

class CBaseDataComm;
class CBaseModule;
class CBaseRun;
class CDMComm;
class CFrameLibraryDialog;
class CFrameLibraryPage;
class CLogItem;

class CFrameLibraryChildWnd : public CZTLBaseChildWnd {
public:
    CFrameLibraryChildWnd();
    ~CFrameLibraryChildWnd() override;

    void PreCreateWindow() override;
    void CreatePageContainer(CBaseModule* module, CBaseDataComm* dataStore, CDMComm* dmComm);
    void AddPage(std::unique_ptr<CFrameLibraryPage> page);
    bool HasPages() const;
    void StartPages();
    void OnConsoleReady();
    void OnActiveRunChanged(CBaseRun* run);
    void OnLogItem(const CLogItem& item);
    void OnModuleState(uint16_t moduleId, uint32_t kernelId, int64_t computerId, int flag);
    void OnHotKey(int key, int64_t time);
    void RemoveAllPages();
    // The data dropped: every page goes, the container stops following the store's events and
    // forgets its selected event.
    void ResetPages();
    // The data go before the pages do: see CFrameLibraryDialog::FreezePages.
    void FreezePages();
    // The container's commands first, then the frame's own.
    void OnCommand(unsigned command);
    // Asks every page in order; false as soon as one refuses (true without a container).
    bool CanClose() const;

    CFrameLibraryDialog* GetContainer() const { return m_pDialog.get(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CBaseModule* m_pModule = nullptr;
    CBaseDataComm* m_pDataStore = nullptr;
    CDMComm* m_pDMComm = nullptr;
    std::unique_ptr<CFrameLibraryDialog> m_pDialog;
};

}  // namespace ravelo
