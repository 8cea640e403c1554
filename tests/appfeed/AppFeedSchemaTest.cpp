// The app feed's schema on the wire: every case of wire_goldens.txt built from its text form
// with the generated C++ classes gives the table's bytes and reads back equal; the same table
// through Python's generated classes (appfeed_client.py, its own protoc run); the envelope holds
// one member at a time.

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/message.h>
#include <google/protobuf/text_format.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Libraries/DistributionPage/AppFeed/BasePBView.h"
#include "RaveloViews.pb.h"
#include "tests/support/Command.h"

namespace ravelo::test {
namespace {

// Splits a golden table into rows of four strings and checks protobuf serialization against them
// by reflection, so a row names its message type as text and the loop needs no C++ type per case.
// A second test hands the same table to a Python script and judges it by exit status and printed
// lines, using the same parser to know how many to expect. The remaining tests walk the file
// descriptors from the envelope outwards and swap members of its oneof. The table, the script and
// the schema folder are found through RAVELO_SOURCE_DIR, so the source tree must be present when
// the tests run.
struct SWireCase {
    std::string name;
    std::string type;
    std::string text;
    std::string hex;
};

// Strips spaces only; a tab or carriage return stays in the field. For "  a b " begin is 2 and end
// is 4, which gives "a b"; a text of spaces alone has no begin and becomes empty.
std::string Trim(const std::string& text)
{
    const size_t begin = text.find_first_not_of(' ');
    const size_t end = text.find_last_not_of(' ');
    return begin == std::string::npos ? "" : text.substr(begin, end - begin + 1);
}

std::vector<SWireCase> WireCases()
{
    // A file that cannot be opened yields no rows and no error here. The size check in the first
    // test turns that into a failure instead of a loop that passes without testing anything.
    std::ifstream in(std::string(RAVELO_SOURCE_DIR) + "/tests/appfeed/wire_goldens.txt");
    std::vector<SWireCase> cases;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> parts;
        std::istringstream fields(line);
        for (std::string part; std::getline(fields, part, '|');)
            parts.push_back(Trim(part));
        // getline gives no last part after a closing separator, so "empty | T | |" splits into
        // three. The resize supplies the missing empty hex text, which is right for a message
        // without bytes, and keeps the four index reads in range.
        parts.resize(4);
        cases.push_back({parts[0], parts[1], parts[2], parts[3]});
    }
    return cases;
}

std::string Hex(const std::string& bytes)
{
    std::string out;
    // Room for a space, two digits and the terminating zero.
    char byte[4];
    // The unsigned type matters: a signed char of 0x8A would be widened to a negative int and
    // printed with eight digits.
    for (unsigned char c : bytes) {
        std::snprintf(byte, sizeof byte, out.empty() ? "%02X" : " %02X", c);
        out += byte;
    }
    return out;
}

std::string ProtoDir() { return std::string(RAVELO_SOURCE_DIR) + "/Libraries/DistributionPage/AppFeed/proto"; }

TEST(AppFeedSchema, EveryWireCaseGivesItsBytesAndReadsBack)
{
    const std::vector<SWireCase> cases = WireCases();
    ASSERT_GT(cases.size(), 20u);
    RaveloViews::View linked;  // pulls every schema file into the program
    google::protobuf::MessageFactory* factory = google::protobuf::MessageFactory::generated_factory();
    for (const SWireCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The lookup takes the full name with its package, and the generated factory then supplies
        // the compiled class, so the test covers the code that the program itself uses.
        const google::protobuf::Descriptor* type =
            google::protobuf::DescriptorPool::generated_pool()->FindMessageTypeByName(c.type);
        ASSERT_NE(type, nullptr) << c.type;
        std::unique_ptr<google::protobuf::Message> message(factory->GetPrototype(type)->New());
        ASSERT_TRUE(google::protobuf::TextFormat::ParseFromString(c.text, message.get()));
        const std::string bytes = message->SerializeAsString();
        EXPECT_EQ(Hex(bytes), c.hex);
        std::unique_ptr<google::protobuf::Message> again(factory->GetPrototype(type)->New());
        ASSERT_TRUE(again->ParseFromString(bytes));
        EXPECT_EQ(again->SerializeAsString(), bytes);
    }
}

TEST(AppFeedSchema, PythonsGeneratedClassesGiveTheSameBytes)
{
    std::string out;
    // Error output is folded into the captured text, so a Python traceback shows up in the failure
    // message.
    const std::string command = "/usr/bin/python3 '" + std::string(RAVELO_SOURCE_DIR) +
                                "/tests/appfeed/appfeed_client.py' goldens '" + ProtoDir() + "' '" + RAVELO_SOURCE_DIR +
                                "/tests/appfeed/wire_goldens.txt' 2>&1";
    ASSERT_EQ(RunCommand(command, out), 0) << out;
    EXPECT_EQ(CountLines(out, "FAIL"), 0u) << out;
    // One ok line per table row plus the one for the class field, so a row that the script skips
    // is noticed even when nothing is reported as failed.
    EXPECT_EQ(CountLines(out, "ok "), WireCases().size() + 1) << out;
    EXPECT_NE(out.find("ok class field\n"), std::string::npos) << out;
    EXPECT_NE(out.find("done\n"), std::string::npos) << out;
}

// Every file the envelope reaches, with its namespace for C# clients.
TEST(AppFeedSchema, TheSixteenFilesCarryTheirPackagesAndOptions)
{
    std::map<std::string, const google::protobuf::FileDescriptor*> files;
    std::vector<const google::protobuf::FileDescriptor*> open = {RaveloViews::View::descriptor()->file()};
    while (!open.empty()) {
        const google::protobuf::FileDescriptor* file = open.back();
        open.pop_back();
        // A file imported by several others is reached more than once; emplace refuses the second
        // entry, so its imports are followed a single time.
        if (!files.emplace(file->name(), file).second)
            continue;
        for (int i = 0; i < file->dependency_count(); ++i)
            open.push_back(file->dependency(i));
    }
    ASSERT_EQ(files.size(), 16u);
    for (const auto& [name, file] : files) {
        SCOPED_TRACE(name);
        EXPECT_EQ(name, file->package() + ".proto");
        EXPECT_EQ(file->syntax(), google::protobuf::FileDescriptor::SYNTAX_PROTO3);
        const std::string expected = file->package() == "RaveloViews" ? "QUELTO.Ravelo.DataFeed.Protocol"
                                     : file->package() == "RaveloBaseMessages"
                                         ? "QUELTO.Ravelo.DataFeed.Protocol.Messages"
                                     : file->package() == "RaveloBaseEnums" ? "QUELTO.Ravelo.DataFeed.Protocol.Enums"
                                                                            : "QUELTO.Ravelo.DataFeed.Protocol.Views";
        EXPECT_EQ(file->options().csharp_namespace(), expected);
        // Tests whether the option is written in the schema at all, not which value it has.
        EXPECT_EQ(file->options().has_optimize_for(), file->package() == "RaveloBaseEnums");
    }
    const google::protobuf::FileDescriptor* enums = files.at("RaveloBaseEnums.proto");
    EXPECT_EQ(enums->enum_type_count(), 20);
    EXPECT_EQ(enums->message_type_count(), 0);
    const google::protobuf::OneofDescriptor* msg = RaveloViews::View::descriptor()->FindOneofByName("msg");
    ASSERT_NE(msg, nullptr);
    // The oneof and the whole message both count 17 fields, so no field of the envelope lies
    // outside the oneof.
    EXPECT_EQ(msg->field_count(), 17);
    EXPECT_EQ(RaveloViews::View::descriptor()->field_count(), 17);
    // The competitor's id is declared first although it is field 12.
    const google::protobuf::Descriptor* info = RaveloBaseMessages::CompetitorInformation::descriptor();
    EXPECT_EQ(info->field(0)->name(), "competitor_id");
    EXPECT_EQ(info->field(0)->number(), 12);
    EXPECT_EQ(RaveloViewResults::ResultViewRow::descriptor()->field_count(), 50);
}

TEST(AppFeedSchema, TheEnvelopeHoldsOneMemberAndOwnsIt)
{
    RaveloViews::View envelope;
    EXPECT_EQ(envelope.msg_case(), RaveloViews::View::MSG_NOT_SET);
    EXPECT_TRUE(BasePBView::Serialize(envelope).empty());
    envelope.set_allocated_result_view(new RaveloViewResults::ResultView());
    // 0x0A is field 1 with wire type 2 (1 * 8 + 2) and 0x00 its length. A member that is set but
    // empty still costs two bytes, which lets a reader tell it from an unset envelope.
    EXPECT_EQ(BasePBView::Serialize(envelope), (std::vector<uint8_t>{0x0A, 0x00}));
    auto* notice = new RaveloViewRun::DeleteRun();
    notice->add_unique_id(7);
    // The envelope takes ownership of the notice and frees the result view it held before, so the
    // test deletes neither.
    envelope.set_allocated_delete_run_message(notice);
    EXPECT_EQ(envelope.msg_case(), RaveloViews::View::kDeleteRunMessage);
    EXPECT_FALSE(envelope.has_result_view());
    // Field 17 with wire type 2 is 17 * 8 + 2 = 138, which needs two varint bytes, 8A 01. Then
    // come length 3 and the packed id list: field 1, length 1, value 7.
    EXPECT_EQ(BasePBView::Serialize(envelope), (std::vector<uint8_t>{0x8A, 0x01, 0x03, 0x0A, 0x01, 0x07}));
    // The class field takes the generator's name for a reserved word.
    RaveloBaseMessages::CompetitorInformation info;
    info.set_class_("K1");
    // 2A is field 5 with wire type 2, 02 the length, and 4B 31 the letters K1.
    EXPECT_EQ(Hex(info.SerializeAsString()), "2A 02 4B 31");
}

}  // namespace
}  // namespace ravelo::test
