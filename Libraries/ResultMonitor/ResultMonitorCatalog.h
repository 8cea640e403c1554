#pragma once
// What a result-monitor page can choose from: the sequence files (".xseq", found recursively),
// the theme files (".xtheme") and the display monitors. Only each file's root element is read,
// once: a file edited later stays listed as first read. Entries are only ever added.
//
// Thread: the GUI thread; no locks.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QRect>

class QScreen;

namespace ravelo {

class CAvailableSequence {
public:
    // The name through the language texts: a name that is a language key shows translated.
    std::string GetDisplayName() const;
    const std::string& GetFileName() const { return m_fileName; }

    int32_t m_nIndex = 0;
    std::string m_name;
    std::string m_fileName;
    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
    std::string m_filter;
    bool m_bAdjustToScreen = false;
};

class CAvailableTheme {
public:
    const std::string& GetFileName() const { return m_fileName; }

    int32_t m_nIndex = 0;
    std::string m_name;
    std::string m_description;
    std::string m_fileName;
};

class CMonitorInfo {
public:
    const std::string& GetDescription() const { return m_description; }

    int32_t m_nNumber = 0;
    std::string m_deviceName;
    std::string m_description;
    bool m_bActive = false;
    QRect m_rect;  // virtual-desktop pixels; empty when not active
    QScreen* m_pScreen = nullptr;
};

// One display device as the system lists it.
struct SDisplayDevice {
    std::string deviceName;
    std::string description;
    QRect geometry;
    bool mirroring = false;
    QScreen* screen = nullptr;
};

class CResultMonitorCatalog {
public:
    // The devices to number; by default the application's screens in their order.
    using DisplaySource = std::function<std::vector<SDisplayDevice>()>;

    CResultMonitorCatalog(const std::string& sequencesFolder, const std::string& themesFolder,
                          DisplaySource source = {});
    CResultMonitorCatalog(const CResultMonitorCatalog&) = delete;
    CResultMonitorCatalog& operator=(const CResultMonitorCatalog&) = delete;

    // A relative setting (or an empty one) lies in the product's shared data folder; the folder
    // is created and scanned.
    void SetSequencesFolder(const std::string& folder);
    void SetThemesFolder(const std::string& folder);
    void RescanSequences();
    void RescanThemes();

    // The entry of one file, its header read on first use; null when the folder setting is
    // empty, the file cannot be read or lacks the root element.
    CAvailableSequence* GetOrAddSequence(const std::string& path);
    CAvailableTheme* GetOrAddTheme(const std::string& path);
    // A path named in a monitor configuration: listed, an existing file, else the file's name
    // inside the sequences folder.
    CAvailableSequence* FindSequence(const std::string& path);

    void EnumerateMonitors();
    CMonitorInfo* GetMonitor(int32_t number) const;
    // In the list's order; a monitor's number is its place in the list.
    std::vector<CMonitorInfo*> GetActiveMonitors() const;

    std::string GetSequencesFolder() const { return m_sequencesFolder; }
    std::string GetThemesFolder() const { return m_themesFolder; }
    const std::vector<std::unique_ptr<CAvailableSequence>>& GetSequences() const { return m_sequences; }
    const std::vector<std::unique_ptr<CAvailableTheme>>& GetThemes() const { return m_themes; }
    const std::vector<std::unique_ptr<CMonitorInfo>>& GetMonitors() const { return m_monitors; }

private:
    void ScanSequenceFolder(const std::string& folder);
    std::string Resolve(const std::string& folder) const;

    DisplaySource m_displaySource;
    std::vector<std::unique_ptr<CAvailableSequence>> m_sequences;
    std::map<std::string, CAvailableSequence*> m_sequenceMap;
    std::vector<std::unique_ptr<CAvailableTheme>> m_themes;
    std::map<std::string, CAvailableTheme*> m_themeMap;
    std::vector<std::unique_ptr<CMonitorInfo>> m_monitors;
    std::string m_sequencesFolder;
    std::string m_themesFolder;
};

// "Monitor <number + 1>", translated: a monitor's name in the pages' tabs.
std::string MonitorLabel(int32_t number);

// The application's screens in their order (none mirroring: Qt shows a mirror as one screen).
std::vector<SDisplayDevice> ApplicationDisplays();

}  // namespace ravelo
