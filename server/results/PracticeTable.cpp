/*
 * Turns raw passings into practice laps per transponder and keeps the descriptive texts of the
 * transponders in a cache file. A passing is filtered, finds or creates its row, updates lap
 * figures and the overall best, and is announced to the observers at once. Timer steps drive the
 * slower work: dropping idle rows, saving the cache and working through the request list. Rows and
 * infos are owned by the two maps, while the lists hold plain pointers to them, so an object has
 * to leave the lists before it is destroyed. An info outlives its row and is picked up again when
 * the transponder returns.
 */
#include "server/results/PracticeTable.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "framework/data/BaseDataComm.h"
#include "framework/data/BasePassing.h"
#include "framework/kernel/BaseModule.h"
#include "framework/kernel/FileHelpers.h"
#include "framework/kernel/IdentifierTexts.h"
#include "framework/kernel/TimeTexts.h"
#include "framework/views/DMComm.h"
#include "platform/Folders.h"
#include "platform/ProxySettings.h"

namespace ravelo {

namespace {

constexpr uint32_t kLowestTransponder = 10000;
// Times in this table are in microseconds.
constexpr int64_t kSecond = 1000000;
constexpr int64_t kDay = 86400 * kSecond;

bool IsStartFinish(uint32_t timeline)
{
    // The second lowest byte of the timeline id is its kind: 0x0104 gives 1 and passes, 0x0204
    // gives 2 and does not.
    const uint32_t kind = (timeline >> 8) & 0xFF;
    return kind == 1 || kind == 4;
}

void PutU32(std::string& out, uint32_t value)
{
    // Lowest byte first whatever the machine's byte order, as CCacheReader::U32 expects:
    // kCacheVersion is written as 00 00 00 01.
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Reads little-endian values and counted strings; a short read stops every later one.
class CCacheReader {
public:
    explicit CCacheReader(const std::string& bytes) : m_bytes(bytes) {}
    bool U32(uint32_t& value)
    {
        // m_at never passes the size, so the unsigned subtraction cannot wrap. Comparing the rest,
        // not m_at + 4, also rules out an overflow.
        if (m_failed || m_bytes.size() - m_at < 4)
            return Fail();
        value = 0;
        for (int i = 0; i < 4; ++i)
            value |= static_cast<uint32_t>(static_cast<unsigned char>(m_bytes[m_at + i])) << (8 * i);
        m_at += 4;
        return true;
    }
    bool Text(std::string& text)
    {
        uint32_t length = 0;
        if (!U32(length))
            return false;
        // The length comes from the file and is held against the bytes left before anything is
        // copied.
        if (m_bytes.size() - m_at < length)
            return Fail();
        text.assign(m_bytes, m_at, length);
        m_at += length;
        return true;
    }

private:
    bool Fail()
    {
        m_failed = true;
        return false;
    }
    const std::string& m_bytes;
    size_t m_at = 0;
    bool m_failed = false;
};

}  // namespace

std::vector<std::string*> CPracticeTransponderInfo::Texts()
{
    // LoadCache and SaveCache both walk this list, so its order is the file format: a change here
    // makes existing cache files read into the wrong fields. The pointers lead into this object
    // and are valid as long as it is.
    return {&m_number, &m_class, &m_nickName, &m_firstName, &m_lastName, &m_pictureUrl, &m_colour};
}

CPracticeRow::CPracticeRow(uint32_t transponder, CPracticeTransponderInfo* info, int64_t minimumLapTime,
                           int64_t timeout)
    : m_transponder(transponder), m_info(info), m_timeout(timeout), m_minimumLapTime(minimumLapTime)
{
}

void CPracticeRow::AddPassing(int64_t t)
{
    // The first passing has nothing to be measured from and just starts the clock. With a minimum
    // of 15 s, passings at 0, 40, 50 and 95 s count laps of 40 and 45 s; the 10 s between is
    // dropped, but 50 s becomes the new start.
    if (m_lastPassing != kNoTime) {
        const int64_t lap = t - m_lastPassing;
        if (lap >= m_minimumLapTime) {
            m_thirdLast = m_secondLast;
            m_secondLast = m_last;
            m_last = lap;
            // m_best starts at kNoTime, the largest value, so the first counted lap is a best lap
            // and m_previousBest stays kNoTime.
            if (lap < m_best) {
                m_previousBest = m_best;
                m_best = lap;
            }
            m_totalTime += lap;
            ++m_laps;
        }
    }
    m_lastPassing = t;
}

std::string CPracticeRow::GetDisplayName() const
{
    if (m_info != nullptr && !m_info->m_nickName.empty())
        return m_info->m_nickName;
    char text[32];
    FormatTransponderNumber(text, sizeof text, m_transponder);
    return text;
}

CPracticeTable::CPracticeTable(CBaseModule* module, CDMComm* comm, CBaseDataComm* data, const std::string& dataFolder)
    : m_module(module), m_comm(comm), m_data(data)
{
    const std::string folder = platform::JoinPath(dataFolder, "Data");
    std::string error;
    platform::CreateFolderLevels(folder, error);
    m_cachePath = platform::JoinPath(folder, "TransponderInfo.data");
    if (m_comm != nullptr)
        AttachComm(m_comm);
    LoadCache();
}

CPracticeTable::~CPracticeTable()
{
    // Pairs with the attach in the constructor, so that the client does not go on notifying a
    // destroyed table.
    if (m_comm != nullptr)
        DetachComm(m_comm);
}

CPracticeRow* CPracticeTable::GetRow(uint32_t transponder) const
{
    auto it = m_rows.find(transponder);
    return it == m_rows.end() ? nullptr : it->second.get();
}

CPracticeTransponderInfo* CPracticeTable::GetInfo(uint32_t transponder) const
{
    auto it = m_infos.find(transponder);
    return it == m_infos.end() ? nullptr : it->second.get();
}

bool CPracticeTable::RunIsActive() const { return m_data != nullptr && m_data->GetActiveRun() != nullptr; }

void CPracticeTable::OnPassings(CObjectVector<CBasePassing>* passings)
{
    // The run is tested here and not in AddPassing, so a direct call of AddPassing counts during a
    // run as well.
    if (passings == nullptr || RunIsActive())
        return;
    for (int i = 0; i < passings->GetCount(); ++i)
        if (CBasePassing* passing = passings->GetAt(static_cast<unsigned>(i)))
            AddPassing(*passing);
}

void CPracticeTable::OfferBest(const CPracticeRow& row)
{
    // An equal time does not displace the holder of the best time.
    if (m_bestTime == CPracticeRow::kNoTime || row.m_best < m_bestTime) {
        m_bestTime = row.m_best;
        m_bestBy = row.GetDisplayName();
    }
}

void CPracticeTable::AddPassing(const CBasePassing& passing)
{
    const uint32_t transponder = passing.GetTransponder();
    if (transponder < kLowestTransponder || transponder == 0xFFFFFFFF || !IsStartFinish(passing.m_timelineId))
        return;
    CPracticeRow* row = GetRow(transponder);
    // A row goes into either the added or the changed list. It is listed before its figures
    // change, but observers are told after that and read the new values.
    if (row == nullptr)
        row = CreateRow(transponder);
    else
        m_changedRows.push_back(row);
    row->AddPassing(passing.m_timeOfDay);
    m_lastPassingTime = passing.m_timeOfDay;
    OfferBest(*row);
    m_passedRows.push_back(row);
    NotifyObservers();
}

CPracticeRow* CPracticeTable::CreateRow(uint32_t transponder)
{
    CPracticeTransponderInfo* info = GetInfo(transponder);
    if (info == nullptr) {
        auto created = std::make_unique<CPracticeTransponderInfo>();
        created->m_transponder = transponder;
        info = created.get();
        m_infos[transponder] = std::move(created);
        m_infoList.push_back(info);
    }
    // An info loaded from the cache is queued too, once at most; its texts serve the row
    // meanwhile.
    if (std::find(m_requestList.begin(), m_requestList.end(), info) == m_requestList.end())
        m_requestList.push_back(info);
    // The row copies both limits, so later changes of the table's settings do not reach existing
    // rows.
    auto row = std::make_unique<CPracticeRow>(transponder, info, m_minimumLapTime, m_rowTimeout);
    CPracticeRow* held = row.get();
    m_allRows.push_back(held);
    m_rows[transponder] = std::move(row);
    m_addedRows.push_back(held);
    return held;
}

void CPracticeTable::NotifyObservers()
{
    // Each list is cleared after its notification, so observers can read it during the call but
    // must not keep it. The removed rows themselves are destroyed here, once action 3 has been
    // heard.
    if (!m_removedRows.empty()) {
        Notify(3, 0, 0);
        m_removedRows.clear();
        m_removedOwned.clear();
    }
    if (!m_changedRows.empty()) {
        Notify(2, 0, 0);
        m_changedRows.clear();
    }
    if (!m_addedRows.empty()) {
        Notify(1, 0, 0);
        m_addedRows.clear();
    }
    m_passedRows.clear();
}

void CPracticeTable::OnTimer()
{
    // The counters stand still during a run and go on from their old values afterwards.
    if (RunIsActive())
        return;
    // Incrementing before the comparison makes the work due on step 121, about 24 s at 200 ms a
    // step. In the same way the cache is saved on step 1201 and the requests are handled on step
    // 61.
    if (++m_expiryCounter > kExpiryLimit) {
        m_expiryCounter = 0;
        RemoveExpiredRows();
    }
    if (++m_cacheCounter > kCacheLimit) {
        m_cacheCounter = 0;
        SaveCache();
    }
    if (++m_requestCounter > kRequestLimit) {
        m_requestCounter = 0;
        ReadProxySettings();
        RequestTransponderInfo();
    }
}

void CPracticeTable::RemoveExpiredRows()
{
    // Passings carry times of day: the clock is taken as one too, a passing before midnight
    // seen after it being a day back.
    const int64_t now = GetCurrentTimeMicros() % kDay;
    std::erase_if(m_allRows, [&](CPracticeRow* row) {
        if (row->m_lastPassing == CPracticeRow::kNoTime)
            return false;
        int64_t since = now - row->m_lastPassing;
        // At 00:10 (600 s) a passing from 23:50 (85800 s) gives -85200 s; a day added makes 1200
        // s, within the default timeout of 3600 s.
        if (since < 0)
            since += kDay;
        if (since <= row->m_timeout)
            return false;
        // Ownership moves to m_removedOwned before the map entry goes, which keeps the pointer in
        // m_removedRows valid until the observers have heard of it.
        auto it = m_rows.find(row->m_transponder);
        m_removedOwned.push_back(std::move(it->second));
        m_rows.erase(it);
        m_removedRows.push_back(row);
        return true;
    });
    // The best time may have belonged to a removed row, so it is worked out again from the
    // remaining ones.
    m_bestTime = CPracticeRow::kNoTime;
    m_bestBy.clear();
    for (CPracticeRow* row : m_allRows)
        OfferBest(*row);
    NotifyObservers();
}

void CPracticeTable::ReadProxySettings() { m_proxy = platform::ReadProxyServer(); }

void CPracticeTable::RequestTransponderInfo()
{
    const int64_t now = GetCurrentTimeMicros();
    for (CPracticeRow* row : m_allRows)
        if (row->m_info->m_nextRefresh < now &&
            std::find(m_requestList.begin(), m_requestList.end(), row->m_info) == m_requestList.end())
            m_requestList.push_back(row->m_info);
    const std::string proxy = m_proxy.empty() ? "Not used" : m_proxy;
    if (m_requestList.empty()) {
        Log("All transponders are up to date (Proxy: " + proxy + ")");
        return;
    }
    const size_t count = std::min(kRequestBatch, m_requestList.size());
    // A quarter of the cache timeout, one hour by default, has to pass before the loop above lists
    // the info again.
    for (size_t i = 0; i < count; ++i)
        m_requestList[i]->m_nextRefresh = now + m_cacheTimeout / 4;
    m_requestList.erase(m_requestList.begin(), m_requestList.begin() + static_cast<std::ptrdiff_t>(count));
    Log("Requesting transponders (Proxy: " + proxy + ")");
}

void CPracticeTable::Log(const std::string& text) const
{
    if (m_module != nullptr)
        m_module->WriteLog("practicetable", text, 100, 0);
}

void CPracticeTable::LoadCache()
{
    // The settings are in whole seconds, the members in microseconds. They are read before the
    // file, as a missing or short file ends the method.
    if (m_module != nullptr) {
        int seconds = 0;
        m_module->GetSetting("practice/cachetimeout", seconds, static_cast<int>(m_cacheTimeout / kSecond));
        m_cacheTimeout = int64_t{seconds} * kSecond;
        m_module->GetSetting("practice/minimumlaptime", seconds, static_cast<int>(m_minimumLapTime / kSecond));
        m_minimumLapTime = int64_t{seconds} * kSecond;
        m_module->GetSetting("practice/timeout", seconds, static_cast<int>(m_rowTimeout / kSecond));
        m_rowTimeout = int64_t{seconds} * kSecond;
    }
    std::ifstream in(m_cachePath, std::ios::binary);
    if (!in)
        return;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() <= 3)
        return;
    CCacheReader reader(bytes);
    uint32_t version = 0;
    uint32_t count = 0;
    // A version up to the current one is accepted; a higher one leaves the cache empty.
    if (!reader.U32(version) || version > kCacheVersion || !reader.U32(count))
        return;
    // The count only bounds the loop: the entries themselves must be there.
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t transponder = 0;
        // Read into a local first: a file that ends inside an entry drops that entry and keeps the
        // ones before it.
        CPracticeTransponderInfo read;
        if (!reader.U32(transponder))
            return;
        for (std::string* text : read.Texts())
            if (!reader.Text(*text))
                return;
        read.m_transponder = transponder;
        if (CPracticeTransponderInfo* held = GetInfo(transponder)) {
            // A later entry for the same transponder wins, in place.
            read.m_nextRefresh = held->m_nextRefresh;
            *held = read;
            continue;
        }
        auto info = std::make_unique<CPracticeTransponderInfo>(read);
        m_infoList.push_back(info.get());
        m_infos[transponder] = std::move(info);
    }
}

void CPracticeTable::SaveCache()
{
    // Built in memory and written in one go. The layout is version, count, then per info the
    // number and seven counted texts, 32 bytes for an info without texts.
    std::string bytes;
    PutU32(bytes, kCacheVersion);
    PutU32(bytes, static_cast<uint32_t>(m_infoList.size()));
    for (CPracticeTransponderInfo* info : m_infoList) {
        PutU32(bytes, info->m_transponder);
        for (const std::string* text : info->Texts()) {
            PutU32(bytes, static_cast<uint32_t>(text->size()));
            bytes += *text;
        }
    }
    // After a failed write the settings are left unsaved as well.
    if (WriteFileAtomically(m_cachePath, bytes, 0644) != 0)
        return;
    if (m_module == nullptr)
        return;
    m_module->SetSetting("practice/cachetimeout", static_cast<int>(m_cacheTimeout / kSecond));
    m_module->SetSetting("practice/minimumlaptime", static_cast<int>(m_minimumLapTime / kSecond));
    m_module->SetSetting("practice/timeout", static_cast<int>(m_rowTimeout / kSecond));
}

}  // namespace ravelo
