/*
 * Fetches the scheme files of one server folder, parses them and keeps the schemes in a map by
 * path; it also creates, stores and deletes schemes there. RequestList leads to OnFileList, which
 * requests each fitting file, and OnFile files the answers and reports the end of loading.
 * m_requested ties a request id to its path until the answer arrives, for fetches, stores and
 * deletions alike. Pointers handed out belong to the list, and a change of the map ends a walk
 * made with GetFirst and GetNext.
 */
#include "Libraries/ResultPage/PointsSchemeList.h"

#include <cstring>

#include "Libraries/ResultPage/PointsCallback.h"
#include "framework/kernel/TextConversion.h"

namespace ravelo {

namespace {

// Files of the folder are named by the file module with a backslash, as on the server's disk.
std::string FilePath(const std::string& name) { return std::string(CPointsSchemeList::kFolder) + "\\" + name; }

bool IsSchemeFile(const SFileEntry& entry)
{
    // The ending may stand anywhere in the name and its case counts: a.txt.bak passes, A.TXT does
    // not.
    return entry.depth == 0 && entry.isFolder == 0 && entry.name.size() >= 4 &&
           (entry.name.find(".txt") != std::string::npos || entry.name.find(".xml") != std::string::npos);
}

}  // namespace

// m_position is set from m_schemes, so m_schemes has to stay declared before it.
CPointsSchemeList::CPointsSchemeList(CWFComm* files, CPointsCallback* callback)
    : m_pFiles(files), m_pCallback(callback), m_position(m_schemes.end())
{
}

CPointsSchemeList::~CPointsSchemeList()
{
    if (m_pFiles != nullptr)
        m_pFiles->RemoveObserver(this);
}

void CPointsSchemeList::RequestList()
{
    if (m_pFiles != nullptr)
        m_pFiles->RequestFileList(kFolderKind, kFolder, this);
}

void CPointsSchemeList::OnFileList(uint32_t, const std::vector<SFileEntry>& entries)
{
    bool requested = false;
    for (const SFileEntry& entry : entries) {
        if (!IsSchemeFile(entry))
            continue;
        const std::string path = FilePath(entry.name).substr(0, 1023);
        const int id = m_pFiles->RequestFile(kFolderKind, path, this);
        // A negative id means that no request is pending, so it must not become m_lastRequest,
        // whose answer ends the loading.
        if (id < 0)
            continue;
        m_requested[static_cast<uint32_t>(id)] = path;
        m_lastRequest = id;
        requested = true;
    }
    // With nothing requested OnFile has no answer to wait for, so the end of loading is reported
    // here.
    if (!requested && m_pCallback != nullptr)
        m_pCallback->OnSchemesLoaded();
}

void CPointsSchemeList::OnFile(uint32_t requestId, const std::vector<char>& content, bool ok, const std::string&)
{
    auto requested = m_requested.find(requestId);
    const std::string path = requested != m_requested.end() ? requested->second : std::string();
    if (requested != m_requested.end())
        m_requested.erase(requested);
    if (ok && !path.empty()) {
        // Taken as a C text: a zero byte ends it.
        std::string text(content.begin(), content.end());
        text = text.substr(0, std::strlen(text.c_str())) + "\r";
        auto scheme = std::make_unique<CPointsScheme>();
        Expected<void> loaded = scheme->Load(path, text);
        // A text that fails to load is still filed, so its path stays taken for CreateScheme and
        // the scheme shows up in a walk.
        if (!loaded)
            m_unreadable.push_back(path);
        // A file read again replaces the scheme under its path, and earlier pointers to the old
        // one become invalid.
        m_schemes[path] = std::move(scheme);
        m_position = m_schemes.end();
    }
    // Completion is tied to the id requested last, whether or not that file could be read; this
    // counts on answers arriving in the order of the requests.
    if (static_cast<int>(requestId) == m_lastRequest && m_pCallback != nullptr)
        m_pCallback->OnSchemesLoaded();
}

void CPointsSchemeList::OnFileStored(uint32_t requestId, bool ok, const std::string& text)
{
    OnFileAnswered(requestId, false, ok, text);
}

void CPointsSchemeList::OnFileDeleted(uint32_t requestId, bool ok, const std::string& text)
{
    OnFileAnswered(requestId, true, ok, text);
}

void CPointsSchemeList::OnFileAnswered(uint32_t requestId, bool deleting, bool ok, const std::string& text)
{
    auto requested = m_requested.find(requestId);
    if (requested == m_requested.end())
        return;
    const std::string path = requested->second;
    m_requested.erase(requested);
    if (!ok && m_pCallback != nullptr)
        m_pCallback->OnSchemeFileRefused(path, deleting, text);
}

CPointsScheme* CPointsSchemeList::CreateScheme(const std::string& name)
{
    char buffer[512] = {};
    std::strncpy(buffer, name.c_str(), sizeof(buffer) - 1);
    MakeValidFileName(buffer, sizeof(buffer));
    const std::string clean = buffer;
    // The name Club gives the path Points\Club.xml; the path is then compared with the filed paths
    // and Club with the scheme names.
    const std::string file = FilePath(clean + ".xml").substr(0, 511);
    for (const auto& [path, scheme] : m_schemes)
        if (CompareNoCase(path, file) == 0 || CompareNoCase(scheme->GetName(), clean) == 0)
            return nullptr;
    auto scheme = std::make_unique<CPointsScheme>();
    scheme->SetName(clean);
    scheme->SetFileName(file);
    CPointsScheme* made = scheme.get();
    m_schemes[file] = std::move(scheme);
    m_position = m_schemes.end();
    return made;
}

void CPointsSchemeList::SaveScheme(const CPointsScheme& scheme)
{
    if (m_pFiles == nullptr)
        return;
    const int id = m_pFiles->SendFile(kFolderKind, scheme.GetFileName(), this, 0, 1, scheme.WriteXml());
    if (id >= 0)
        m_requested[static_cast<uint32_t>(id)] = scheme.GetFileName();
    else if (m_pCallback != nullptr)
        m_pCallback->OnSchemeFileRefused(scheme.GetFileName(), false, "The file module is not connected");
}

void CPointsSchemeList::DeleteScheme(CPointsScheme* scheme)
{
    if (scheme == nullptr)
        return;
    const std::string path = scheme->GetFileName();
    if (m_pFiles != nullptr) {
        const int id = m_pFiles->DeleteFile(kFolderKind, path, this);
        if (id >= 0)
            m_requested[static_cast<uint32_t>(id)] = path;
        else if (m_pCallback != nullptr)
            m_pCallback->OnSchemeFileRefused(path, true, "The file module is not connected");
    }
    for (auto it = m_schemes.begin(); it != m_schemes.end(); ++it) {
        if (it->second.get() == scheme) {
            // Frees the scheme, so the caller's pointer is invalid from here on, whether or not
            // the file module took the deletion.
            m_schemes.erase(it);
            break;
        }
    }
    // erase invalidates an iterator at the removed entry, so a walk has to begin again with
    // GetFirst.
    m_position = m_schemes.end();
}

CPointsScheme* CPointsSchemeList::FindByName(const std::string& name) const
{
    for (const auto& [path, scheme] : m_schemes)
        if (scheme->GetName() == name)
            return scheme.get();
    return nullptr;
}

CPointsScheme* CPointsSchemeList::GetFirst()
{
    m_position = m_schemes.begin();
    return GetNext();
}

CPointsScheme* CPointsSchemeList::GetNext()
{
    if (m_position == m_schemes.end())
        return nullptr;
    CPointsScheme* scheme = m_position->second.get();
    ++m_position;
    return scheme;
}

}  // namespace ravelo
