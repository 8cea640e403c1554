/*
 * Lists the flag periods of a run, each with its begin, end, duration and laps. RebuildRows pairs
 * a flag with the one that ends it, and the row copies what it needs from both before FillCells
 * turns it into cells. After Build, OnResultsChanged redoes the whole list and sends it to the
 * clients, using the stored flag count to pass over changes that do not concern flags.
 */
#include "server/views/FlagInfoView.h"

#include "framework/data/DataLanguageTexts.h"
#include "framework/views/TTViewCell.h"
#include "server/results/LapRow.h"
#include "server/results/ResultTable.h"
#include "server/views/ColumnTable.h"

namespace ravelo {

namespace {

// clang-format off
constexpr SColumn kFlagColumns[] = {
    {"lgHeader_Flag",       kCellString,  80,  0, true},
    {"lgHeader_Begin",      kCellZTLTime, 100, 1, true},
    {"lgHeader_End",        kCellZTLTime, 100, 1, true},
    {"lgHeader_TotalTm",    kCellZTLTime, 80,  1, true},
    {"lgHeader_LeadLap",    kCellDWord,   40,  1, true},
    {"lgHeader_TotalLaps",  kCellDWord,   40,  1, true},
    {"lgHeader_Deleted",    kCellInteger, 40,  0, false},
    {"lgHeader_RMFlags",    kCellDWord,   40,  0, false},
};
// clang-format on

constexpr uint32_t kSpecialExtra = 3;

}  // namespace

// --- Row ---------------------------------------------------------------------------------

CFlagInfoViewRow::CFlagInfoViewRow(const CLapRow& flag, const CLapRow* end)
    : CBaseViewRow(flag.GetPassingId()),
      m_status(flag.GetStatus()),
      m_lap(flag.GetLeaderLap()),
      m_begin(flag.GetTimeOfDay()),
      m_ended(end != nullptr)
{
    // Without an end only m_ended is set here, so the end values must be read only after checking
    // it, as FillCells does.
    if (end != nullptr) {
        m_endLap = end->GetLeaderLap();
        m_end = end->GetTimeOfDay();
    }
}

std::string CFlagInfoViewRow::GetFlagKindName(uint32_t kind)
{
    static constexpr const char* kKeys[] = {"lgLabel_Normal_Flag", "lglabel_White_Flag", "lgLabel_Finish_Flag",
                                            "lgLabel_Extra_Flag"};
    // Only the low byte selects the name; 0 to 3 index the table and anything above gives the
    // unknown text.
    const uint32_t k = kind & 0xFF;
    return TranslateDataText(k < std::size(kKeys) ? kKeys[k] : "lgText_Unknown");
}

void CFlagInfoViewRow::FillCells(CBaseDataCommInterface&)
{
    Clear();
    // Bits 19 to 21 hold the special kind and bits 16 to 18 the flag type. A status of 0x100000
    // gives special 2 and so the finish flag name; 0x30000 gives special 0 and is named by type 3.
    const uint32_t special = (m_status >> 19) & 7u;
    const uint32_t type = (m_status >> 16) & 7u;
    WriteStringCell(special >= 1 && special <= 3 ? GetFlagKindName(special) : GetFlagName(type), 0);
    WriteTimeCell(m_begin, 0, kDefaultDecimals);
    WriteTimeCell(m_ended ? m_end : CLapRow::kNoTime, 0, kDefaultDecimals);
    WriteTimeCell(m_ended ? m_end - m_begin : CLapRow::kNoTime, 0, kDefaultDecimals);
    WriteIntegerCell(m_lap, 0);
    // A flag from leader lap 12 to 15 shows 3; one still open holds -1 and shows "-".
    WriteIntegerCell(m_ended ? static_cast<int32_t>(m_endLap) - m_lap : -1, 0, m_ended ? nullptr : "-");
    WriteIntegerCell(static_cast<int32_t>(m_status & CLapRow::kStatusDeleted), 0);
    WriteDWordCell(m_status, 0);
}

// --- View --------------------------------------------------------------------------------

bool CFlagInfoView::Build()
{
    if (!CBaseResultView::Build())
        return false;
    AddColumns(*this, kFlagColumns);
    if (!m_table->IsBuilding())
        RebuildRows();
    m_flagCount = m_table->GetFlagRows().size();
    return true;
}

void CFlagInfoView::OnResultsChanged(int action, CResultsSubject*, int, int)
{
    const size_t count = m_table->GetFlagRows().size();
    // The count alone would miss a change that leaves the number of flags the same, so action 2
    // goes through regardless.
    if (count == m_flagCount && action != 2)
        return;
    RebuildRows();
    // Also no row at all: the client drops what it held.
    SendToClients(CreateRowsMessage(kRowsAll, AllRows(), nullptr));
    m_flagCount = count;
}

void CFlagInfoView::RebuildRows()
{
    DeleteAllRows();
    const auto& flags = m_table->GetFlagRows();
    for (size_t i = 0; i < flags.size(); ++i) {
        const CLapRow& flag = *flags[i];
        // Such a flag gets no row of its own but can still end an earlier one, since the search
        // below does not skip it.
        if (flag.GetSpecial() == kSpecialExtra)
            continue;
        const CLapRow* end = nullptr;
        // Deleted flags end nothing, though they keep their own row. With A, B (deleted) and C,
        // both A and B end at C, and C stays open.
        for (size_t j = i + 1; j < flags.size() && end == nullptr; ++j)
            if ((flags[j]->GetStatus() & CLapRow::kStatusDeleted) == 0)
                end = flags[j].get();
        auto row = std::make_unique<CFlagInfoViewRow>(flag, end);
        row->FillCells(m_data);
        AddRow(std::move(row));
    }
}

}  // namespace ravelo
