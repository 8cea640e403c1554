/*
 * Reads rows of a connected view by column key and copies them into protobuf messages for the app
 * feed. Connect builds the key-to-index map, the row walk hands out rows, and the typed getters go
 * through FindCell and give a default when a column, cell or cell type does not fit. The Fill
 * methods are assembled from those getters, and derived builders call them from Build before
 * passing the finished envelope to Serialize. Texts go through ValidText on the way into a
 * message. The walk position and the column map are per-builder state, so a builder must be
 * connected before its rows are read.
 */
#include "Libraries/DistributionPage/AppFeed/BasePBView.h"

#include <atomic>
#include <cstdio>

#include "Libraries/DistributionPage/AppFeed/AppFeedLanguageTexts.h"
#include "framework/data/BaseField.h"
#include "framework/data/BaseSection.h"
#include "framework/data/BaseTrack.h"
#include "framework/data/Run.h"
#include "framework/kernel/DebugPrint.h"
#include "framework/kernel/Utf.h"
#include "framework/views/RMComm.h"
#include "framework/views/TTColumn.h"
#include "framework/views/TTView.h"
#include "framework/views/TTViewCell.h"
#include "framework/views/TTViewRow.h"

namespace ravelo {

namespace {

// Shared by all builders of the process. Relaxed order is enough because it is only a tally and
// guards no other data.
std::atomic<uint64_t> g_serialisedMessages{0};

// The field type passed to GetFieldCount and GetField for competitor fields, beside 1 for events
// and 2 for runs.
constexpr uint32_t kCompetitorFields = 3;

using Row = RaveloViewResults::ResultViewRow;

// Either bit is enough: FillSectionList tests the mask for non-zero, not for equality.
constexpr uint8_t kSpeedSection = CBaseSection::kFlagSpeedTrap | CBaseSection::kFlagWithTrack;

// "%s_%d" of the prefix and the number, as every numbered column key is made.
std::string NumberedKey(const char* prefix, int number)
{
    // The key is cut at 127 characters. The prefix "lgHeader_Sec" with number 3 gives
    // "lgHeader_Sec_3".
    char key[128];
    std::snprintf(key, sizeof key, "%s_%d", prefix, number);
    return key;
}

bool IsNumberCell(const CTTViewCell& cell) { return cell.GetType() == kCellDWord || cell.GetType() == kCellInteger; }

// Wider than IsNumberCell: dates and transponders also pass, so GetValueInt can read cells for
// which GetValueUInt answers 0.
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
        // The static initialiser runs this once, when the first builder is constructed; a version
        // mismatch ends the program here.
        GOOGLE_PROTOBUF_VERIFY_VERSION;
        return true;
    }();
    (void)verified;
}

BasePBView::~BasePBView() = default;

std::vector<uint8_t> BasePBView::Build() { return {}; }

std::vector<uint8_t> BasePBView::BuildDelete() { return {}; }

bool BasePBView::IsConnected() const { return m_view != nullptr; }

// Everything tied to the former view starts over, including the repair flag, so a new connection
// can log its first bad text again. The choice between changed and all rows is kept.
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

// The first column with a key wins and later duplicates are skipped. The stored number is what
// FindColumnIndex answers for the key, not the loop position, and FindCell hands it to GetCell.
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

// Only the position is remembered; the list is fetched again on each call. Switching
// SetChangedRowsOnly, or changing the view's rows, in the middle of a walk would apply the old
// position to a different list, so start again with GetFirstRow.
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
        // A string_view need not end in a null character, hence the explicit length for the key.
        DebugPrint("Error: GetValue from unknown column %.*s in view %s\r\n", static_cast<int>(key.size()), key.data(),
                   m_view != nullptr ? m_view->GetName().c_str() : m_name.c_str());
        return nullptr;
    }
    return row.GetCell(it->second);
}

// A cell of another type also gives 0, without a report, so a 0 here can mean a real zero, a
// missing cell or a type mismatch.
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

// Accepts time cells only; an integer or date cell reads as 0 even if it holds a value.
int64_t BasePBView::GetValueInt64(const CTTViewRow& row, std::string_view key)
{
    const CTTViewCell* cell = FindCell(row, key);
    return cell != nullptr && IsTimeCell(*cell) ? cell->GetInt64() : 0;
}

// Works for every cell type, since it takes the display text. The pointer belongs to the view's
// data, so copy the text if it must outlive a change of the view.
const char* BasePBView::GetValueText(const CTTViewRow& row, std::string_view key)
{
    const CTTViewCell* cell = FindCell(row, key);
    return cell != nullptr ? cell->GetText() : nullptr;
}

// Null means there was no text at all, while an empty display text gives an empty string; the Fill
// methods leave the message field unset only for null.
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
    // The int16_t cast brings back the sign of the laps. 0x00020000000003E8 gives 2 laps and time
    // 1000; 0xFFFF000000000064 gives -1 lap and time 100.
    return {static_cast<int16_t>(bits >> 48), static_cast<int64_t>(bits & 0xFFFFFFFFFFFFull)};
}

