#include "server/views/BaseView.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <utility>

#include "framework/data/BaseDataCommInterface.h"
#include "framework/data/BaseField.h"
#include "framework/kernel/BaseModule.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/RoutedMessage.h"
#include "framework/kernel/SocketPair.h"
#include "framework/kernel/Utf.h"
#include "framework/views/TTViewCell.h"

namespace ravelo {

namespace {

constexpr unsigned kCompetitorFields = 3;
constexpr uint16_t kRowsTypes[] = {kViewAllRows, kViewRowsAdded, kViewRowsChanged, kViewRowsRemoved};

struct SCompetitorColumn {
    const char* key;
    uint8_t type;
    uint32_t width;
    uint8_t alignment;
    bool option0;
};

// clang-format off
constexpr SCompetitorColumn kLeadColumns[] = {
    {"lgHeader_No",         kCellString, 40,  1, true},
    {"lgHeader_First_Name", kCellString, 60,  0, false},
    {"lgHeader_Last_Name",  kCellString, 100, 0, false},
    {"lgHeader_Name",       kCellString, 130, 0, true},
    {"lgHeader_Class",      kCellString, 80,  0, true},
};
constexpr SCompetitorColumn kFullSetColumns[] = {
    {"lgHeader_Points",                kCellMDouble, 50,  1, false},
    {"lgHeader_Comment",               kCellString,  100, 0, false},
    {"lgHeader_Start_Pos",             kCellDWord,   60,  1, false},
    {"lgHeader_Starting_Grid_Comment", kCellString,  60,  0, false},
    {"lgHeader_IsHidden",              kCellDWord,   40,  0, false},
    {"lgHeader_Status",                kCellString,  60,  0, false},
    {"lgHeader_MinimumLaptime",        kCellZTLTime, 30,  0, false},
};
constexpr SCompetitorColumn kTailColumns[] = {
    {"lgHeader_Car_RegNumber",    kCellString,      60, 0, false},
    {"lgHeader_Driver_RegNumber", kCellString,      60, 0, false},
    {"lgHeader_Car_Transponders", kCellTransponder, 60, 1, false},
    {"lgHeader_Label",            kCellString,      60, 1, false},
    {"lgHeader_Main_Transponder", kCellDWord,       60, 1, false},
};
// clang-format on

template <size_t N>
void AddColumns(CBaseView& view, const SCompetitorColumn (&columns)[N])
{
    for (const SCompetitorColumn& c : columns)
        view.AddColumn(c.type, c.key, c.width, c.alignment, c.option0, false);
}

}  // namespace

namespace {

// Tells a view's resume message from those of views gone before it.
std::atomic<uint64_t> s_nextSerial{1};

using BusyPeers = std::vector<CSocketPair::SBusyPeer>;

// The peers whose links hold more than the updates just handed to them and still take bytes,
// sorted. The updates of one passing to several views leave one after the other: a link still
// writing the first is not busy for the next.
constexpr uint64_t kBusyBytes = 64u << 10;

BusyPeers TakingPeers()
{
    BusyPeers busy = CSocketPair::GetBusyPeers(kBusyBytes);
    std::erase_if(busy, [](const CSocketPair::SBusyPeer& peer) { return peer.stalled; });
    const auto before = [](const CSocketPair::SBusyPeer& a, const CSocketPair::SBusyPeer& b) {
        return a.computerId != b.computerId ? a.computerId < b.computerId : a.kernelId < b.kernelId;
    };
    std::sort(busy.begin(), busy.end(), before);
    return busy;
}

bool IsBusy(const BusyPeers& busy, const CClient& client)
{
    const auto it = std::lower_bound(busy.begin(), busy.end(), client, [](const auto& peer, const CClient& c) {
        return peer.computerId != c.GetComputerId() ? peer.computerId < c.GetComputerId()
                                                    : peer.kernelId < c.GetKernelId();
    });
    return it != busy.end() && it->computerId == client.GetComputerId() && it->kernelId == client.GetKernelId();
}

int64_t SteadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

CBaseView::CBaseView(CBaseModule& module, CBaseDataCommInterface& data)
    : m_module(module), m_data(data), m_serial(s_nextSerial.fetch_add(1, std::memory_order_relaxed))
{
}

CBaseView::~CBaseView() = default;

void CBaseView::Initialize(const CParameters& parameters, const std::string& name)
{
    m_name = name;
    m_parameters = parameters;
    (void)Build();
}

// --- Layout ------------------------------------------------------------------------------

void CBaseView::AddColumnGroup(const std::string& key)
{
    m_groups.push_back(std::make_unique<CTTColumnGroup>(static_cast<uint8_t>(m_groups.size()), key));
}

void CBaseView::AddColumn(uint8_t type, const std::string& key, uint32_t width, uint8_t alignment, bool option0,
                          bool option1, const char* caption)
{
    const uint8_t group = m_groups.empty() ? kNoGroup : m_groups.back()->GetId();
    const uint8_t options = static_cast<uint8_t>((option0 ? 1 : 0) | (option1 ? 2 : 0));
    m_columns.push_back(std::make_unique<CTTColumn>(static_cast<uint32_t>(m_columns.size()), group, type, key,
                                                    caption != nullptr ? std::string(caption) : std::string(), width,
                                                    alignment, options));
}

void CBaseView::AddFieldColumns(unsigned kind)
{
    const int count = m_data.GetFieldCount(kind);
    for (int i = 0; i < count; ++i) {
        const CBaseField* field = m_data.GetField(kind, static_cast<unsigned>(i));
        if (field == nullptr)
            continue;
        std::string caption = field->m_firstText.empty() ? std::string(" ") : field->m_firstText;
        CutUtf8(caption, kCaptionLimit);
        AddColumn(kCellString, field->m_secondText, field->m_firstNumber, field->m_secondByte, false, false,
                  caption.c_str());
    }
}

void CBaseView::AddCompetitorLeadColumns()
{
    AddColumnGroup("lgLabel_Competitor_Columns");
    AddColumns(*this, kLeadColumns);
}

void CBaseView::AddCompetitorColumns(bool fullSet)
{
    AddCompetitorLeadColumns();
    if (fullSet)
        AddColumns(*this, kFullSetColumns);
    AddFieldColumns(kCompetitorFields);
    AddColumns(*this, kTailColumns);
}

// --- Rows --------------------------------------------------------------------------------

CBaseViewRow* CBaseView::AddRow(std::unique_ptr<CBaseViewRow> row)
{
    CBaseViewRow* added = row.get();
    if (added == nullptr)
        return nullptr;
    FlushSends();
    m_rows.push_back(std::move(row));
    if (m_fillMessage != nullptr) {
        added->WriteToBuffer(*m_fillMessage);
        ++m_fillRows;
    }
    if (!m_rowMapStale)
        m_rowMap[added->GetId()] = added;
    return added;
}

void CBaseView::IndexRows() const
{
    if (!m_rowMapStale)
        return;
    m_rowMap.clear();
    m_rowMap.reserve(m_rows.size());
    // In list order, so that a later row filed under the same id wins as it did when added.
    for (const auto& row : m_rows)
        m_rowMap[row->GetId()] = row.get();
    m_rowMapStale = false;
}

CBaseViewRow* CBaseView::FindRow(uint32_t id) const
{
    IndexRows();
    const auto it = m_rowMap.find(id);
    return it == m_rowMap.end() ? nullptr : it->second;
}

std::unique_ptr<CBaseViewRow> CBaseView::RemoveRow(CBaseViewRow* row)
{
    FlushSends();
    // Indexed before the row goes: an older row under its id stays unfiled, as when indexed eagerly.
    IndexRows();
    const auto it = std::find_if(m_rows.begin(), m_rows.end(),
                                 [row](const std::unique_ptr<CBaseViewRow>& held) { return held.get() == row; });
    if (it == m_rows.end())
        return nullptr;
    std::unique_ptr<CBaseViewRow> removed = std::move(*it);
    m_rows.erase(it);
    // A fill's message no longer matches its rows: it is made again at the end.
    m_fillMessage.reset();
    // The map keeps a newer row filed under the same id.
    const auto filed = m_rowMap.find(removed->GetId());
    if (filed != m_rowMap.end() && filed->second == removed.get())
        m_rowMap.erase(filed);
    return removed;
}

std::vector<std::unique_ptr<CBaseViewRow>> CBaseView::ClearRows()
{
    FlushSends();
    m_rowMap.clear();
    m_rowMapStale = true;
    m_fillMessage.reset();
    std::vector<std::unique_ptr<CBaseViewRow>> rows;
    rows.swap(m_rows);
    return rows;
}

void CBaseView::SortRowsByPosition()
{
    FlushSends();
    const auto before = [](const auto& a, const auto& b) { return a->GetPosition() < b->GetPosition(); };
    // Most changes keep the order: checking it is cheaper than sorting again.
    if (!std::is_sorted(m_rows.begin(), m_rows.end(), before))
        std::sort(m_rows.begin(), m_rows.end(), before);
}

std::vector<const CBaseViewRow*> CBaseView::AllRows() const
{
    std::vector<const CBaseViewRow*> rows;
    rows.reserve(m_rows.size());
    for (const auto& row : m_rows)
        rows.push_back(row.get());
    return rows;
}

// --- Clients -----------------------------------------------------------------------------

CClient& CBaseView::AddClient(const CMessage& request, uint32_t clientKey)
{
    m_clients.push_back(std::make_unique<CClient>(request.GetSourceModule(), request.GetSourceKernel(),
                                                  request.GetSourceComputer(), static_cast<int32_t>(clientKey), -1,
                                                  -1));
    return *m_clients.back();
}

bool CBaseView::RemoveClient(uint16_t moduleId, uint32_t kernelId, int64_t computerId, int32_t clientKey, bool anyKey)
{
    if (anyKey) {
        // A client that went away leaves with every subscription it held here, not only the first.
        std::erase_if(m_clients,
                      [&](const std::unique_ptr<CClient>& c) { return c->IsAddress(moduleId, kernelId, computerId); });
        DropSendsOfGoneClients();
        return m_clients.empty();
    }
    const auto it = std::find_if(m_clients.begin(), m_clients.end(), [&](const std::unique_ptr<CClient>& c) {
        return c->IsAddress(moduleId, kernelId, computerId) && c->GetKey1() == clientKey;
    });
    if (it != m_clients.end())
        m_clients.erase(it);
    DropSendsOfGoneClients();
    return m_clients.empty();
}

void CBaseView::DropSendsOfGoneClients()
{
    std::erase_if(m_deferred, [&](const auto& deferred) {
        return std::none_of(m_clients.begin(), m_clients.end(),
                            [&](const std::unique_ptr<CClient>& c) { return c.get() == deferred.first; });
    });
    std::erase_if(m_pendingSends, [&](const SPendingSend& send) {
        return std::none_of(m_clients.begin(), m_clients.end(),
                            [&](const std::unique_ptr<CClient>& c) { return c.get() == send.client; });
    });
}

// --- Messages ----------------------------------------------------------------------------

void CBaseView::SendLayout(const CClient& client)
{
    auto layout =
        std::make_unique<CMessage>(kViewLayout, client.GetModuleId(), client.GetKernelId(), client.GetComputerId());
    layout->Write(static_cast<uint32_t>(client.GetKey1()));
    layout->Write(static_cast<uint32_t>(m_groups.size()));
    for (const auto& group : m_groups)
        group->Serialize(*layout, false);
    layout->Write(static_cast<uint32_t>(m_columns.size()));
    for (const auto& column : m_columns)
        column->Serialize(*layout, false);
    Send(std::move(layout));
}

void CBaseView::ClearLayout()
{
    m_groups.clear();
    m_columns.clear();
}

void CBaseView::SendLayoutToClients()
{
    FlushSends();
    SendAllDeferred();
    for (const auto& client : m_clients)
        SendLayout(*client);
}

std::unique_ptr<CMessage> CBaseView::CreateRowsMessage(int kind, const std::vector<const CBaseViewRow*>& rows,
                                                       const CClient* client) const
{
    if (kind < kRowsAll || kind > kRowsRemoved)
        return nullptr;
    const uint16_t type = kRowsTypes[kind];
    auto message = client != nullptr ? std::make_unique<CMessage>(type, client->GetModuleId(), client->GetKernelId(),
                                                                  client->GetComputerId())
                                     : std::make_unique<CMessage>(type, 0, 0, 0);
    // Sized once: a lap list's message runs to tens of megabytes.
    uint64_t size = 12;
    for (const auto& [key, text] : m_infoTexts)
        size += 12 + 2 * static_cast<uint64_t>(text.size());
    for (const CBaseViewRow* row : rows)
        size += CBaseViewRow::kHeadSize + row->GetLength();
    if (size <= UINT32_MAX)
        message->Reserve(static_cast<uint32_t>(size));
    message->Write(client != nullptr ? static_cast<uint32_t>(client->GetKey1()) : uint32_t{0});
    message->Write(static_cast<uint32_t>(m_infoTexts.size()));
    for (const auto& [key, text] : m_infoTexts)
        message->Write(key).WriteText(text).WriteText(text);
    message->Write(static_cast<uint32_t>(rows.size()));
    for (const CBaseViewRow* row : rows)
        row->WriteToBuffer(*message);
    return message;
}

void CBaseView::SendToClients(std::unique_ptr<CMessage> templateMessage)
{
    if (templateMessage == nullptr)
        return;
    // A following pass's whole row set goes as what changed.
    if (m_inRefollow && m_following && m_kept && templateMessage->GetType() == kViewAllRows) {
        SendChangesSince(std::move(m_followed));
        return;
    }
    // A row update waits for the clients whose links are busy; a whole row set goes to every
    // client after what was held back for it.
    const bool update = templateMessage->GetType() != kViewAllRows;
    const BusyPeers busy = update && !m_clients.empty() ? TakingPeers() : BusyPeers();
    std::shared_ptr<const CDeferredRows::SUpdate> held;
    if (update && (!busy.empty() || !m_deferred.empty()))
        held = CDeferredRows::Parse(*templateMessage);
    for (const auto& client : m_clients) {
        const auto deferred = m_deferred.find(client.get());
        const bool waits = IsBusy(busy, *client);
        if (held != nullptr && (waits || deferred != m_deferred.end())) {
            m_deferred[client.get()].Merge(held);
            if (!waits)
                SendDeferred(*client, kDeferredPieceBytes);
            continue;
        }
        if (deferred != m_deferred.end())
            SendDeferred(*client);
        std::unique_ptr<CMessage> copy(client->CreateMessage(*templateMessage));
        // The last client's copy holds the body alone, so its key is written without copying it.
        if (client == m_clients.back())
            templateMessage.reset();
        copy->SetPosition(0);
        copy->Write(static_cast<uint32_t>(client->GetKey1()));
        copy->Rewind();
        Send(std::move(copy));
    }
    WatchDeferred();
}

void CBaseView::SendDeferred(const CClient& client, uint64_t maxBytes)
{
    const auto deferred = m_deferred.find(&client);
    if (deferred == m_deferred.end())
        return;
    for (std::unique_ptr<CMessage>& message : deferred->second.Take(client, maxBytes))
        Send(std::move(message));
    if (deferred->second.IsEmpty())
        m_deferred.erase(deferred);
}

void CBaseView::SendAllDeferred()
{
    for (const auto& client : m_clients)
        SendDeferred(*client);
}

void CBaseView::SendDeferredRows()
{
    if (m_deferred.empty())
        return;
    const BusyPeers busy = TakingPeers();
    for (const auto& client : m_clients) {
        if (!IsBusy(busy, *client))
            SendDeferred(*client, kDeferredPieceBytes);
    }
    WatchDeferred();
}

void CBaseView::WatchDeferred() const
{
    if (m_deferred.empty())
        return;
    std::vector<CSocketPair::SPeer> peers;
    peers.reserve(m_deferred.size());
    for (const auto& [client, rows] : m_deferred)
        peers.push_back({client->GetComputerId(), client->GetKernelId()});
    CSocketPair::WatchDrain(peers, kBusyBytes, {m_module.GetModuleId(), kViewLinkDrained});
}

void CBaseView::Send(std::unique_ptr<CMessage> message)
{
    m_module.SendMessage(CRoutedMessage::Count(std::move(message)).release());
}

void CBaseView::SendRowsToClients(int kind, const std::vector<const CBaseViewRow*>& rows)
{
    if (rows.empty() || m_clients.empty())
        return;
    SendToClients(CreateRowsMessage(kind, rows, nullptr));
}

void CBaseView::DeleteAllRows()
{
    if (!KeepRowsForFollowing())
        ClearRows();
}

bool CBaseView::KeepRowsForFollowing()
{
    if (!m_inRefollow || !m_following || m_filling || m_kept)
        return false;
    m_followed = ClearRows();
    m_kept = true;
    return true;
}

void CBaseView::SendAllRowsToClients()
{
    if (m_inRefollow && m_following && m_kept) {
        SendChangesSince(std::move(m_followed));
        return;
    }
    if (!m_clients.empty())
        SendToClients(CreateRowsMessage(kRowsAll, AllRows(), nullptr));
}

// --- Fills in slices ----------------------------------------------------------------------

bool CBaseView::CSlice::Done()
{
    ++m_rows;
    if (m_rowLimit > 0 && m_rows >= m_rowLimit)
        return true;
    // The clock is read every few rows: a row takes a microsecond or two.
    return m_rows % 16 == 0 && SteadyNs() >= m_endNs;
}

void CBaseView::StartFill()
{
    // A client waiting for the rows gets those of this fill with the others.
    m_pendingSends.clear();
    m_fills = true;
    // A following pass keeps the rows the clients hold; any other fill (a rebuild of the table)
    // ends it and makes the whole row set.
    if (!KeepRowsForFollowing()) {
        if (!m_inRefollow)
            EndFollow();
        ClearRows();
    }
    m_filling = true;
    m_fillMessage = CreateRowsMessage(kRowsAll, {}, nullptr);
    m_fillInfoTexts = m_infoTexts;
    // The row count closes the head.
    m_fillCountAt = m_fillMessage->GetLength() - 4;
    m_fillRows = 0;
    m_fillReserved = false;
    // A fill started over goes on at the resume already on its way.
    if (!m_resumePosted)
        ResumeFill();
}

void CBaseView::ResumeFill()
{
    m_resumePosted = false;
    // A module without a thread of its own does it all in one go.
    const bool sliced = m_module.CanPostToSelf();
    CSlice slice(sliced ? SteadyNs() + kSliceNs : INT64_MAX, sliced ? m_sliceRowLimit : 0);
    if (m_filling && FillSlice(slice))
        FinishFill();
    // The sends go on in the slice a fill ended in.
    if (!m_filling && SendSlice(slice))
        return;
    // Behind the messages queued meanwhile.
    auto resume = std::make_unique<CMessage>(kViewFillResumed, m_module.GetModuleId(), 0, 0);
    resume->SetSource(m_module.GetModuleId(), 0, 0);
    resume->Write(m_serial);
    resume->Rewind();
    m_resumePosted = m_module.PostToSelf(resume.release());
    if (m_resumePosted) {
        ReserveFillMessage();
        return;
    }
    // Not posted after all: the rest now.
    CSlice rest(INT64_MAX, 0);
    if (m_filling && FillSlice(rest))
        FinishFill();
    SendSlice(rest);
}

bool CBaseView::SendSlice(CSlice& slice)
{
    while (!m_pendingSends.empty()) {
        SPendingSend& send = m_pendingSends.front();
        for (; send.next < m_rows.size(); ++send.next) {
            m_rows[send.next]->WriteToBuffer(*send.message);
            if (slice.Done()) {
                ++send.next;
                return false;
            }
        }
        Send(std::move(send.message));
        m_pendingSends.erase(m_pendingSends.begin());
    }
    return true;
}

bool CBaseView::IsSendSliced() const
{
    const size_t slicedFrom = m_sliceRowLimit > 0 ? 1 : kSlicedSendRows;
    return m_fills && m_rows.size() >= slicedFrom && m_module.CanPostToSelf();
}

void CBaseView::QueueSend(const CClient& client)
{
    SPendingSend send{&client, CreateRowsMessage(kRowsAll, {}, &client), 0};
    const uint32_t end = send.message->GetLength();
    uint64_t size = end;
    for (const auto& row : m_rows)
        size += CBaseViewRow::kHeadSize + row->GetLength();
    if (size <= UINT32_MAX)
        send.message->Reserve(static_cast<uint32_t>(size));
    send.message->SetPosition(end - 4);
    send.message->Write(static_cast<uint32_t>(m_rows.size()));
    m_pendingSends.push_back(std::move(send));
}

void CBaseView::FlushSends()
{
    if (m_filling || m_pendingSends.empty())
        return;
    CSlice rest(INT64_MAX, 0);
    SendSlice(rest);
}

void CBaseView::ReserveFillMessage()
{
    if (m_fillReserved || m_fillRows == 0 || m_fillMessage == nullptr)
        return;
    m_fillReserved = true;
    const uint64_t written = m_fillMessage->GetLength() - m_fillCountAt - 4;
    const uint64_t bound = std::max<uint64_t>(GetFillRowBound(), m_fillRows);
    // Rows of a lap list differ little in size; a tenth more covers the longer texts.
    const uint64_t size = m_fillCountAt + 4 + written * bound / m_fillRows * 11 / 10;
    if (size <= UINT32_MAX)
        m_fillMessage->Reserve(static_cast<uint32_t>(size));
}

void CBaseView::FinishFill()
{
    m_filling = false;
    std::unique_ptr<CMessage> message = std::move(m_fillMessage);
    if (m_following) {
        SendChangesSince(std::move(m_followed));
        return;
    }
    if (m_clients.empty())
        return;
    // What was held back goes before the whole row set.
    SendAllDeferred();
    // Info texts changed meanwhile go in front of the rows: the message is made again.
    if (message == nullptr || m_infoTexts != m_fillInfoTexts) {
        SendAllRowsToClients();
        return;
    }
    const uint32_t end = message->GetLength();
    message->SetPosition(m_fillCountAt);
    message->Write(m_fillRows);
    message->SetPosition(end);
    // A copy for each further client would be a big view's whole size at once: the last client
    // gets the message, the others their rows in the slices that follow.
    if (m_clients.size() > 1 && IsSendSliced()) {
        for (size_t i = 0; i + 1 < m_clients.size(); ++i)
            QueueSend(*m_clients[i]);
        std::unique_ptr<CMessage> last(m_clients.back()->CreateMessage(*message));
        message.reset();
        last->SetPosition(0);
        last->Write(static_cast<uint32_t>(m_clients.back()->GetKey1()));
        last->Rewind();
        Send(std::move(last));
        return;
    }
    SendToClients(std::move(message));
}

void CBaseView::SendRows(const CClient& client)
{
    if (m_filling) {
        // The new client holds no rows to follow from: the fill ends in a whole row set.
        if (m_following)
            EndFollow();
        return;
    }
    SendDeferred(client);
    // A filled view's rows change only in its next fill: a big one is written out in slices.
    if (IsSendSliced()) {
        QueueSend(client);
        if (!m_resumePosted)
            ResumeFill();
        return;
    }
    if (std::unique_ptr<CMessage> rows = CreateRowsMessage(kRowsAll, AllRows(), &client))
        Send(std::move(rows));
}

// --- Following a race ----------------------------------------------------------------------

void CBaseView::FollowStep()
{
    // A client still being written its rows holds none to follow from: the pass waits until they
    // are out (the view stays stale).
    if (!m_stale || m_filling || !m_pendingSends.empty() || m_clients.empty() || SteadyNs() < m_nextFollowNs)
        return;
    m_stale = false;
    if (!BeginFollow())
        return;
    m_inRefollow = true;
    Refollow();
    m_inRefollow = false;
    // A view that made nothing leaves its clients as they are.
    if (m_following && !m_filling)
        EndFollow();
}

bool CBaseView::BeginFollow()
{
    if (m_filling || m_clients.empty())
        return false;
    m_following = true;
    m_followBeganNs = SteadyNs();
    m_followedInfoTexts = m_infoTexts;
    return true;
}

void CBaseView::EndFollow()
{
    if (m_following) {
        const int64_t now = SteadyNs();
        m_nextFollowNs = now + std::max(kFollowPeriodNs, 9 * (now - m_followBeganNs));
    }
    m_following = false;
    m_kept = false;
    // The rows the clients held go; a fill under way makes the whole set.
    m_followed.clear();
}

void CBaseView::SendChangesSince(std::vector<std::unique_ptr<CBaseViewRow>> before)
{
    if (!m_following) {
        SendAllRowsToClients();
        return;
    }
    EndFollow();
    std::unordered_map<uint32_t, const CBaseViewRow*> held;
    held.reserve(before.size());
    for (const auto& row : before)
        held[row->GetId()] = row.get();
    std::vector<const CBaseViewRow*> added, changed, removed;
    std::unordered_map<uint32_t, bool> kept;
    kept.reserve(m_rows.size());
    for (const auto& row : m_rows) {
        kept[row->GetId()] = true;
        const auto it = held.find(row->GetId());
        if (it == held.end()) {
            added.push_back(row.get());
            continue;
        }
        const CBaseViewRow& old = *it->second;
        if (old.GetValue() != row->GetValue() || old.GetPosition() != row->GetPosition() ||
            old.GetLength() != row->GetLength() ||
            (row->GetLength() > 0 && std::memcmp(old.GetData(), std::as_const(*row).GetData(), row->GetLength()) != 0))
            changed.push_back(row.get());
    }
    for (const auto& row : before) {
        if (kept.find(row->GetId()) == kept.end())
            removed.push_back(row.get());
    }
    SendRowsToClients(kRowsAdded, added);
    SendRowsToClients(kRowsChanged, changed);
    SendRowsToClients(kRowsRemoved, removed);
    // The information texts go with every row message; new ones without a row changed go alone.
    if (added.empty() && changed.empty() && removed.empty() && m_infoTexts != m_followedInfoTexts && !m_clients.empty())
        SendToClients(CreateRowsMessage(kRowsChanged, {}, nullptr));
}

}  // namespace ravelo
