#include "framework/kernel/WFComm.h"

#include <algorithm>

#include "framework/kernel/BaseModule.h"
#include "framework/kernel/DebugPrint.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/SocketPair.h"

namespace ravelo {

namespace {

constexpr uint16_t kListFolder = 16;
constexpr uint16_t kFetchFile = 18;
constexpr uint16_t kStoreFile = 19;
constexpr uint16_t kDeleteFile = 21;

// The smallest entry: seven numbers and three empty texts.
constexpr uint32_t kMinimumEntrySize = 7 * 4 + 3 * 4;

}  // namespace

int CWFComm::Send(uint16_t type, CFileObserver* observer, const std::function<void(CMessage&)>& fill)
{
    if (m_fileKernel == kNoKernel || m_owner == nullptr)
        return -1;
    const uint32_t id = m_nextRequestId;
    auto* msg = new CMessage(type, kFileServerModule, m_fileKernel, m_fileComputer);
    msg->Write(id);
    fill(*msg);
    ++m_nextRequestId;
    // Known before the answer can come back.
    if (observer != nullptr)
        m_observers[id] = observer;
    if (!m_owner->SendMessage(msg)) {
        m_observers.erase(id);
        return -1;
    }
    return static_cast<int>(id);
}

int CWFComm::RequestFileList(uint32_t folderKind, const std::string& folder, CFileObserver* observer)
{
    return Send(kListFolder, observer, [&](CMessage& m) { m.Write(folderKind).WriteText(folder); });
}

int CWFComm::RequestFile(uint32_t folderKind, const std::string& name, CFileObserver* observer)
{
    return Send(kFetchFile, observer, [&](CMessage& m) { m.Write(folderKind).WriteText(name); });
}

int CWFComm::DeleteFile(uint32_t folderKind, const std::string& name, CFileObserver* observer)
{
    return Send(kDeleteFile, observer, [&](CMessage& m) { m.Write(folderKind).WriteText(name); });
}

int CWFComm::SendFile(uint32_t folderKind, const std::string& name, CFileObserver* observer, uint32_t reserved,
                      uint32_t overwrite, const std::vector<char>& content)
{
    // Above the links' frame limit the server's kernel would drop the link.
    if (24u + name.size() + content.size() > CSocketPair::GetMaxPayload())
        return -1;
    return Send(kStoreFile, observer, [&](CMessage& m) {
        m.Write(folderKind).WriteText(name).Write(reserved).Write(overwrite).WriteBlock(content);
    });
}

void CWFComm::RemoveObserver(CFileObserver* observer)
{
    std::erase_if(m_observers, [observer](const auto& entry) { return entry.second == observer; });
}

void CWFComm::OnModuleChanged(uint16_t moduleId, uint32_t kernelId, int64_t computerId, bool available)
{
    if (moduleId != kFileServerModule)
        return;
    if (available) {
        if (m_fileKernel == kNoKernel) {
            m_fileKernel = kernelId;
            m_fileComputer = computerId;
        }
        return;
    }
    // Another file server going away leaves the one in use alone.
    if (kernelId == m_fileKernel && computerId == m_fileComputer) {
        m_fileKernel = kNoKernel;
        m_fileComputer = 0;
    }
}

CFileObserver* CWFComm::TakeObserver(uint32_t requestId)
{
    auto it = m_observers.find(requestId);
    if (it == m_observers.end())
        return nullptr;
    CFileObserver* observer = it->second;
    m_observers.erase(it);
    return observer;
}

int CWFComm::HandleMessage(CMessage& msg)
{
    const uint16_t type = msg.GetType();
    if (type != kListFolder && type != kFetchFile && type != kStoreFile && type != kDeleteFile) {
        DebugPrint("Message 0x%08X not implemented (0x%04X -> 0x%04X)!\r\n", static_cast<unsigned>(type),
                   static_cast<unsigned>(msg.GetSourceModule()), static_cast<unsigned>(msg.GetDestModule()));
        return 0;
    }
    uint32_t requestId = 0;
    msg.Read(requestId);
    if (msg.IsReadFailed())
        return 0;
    // Taken out first: the observer may make new requests or go away while it is told.
    CFileObserver* observer = TakeObserver(requestId);
    if (observer == nullptr)
        return 0;

    if (type == kListFolder) {
        uint32_t count = 0;
        msg.Read(count);
        std::vector<SFileEntry> entries;
        entries.reserve(std::min<uint32_t>(count, msg.GetRemaining() / kMinimumEntrySize));
        for (uint32_t i = 0; i < count; ++i) {
            SFileEntry e;
            msg.Read(e.id).Read(e.parentId).ReadText(e.name).ReadText(e.folder).ReadText(e.reserved);
            msg.Read(e.depth).Read(e.isFolder).Read(e.size).Read(e.modifyTime);
            // An answer cut short gives the entries that arrived whole.
            if (msg.IsReadFailed())
                break;
            entries.push_back(std::move(e));
        }
        observer->OnFileList(requestId, entries);
        return 0;
    }

    uint32_t ok = 0;
    std::string text;
    msg.Read(ok).ReadText(text);
    if (type == kFetchFile) {
        std::vector<char> content;
        if (ok != 0)
            msg.ReadBlock(content);
        if (msg.IsReadFailed()) {
            ok = 0;
            content.clear();
        }
        observer->OnFile(requestId, content, ok != 0, text);
    } else if (type == kStoreFile) {
        observer->OnFileStored(requestId, ok != 0 && !msg.IsReadFailed(), text);
    } else {
        observer->OnFileDeleted(requestId, ok != 0 && !msg.IsReadFailed(), text);
    }
    return 0;
}

}  // namespace ravelo
