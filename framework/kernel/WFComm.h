#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <map>

namespace ravelo {

class CBaseModule;
class CMessage;

// One entry of a folder listing of the file server.
struct SFileEntry {
    uint32_t id = 0;        // place in the listing, from 0
    uint32_t parentId = 0;  // id of the folder entry it lies in; 0xFFFFFFFF at the top level
    std::string name;
    std::string folder;       // the folder that holds it, relative to the folder kind
    std::string reserved;     // always empty
    uint32_t depth = 0;       // 0 at the top level
    uint32_t isFolder = 0;    // 1 for a folder
    uint32_t size = 0;        // low 32 bits of the size in bytes
    uint32_t modifyTime = 0;  // low 32 bits of the last-write time, 100-ns units since 1601

    bool operator==(const SFileEntry&) const = default;
};

// Receives the answers to the file requests it made through a CWFComm.
class CFileObserver {
public:
    virtual ~CFileObserver() = default;

    virtual void OnFileList(uint32_t requestId, const std::vector<SFileEntry>& entries) {}
    // A fetch: ok with the content and the name, or not ok with the server's error text.
    virtual void OnFile(uint32_t requestId, const std::vector<char>& content, bool ok, const std::string& text) {}
    // A store: ok with the name as requested, or not ok with the server's error text.
    virtual void OnFileStored(uint32_t requestId, bool ok, const std::string& text) {}
    // A deletion: ok with the file's path, or not ok with the server's error text.
    virtual void OnFileDeleted(uint32_t requestId, bool ok, const std::string& text) {}
};

// A module's client of the file server (module 1): lists, fetches, stores and deletes files on
// the server's computer. The owning module reports every module that appears or goes away and
// hands over every message from module 1; each answer goes to the observer of its request,
// which is then forgotten. Used on the owning module's thread only.
class CWFComm {
public:
    static constexpr uint16_t kFileServerModule = 1;
    static constexpr uint32_t kNoKernel = 0xFFFFFFFFu;

    explicit CWFComm(CBaseModule* owner) : m_owner(owner) {}
    virtual ~CWFComm() = default;
    CWFComm(const CWFComm&) = delete;
    CWFComm& operator=(const CWFComm&) = delete;

    // Each returns the request id, or -1 when no file server is known or a store's content is too
    // large for one message over a link (nothing is sent then).
    int RequestFileList(uint32_t folderKind, const std::string& folder, CFileObserver* observer);
    int RequestFile(uint32_t folderKind, const std::string& name, CFileObserver* observer);
    int DeleteFile(uint32_t folderKind, const std::string& name, CFileObserver* observer);
    int SendFile(uint32_t folderKind, const std::string& name, CFileObserver* observer, uint32_t reserved,
                 uint32_t overwrite, const std::vector<char>& content);

    // Forgets every request of the observer; an observer calls it when it is destroyed.
    void RemoveObserver(CFileObserver* observer);

    // Only module 1 matters: the first one that appears is used until it goes away.
    void OnModuleChanged(uint16_t moduleId, uint32_t kernelId, int64_t computerId, bool available);

    // An answer of the file server; returns 0.
    virtual int HandleMessage(CMessage& msg);

    bool IsConnected() const { return m_fileKernel != kNoKernel; }
    uint32_t GetFileServerKernel() const { return m_fileKernel; }
    int64_t GetFileServerComputer() const { return m_fileComputer; }
    // Requests sent whose answer has not come yet.
    int GetPendingCount() const { return static_cast<int>(m_observers.size()); }

private:
    int Send(uint16_t type, CFileObserver* observer, const std::function<void(CMessage&)>& fill);
    // The observer of an answered request, taken out of the table.
    CFileObserver* TakeObserver(uint32_t requestId);

    CBaseModule* m_owner;
    uint32_t m_nextRequestId = 0;
    uint32_t m_fileKernel = kNoKernel;
    int64_t m_fileComputer = 0;
    std::map<uint32_t, CFileObserver*> m_observers;  // by request id; not owned
};

}  // namespace ravelo
