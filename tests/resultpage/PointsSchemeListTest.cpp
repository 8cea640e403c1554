// The console's list of scheme files: which files of a listing are read, when the callback hears
// of it, what a bad file turns into, names made for new schemes, and refused stores and
// deletions, against the file module client fed with the file server's answers.

#include "Libraries/ResultPage/PointsSchemeList.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Libraries/ResultPage/PointsCallback.h"
#include "framework/kernel/Message.h"
#include "tests/support/BoundModule.h"

namespace ravelo::test {
namespace {

constexpr uint32_t kServerKernel = 700;
constexpr int64_t kServerComputer = 0x0000123456789ABCll;

class RecordingCallback : public CPointsCallback {
public:
    void OnSchemesLoaded() override { ++loaded; }
    void OnSchemeFileRefused(const std::string& fileName, bool deleting, const std::string& reason) override
    {
        refused.push_back(std::string(deleting ? "delete " : "store ") + fileName + ": " + reason);
    }
    int loaded = 0;
    std::vector<std::string> refused;
};

SFileEntry Entry(const std::string& name, uint32_t depth = 0, bool folder = false)
{
    SFileEntry entry;
    entry.name = name;
    entry.depth = depth;
    entry.isFolder = folder ? 1 : 0;
    return entry;
}

class PointsSchemeListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sent.Bind(owner, 0x38, 1, 1);
        comm.OnModuleChanged(1, kServerKernel, kServerComputer, true);
    }

    // The answer of the file server to the request of the sent message at index.
    void Answer(size_t index, uint16_t type, const std::function<void(CMessage&)>& fill)
    {
        CMessage* request = sent.Messages().at(index);
        request->Rewind();
        uint32_t id = 0;
        request->Read(id);
        auto msg = std::make_unique<CMessage>(type, 0x38, 1, 1);
        msg->SetSource(1, kServerKernel, kServerComputer);
        msg->Write(id);
        fill(*msg);
        msg->Rewind();
        comm.HandleMessage(*msg);
    }
    void AnswerFile(size_t index, const std::string& text)
    {
        Answer(index, 18, [&](CMessage& m) {
            m.Write(1u).WriteText("x");
            m.WriteBlock(std::vector<char>(text.begin(), text.end()));
        });
    }
    // The names of the files the list asked for, in order.
    std::vector<std::string> Fetched()
    {
        std::vector<std::string> names;
        for (CMessage* m : sent.Messages()) {
            if (m->GetType() != 18)
                continue;
            m->Rewind();
            uint32_t id = 0;
            uint32_t kind = 0;
            std::string name;
            m->Read(id).Read(kind).ReadText(name);
            names.push_back(name);
        }
        return names;
    }

    SentMessages sent;
    OwnerModule owner;
    CWFComm comm{&owner};
    RecordingCallback callback;
};

