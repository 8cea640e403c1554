#pragma once
// The console's championships: one CChampionship for every championship entity of the event data
// that the result-manager client holds, read from the entity's document whenever the data model
// reports the entity, stored back as a change set, created and deleted through the client. Its
// observers (the championship page) hear of every change; the championships come in display
// order (season descending, then name ascending, bytes compared); the overview page lists them.
//
// Threads: the console's window thread only (the data model notifies on it).

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Libraries/ResultPage/championship/Championship.h"
#include "framework/data/Subjects.h"
#include "framework/kernel/ThreadCheck.h"
#include "platform/Expected.h"

namespace ravelo {
class CBaseModule;
class CRMComm;
}  // namespace ravelo

namespace ravelo::Championship {

class CChampionshipListObserver {
public:
    virtual ~CChampionshipListObserver() = default;
    // action: that of the data model (0 all loaded, 1 added, 2 changed, 3 deleted); the championship
    // read for actions 1 and 2, else none.
    virtual void OnListChanged(int action, CChampionship* championship) = 0;
};

// The identifier of a championship made at the local time (seconds since 1970 in local time):
// day of the month, month from 0, years since 1900, hour, second and the number, run together as
// "%02d%02d%d%02d%02d%d".
std::string MakeChampionshipId(int64_t localSeconds, int number);

class CChampionshipList : public CChampionshipsObserver {
public:
    CChampionshipList() = default;
    ~CChampionshipList() override;
    CChampionshipList(const CChampionshipList&) = delete;
    CChampionshipList& operator=(const CChampionshipList&) = delete;

    // Keeps both and follows the client's championships; a client whose data is loaded already
    // is read at once, as a full reload.
    void SetComm(CBaseModule* main, CRMComm* comm);
    void Update(int action, CBaseChampionship* entity, int value1, int value2) override;

    // In display order; GetFirst sorts again each time.
    CChampionship* GetFirst();
    CChampionship* GetNext();
    CChampionship* FindById(int32_t entityId) const;
    int GetCount() const { return static_cast<int>(m_championships.size()); }

    // Not in the list and not stored: the caller keeps it until it hands it to Save.
    std::unique_ptr<CChampionship> NewChampionship();
    // Stores a championship of the list as a change of its entity; nothing for an entity the
    // client does not know.
    void Save(CChampionship& championship);
    // Stores a new championship as a new entity; it comes back through the added notice as a
    // championship of the list, with its entity id and a new serial. The notice carries context
    // (GetNoticeContext), which tells it from championships other consoles add at the same time.
    void Save(std::unique_ptr<CChampionship> fresh, int context = 0);
    // The commit context of the notice being told; 0 outside a notice.
    int GetNoticeContext() const { return m_noticeContext; }
    // 0 when the championship is not in the list; else it leaves the display order, its entity is
    // deleted (sent at once) and 1. The delete notice destroys it.
    int Delete(CChampionship* championship);

    // Observers hear in the order added; adding or removing one during a notification neither
    // skips nor repeats another.
    void AddObserver(CChampionshipListObserver* observer);
    void RemoveObserver(CChampionshipListObserver* observer);
    void Clear();

    // The overview page of all championships (UTF-8, no byte-order mark).
    std::string BuildListHtml();
    // The overview page into the file at the UTF-8 path (truncated when it exists); the error names
    // the path.
    [[nodiscard]] Expected<void> WriteListHtml(const std::string& path);

private:
    void AddOrUpdate(CBaseChampionship& entity);
    void Remove(int32_t entityId);
    std::string CommitText(const CChampionship& championship) const;
    void Detach();

    CBaseModule* m_pMain = nullptr;  // not owned
    CRMComm* m_pComm = nullptr;      // not owned
    int32_t m_nextSerial = 1;
    std::vector<CChampionshipListObserver*> m_observers;          // not owned
    size_t m_notifying = 0;                                       // the next observer of a notification walk
    std::vector<std::unique_ptr<CChampionship>> m_championships;  // the display order
    size_t m_cursor = 0;
    int m_noticeContext = 0;
    std::map<int32_t, CChampionship*> m_byId;                // includes one taken out by Delete until its notice
    std::vector<std::unique_ptr<CChampionship>> m_deleting;  // out of the display order, awaiting the notice
    [[no_unique_address]] CThreadCheck m_windowThread;       // bound by the first entry point called
};

}  // namespace ravelo::Championship
