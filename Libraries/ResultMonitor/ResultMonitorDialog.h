#pragma once
// One monitor's tab of the result-monitor page: the sequence it shows for practice, qualifying
// and race runs, for a merge and as a screen saver, a preview of the chosen sequence, and, while
// playing, a full-screen sequence window on the monitor that fits the current run or merge.
// Its choices travel as the "monitor" element of the ".xconf" monitor configuration, which
// carries no monitor number: the elements' order is their only link to the tabs.
//
// Thread: the GUI thread; no locks.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <QEvent>
#include <QImage>

#include "console/controls/ZTLDialog.h"
#include "console/controls/ZTLListBox.h"

namespace ravelo {

class CAvailableSequence;
class CBaseMerge;
class CBaseRun;
class CMonitorInfo;
class CRMComm;
class CResultMonitorCatalog;
class CResultSequence;
class CXmlDocument;

// Posted to the page when a monitor's enable check box changed (1124).
constexpr QEvent::Type kMonitorEnableChangedEvent = static_cast<QEvent::Type>(1124);

// One mode of a monitor: its icon, title and the sequence chosen for it.
class CConfigurationListItem : public CZTLListBoxItem {
public:
    static constexpr int kHeight = 60;

    // iconId -1 draws no icon; the title is shown as given.
    CConfigurationListItem(int index, int iconId, std::string title);

    void Draw(CDC* dc, int left, int top, int right, int bottom, bool selected, int reserved, bool isLast) override;
    int GetId() override { return m_nIndex; }
    int64_t GetSortKey() override { return m_nIndex; }
    int GetHeight() override { return kHeight; }

    int m_nIndex;
    QImage m_icon;
    std::string m_title;
    std::string m_sequenceName;
    std::string m_resolution;
    std::string m_fileName;
};

class CResultMonitorDialog : public CZTLDialog {
public:
    static constexpr unsigned kTemplateId = 18007;
    static constexpr int kPicture = 18070;
    static constexpr unsigned kPicturePng = 18128;
    static constexpr int kDescription = 18066;
    static constexpr int kResolution = 18068;
    static constexpr int kEnable = 18107;
    static constexpr int kList = 18138;
    static constexpr int kSelectSequence = 18190;
    static constexpr int kEditSequence = 18191;

    enum EItem { kPractice, kQualify, kRace, kMerge, kScreenSaver, kItemCount };
    static constexpr std::array<const char*, kItemCount> kModeKeys = {"practice", "qualify", "race", "merge",
                                                                      "screensaver"};

    // comm may be null (no views, no log); catalog and monitor outlive the window.
    CResultMonitorDialog(CRMComm* comm, CResultMonitorCatalog* catalog, CMonitorInfo* monitor, QWidget* page);
    ~CResultMonitorDialog() override;

    bool OnInitDialog() override;

    // load: reads the current "monitor" element; otherwise adds one at the current position.
    void Serialize(CXmlDocument& document, bool load);

    void SetRun(CBaseRun* run);
    void SetMerge(CBaseMerge* merge);
    // Play on an inactive monitor does nothing.
    void Play();
    void Stop();

    void SetItemSequence(int index, const CAvailableSequence* entry);
    // Rescans the sequences; the screen-saver item keeps its entry.
    void RefreshItems();
    void UpdatePlayback();
    void ShowItemOnMonitor(int index);
    void StopFullScreen();
    void EnableControls();
    void ShowMonitorInfo();

    // Commands of the window.
    void OnItemSelected();
    void OnSelectSequence();
    void OnEditSequence();
    void OnEnableChanged(bool enabled);

    bool IsEnabled() const { return m_bEnabled; }
    bool IsPlaying() const { return m_bPlaying; }
    CMonitorInfo* GetMonitor() const { return m_pMonitor; }
    CResultSequence* GetPreview() const { return m_pPreview; }
    CResultSequence* GetFullScreen() const { return m_pFullScreen; }
    const std::string& GetPlayingFileName() const { return m_playingFileName; }
    CConfigurationListItem* GetItem(int index) const;

protected:
    bool event(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void LoadPreview(const std::string& fileName);
    void PlaceToPreview();

    CRMComm* m_pComm;
    CResultMonitorCatalog* m_pCatalog;
    CMonitorInfo* m_pMonitor;
    QWidget* m_pPage;
    CResultSequence* m_pPreview = nullptr;     // child of this window
    CResultSequence* m_pFullScreen = nullptr;  // owned; only while playing
    std::string m_playingFileName;
    // The file playing last failed to read, so that it is reported once.
    std::string m_unreadableFileName;
    CBaseRun* m_pRun = nullptr;  // of the client's store, not owned
    CBaseMerge* m_pMerge = nullptr;
    bool m_bEnabled = true;
    bool m_bPlaying = false;
};

// The monitor configuration file: the "configuration" root with the screen-saver delay in
// milliseconds and one "monitor" element per window in tab order. Written whole or not at all
// (a failed write keeps the old file and is logged through comm when there is one); 0 or errno.
int SaveMonitorConfiguration(const std::string& path, int32_t screenSaverDelay,
                             const std::vector<CResultMonitorDialog*>& windows, CRMComm* comm);
// Reads a parsed configuration into the windows in order: elements beyond the windows are
// ignored, windows beyond the elements keep their state; the delay is set only when the file
// gives one. False when the document has no "configuration".
bool ReadMonitorConfiguration(CXmlDocument& document, int32_t* screenSaverDelay,
                              const std::vector<CResultMonitorDialog*>& windows);

}  // namespace ravelo
