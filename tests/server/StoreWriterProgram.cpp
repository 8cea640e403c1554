// Writes rounds of run values into an object store until it is killed, for the crash tests: in
// round n, one transaction stores ten runs "run40000000" to "run40000009", each with n % 50
// competitors and one announcement whose text is "round <n>". After each commit it prints
// "committed <n>".
//
//   StoreWriterProgram <Objects.data> <first round>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "framework/kernel/TTBuffer.h"
#include "server/DBLayer.h"
#include "server/DMAnnouncement.h"
#include "server/DMCompetitor.h"
#include "server/DMOwner.h"
#include "server/DMStoredObject.h"

namespace {

using namespace ravelo;

// Backs the stored runs of main with one SQLite table: reads, writes and deletes by key go to
// "file" in the layer this object owns. Messages have no receiver here, so the broadcast methods
// do nothing.
class StoreOwner : public CDMOwner {
public:
    explicit StoreOwner(std::unique_ptr<CDBLayer> store) : m_store(std::move(store)) {}
    void WriteLog(const std::string& label, const std::string& text, uint8_t priority, uint32_t) override
    {
        // Log text goes to stderr, which keeps it apart from the "committed" lines on stdout.
        if (priority <= 10)
            std::fprintf(stderr, "%s: %s\n", label.c_str(), text.c_str());
    }
    void Broadcast(const CMessage&) override {}
    void SendToOtherClients(const CMessage&, const CMessage&) override {}
    const std::string& GetDataFolder() const override { return m_folder; }
    const std::string& GetBackupFolder() const override { return m_folder; }
    Expected<void> GetObject(const std::string& key, CTTBuffer& value) override
    {
        return m_store->GetValue("file", key, value);
    }
    Expected<void> SetObject(const std::string& key, CTTBuffer& value) override
    {
        return m_store->SetValue("file", key, value);
    }
    Expected<void> DeleteObject(const std::string& key) override { return m_store->DeleteValue("file", key); }
    bool DeferToCommit(CDMStoredObject&) override { return false; }
    void ForgetObject(CDMStoredObject&) override {}
    void DeleteConvertedFile(const std::string&, const std::string&, const std::string&) override {}
    CBaseModule* GetModule() override { return nullptr; }
    CDBLayer& Store() { return *m_store; }

private:
    std::unique_ptr<CDBLayer> m_store;
    std::string m_folder = "./";
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    // Text that is no number makes stoul throw, so the program ends before it opens the store.
    const uint32_t first = static_cast<uint32_t>(std::stoul(argv[2]));
    std::unique_ptr<CDBLayer> layer = CreateDBLayer(nullptr, "sqlite", argv[1], "", "", "", 0);
    if (layer == nullptr)
        return 3;
    layer->CreateTable("file");
    // The layer moves into the owner here; from now on it is reached through owner.Store().
    StoreOwner owner(std::move(layer));
    for (uint32_t round = first;; ++round) {
        // The ten saves share this transaction, so a kill before the commit must leave none of the
        // round behind.
        if (!owner.Store().BeginTransaction())
            return 4;
        for (uint32_t k = 0; k < 10; ++k) {
            CDMStoredRun run(owner, k, nullptr);
            run.Subscribe(1, 1, 1);
            // The count follows the round: 49 competitors in round 49, none in round 50, one in
            // round 51. The records thus both grow and shrink as they are overwritten.
            for (uint32_t id = 0; id < round % 50; ++id) {
                auto* competitor = new CDMCompetitor;
                competitor->m_id = id;
                competitor->m_number = std::to_string(round);
                competitor->m_comment = std::string(200, 'c');
                // SetAt hands back a pointer that the caller has to free; deleting null is
                // harmless.
                delete run.GetCompetitors()->SetAt(id, competitor);
            }
            auto* announcement = new CDMAnnouncement;
            announcement->m_text = "round " + std::to_string(round);
            run.GetAnnouncements()->Insert(announcement);
            run.SetModified();
            if (!run.SaveObject(true))
                return 5;
        }
        if (!owner.Store().CommitTransaction())
            return 6;
        const std::string line = "committed " + std::to_string(round) + "\n";
        // A direct write, with no stdio buffer that a kill could lose. It follows the commit, so a
        // printed round is committed, while a kill between the two leaves the store one round
        // ahead of the last line.
        [[maybe_unused]] ssize_t n = ::write(STDOUT_FILENO, line.data(), line.size());
    }
}
