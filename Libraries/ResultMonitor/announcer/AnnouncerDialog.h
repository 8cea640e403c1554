#pragma once
// One announcer screen: a large, dark result list of the run or merge followed, between two run
// information boxes; a tab of the announcer page that can go full screen on its monitor. What the
// list shows is the screen's template (results, at the line, announcements or nothing); its font,
// template and section precision are kept per monitor in "Config/Announcer<number>.xml".
//
// Thread: the GUI thread; no locks.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include <QEvent>
#include <QFont>

#include "console/controls/ImageList.h"
#include "console/controls/ZTLDialog.h"

namespace ravelo {

class CAnnouncerListCtrl;
class CBaseMerge;
class CBaseModule;
class CBaseRun;
class CMonitorInfo;
class CRMComm;
class CRMResultInfoBox;
class CZTLPng;

// Posted to the page by a full-screen screen that is left: the page ends full screen on all (1025).
constexpr QEvent::Type kAnnouncerLeaveFullScreenEvent = static_cast<QEvent::Type>(1025);

class CAnnouncerDialog : public CZTLDialog {
public:
    static constexpr unsigned kTemplateId = 11515;
    static constexpr int kList = 11501;
    static constexpr int kUpperInfo = 11503;
    static constexpr int kLowerInfo = 11504;
    enum ETemplate : uint8_t { kNoTemplate, kResults, kAtTheLine, kAnnouncements };
    static constexpr int kKeyEscape = 0x1B;
    static constexpr unsigned kExitFullScreenCommand = 30000;
    static constexpr unsigned kChangeFontCommand = 33000;
    static constexpr unsigned kColumnSettingsCommand = 33001;
    static constexpr unsigned kMenuBitmap = 11523;
    static constexpr unsigned kRowImagesBitmap = 14731;

    // module and comm may be null (no hot keys, no views); monitor and page outlive the screen.
    CAnnouncerDialog(CBaseModule* module, CRMComm* comm, CMonitorInfo* monitor, QWidget* page);
    ~CAnnouncerDialog() override;

    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    // A file that cannot be read keeps every value; a face name past 31 characters is cut there.
    void LoadSettings();
    // Written whole or not at all (a failure is logged); 0 or the error.
    int SaveSettings();
    std::string GetSettingsPath() const;

    void SetRun(CBaseRun* run);
    void SetMerge(CBaseMerge* merge);
    void Release();
    void Refresh();
    // True when the value changed.
    bool SetTemplate(uint8_t value);
    bool SetPrecision(int32_t value);
    void OnKey(int key);
    // The font command: the font dialog on the list font; on OK the list takes it and the
    // settings are saved.
    void OnChangeFont();
    void SetListFont(const QFont& font);
    void EnterFullScreen();
    void ExitFullScreen(QWidget* tabs);

    CAnnouncerListCtrl* GetList() const;
    CRMResultInfoBox* GetUpperInfo() const;
    CRMResultInfoBox* GetLowerInfo() const;
    uint8_t GetTemplate() const { return m_nTemplate; }
    int32_t GetPrecision() const { return m_nPrecision; }
    int32_t GetStartRow() const { return m_nStartRow; }
    bool IsFullScreen() const { return m_bFullScreen; }
    const QFont& GetListFont() const { return m_listFont; }
    CBaseRun* GetRun() const { return m_pRun; }
    CBaseMerge* GetMerge() const { return m_pMerge; }
    void SetMonitorIndex(int index);
    // A mouse button let go over the screen (inList: over the list's rows). Full screen: the left
    // button leaves it, the right one offers leaving; windowed, the right button over the list
    // offers the font and the column settings.
    void OnMouseRelease(Qt::MouseButton button, bool inList);

protected:
    void resizeEvent(QResizeEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void ApplyFont(const QFont& font);
    void Layout();

    CBaseModule* m_pModule;
    CRMComm* m_pComm;
    CMonitorInfo* m_pMonitor;
    QWidget* m_pPage;
    CBaseRun* m_pRun = nullptr;      // of the client's store, not owned
    CBaseMerge* m_pMerge = nullptr;  // likewise
    uint8_t m_nRunType = 0;
    uint8_t m_nTemplate = kResults;
    int32_t m_nStartRow = 0;
    int32_t m_nPrecision = 0;
    bool m_bFullScreen = false;
    QFont m_listFont;
    std::array<std::unique_ptr<CZTLPng>, 5> m_pictures;
    CImageList m_rowImages;
};

}  // namespace ravelo
