// Records of older data versions as the readers of older runs, merges, merge rows, events,
// competitors and tracks take them, and older passing files as their conversion does. The first
// byte picks the reader; for a record the next four are the data version (folded below the
// current one, so an older layout reads) and the rest is the record; for a passing file the rest
// is the file.
// Runs, merges, events and tracks belong to a data manager on a private folder; what they take
// over for the store goes with them.

#include <cstring>
#include <memory>

#include "framework/kernel/Message.h"
#include "framework/kernel/ModuleContainer.h"
#include "fuzz/FuzzSupport.h"
#include "server/DMCompetitor.h"
#include "server/DMEvent.h"
#include "server/DMMerge.h"
#include "server/DMMergeRow.h"
#include "server/DMPassing.h"
#include "server/DMPassingList.h"
#include "server/DMRun.h"
#include "server/DMTrack.h"
#include "server/DataManager.h"

using namespace ravelo;

namespace {

enum EReader : uint8_t { kRun, kMerge, kMergeRow, kEvent, kCompetitor, kTrack, kPassingFile, kReaders };

constexpr size_t kHeadBytes = 5;

struct SManager {
    CModuleContainer container{CDataManager::kModuleId, 100, 0x0000665544332211ll, nullptr, nullptr};
    CDataManager manager{ravelo::fuzz::Folder().Path() + "/"};

    SManager()
    {
        manager.SetContainer(&container);
        manager.SetModuleId(CDataManager::kModuleId);
        manager.KernelSendMessage = [](CMessage* msg) {
            delete msg;
            return true;
        };
        manager.OnInitialize();
    }
};

SManager* g_dm = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_dm = new SManager();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t reader = data[0] % kReaders;
    if (reader == kPassingFile) {
        CTTBuffer converted(64);
        const uint32_t count = CDMPassingList::ConvertRecords(data + 1, size - 1, converted);
        ravelo::fuzz::Require(converted.GetLength() == 4 + uint64_t{count} * CDMPassing::kRecordSize,
                              "a converted passing file holds its version and whole records");
        return 0;
    }
    if (size < kHeadBytes)
        return 0;
    uint32_t version = 0;
    std::memcpy(&version, data + 1, sizeof version);
    version %= kDataVersion;
    CTTBuffer buffer(64);
    if (size > kHeadBytes)
        buffer.WriteRaw(data + kHeadBytes, static_cast<uint32_t>(size - kHeadBytes));
    buffer.SetPosition(0);
    CDataManager& manager = g_dm->manager;
    switch (reader) {
    case kRun: {
        CDMRun run(manager, nullptr);
        (void)run.Read(buffer, version, nullptr);
        break;
    }
    case kMerge: {
        CDMMerge merge(manager);
        (void)merge.Read(buffer, version);
        break;
    }
    case kMergeRow: {
        CDMMergeRow row;
        (void)row.ReadRecord(buffer, version);
        break;
    }
    case kEvent: {
        CDMEvent event(manager, nullptr, true);
        (void)event.Read(buffer, version, nullptr);
        break;
    }
    case kCompetitor: {
        CDMCompetitor competitor;
        (void)competitor.Read(buffer, version, nullptr);
        break;
    }
    default: {
        CDMTrack track(manager);
        (void)track.Read(buffer, version, nullptr);
        break;
    }
    }
    return 0;
}
