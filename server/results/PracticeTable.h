#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/data/Subjects.h"
#include "framework/kernel/ObjectVector.h"
#include "framework/views/DMCommObserver.h"

namespace ravelo {

class CBaseDataComm;
class CBaseModule;
class CBasePassing;
class CDMComm;

// Descriptive texts of one transponder, kept in the cache file.
struct CPracticeTransponderInfo {
    uint32_t m_transponder = 0;
    int64_t m_nextRefresh = 0;
    std::string m_number;
    std::string m_class;
    std::string m_firstName;
    std::string m_lastName;
    std::string m_nickName;
    std::string m_pictureUrl;
    std::string m_colour;

    // The seven texts in their file order: number, class, nick name, first name, last name,
    // picture URL, colour.
    std::vector<std::string*> Texts();
};

// One transponder's laps while no run is active.
class CPracticeRow {
public:
    static constexpr int64_t kNoTime = 0x7FFFFFFFFFFFFFFF;

    CPracticeRow(uint32_t transponder, CPracticeTransponderInfo* info, int64_t minimumLapTime, int64_t timeout);
    virtual ~CPracticeRow() = default;

    // A passing at the time of day t. A lap shorter than the minimum is dropped and the next lap
    // is measured from this passing.
    void AddPassing(int64_t t);
    // The info's nick name, else the transponder number as text.
    std::string GetDisplayName() const;

    uint32_t m_transponder;
    CPracticeTransponderInfo* m_info;  // the table's, not owned
    int64_t m_timeout;
    int64_t m_best = kNoTime;
    int64_t m_previousBest = kNoTime;
    int64_t m_last = kNoTime;
    int64_t m_secondLast = kNoTime;
    int64_t m_thirdLast = kNoTime;
    int64_t m_minimumLapTime;
    int64_t m_lastPassing = kNoTime;
    int m_laps = 0;
    int64_t m_totalTime = 0;
};

// The running record of every transponder that passes a start/finish line while no run is
// active, from the decoder manager's raw passings (80). Observers hear action 1 (rows added),
// 2 (changed) and 3 (removed) and read the lists of the last update. The infos live in
// "Data/TransponderInfo.data" below the shared data folder, rewritten as a whole.
// Lives on the result manager's thread: the decoder-manager client's notifications and the
// timer steps both arrive there.
class CPracticeTable : public CDMCommObserver, public CPracticeSubject {
public:
    static constexpr uint32_t kCacheVersion = 0x01000000;
    static constexpr size_t kRequestBatch = 100;
    static constexpr int kExpiryLimit = 120;
    static constexpr int kCacheLimit = 1200;
    static constexpr int kRequestLimit = 60;

    // The cache file goes below dataFolder ("Data/" is created there). Attaches to the client
    // (which may be null) and loads the cache.
    CPracticeTable(CBaseModule* module, CDMComm* comm, CBaseDataComm* data, const std::string& dataFolder);
    ~CPracticeTable() override;
    CPracticeTable(const CPracticeTable&) = delete;
    CPracticeTable& operator=(const CPracticeTable&) = delete;

    void OnPassings(CObjectVector<CBasePassing>* passings) override;
    void AddPassing(const CBasePassing& passing);
    // One module timer step (200 ms).
    void OnTimer();

    void RemoveExpiredRows();
    void RequestTransponderInfo();
    void ReadProxySettings();
    void LoadCache();
    void SaveCache();

    const std::string& GetCachePath() const { return m_cachePath; }
    int64_t GetLastPassingTime() const { return m_lastPassingTime; }
    int64_t GetBestTime() const { return m_bestTime; }
    const std::string& GetBestBy() const { return m_bestBy; }
    CPracticeRow* GetRow(uint32_t transponder) const;
    const std::vector<CPracticeRow*>& GetAllRows() const { return m_allRows; }
    const std::vector<CPracticeRow*>& GetAddedRows() const { return m_addedRows; }
    const std::vector<CPracticeRow*>& GetChangedRows() const { return m_changedRows; }
    const std::vector<CPracticeRow*>& GetPassedRows() const { return m_passedRows; }
    const std::vector<CPracticeRow*>& GetRemovedRows() const { return m_removedRows; }
    const std::vector<CPracticeTransponderInfo*>& GetInfos() const { return m_infoList; }
    const std::vector<CPracticeTransponderInfo*>& GetRequestList() const { return m_requestList; }
    CPracticeTransponderInfo* GetInfo(uint32_t transponder) const;
    int64_t GetMinimumLapTime() const { return m_minimumLapTime; }
    int64_t GetRowTimeout() const { return m_rowTimeout; }
    int64_t GetCacheTimeout() const { return m_cacheTimeout; }
    const std::string& GetProxy() const { return m_proxy; }

private:
    bool RunIsActive() const;
    CPracticeRow* CreateRow(uint32_t transponder);
    void OfferBest(const CPracticeRow& row);
    void NotifyObservers();
    void Log(const std::string& text) const;

    CBaseModule* m_module;  // not owned
    CDMComm* m_comm;        // not owned
    CBaseDataComm* m_data;  // not owned
    int m_expiryCounter = 0;
    int m_cacheCounter = 0;
    int m_requestCounter = 0;
    int64_t m_lastPassingTime = 0;
    int64_t m_bestTime = CPracticeRow::kNoTime;
    std::string m_bestBy;
    int64_t m_minimumLapTime = 15000000;
    int64_t m_rowTimeout = 3600000000LL;
    int64_t m_cacheTimeout = 14400000000LL;
    std::string m_cachePath;
    std::string m_proxy;
    std::map<uint32_t, std::unique_ptr<CPracticeRow>> m_rows;
    std::vector<CPracticeRow*> m_addedRows;
    std::vector<CPracticeRow*> m_changedRows;
    std::vector<CPracticeRow*> m_passedRows;
    std::vector<std::unique_ptr<CPracticeRow>> m_removedOwned;  // out of m_rows until notified
    std::vector<CPracticeRow*> m_removedRows;
    std::vector<CPracticeRow*> m_allRows;
    std::map<uint32_t, std::unique_ptr<CPracticeTransponderInfo>> m_infos;
    std::vector<CPracticeTransponderInfo*> m_infoList;
    std::vector<CPracticeTransponderInfo*> m_requestList;
};

}  // namespace ravelo
