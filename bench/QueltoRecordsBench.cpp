// QueltoSDK's hardware configuration records, each beside a baseline from the same round:
//   100,000 loops written into one message and read back by a batch reader (key words, then the
//   object, new or already held), in the current layout and in the layout of protocol 0x1000042; 100,000 transponders
//   the same way; beside memcpy of the same fixed blocks into one buffer and back;
//   1,000,000 passings in the 68- and the 60-byte layout and 100,000 device statuses the same way;
//   10,000 loops to JSON under the C interface's mask, beside yajl's generator writing the same
//   keys and values directly.
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <yajl/yajl_gen.h>

#include "bench/BenchSupport.h"
#include "sdk/core/Message.h"
#include "sdk/objects/HMDeviceStatus.h"
#include "sdk/objects/HMLoop.h"
#include "sdk/objects/HMPassing.h"
#include "sdk/objects/HMTransponder.h"
#include "sdk/objects/ObjectJson.h"

using namespace ravelo::bench;

namespace {

constexpr int kRecords = 100000;
constexpr int kPassings = 1000000;
constexpr int kJsonLoops = 10000;
// The version given to the message is all that differs between the two runs over the loops, so
// Serialize takes the layout from the message and not from the object.
constexpr uint32_t kCurrent = 0x1000045;
constexpr uint32_t kLegacy = 0x1000042;

// Builds objects of setup 3 with ids from 1 to count. The flags differ from object to object,
// which lets Records check what it read back.
template <class T>
std::vector<std::unique_ptr<T>> Objects(int count = kRecords)
{
    std::vector<std::unique_ptr<T>> objects;
    objects.reserve(count);
    for (int i = 0; i < count; ++i) {
        auto object = std::make_unique<T>(3, static_cast<uint32_t>(i + 1));
        // The cast cuts the index to the width of the field; an 8-bit field, for example, would
        // keep 300 as 44.
        object->m_block.flags = static_cast<decltype(object->m_block.flags)>(i);
        // Decided at compile time: a type without Extras() skips this line, so one template serves
        // all four record types.
        if constexpr (requires { object->Extras(); })
            object->Extras().m_databaseid = static_cast<uint32_t>(i);
        objects.push_back(std::move(object));
    }
    return objects;
}

// Milliseconds. write is set against copyOut, while read and refill share copyIn as their
// baseline.
struct SFigures {
    double write = 0;
    double read = 0;
    double refill = 0;
    double copyOut = 0;
    double copyIn = 0;
};

// Writes all objects into one message, reads them into new objects, reads them again into those
// same objects, then times the plain copies. The list must not be empty, since its first and last
// elements are used.
template <class T>
SFigures Records(const std::vector<std::unique_ptr<T>>& objects, uint32_t version)
{
    SFigures figures;
    quelto::CMessage message(0x30041, 3, 0, version);
    // Room for each block and 40 bytes more is asked for before the clock starts, to keep buffer
    // growth out of the write figure.
    message.Reserve(static_cast<uint32_t>(objects.size() * (sizeof(objects[0]->m_block) + 40)));
    figures.write = Millis([&] {
        for (const auto& object : objects)
            object->Serialize(message, false);
    });
    std::vector<std::unique_ptr<T>> read;
    read.reserve(objects.size());
    message.Rewind();
    figures.read = Millis([&] {
        for (size_t i = 0; i < objects.size(); ++i) {
            uint32_t systemSetupId = 0;
            uint32_t id = 0;
            // The constructor needs the two key words, so they are read first, and Serialize
            // continues from the position behind them.
            message.Read(systemSetupId).Read(id);
            read.push_back(std::make_unique<T>(systemSetupId, id));
            read.back()->Serialize(message, true);
        }
    });
    // A change batch refills the objects a container already holds.
    message.Rewind();
    figures.refill = Millis([&] {
        for (auto& object : read) {
            // Steps over the two 4-byte key words that the first pass read, as the held object
            // already has them. The order of the objects is that of the records, so each gets its
            // own data back.
            message.Skip(8);
            object->Serialize(message, true);
        }
    });
    // A record read with the wrong length would shift all that follow, which the end position and
    // the last object's flags are there to show. The flags of the other records are not compared.
    if (message.IsReadFailed() || !message.AtEnd() || read.back()->m_block.flags != objects.back()->m_block.flags)
        std::fprintf(stderr, "the records did not read back\n");

    using Block = decltype(objects[0]->m_block);
    // Both buffers are filled on construction, outside the timing, so the copies do not pay for
    // the first touch of their memory.
    std::vector<uint8_t> bytes(objects.size() * sizeof(Block));
    std::vector<Block> blocks(objects.size());
    // Whole blocks are copied whatever the version, so the older layouts are measured against the
    // same number of bytes as the current one.
    figures.copyOut = Millis([&] {
        for (size_t i = 0; i < objects.size(); ++i)
            std::memcpy(bytes.data() + i * sizeof(Block), &objects[i]->m_block, sizeof(Block));
    });
    figures.copyIn = Millis([&] {
        for (size_t i = 0; i < objects.size(); ++i)
            std::memcpy(&blocks[i], bytes.data() + i * sizeof(Block), sizeof(Block));
    });
    return figures;
}

void Report(CReport& report, const std::string& what, const SFigures& figures)
{
    report.Add("write " + what, "ms", EBetter::kLower, "memcpy of the blocks out", figures.write, figures.copyOut);
    report.Add("read " + what + ", new", "ms", EBetter::kLower, "memcpy of the blocks in", figures.read,
               figures.copyIn);
    report.Add("read " + what + ", held", "ms", EBetter::kLower, "memcpy of the blocks in", figures.refill,
               figures.copyIn);
}

// The loop's keys under the interface's mask, in the set's key order, as yajl writes them.
double DirectJson(const std::vector<std::unique_ptr<quelto::CHMLoop>>& loops, char* buffer, size_t length)
{
    // Needs at least kJsonLoops loops. Each turn overwrites the buffer, so on return it holds the
    // text of the last loop only.
    return Millis([&] {
        for (int i = 0; i < kJsonLoops; ++i) {
            const kor_loop& b = loops[i]->m_block;
            // Eleven unsigned words fill rows 0 to 10 and four signed coordinates rows 11 to 14.
            // The longest text, -2147483648, takes 11 characters and its null, so 16 bytes are
            // enough.
            char numbers[15][16];
            // The pairs below pick their rows by position, so a word added or moved here shifts
            // the numbers used there.
            const uint32_t words[] = {b.flags,         b.gatetime,    b.id,       b.looppresetid, b.order, b.squelch,
                                      b.systemsetupid, b.timingflags, b.twowayid, b.xpos,         b.ypos};
            for (int w = 0; w < 11; ++w)
                std::snprintf(numbers[w], sizeof numbers[w], "%u", words[w]);
            const int32_t coordinates[] = {b.latitude0, b.latitude1, b.longitude0, b.longitude1};
            for (int c = 0; c < 4; ++c)
                std::snprintf(numbers[11 + c], sizeof numbers[11 + c], "%d", coordinates[c]);
            // main compares this text with that of ObjectToJson byte for byte, so the order of the
            // keys matters as much as the values.
            const char* pairs[][2] = {
                {"description", b.description}, {"flags", numbers[0]},
                {"gatetime", numbers[1]},       {"id", numbers[2]},
                {"latitude0", numbers[11]},     {"latitude1", numbers[12]},
                {"longitude0", numbers[13]},    {"longitude1", numbers[14]},
                {"looppresetid", numbers[3]},   {"name", b.name},
                {"order", numbers[4]},          {"squelch", numbers[5]},
                {"systemsetupid", numbers[6]},  {"timingflags", numbers[7]},
                {"twowayid", numbers[8]},       {"xpos", numbers[9]},
                {"ypos", numbers[10]},
            };
            yajl_gen gen = yajl_gen_alloc(nullptr);
            yajl_gen_map_open(gen);
            for (const auto& pair : pairs) {
                yajl_gen_string(gen, reinterpret_cast<const unsigned char*>(pair[0]), std::strlen(pair[0]));
                // Numbers are written as JSON strings too: flags of 5 come out as "5" in quotes.
                yajl_gen_string(gen, reinterpret_cast<const unsigned char*>(pair[1]), std::strlen(pair[1]));
            }
            yajl_gen_map_close(gen);
            const unsigned char* text = nullptr;
            size_t size = 0;
            yajl_gen_get_buf(gen, &text, &size);
            // The zero fill supplies the terminating null. A text of 3,000 bytes would be cut to
            // 2,047 in a buffer of 2,048, leaving the last byte zero.
            std::memset(buffer, 0, length);
            std::memcpy(buffer, text, size < length ? size : length - 1);
            yajl_gen_free(gen);
        }
    });
}

}  // namespace

