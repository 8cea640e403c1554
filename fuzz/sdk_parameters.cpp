// Parameter sets from outside: the binary form and JSON. What is read is written and read again
// and must come back the same.

#include <string>

#include "fuzz/FuzzSupport.h"
#include "sdk/core/Parameters.h"

using namespace quelto;

namespace {

// Texts compare by value; blobs are held through pointers, so the loop compares keys and the
// pointed-to contents rather than the pointers.
bool Same(const CParameters& a, const CParameters& b)
{
    if (a.Texts() != b.Texts() || a.Blobs().size() != b.Blobs().size())
        return false;
    auto i = a.Blobs().begin();
    // Only j is tested against its end; the equal sizes checked above keep i in range.
    for (auto j = b.Blobs().begin(); j != b.Blobs().end(); ++i, ++j)
        if (i->first != j->first || *i->second != *j->second)
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CTTBuffer input;
    input.WriteBlock(data, size);
    input.Rewind();
    CParameters binary;
    // The input may be cut short or malformed, so this read is not checked: whatever it yields is
    // the baseline for the round trip.
    ReadParameters(input, binary);
    CTTBuffer written;
    WriteParameters(written, binary);
    written.Rewind();
    CParameters again;
    ReadParameters(written, again);
    // AtEnd also catches a writer that emits more than the reader consumes.
    ravelo::fuzz::Require(!written.IsReadFailed() && written.AtEnd(), "the binary form reads back whole");
    ravelo::fuzz::Require(Same(binary, again), "the binary form reads back the same");

    CParameters json;
    const std::string text(reinterpret_cast<const char*>(data), size);
    // The result is ignored because arbitrary text may fail to parse; the set left behind must
    // still generate JSON that parses.
    json.FromJSON(text);
    std::string out;
    ravelo::fuzz::Require(json.ToJSON(out), "a parsed set generates JSON");
    CParameters back;
    ravelo::fuzz::Require(back.FromJSON(out), "generated JSON parses");
    ravelo::fuzz::Require(back.Texts() == json.Texts(), "JSON reads back the same");
    // Blobs come out as Base64 texts.
    std::string binaryJson;
    ravelo::fuzz::Require(binary.ToJSON(binaryJson), "a read set generates JSON");
    return 0;
}
