// Requests from consoles to module 3 over QueltoSDK: any request type of its table with any
// payload, against decoders and a port the module holds. A request that does not read changes
// nothing and sends nothing; nothing crashes, hangs or reads past its payload.

#include <fuzzer/FuzzedDataProvider.h>

#include <memory>
#include <vector>

#include "framework/kernel/Message.h"
#include "framework/kernel/ModuleContainer.h"
#include "framework/kernel/TTBuffer.h"
#include "framework/views/DMMessages.h"
#include "fuzz/FuzzSupport.h"
#include "server/connectors/VirtualDecoderManager.h"

using namespace ravelo;

namespace {

// Sends one console request per input to a CVirtualDecoderManager that lives for the whole
// process. SModule wires it to its container and a send hook and puts two decoders into its
// connector, so requests have something to act on. State left by one request, such as a registered
// client, is met by the next input. After the request the decoder and client counts must still be
// within their bounds.
constexpr uint32_t kKernel = 100;
constexpr int64_t kComputer = 0x0000665544332211ll;

struct SModule {
    CModuleContainer container{CDecoderManagerModule::kModuleId, kKernel, kComputer, nullptr, nullptr};
    CVirtualDecoderManager module;
    size_t sent = 0;

    SModule()
    {
        module.SetContainer(&container);
        module.SetModuleId(CDecoderManagerModule::kModuleId);
        // The hook captures this, so the SModule must stay at its address; it is made once with
        // new and not copied or moved. The hook also owns the message and deletes it.
        module.KernelSendMessage = [this](CMessage* msg) {
            ++sent;
            delete msg;
            return true;
        };
        // Decoders 1 and 2 as a complete load would make them; the SDK stays unset, as before a
        // connect.
        for (uint32_t id : {1u, 2u}) {
            // The decoder is given the module as its parent, and its ownership passes to the
            // connector below.
            auto decoder = std::make_unique<CSDKDecoder>(&module);
            decoder->m_id = decoder->m_displayId = id;
            // The id is added into the top byte, so the two decoders differ: 0x0200000A for id 1
            // and 0x0300000A for id 2.
            decoder->m_ipAddress = 0x0100000A + (id << 24);
            module.Connector().AddDecoderForTest(std::move(decoder));
        }
    }
};

SModule* g_module = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_module = new SModule();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    // The input picks a position in this list, not a type value, so a type without an entry here
    // is not sent. Adding or moving entries changes which type a saved input picks.
    static constexpr uint16_t kTypes[] = {DM_REGISTER,
                                          DM_UNREGISTER,
                                          DM_PORT_LIST,
                                          DM_PORT_ADD,
                                          DM_PORT_DELETE,
                                          DM_DECODER_LIST,
                                          DM_DECODER_MODIFY,
                                          DM_CONNECTION_SETTINGS,
                                          DM_APPLIANCE_LIST,
                                          DM_CONNECTION_STATE,
                                          DM_APPLIANCE_CONNECT,
                                          DM_APPLIANCE_DISCONNECT,
                                          DM_TRACK_DATA_REQUEST,
                                          322,
                                          CVirtualDecoderManager::kSdkMessage,
                                          67,
                                          78,
                                          83,
                                          DM_INSERT_MANUAL_EVENT,
                                          DM_UPDATE_MANUAL_EVENT,
                                          DM_APPLIANCE_COMPETITORS_REQUEST,
                                          312,
                                          DM_WRITE_TRANSLATIONS,
                                          DM_IMPORT_TRANSPONDERS,
                                          DM_IO_TERMINAL_LIST};
    auto request = std::make_unique<CMessage>(input.PickValueInArray(kTypes), CDecoderManagerModule::kModuleId, kKernel,
                                              kComputer);
    // The sender is kernel 101 on the module's own computer, so another process. It is the same
    // address for each input, which the client check below relies on.
    request->SetSource(0x38, kKernel + 1, kComputer);
    request->SetFlags(true, false, 0, 0);
    const std::vector<uint8_t> payload = input.ConsumeRemainingBytes<uint8_t>();
    if (!payload.empty())
        request->WriteRaw(payload.data(), static_cast<uint32_t>(payload.size()));
    // The length is set for an empty payload too, where the write was skipped.
    request->SetLength(static_cast<uint32_t>(payload.size()));
    request->Rewind();
    // The request stays owned here; the reply, which may be null, is owned by the pointer that
    // receives it.
    std::unique_ptr<CMessage> reply(g_module->module.HandleMessage(request.get()));
    fuzz::Require(g_module->module.Connector().GetDecoderCount() == 2, "the decoders stay");
    // A repeated registration from the one sender must not add a second client, even over many
    // inputs.
    fuzz::Require(g_module->module.GetClientCount() <= 1, "one subscriber per address");
    return 0;
}
