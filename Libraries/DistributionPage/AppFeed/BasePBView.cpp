#include "Libraries/DistributionPage/AppFeed/BasePBView.h"

#include <cstdio>

#include "framework/data/BaseField.h"
#include "framework/kernel/DebugPrint.h"
#include "framework/kernel/Utf.h"
#include "framework/views/RMComm.h"
#include "framework/views/TTColumn.h"
#include "framework/views/TTView.h"
#include "framework/views/TTViewCell.h"
#include "framework/views/TTViewRow.h"

namespace ravelo {

namespace {

constexpr uint32_t kCompetitorFields = 3;

bool IsNumberCell(const CTTViewCell& cell) { return cell.GetType() == kCellDWord || cell.GetType() == kCellInteger; }

bool IsIntCell(const CTTViewCell& cell)
{
    switch (cell.GetType()) {
    case kCellDWord:
    case kCellInteger:
    case kCellDate:
    case kCellDateTime:
    case kCellTransponder:
        return true;
    default:
        return false;
    }
}

bool IsTimeCell(const CTTViewCell& cell)
{
    return cell.GetType() == kCellZTLTime || cell.GetType() == kCellZTLDiff || cell.GetType() == kCellRunningTime;
}

}  // namespace

BasePBView::BasePBView(CRMComm* client, std::string name) : m_client(client), m_name(std::move(name))
{
    // The generated classes must match the protobuf library the program runs with.
    static const bool verified = [] {
        GOOGLE_PROTOBUF_VERIFY_VERSION;
        return true;
    }();
    (void)verified;
}

BasePBView::~BasePBView() = default;

std::vector<uint8_t> BasePBView::Build() { return {}; }

std::vector<uint8_t> BasePBView::BuildDelete() { return {}; }

bool BasePBView::IsConnected() const { return m_view != nullptr; }

void BasePBView::Connect(CTTView* view, CRun* run)
{
    m_view = view;
    m_run = run;
    m_columns.clear();
    m_repairReported = false;
    m_walk = 0;
    if (m_view != nullptr)
        BuildColumnMap();
}

void BasePBView::BuildColumnMap()
{
    for (int i = 0; i < m_view->GetColumnCount(); ++i) {
        const CTTColumn* column = m_view->GetColumn(i);
        if (column != nullptr && m_columns.find(column->GetKey()) == m_columns.end())
            m_columns[column->GetKey()] = m_view->FindColumnIndex(column->GetKey());
    }
}

const CTTViewRow* BasePBView::GetFirstRow()
{
    m_walk = 0;
    return GetNextRow();
}

const CTTViewRow* BasePBView::GetNextRow()
{
    if (m_view == nullptr)
        return nullptr;
    const std::vector<CTTViewRow*>& rows = m_changedRowsOnly ? m_view->GetChangedRows() : m_view->GetOrderedRows();
    return m_walk < rows.size() ? rows[m_walk++] : nullptr;
}

const CTTViewCell* BasePBView::FindCell(const CTTViewRow& row, std::string_view key)
{
    const auto it = m_columns.find(key);
    if (it == m_columns.end()) {
        DebugPrint("Error: GetValue from unknown column %.*s in view %s\r\n", static_cast<int>(key.size()), key.data(),
                   m_view != nullptr ? m_view->GetName().c_str() : m_name.c_str());
        return nullptr;
    }
    return row.GetCell(it->second);
}

uint32_t BasePBView::GetValueUInt(const CTTViewRow& row, std::string_view key)
{
    const CTTViewCell* cell = FindCell(row, key);
    return cell != nullptr && IsNumberCell(*cell) ? cell->GetDWord() : 0;
}

int32_t BasePBView::GetValueInt(const CTTViewRow& row, std::string_view key)
{
    const CTTViewCell* cell = FindCell(row, key);
    return cell != nullptr && IsIntCell(*cell) ? static_cast<int32_t>(cell->GetDWord()) : 0;
}

double BasePBView::GetValueDouble(const CTTViewRow& row, std::string_view key)
{
    const CTTViewCell* cell = FindCell(row, key);
    return cell != nullptr && cell->GetType() == kCellMDouble ? cell->GetDouble() : 0.0;
}

int64_t BasePBView::GetValueInt64(const CTTViewRow& row, std::string_view key)
{
    const CTTViewCell* cell = FindCell(row, key);
    return cell != nullptr && IsTimeCell(*cell) ? cell->GetInt64() : 0;
}

const char* BasePBView::GetValueText(const CTTViewRow& row, std::string_view key)
{
    const CTTViewCell* cell = FindCell(row, key);
    return cell != nullptr ? cell->GetText() : nullptr;
}

std::unique_ptr<std::string> BasePBView::GetValueString(const CTTViewRow& row, std::string_view key)
{
    const char* text = GetValueText(row, key);
    if (text == nullptr)
        return nullptr;
    return std::make_unique<std::string>(ValidText(text, key));
}

uint32_t BasePBView::GetValueAttribute(const CTTViewRow& row, std::string_view key)
{
    const CTTViewCell* cell = FindCell(row, key);
    return cell != nullptr ? cell->GetAttribute() : 0;
}

std::pair<int32_t, int64_t> BasePBView::SplitLapsAndTime(int64_t value)
{
    const auto bits = static_cast<uint64_t>(value);
    return {static_cast<int16_t>(bits >> 48), static_cast<int64_t>(bits & 0xFFFFFFFFFFFFull)};
}

std::vector<uint8_t> BasePBView::Serialize(const RaveloViews::View& envelope)
{
    std::vector<uint8_t> bytes(envelope.ByteSizeLong());
    if (!bytes.empty())
        envelope.SerializeWithCachedSizesToArray(bytes.data());
    return bytes;
}

std::string BasePBView::ValidText(std::string text, std::string_view source)
{
    if (RepairUtf8(text) && !m_repairReported) {
        m_repairReported = true;
        DebugPrint("Warning: text of %.*s in view %s is not UTF-8; bad bytes sent as U+FFFD\r\n",
                   static_cast<int>(source.size()), source.data(), m_name.c_str());
    }
    return text;
}

void BasePBView::FillCompetitorInformation(const CTTViewRow& row, RaveloBaseMessages::CompetitorInformation* info,
                                           bool extra)
{
    const auto text = [&](const char* key, auto setter) {
        if (std::unique_ptr<std::string> value = GetValueString(row, key))
            (info->*setter)(value.release());
    };
    using Info = RaveloBaseMessages::CompetitorInformation;
    info->set_competitor_id(row.GetId());
    text("lgHeader_No", &Info::set_allocated_number);
    text("lgHeader_First_Name", &Info::set_allocated_first_name);
    text("lgHeader_Last_Name", &Info::set_allocated_last_name);
    text("lgHeader_Name", &Info::set_allocated_name);
    text("lgHeader_Class", &Info::set_allocated_class_);
    if (extra) {
        auto* more = new RaveloBaseMessages::CompetitorInformationExtra();
        info->set_allocated_extra_info(more);
        using Extra = RaveloBaseMessages::CompetitorInformationExtra;
        const auto moreText = [&](const char* key, auto setter) {
            if (std::unique_ptr<std::string> value = GetValueString(row, key))
                (more->*setter)(value.release());
        };
        more->set_points(GetValueDouble(row, "lgHeader_Points"));
        moreText("lgHeader_Comment", &Extra::set_allocated_comment);
        more->set_start_position(GetValueUInt(row, "lgHeader_Start_Pos"));
        moreText("lgHeader_Starting_Grid_Comment", &Extra::set_allocated_starting_grid_comment);
        more->set_is_hidden(GetValueUInt(row, "lgHeader_IsHidden") != 0);
        moreText("lgHeader_Status", &Extra::set_allocated_status);
    }
    const int fields = m_client != nullptr ? m_client->GetFieldCount(kCompetitorFields) : 0;
    for (int t = 0; t < fields; ++t) {
        const CBaseField* field = m_client->GetField(kCompetitorFields, static_cast<uint32_t>(t));
        RaveloBaseMessages::CompetitorAdditionalField* entry = info->add_additional_field();
        if (field != nullptr) {
            entry->set_internal_name(ValidText(field->m_secondText, "a field's internal name"));
            entry->set_name(ValidText(field->m_firstText, "a field's name"));
        }
        char key[255];
        std::snprintf(key, sizeof key, kAdditionalFieldKey, t);
        if (std::unique_ptr<std::string> value = GetValueString(row, key))
            entry->set_allocated_value(value.release());
    }
    text("lgHeader_Car_RegNumber", &Info::set_allocated_car_registration_number);
    text("lgHeader_Driver_RegNumber", &Info::set_allocated_driver_registration_number);
    text("lgHeader_Car_Transponders", &Info::set_allocated_transponders);
    text("lgHeader_Label", &Info::set_allocated_label);
    info->set_main_transponder(static_cast<uint32_t>(GetValueInt(row, "lgHeader_Main_Transponder")));
}

}  // namespace ravelo
