#include "server/views/BaseView.h"

#include <algorithm>
#include <utility>

#include "framework/data/BaseDataCommInterface.h"
#include "framework/data/BaseField.h"
#include "framework/kernel/BaseModule.h"
#include "framework/kernel/Message.h"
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

CBaseView::CBaseView(CBaseModule& module, CBaseDataCommInterface& data) : m_module(module), m_data(data) {}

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
    m_rows.push_back(std::move(row));
    m_rowMap[added->GetId()] = added;
    return added;
}

CBaseViewRow* CBaseView::FindRow(uint32_t id) const
{
    const auto it = m_rowMap.find(id);
    return it == m_rowMap.end() ? nullptr : it->second;
}

std::unique_ptr<CBaseViewRow> CBaseView::RemoveRow(CBaseViewRow* row)
{
    const auto it = std::find_if(m_rows.begin(), m_rows.end(),
                                 [row](const std::unique_ptr<CBaseViewRow>& held) { return held.get() == row; });
    if (it == m_rows.end())
        return nullptr;
    std::unique_ptr<CBaseViewRow> removed = std::move(*it);
    m_rows.erase(it);
    // The map keeps a newer row filed under the same id.
    const auto filed = m_rowMap.find(removed->GetId());
    if (filed != m_rowMap.end() && filed->second == removed.get())
        m_rowMap.erase(filed);
    return removed;
}

std::vector<std::unique_ptr<CBaseViewRow>> CBaseView::ClearRows()
{
    m_rowMap.clear();
    std::vector<std::unique_ptr<CBaseViewRow>> rows;
    rows.swap(m_rows);
    return rows;
}

void CBaseView::SortRowsByPosition()
{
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
        return m_clients.empty();
    }
    const auto it = std::find_if(m_clients.begin(), m_clients.end(), [&](const std::unique_ptr<CClient>& c) {
        return c->IsAddress(moduleId, kernelId, computerId) && c->GetKey1() == clientKey;
    });
    if (it != m_clients.end())
        m_clients.erase(it);
    return m_clients.empty();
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
    m_module.SendMessage(layout.release());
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
    for (const auto& client : m_clients) {
        std::unique_ptr<CMessage> copy(client->CreateMessage(*templateMessage));
        copy->SetPosition(0);
        copy->Write(static_cast<uint32_t>(client->GetKey1()));
        copy->Rewind();
        m_module.SendMessage(copy.release());
    }
}

void CBaseView::SendRowsToClients(int kind, const std::vector<const CBaseViewRow*>& rows)
{
    if (rows.empty() || m_clients.empty())
        return;
    SendToClients(CreateRowsMessage(kind, rows, nullptr));
}

void CBaseView::SendAllRowsToClients()
{
    if (!m_clients.empty())
        SendToClients(CreateRowsMessage(kRowsAll, AllRows(), nullptr));
}

void CBaseView::SendRows(const CClient& client)
{
    if (std::unique_ptr<CMessage> rows = CreateRowsMessage(kRowsAll, AllRows(), &client))
        m_module.SendMessage(rows.release());
}

}  // namespace ravelo