std::vector<uint8_t> BasePBView::Serialize(const RaveloViews::View& envelope)
{
    g_serialisedMessages.fetch_add(1, std::memory_order_relaxed);
    // ByteSizeLong also caches the sizes that SerializeWithCachedSizesToArray relies on, so the
    // envelope must not change between the two calls. An envelope with nothing set has size 0 and
    // gives an empty vector.
    std::vector<uint8_t> bytes(envelope.ByteSizeLong());
    if (!bytes.empty())
        envelope.SerializeWithCachedSizesToArray(bytes.data());
    return bytes;
}

uint64_t BasePBView::SerialisedMessages() { return g_serialisedMessages.load(std::memory_order_relaxed); }

std::string BasePBView::ValidText(std::string text, std::string_view source)
{
    // The repair stands first in the condition on purpose: it must run for every text, while the
    // flag only limits the logging. With the operands swapped, texts after the first bad one would
    // go out unrepaired.
    if (RepairUtf8(text) && !m_repairReported) {
        m_repairReported = true;
        char line[512];
        std::snprintf(line, sizeof line, "Warning: text of %.*s in view %s is not UTF-8; bad bytes sent as U+FFFD",
                      static_cast<int>(source.size()), source.data(), m_name.c_str());
        // The operator sees it in the log; a builder without a client has only the debug output.
        if (m_client != nullptr)
            m_client->WriteLog(kLogCategory, line, kLogPriorityError, 0);
        else
            DebugPrint("%s\r\n", line);
    }
    return text;
}

// The set_allocated setters take ownership, so each text is released from its unique_ptr straight
// into the message without a second copy. A null text skips the setter.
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
        // The message owns the block from here on; the pointer stays valid for filling it below.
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
        // Added before the field is checked, so that entry t always stands for field t, even when
        // the field is null or its cell has no text.
        RaveloBaseMessages::CompetitorAdditionalField* entry = info->add_additional_field();
        if (field != nullptr) {
            entry->set_internal_name(ValidText(field->m_secondText, "a field's internal name"));
            entry->set_name(ValidText(field->m_firstText, "a field's name"));
        }
        char key[255];
        // Field index 2 reads the column "lgHeader_CarAdditional2".
        std::snprintf(key, sizeof key, kAdditionalFieldKey, t);
        if (std::unique_ptr<std::string> value = GetValueString(row, key))
            entry->set_allocated_value(value.release());
    }
    text("lgHeader_Car_RegNumber", &Info::set_allocated_car_registration_number);
    text("lgHeader_Driver_RegNumber", &Info::set_allocated_driver_registration_number);
    text("lgHeader_Car_Transponders", &Info::set_allocated_transponders);
    text("lgHeader_Label", &Info::set_allocated_label);
    // Read as signed because only GetValueInt accepts transponder cells; the cast back restores
    // numbers above 2147483647.
    info->set_main_transponder(static_cast<uint32_t>(GetValueInt(row, "lgHeader_Main_Transponder")));
}

void BasePBView::FillAdditionalFields(const CTTViewRow& row, uint32_t type,
                                      google::protobuf::RepeatedPtrField<std::string>* out)
{
    const int fields = m_client != nullptr ? m_client->GetFieldCount(type) : 0;
    for (int t = 0; t < fields; ++t) {
        const CBaseField* field = m_client->GetField(type, static_cast<uint32_t>(t));
        // Here the column key is the field's second text. The map is asked first because a field
        // without a column is normal for these lists, and GetValueString would report it as an
        // error.
        if (field == nullptr || m_columns.find(field->m_secondText) == m_columns.end())
            continue;
        std::unique_ptr<std::string> value = GetValueString(row, field->m_secondText);
        // Skipped texts leave no gap, so positions in the output do not match field indexes: with
        // fields A, B and C and an empty B, the result holds the texts of A and C.
        if (value != nullptr && !value->empty())
            out->Add(std::move(*value));
    }
}

// Independent of the changed-rows choice; without a view the list is empty.
std::vector<uint32_t> BasePBView::RemovedRowIds() const
{
    std::vector<uint32_t> ids;
    if (m_view != nullptr)
        for (const auto& row : m_view->GetRemovedRows())
            ids.push_back(row->GetId());
    return ids;
}

RaveloBaseEnums::TimeIndicator BasePBView::TimeIndicatorOf(uint32_t attribute)
{
    switch (attribute) {
    case kAttributePersonalBest:
        return RaveloBaseEnums::TEI_PERSONAL_BEST;
    case kAttributeOverallBest:
        return RaveloBaseEnums::TEI_OVERALL_BEST;
    case kAttributeBetter:
        return RaveloBaseEnums::TEI_BETTER;
    // The worse attribute (6) lands here too, so it reaches the app as no indicator.
    default:
        return RaveloBaseEnums::TEI_NONE;
    }
}

