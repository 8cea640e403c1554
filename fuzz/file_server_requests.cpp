// Requests to the file server module from any process or computer: listings,
// fetches, stores and deletes with names and payloads of the input. Nothing
// outside the three folders is ever touched.

#include <fuzzer/FuzzedDataProvider.h>

#include <memory>
#include <vector>

#include "framework/kernel/Message.h"
#include "framework/kernel/ModuleContainer.h"
#include "fuzz/FuzzSupport.h"
#include "server/WebFileManager.h"
#include "tests/support/FileServerFixture.h"

using namespace ravelo;

namespace {

// Keeps one CWebFileManager and its folder tree alive for the whole process, so what one input
// stores or deletes is still there for the next. The constructor lays down the starting files,
// snapshots the outside folder, then hands the module its container, id and send hook. An input
// then becomes one request with a chosen type and caller, and after HandleMessage the outside
// folder must still equal the snapshot.
struct SFileServer {
    ravelo::test::FileServerFolders folders;
    std::map<std::string, std::string> outside;
    CModuleContainer container{CWebFileManager::kModuleId, 100, 0x0000665544332211ll, nullptr, nullptr};
    CWebFileManager module;

    SFileServer()
    {
        ravelo::test::WriteWholeFile(folders.root + "/data/kept.txt", "kept");
        std::filesystem::create_directories(folders.root + "/data/sub");
        ravelo::test::WriteWholeFile(folders.root + "/data/sub/inner.txt", "inner");
        outside = ravelo::test::Snapshot(folders.root + "/outside");
        module.SetContainer(&container);
        module.SetModuleId(CWebFileManager::kModuleId);
        // The hook owns the message it is handed: it deletes it and reports it as sent.
        module.KernelSendMessage = [](CMessage* msg) {
            delete msg;
            return true;
        };
    }
};

SFileServer* g_server = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_server = new SFileServer();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    static constexpr uint16_t kTypes[] = {CWebFileManager::kListFolder, CWebFileManager::kFetchFile,
                                          CWebFileManager::kStoreFile, CWebFileManager::kDeleteFile, 17};
    auto request = std::make_unique<CMessage>(input.PickValueInArray(kTypes), CWebFileManager::kModuleId, 100,
                                              0x0000665544332211ll);
    // This process, another process here, or another computer.
    const int from = input.ConsumeIntegralInRange<int>(0, 2);
    // With from 0 the source is kernel 100 here, with 1 kernel 101 here, and with 2 kernel 100 on
    // a computer id one higher.
    request->SetSource(0x30, from == 1 ? 101 : 100, 0x0000665544332211ll + (from == 2 ? 1 : 0));
    request->SetFlags(true, false, 0, 0);
    // The provider takes the two picks from the end of the input, one byte each, so ten bytes
    // leave the first eight as payload.
    const std::vector<uint8_t> payload = input.ConsumeRemainingBytes<uint8_t>();
    if (!payload.empty())
        request->WriteRaw(payload.data(), static_cast<uint32_t>(payload.size()));
    request->SetLength(static_cast<uint32_t>(payload.size()));
    request->Rewind();
    std::unique_ptr<CMessage> reply(g_server->module.HandleMessage(request.get()));
    fuzz::Require(ravelo::test::Snapshot(g_server->folders.root + "/outside") == g_server->outside,
                  "nothing outside the folders changes");
    // Stored files are swept out now and then, so that a long run stays small.
    for (const char* sub : {"/program", "/data", "/documents"}) {
        const std::string folder = g_server->folders.root + sub;
        // Entry 65 triggers the sweep, which also removes kept.txt and sub from /data.
        if (ravelo::test::Snapshot(folder).size() > 64) {
            std::filesystem::remove_all(folder);
            std::filesystem::create_directories(folder);
        }
    }
    return 0;
}