TEST_F(PointsSchemeListTest, ListingsAskForSchemeFilesOfTheFolderOnly)
{
    struct {
        const char* name;
        std::vector<SFileEntry> entries;
        std::vector<std::string> fetched;
        int loadedAtOnce;
    } cases[] = {
        {"no entries", {}, {}, 1},
        {"only a folder", {Entry("Old", 0, true)}, {}, 1},
        {"mixed",
         {Entry("Club.xml"), Entry("old.xml.bak"), Entry("results.csv"), Entry("a.txt"), Entry(".xml"),
          Entry("deep.xml", 1), Entry("dir.xml", 0, true)},
         {"Points\\Club.xml", "Points\\old.xml.bak", "Points\\a.txt", "Points\\.xml"},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        callback.loaded = 0;
        const size_t base = sent.Messages().size();
        const size_t fetchedBefore = Fetched().size();
        CPointsSchemeList list(&comm, &callback);
        list.RequestList();
        ASSERT_EQ(sent.Messages().size(), base + 1);
        EXPECT_EQ(sent.Messages()[base]->GetType(), 16);
        Answer(base, 16, [&](CMessage& m) {
            m.Write(static_cast<uint32_t>(c.entries.size()));
            for (const SFileEntry& e : c.entries)
                m.Write(e.id)
                    .Write(e.parentId)
                    .WriteText(e.name)
                    .WriteText(e.folder)
                    .WriteText("")
                    .Write(e.depth)
                    .Write(e.isFolder)
                    .Write(e.size)
                    .Write(e.modifyTime);
        });
        const std::vector<std::string> fetched = Fetched();
        EXPECT_EQ(std::vector<std::string>(fetched.begin() + static_cast<long>(fetchedBefore), fetched.end()),
                  c.fetched);
        EXPECT_EQ(callback.loaded, c.loadedAtOnce);
    }
}

TEST_F(PointsSchemeListTest, FilesArriveAsSchemesAndTheLastOneCompletesTheList)
{
    CPointsSchemeList list(&comm, &callback);
    list.RequestList();
    const char* names[] = {"b.xml", "a.xml", "bad.xml", "latin.xml", "gone.xml", "z.xml"};
    Answer(0, 16, [&](CMessage& m) {
        m.Write(6u);
        for (const char* name : names)
            m.Write(0u).Write(0u).WriteText(name).WriteText("").WriteText("").Write(0u).Write(0u).Write(0u).Write(0u);
    });
    AnswerFile(1, "<POINTS name=\"Beta\" assigntype=\"0\"><POS pos=\"1\" points=\"10\"/></POINTS>");
    AnswerFile(2, "<POINTS name=\"Alpha\"><POS pos=\"1\" points=\"12,5\"/></POINTS>");
    AnswerFile(3, "<POINTS name=\"Cut");
    AnswerFile(4, std::string("<POINTS name=\"Z\xfcrich\"><POS pos=\"1\" points=\"3\"/></POINTS>"));
    Answer(5, 18, [](CMessage& m) { m.Write(0u).WriteText("Cannot find file"); });
    EXPECT_EQ(callback.loaded, 0);
    static const char withZero[] = "<POINTS name=\"Zed\"><POS pos=\"1\" points=\"4\"/></POINTS>\0junk";
    AnswerFile(6, std::string(withZero, sizeof withZero - 1));
    EXPECT_EQ(callback.loaded, 1);

    std::vector<std::string> order;
    for (CPointsScheme* s = list.GetFirst(); s != nullptr; s = list.GetNext())
        order.push_back(s->GetFileName() + "=" + s->GetName());
    EXPECT_EQ(order.size(), 5u);
    EXPECT_EQ(order[0], "Points\\a.xml=Alpha");
    EXPECT_EQ(order[1], "Points\\b.xml=Beta");
    EXPECT_EQ(order[2], "Points\\bad.xml=");
    EXPECT_EQ(order[4], "Points\\z.xml=Zed");
    ASSERT_NE(list.FindByName("Alpha"), nullptr);
    EXPECT_EQ(list.FindByName("alpha"), nullptr);
    EXPECT_EQ(list.FindByName("Alpha")->GetPositionPoints(), std::vector<double>{12.5});
    EXPECT_EQ(list.FindByName("Zed")->GetPositionPoints(), std::vector<double>{4});
    EXPECT_EQ(list.GetUnreadable().front(), "Points\\bad.xml");
}

TEST_F(PointsSchemeListTest, NewNamesAreValidFileNamesUniqueWithoutCase)
{
    CPointsSchemeList list(&comm, &callback);
    CPointsScheme* club = list.CreateScheme("club");
    ASSERT_NE(club, nullptr);
    EXPECT_EQ(club->GetFileName(), "Points\\club.xml");
    EXPECT_EQ(list.CreateScheme("Club"), nullptr);
    CPointsScheme* a = list.CreateScheme("Club: A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetName(), "Club  A");
    EXPECT_EQ(a->GetFileName(), "Points\\Club  A.xml");
    EXPECT_EQ(list.CreateScheme("CLUB  a"), nullptr);
    EXPECT_EQ(list.GetCount(), 2u);
    EXPECT_TRUE(sent.Messages().empty()) << "a new scheme is not written before it is saved";
}

TEST_F(PointsSchemeListTest, RefusedStoresAndDeletionsAreReported)
{
    CPointsSchemeList list(&comm, &callback);
    CPointsScheme* scheme = list.CreateScheme("Club");
    scheme->SetPositionPoints({25, 18});
    list.SaveScheme(*scheme);
    list.SaveScheme(*scheme);
    ASSERT_EQ(sent.Messages().size(), 2u);
    CMessage* store = sent.Messages()[0];
    uint32_t id = 0, kind = 0, reserved = 9, overwrite = 0;
    std::string name;
    std::vector<char> content;
    store->Read(id).Read(kind).ReadText(name).Read(reserved).Read(overwrite).ReadBlock(content);
    EXPECT_EQ(name, "Points\\Club.xml");
    EXPECT_EQ(kind, 1u);
    EXPECT_EQ(overwrite, 1u);
    EXPECT_NE(std::string(content.begin(), content.end()).find("<POS pos=\"2\" points=\"18\"/>"), std::string::npos);

    Answer(0, 19, [](CMessage& m) { m.Write(1u).WriteText("Points\\Club.xml"); });
    Answer(1, 19, [](CMessage& m) { m.Write(0u).WriteText("Access denied"); });
    list.DeleteScheme(scheme);
    EXPECT_EQ(list.GetCount(), 0u);
    Answer(2, 21, [](CMessage& m) { m.Write(0u).WriteText("Cannot delete"); });
    EXPECT_EQ(callback.refused, (std::vector<std::string>{"store Points\\Club.xml: Access denied",
                                                          "delete Points\\Club.xml: Cannot delete"}));

    comm.OnModuleChanged(1, kServerKernel, kServerComputer, false);
    CPointsScheme* offline = list.CreateScheme("Offline");
    list.SaveScheme(*offline);
    EXPECT_EQ(callback.refused.size(), 3u);
}

}  // namespace
}  // namespace ravelo::test
