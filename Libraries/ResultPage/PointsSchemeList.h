#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/data/PointsScheme.h"
#include "framework/kernel/WFComm.h"

namespace ravelo {

class CPointsCallback;

// The points schemes of the server's "Points/" folder, read once through the file module client
// and owned here. Files of the folder itself whose name holds ".txt" or ".xml" are read; the
// callback hears when the last one has arrived. Schemes are filed by file name. Used on the
// thread of the module that owns the client.
class CPointsSchemeList : public CFileObserver {
public:
    static constexpr uint32_t kFolderKind = 1;
    static constexpr const char* kFolder = "Points";

    CPointsSchemeList(CWFComm* files, CPointsCallback* callback);
    ~CPointsSchemeList() override;
    CPointsSchemeList(const CPointsSchemeList&) = delete;
    CPointsSchemeList& operator=(const CPointsSchemeList&) = delete;

    void RequestList();

    // A new scheme of the name made a valid file name, filed at once but not yet written; none
    // when a scheme has that file or that name, case aside.
    CPointsScheme* CreateScheme(const std::string& name);
    void SaveScheme(const CPointsScheme& scheme);
    // Deletes the file, then the scheme.
    void DeleteScheme(CPointsScheme* scheme);
    // The first scheme by file name with exactly this name.
    CPointsScheme* FindByName(const std::string& name) const;
    // By file name; none at the end.
    CPointsScheme* GetFirst();
    CPointsScheme* GetNext();
    size_t GetCount() const { return m_schemes.size(); }
    // File names of the files that were found but could not be read as a scheme text.
    const std::vector<std::string>& GetUnreadable() const { return m_unreadable; }

    void OnFileList(uint32_t requestId, const std::vector<SFileEntry>& entries) override;
    void OnFile(uint32_t requestId, const std::vector<char>& content, bool ok, const std::string& text) override;
    void OnFileStored(uint32_t requestId, bool ok, const std::string& text) override;
    void OnFileDeleted(uint32_t requestId, bool ok, const std::string& text) override;

private:
    // A store's or deletion's answer: a refusal goes to the callback.
    void OnFileAnswered(uint32_t requestId, bool deleting, bool ok, const std::string& text);

    CWFComm* m_pFiles;
    CPointsCallback* m_pCallback;
    int m_lastRequest = -1;
    std::map<uint32_t, std::string> m_requested;  // fetches, stores and deletions: the file name
    std::map<std::string, std::unique_ptr<CPointsScheme>> m_schemes;
    std::map<std::string, std::unique_ptr<CPointsScheme>>::iterator m_position;
    std::vector<std::string> m_unreadable;
};

}  // namespace ravelo