void BasePBView::FillBestTimes(const CTTViewRow& row, Row* out)
{
    // Asking for the mutable block creates it, so the row carries one even when every value reads
    // as zero.
    RaveloBaseMessages::BestTimes* best = out->mutable_best_times();
    best->set_best_lap_time(GetValueInt64(row, "lgHeader_BestTm"));
    best->set_best_speed(GetValueDouble(row, "lgHeader_BestSpd"));
    best->set_best_in_lap(GetValueInt(row, "lgHeader_In_Lap"));
    best->set_best_time_of_day(GetValueInt64(row, "lgHeader_BestTOD"));
    best->set_second_best_time(GetValueInt64(row, "lgHeader_2nd_Best"));
    best->set_second_best_speed(GetValueDouble(row, "lgHeader_2nd_Spd"));
    best->set_second_best_in_lap(GetValueInt(row, "lgHeader_2nd_Lap"));
}

void BasePBView::FillPitInfo(const CTTViewRow& row, Row* out)
{
    // Present for each row handed in, like the best times; a driver who has not stopped still gets
    // a block with its defaults.
    RaveloBaseMessages::PitInfo* pit = out->mutable_pit_info();
    pit->set_no_pits_stops(GetValueUInt(row, "lgHeader_NoPitsStops"));
    pit->set_last_pit_lap(GetValueInt(row, "lgHeader_LastPitLap"));
    pit->set_laps_since_pit(GetValueInt(row, "lgHeader_SincePit"));
    pit->set_stint_time(GetValueInt64(row, "lgHeader_StintTime"));
    pit->set_total_stint_time(GetValueInt64(row, "lgHeader_TotalStintTime"));
}

void BasePBView::FillDriverInfo(const CTTViewRow& row, Row* out)
{
    const std::string driver = ValidText(TranslateAppFeedText("lgHeader_Driver"), "the driver text");
    // The entry count is fixed, whatever the row holds. Names count from 1 and column keys from 0:
    // with the text "Driver", the first entry is "Driver 1" and reads "lgHeader_Driver_BestTm_0".
    for (int i = 0; i < kDriverEntries; ++i) {
        RaveloBaseMessages::DriverInfo* entry = out->add_driver_info();
        char name[128];
        std::snprintf(name, sizeof name, "%s %d", driver.c_str(), i + 1);
        // Checked a second time because the cut at 127 bytes may split a multi-byte character of
        // an already valid text.
        entry->set_name(ValidText(name, "a driver's name"));
        entry->set_best_lap_time(GetValueInt64(row, NumberedKey("lgHeader_Driver_BestTm", i)));
        entry->set_best_in_lap(GetValueInt(row, NumberedKey("lgHeader_Driver_Best_In_Lap", i)));
        entry->set_laps(GetValueInt(row, NumberedKey("lgHeader_Driver_Laps", i)));
    }
}

void BasePBView::FillSections(const CTTViewRow& row, Row* out)
{
    // Best sections differ only in the key prefix, so both lists have the same sections in the
    // same order.
    FillSectionList(row, "lgHeader_Sec", out->mutable_section());
}

void BasePBView::FillBestSections(const CTTViewRow& row, Row* out)
{
    FillSectionList(row, "lgHeader_SecBest", out->mutable_best_section());
}

void BasePBView::FillSectionList(const CTTViewRow& row, const char* prefix,
                                 google::protobuf::RepeatedPtrField<RaveloBaseMessages::Section>* list)
{
    // Sections come from the run's track, not from the view's columns, so a builder connected
    // without a run leaves the list empty.
    CBaseTrack* track = GetRun() != nullptr ? GetRun()->GetTrack() : nullptr;
    if (track == nullptr)
        return;
    // The track itself holds the position of this walk, so nothing inside the loop may start
    // another section walk on it.
    for (CBaseSection* section = track->GetFirstSection(); section != nullptr; section = track->GetNextSection()) {
        RaveloBaseMessages::Section* entry = list->Add();
        char name[128];
        std::snprintf(name, sizeof name, "%s", section->m_shortName.c_str());
        entry->set_name(ValidText(name, "a section's short name"));
        // Keyed by the section's own order number, not by its place in the walk: order 3 reads
        // "lgHeader_Sec_3" or "lgHeader_SecBest_3".
        const std::string key = NumberedKey(prefix, section->m_order);
        if ((section->m_flags & kSpeedSection) != 0)
            entry->set_speed(GetValueDouble(row, key));
        else
            entry->set_time(GetValueInt64(row, key));
        // The indicator comes from the attribute of the same cell that supplied the time or speed.
        entry->set_section_indicator(TimeIndicatorOf(GetValueAttribute(row, key)));
    }
}

}  // namespace ravelo
