// Message payloads as the kernel and its services read them: log items, link
// descriptions, kernel descriptions, module configurations, parameter sets,
// language texts, and the buffer's own reads in any order. What was read is
// written again and read back.

#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <vector>

#include "framework/kernel/Computer.h"
#include "framework/kernel/KernelInfo.h"
#include "framework/kernel/Languages.h"
#include "framework/kernel/LogItem.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/Parameters.h"
#include "framework/kernel/SocketPair.h"
#include "fuzz/FuzzSupport.h"

using namespace ravelo;

namespace {

void LoadPayload(CMessage& msg, const std::vector<uint8_t>& bytes)
{
    // An empty vector may have a null data pointer, so nothing is written for it; the length below
    // is then 0.
    if (!bytes.empty())
        msg.WriteRaw(bytes.data(), static_cast<uint32_t>(bytes.size()));
    msg.SetLength(static_cast<uint32_t>(bytes.size()));
    // Writing leaves the position behind the payload; without this the reader would start at its
    // end.
    msg.Rewind();
}

// Reads of every kind, as many as the input says.
void FreeReads(FuzzedDataProvider& input, CTTBuffer& buffer)
{
    // Each choice uses up input, so the loop ends even if the reads themselves take nothing from
    // the buffer, such as one of length 0.
    while (input.remaining_bytes() > 0 && !buffer.IsReadFailed()) {
        switch (input.ConsumeIntegralInRange<int>(0, 7)) {
        case 0: {
            uint8_t v;
            buffer.Read(v);
            break;
        }
        case 1: {
            uint16_t v;
            buffer.Read(v);
            break;
        }
        case 2: {
            uint32_t v;
            buffer.Read(v);
            break;
        }
        case 3: {
            int64_t v;
            buffer.Read(v);
            break;
        }
        case 4: {
            std::string text;
            buffer.ReadText(text);
            break;
        }
        case 5: {
            char fixed[16];
            // Both ends of the range count: 0 and the full 16 bytes are tried, and nothing longer
            // than the array. Once the input is used up, the provider gives 0.
            buffer.ReadText(fixed, input.ConsumeIntegralInRange<uint32_t>(0, sizeof fixed));
            break;
        }
        case 6: {
            std::vector<char> block;
            buffer.ReadBlock(block);
            break;
        }
        // Takes 6 and 7, so raw reads come up twice as often as any other kind.
        default: {
            uint8_t raw[32];
            buffer.ReadRaw(raw, input.ConsumeIntegralInRange<uint32_t>(0, sizeof raw));
            break;
        }
        }
    }
}

template <class T>
void ReadWriteRead(CMessage& msg)
{
    T first;
    // The result is not checked: an entity whose read failed part way must still be writable.
    first.Serialize(msg, true);
    CTTBuffer again(64);
    first.Serialize(again, false);
    again.Rewind();
    T second;
    second.Serialize(again, true);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const int reader = input.ConsumeIntegralInRange<int>(0, 6);
    // The provider takes numbers from the end of the input and these bytes from its front. A
    // length beyond what remains is cut to it.
    const std::vector<uint8_t> payload = input.ConsumeBytes<uint8_t>(input.ConsumeIntegralInRange<size_t>(0, 4096));
    CMessage msg(0, 0, 0, 0);
    LoadPayload(msg, payload);
    switch (reader) {
    case 0:
        ReadWriteRead<CLogItem>(msg);
        break;
    case 1: {
        SLinkDescription description;
        // Only a description that was read successfully is written; it must then read back with
        // the same name.
        if (description.Read(msg)) {
            CTTBuffer again(64);
            description.Write(again);
            again.Rewind();
            SLinkDescription second;
            fuzz::Require(second.Read(again) && second.name == description.name, "link description reads back");
        }
        break;
    }
    case 2:
        ReadWriteRead<CKernelInfo>(msg);
        break;
    case 3: {
        // The id comes off the payload first, so the configuration is read from behind it.
        int64_t computerId = 0;
        msg.Read(computerId);
        CComputer computer(nullptr, nullptr, computerId, 0);
        computer.ReadConfiguration(msg, CComputer::kAnyKernel);
        CTTBuffer again(64);
        computer.Write(again, false);
        break;
    }
    case 4: {
        CParameters parameters;
        ReadParameters(msg, parameters);
        CTTBuffer again(64);
        WriteParameters(again, parameters);
        again.Rewind();
        CParameters second;
        ReadParameters(again, second);
        // Even if the first read failed, what it left in the parameters must be written in a form
        // that reads without failing. The values are not compared.
        fuzz::Require(!again.IsReadFailed(), "parameters read back");
        break;
    }
    case 5: {
        CLanguages languages;
        languages.Serialize(msg, true);
        CTTBuffer again(64);
        languages.Serialize(again, false);
        break;
    }
    default:
        // Two sources work together here: the input left after the payload picks the reads, and
        // the message supplies their bytes. With no input left, nothing is read.
        FreeReads(input, msg);
        break;
    }
    return 0;
}