int main(int argc, char** argv)
{
    const SArguments arguments(argc, argv);
    CReport report("QueltoSDK hardware records");
    const auto loops = Objects<quelto::CHMLoop>();
    const auto transponders = Objects<quelto::CHMTransponder>();
    const auto passings = Objects<quelto::CHMPassing>(kPassings);
    const auto statuses = Objects<quelto::CHMDeviceStatus>();
    // The vector is const but its pointers lead to objects that are not, so the names can still be
    // set. They give the JSON a text that differs from loop to loop.
    for (auto& loop : loops)
        std::snprintf(loop->m_block.name, sizeof loop->m_block.name, "Loop %u", loop->m_block.id);
    for (int round = 0; round < arguments.rounds; ++round) {
        std::fprintf(stderr, "round %d\n", round + 1);
        if (arguments.Runs("binary")) {
            Report(report, "10^5 loops", Records(loops, kCurrent));
            Report(report, "10^5 loops 0x1000042", Records(loops, kLegacy));
            Report(report, "10^5 transponders", Records(transponders, kCurrent));
        }
        if (arguments.Runs("events")) {
            Report(report, "10^6 passings of 68 bytes", Records(passings, kCurrent));
            Report(report, "10^6 passings of 60 bytes", Records(passings, 0x1000043));
            Report(report, "10^5 device statuses", Records(statuses, kCurrent));
        }
        if (arguments.Runs("json")) {
            char buffer[2048];
            char direct[2048];
            // All loops write to the same buffer, so only the text of the last one, index 9,999,
            // remains for the comparison below.
            const double json = Millis([&] {
                for (int i = 0; i < kJsonLoops; ++i)
                    quelto::ObjectToJson(*loops[i], quelto::CHMLoop::kJsonMask, buffer, sizeof buffer);
            });
            const double baseline = DirectJson(loops, direct, sizeof direct);
            // DirectJson also ends on index 9,999, so the two buffers describe the same loop.
            if (std::strcmp(buffer, direct) != 0)
                std::fprintf(stderr, "the JSON texts differ:\n%s\n%s\n", buffer, direct);
            report.Add("10^4 loops to JSON", "ms", EBetter::kLower, "yajl writing the same pairs", json, baseline);
        }
    }
    report.Print();
    return 0;
}
