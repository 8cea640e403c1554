/*
 * Collects the sequences, themes and monitors a page can offer. Setting a folder resolves it,
 * creates it and scans it, and each matching file goes through a get-or-add method that reads its
 * root element and files the entry under its path. The vectors own the entries while the maps hold
 * plain pointers into them, which stay valid because entries are held by unique_ptr and none is
 * removed. Monitors come from a replaceable display source and are listed only once
 * EnumerateMonitors has been called.
 */
#include "Libraries/ResultMonitor/ResultMonitorCatalog.h"

#include <cstdlib>

#include <QGuiApplication>
#include <QScreen>

#include "Libraries/ResultMonitor/ResultTheme.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "framework/kernel/FileHelpers.h"
#include "framework/kernel/Package.h"
#include "framework/kernel/TextConversion.h"
#include "framework/kernel/XmlDocument.h"
#include "platform/Folders.h"

namespace ravelo {

namespace {

// Paths are the keys of the maps, so "a" and "a/" must both give "a/x"; a doubled slash would list
// the same file twice.
std::string Join(const std::string& folder, const std::string& name)
{
    return !folder.empty() && folder.back() == '/' ? folder + name : folder + "/" + name;
}

// Loads the file and finds its root element; false when either fails.
bool ReadHeader(CXmlDocument& document, const std::string& path, const char16_t* root)
{
    // The search runs only on a loaded document and leaves it at the root, where the callers read
    // the attributes.
    return LoadResultMonitorFile(document, path) && document.FindElement(root);
}

}  // namespace

std::string MonitorLabel(int32_t number) { return TranslateKey("lgLabel_Monitor") + " " + std::to_string(number + 1); }

std::string CAvailableSequence::GetDisplayName() const { return TranslateKey(m_name); }

std::vector<SDisplayDevice> ApplicationDisplays()
{
    std::vector<SDisplayDevice> devices;
    // Trimming turns a blank model into an empty description, which EnumerateMonitors replaces
    // with the numbered label.
    for (QScreen* screen : QGuiApplication::screens())
        devices.push_back(
            {screen->name().toStdString(), screen->model().trimmed().toStdString(), screen->geometry(), false, screen});
    return devices;
}

CResultMonitorCatalog::CResultMonitorCatalog(const std::string& sequencesFolder, const std::string& themesFolder,
                                             DisplaySource source)
    : m_displaySource(source ? std::move(source) : DisplaySource(&ApplicationDisplays))
{
    SetSequencesFolder(sequencesFolder);
    SetThemesFolder(themesFolder);
}

// A full path is kept as it is. "Shows" becomes the shared data folder followed by "Shows/", and
// an empty setting gives the shared data folder itself.
std::string CResultMonitorCatalog::Resolve(const std::string& folder) const
{
    if (IsPathFull(folder) || g_pPackage == nullptr)
        return folder;
    return g_pPackage->GetFolder(CPackage::kFolderSharedData) + (folder.empty() ? "" : folder + "/");
}

void CResultMonitorCatalog::SetSequencesFolder(const std::string& folder)
{
    m_sequencesFolder = Resolve(folder);
    // A folder that cannot be made is still scanned, giving nothing.
    (void)platform::CreateFolder(m_sequencesFolder.c_str());
    // Entries found in a folder set earlier stay listed beside the new ones.
    ScanSequenceFolder(m_sequencesFolder);
}

void CResultMonitorCatalog::SetThemesFolder(const std::string& folder)
{
    m_themesFolder = Resolve(folder);
    (void)platform::CreateFolder(m_themesFolder.c_str());
    RescanThemes();
}

void CResultMonitorCatalog::RescanSequences() { ScanSequenceFolder(m_sequencesFolder); }

// Each level of the recursion has its own entry and search handle, so going into a subfolder does
// not disturb the search above it.
void CResultMonitorCatalog::ScanSequenceFolder(const std::string& folder)
{
    FindFileData entry;
    for (FindHandle search = FindFirstInFolder(entry, folder, "*"); search != kInvalidFind;) {
        const std::string path = Join(folder, entry.name);
        if (entry.isFolder)
            ScanSequenceFolder(path);
        if (entry.name.size() >= 5 && entry.name.find(".xseq") != std::string::npos)
            GetOrAddSequence(path);
        // Zero means another entry was found; any other result ends the search.
        if (FindNextInFolder(entry, search) != 0)
            break;
    }
}

void CResultMonitorCatalog::RescanThemes()
{
    FindFileData entry;
    for (FindHandle search = FindFirstInFolder(entry, m_themesFolder, "*"); search != kInvalidFind;) {
        // Unlike sequences, themes are taken from the folder itself and not from its subfolders.
        if (!entry.isFolder && entry.name.size() >= 7 && entry.name.find(".xtheme") != std::string::npos)
            GetOrAddTheme(Join(m_themesFolder, entry.name));
        if (FindNextInFolder(entry, search) != 0)
            break;
    }
}

CAvailableSequence* CResultMonitorCatalog::GetOrAddSequence(const std::string& path)
{
    if (m_sequencesFolder.empty())
        return nullptr;
    if (auto found = m_sequenceMap.find(path); found != m_sequenceMap.end())
        return found->second;
    CXmlDocument document;
    // A file that fails is not remembered, so the next scan tries it again.
    if (!ReadHeader(document, path, u"sequence"))
        return nullptr;
    auto entry = std::make_unique<CAvailableSequence>();
    // The index is the entry's place in the list and holds because nothing is removed.
    entry->m_nIndex = static_cast<int32_t>(m_sequences.size());
    entry->m_name = document.GetAttributeText("name");
    entry->m_fileName = path;
    // atoi gives 0 for text that is not a number.
    entry->m_nWidth = std::atoi(document.GetAttributeText("width").c_str());
    entry->m_nHeight = std::atoi(document.GetAttributeText("height").c_str());
    entry->m_filter = document.GetAttributeText("filter");
    entry->m_bAdjustToScreen = document.GetAttributeText("adjusttoscreen") == "1";
    // Taken before the move, which leaves the unique_ptr empty.
    CAvailableSequence* added = entry.get();
    m_sequences.push_back(std::move(entry));
    m_sequenceMap[path] = added;
    return added;
}

CAvailableTheme* CResultMonitorCatalog::GetOrAddTheme(const std::string& path)
{
    if (m_themesFolder.empty())
        return nullptr;
    if (auto found = m_themeMap.find(path); found != m_themeMap.end())
        return found->second;
    CXmlDocument document;
    if (!ReadHeader(document, path, u"theme"))
        return nullptr;
    auto entry = std::make_unique<CAvailableTheme>();
    entry->m_nIndex = static_cast<int32_t>(m_themes.size());
    entry->m_name = document.GetAttributeText("name");
    entry->m_description = document.GetAttributeText("description");
    entry->m_fileName = path;
    CAvailableTheme* added = entry.get();
    m_themes.push_back(std::move(entry));
    m_themeMap[path] = added;
    return added;
}

// May add to the list: an existing file outside the sequences folder gets an entry of its own. A
// file that exists but cannot be read gives null, without trying the sequences folder.
CAvailableSequence* CResultMonitorCatalog::FindSequence(const std::string& path)
{
    if (auto found = m_sequenceMap.find(path); found != m_sequenceMap.end())
        return found->second;
    if (FileExists(path) != 0)
        return GetOrAddSequence(path);
    // A configuration written on another PC: the same file name in this sequences folder.
    const std::string native = ToNativePath(path);
    const size_t slash = native.rfind('/');
    // A native path of "/old/shows/race.xseq" is looked up as "race.xseq" in the sequences folder.
    return GetOrAddSequence(Join(m_sequencesFolder, slash == std::string::npos ? native : native.substr(slash + 1)));
}

void CResultMonitorCatalog::EnumerateMonitors()
{
    int32_t number = 0;
    for (const SDisplayDevice& device : m_displaySource()) {
        // A mirroring device uses up no number: a screen, its mirror and a second screen become
        // monitors 0 and 1.
        if (device.mirroring)
            continue;
        CMonitorInfo* monitor = GetMonitor(number);
        // A known number keeps its entry, name and description, so pointers held by windows stay
        // good; only the rectangle, active flag and screen are written again.
        if (monitor == nullptr) {
            auto entry = std::make_unique<CMonitorInfo>();
            entry->m_nNumber = number;
            entry->m_deviceName = device.deviceName;
            entry->m_description = device.description.empty() ? MonitorLabel(number) : device.description;
            monitor = entry.get();
            m_monitors.push_back(std::move(entry));
        }
        ++number;
        monitor->m_pScreen = nullptr;
        monitor->m_bActive = false;
        monitor->m_rect = QRect();
        // A device without an area stays listed under its number but inactive, with the values
        // just reset.
        if (!device.geometry.isEmpty()) {
            monitor->m_rect = device.geometry;
            monitor->m_bActive = true;
            monitor->m_pScreen = device.screen;
        }
    }
}

std::vector<CMonitorInfo*> CResultMonitorCatalog::GetActiveMonitors() const
{
    std::vector<CMonitorInfo*> active;
    for (const auto& monitor : m_monitors)
        if (monitor->m_bActive)
            active.push_back(monitor.get());
    return active;
}

CMonitorInfo* CResultMonitorCatalog::GetMonitor(int32_t number) const
{
    for (const auto& monitor : m_monitors)
        if (monitor->m_nNumber == number)
            return monitor.get();
    return nullptr;
}

}  // namespace ravelo
