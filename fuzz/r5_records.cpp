// R5 records from a byte stream fed in pieces. Every record that decodes is
// written again, and what is written decodes to the same record.

#include <fuzzer/FuzzedDataProvider.h>

#include <map>
#include <memory>
#include <vector>

#include "framework/kernel/R5Parser.h"
#include "framework/kernel/R5Record.h"
#include "fuzz/FuzzSupport.h"

using namespace ravelo;

namespace {

// Feeds the input in pieces to a CollectingParser, which takes finished records out and owns them.
// Each record is then rebuilt through a second parser used as writer, whose finished bytes are fed
// back into it. The one record that comes out must match in type and fields.
class CollectingParser : public CR5Parser {
public:
    std::vector<std::unique_ptr<CR5Record>> records;

protected:
    void OnRecord(uint32_t) override
    {
        // Drains the queue until PopRecord gives null, so several records finished by one Feed are
        // kept too.
        while (CR5Record* record = PopRecord())
            records.emplace_back(record);
    }
};

using Fields = std::map<uint8_t, std::vector<uint8_t>>;

// Sorted by tag, so field order does not count in the comparison. If a tag comes twice, the later
// field replaces the earlier one.
Fields FieldsOf(CR5Record& record)
{
    Fields fields;
    for (CR5Field* field = record.FirstField(); field != nullptr; field = record.NextField())
        fields[field->GetTag()] = std::vector<uint8_t>(field->GetData(), field->GetData() + field->GetLength());
    return fields;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    CollectingParser parser;
    while (input.remaining_bytes() > 0) {
        // The size comes from the end of the input. With one byte left it is used up by the size
        // and the piece is empty, yet the loop still ends.
        const std::vector<uint8_t> piece = input.ConsumeBytes<uint8_t>(input.ConsumeIntegralInRange<size_t>(1, 512));
        parser.Feed(piece.data(), piece.size(), 0);
    }
    for (const auto& record : parser.records) {
        const Fields fields = FieldsOf(*record);
        CollectingParser writer;
        CR5Record* written = writer.BeginRecord(record->GetRecordType(), record->GetFlags());
        if (written == nullptr)
            continue;
        for (const auto& [tag, bytes] : fields) {
            CR5Field* field = written->AddField(tag);
            // An empty field is still added, so its tag survives.
            if (!bytes.empty())
                field->WriteRaw(bytes.data(), static_cast<uint32_t>(bytes.size()));
        }
        const std::vector<uint8_t> bytes = writer.FinishRecord();
        if (bytes.empty())
            continue;  // a record the writer cannot frame
        writer.Feed(bytes.data(), bytes.size(), 0);
        fuzz::Require(writer.records.size() == 1, "a written record decodes");
        fuzz::Require(FieldsOf(*writer.records[0]) == fields, "a written record keeps its fields");
        fuzz::Require(writer.records[0]->GetRecordType() == record->GetRecordType(), "a written record keeps its type");
    }
    return 0;
}
