#pragma once
// The base of every console page: a modeless child dialog on its own template that the page
// container creates, shows one at a time and tells of the console's notifications (data ready,
// active run, selected event, hot keys, log items, module states, menu commands, the close
// question). A page talks back to its container through CSelectionCallback. GUI thread only.

#include <cstdint>
#include <string>

#include "console/controls/ZTLDialog.h"

namespace ravelo {

class CBaseEvent;
class CBaseModule;
class CBaseRun;
class CLogItem;
class CZTLMenu;

class CSelectionCallback {
public:
    virtual ~CSelectionCallback() = default;
    virtual void SelectEvent(CBaseEvent* event) = 0;
    virtual void SelectRun(CBaseRun* run) = 0;
};

class CFrameLibraryPage : public CZTLDialog {
public:
    CFrameLibraryPage();
    ~CFrameLibraryPage() override;

    virtual int GetDialogId() const = 0;
    virtual int GetButtonPictureId() const = 0;
    // Translated: the page button, the View-menu entry and the child frame's title.
    virtual std::string GetCaption() const = 0;
    virtual void AttachData() {}
    virtual void DetachData() {}
    virtual void OnStart() {}
    virtual void OnActiveRunChanged(CBaseRun* /*run*/) {}
    virtual void InstallMenu() {}
    virtual void RemoveMenu() {}
    // A frame command the container does not handle; pages ignore ids that are not theirs.
    virtual void OnMenuCommand(int /*command*/) {}
    virtual void SelectEvent(CBaseEvent* /*event*/) {}
    virtual void SelectRun(CBaseRun* /*run*/) {}
    virtual void OnLogItem(const CLogItem& /*item*/) {}
    virtual void OnModuleState(uint16_t /*moduleId*/, uint32_t /*kernelId*/, int64_t /*computerId*/, int /*flag*/) {}
    virtual void OnHotKey(int /*key*/, int64_t /*time*/) {}
    virtual bool CanClose() { return true; }
    // A page is no dialog to end: Return and Escape pressed on it leave it standing.
    void OnOK() override {}
    void OnCancel() override {}
    virtual void OnHostSet() {}

    // The page's window from its template, as a borderless child of the container.
    bool CreatePage(QWidget* container);
    void SetHost(CBaseModule* module, CSelectionCallback* callback);
    void NotifyHost(CBaseEvent* event);
    void NotifyHostRun(CBaseRun* run);
    CBaseModule* GetHostModule() const { return m_pModule; }

    // The position of the top-level item captioned text; -1 when none matches or the menu is empty.
    static int FindMenuItem(const CZTLMenu* menu, const std::string& text);

private:
    CBaseModule* m_pModule = nullptr;
    CSelectionCallback* m_pHost = nullptr;
};

}  // namespace ravelo
