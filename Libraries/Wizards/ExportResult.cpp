/*
 * Writes a results list to a file in the format its name asks for, under headings taken from the
 * run or merge. Export is the path through it: unless the current columns are wanted, it puts the
 * list's columns aside, shows the set FixedColumns picks, writes, and restores them. The list
 * control is the state at stake, since it is altered in place while the export runs. The writer
 * choice, the headings and the writing itself are free functions that need no CExportResult, so
 * other exports can use them with their own list.
 */
#include "Libraries/Wizards/ExportResult.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "console/controls/ControlsLanguageTexts.h"
#include "console/widgets/RMListCtrl.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseMerge.h"
#include "framework/data/BaseRun.h"
#include "framework/data/BaseTrack.h"
#include "framework/views/RMComm.h"

namespace ravelo {

namespace {

std::string Lower(std::string text)
{
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which
    // bytes of non-ASCII names can be where char is signed.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The final extension of the path's file name, lower-cased with its dot; empty when it has none.
std::string FinalExtension(const std::string& path)
{
    // The folder is cut off first so that a dot in it is not taken for an extension: "/cup.2/list"
    // yields an empty string, "/cup.2/list.a.CSV" yields ".csv".
    const size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : Lower(name.substr(dot));
}

// A column of a fixed set: shown always, only with the class or points option, or once per run of
// the merge with the run's number.
enum class EShown { kAlways, kClass, kPoints, kPerRun };
// For a kPerRun row the key is only a stem; FixedColumns appends the run's number to it. Row order
// in the tables below is the order in which the columns are shown.
struct SFixedColumn {
    const char* key;
    EShown shown;
};

constexpr SFixedColumn kRaceColumns[] = {
    {"lgHeader_Pos", EShown::kAlways},
    {"lgHeader_PosInClass", EShown::kClass},
    {"lgHeader_No", EShown::kAlways},
    {"lgHeader_Name", EShown::kAlways},
    {"lgHeader_Class", EShown::kClass},
    {"lgHeader_Laps", EShown::kAlways},
    {"lgHeader_TotalTm", EShown::kAlways},
    {"lgHeader_Diff", EShown::kAlways},
    {"lgHeader_Gap", EShown::kAlways},
    {"lgHeader_AvgSpeed", EShown::kAlways},
    {"lgHeader_BestTm", EShown::kAlways},
    {"lgHeader_BestSpd", EShown::kAlways},
    {"lgHeader_In_Lap", EShown::kAlways},
    {"lgHeader_Car_RegNumber", EShown::kAlways},
    {"lgHeader_CarAdditional0", EShown::kAlways},
    {"lgHeader_CarAdditional1", EShown::kAlways},
    {"lgHeader_Points", EShown::kPoints},
};
// Serves every run whose type is not race, not only qualifying.
constexpr SFixedColumn kQualifyColumns[] = {
    {"lgHeader_Pos", EShown::kAlways},
    {"lgHeader_PosInClass", EShown::kClass},
    {"lgHeader_No", EShown::kAlways},
    {"lgHeader_Name", EShown::kAlways},
    {"lgHeader_Class", EShown::kClass},
    {"lgHeader_BestTm", EShown::kAlways},
    {"lgHeader_BestSpd", EShown::kAlways},
    {"lgHeader_In_Lap", EShown::kAlways},
    {"lgHeader_Diff", EShown::kAlways},
    {"lgHeader_Gap", EShown::kAlways},
    {"lgHeader_2nd_Best", EShown::kAlways},
    {"lgHeader_2nd_Spd", EShown::kAlways},
    {"lgHeader_2nd_Lap", EShown::kAlways},
    {"lgHeader_Car_RegNumber", EShown::kAlways},
    {"lgHeader_CarAdditional0", EShown::kAlways},
    {"lgHeader_CarAdditional1", EShown::kAlways},
    {"lgHeader_Points", EShown::kPoints},
};
// The two kPerRun rows must stay adjacent: they repeat as a pair for each run, and a row between
// them would split them into two separate groups.
constexpr SFixedColumn kBestLapMergeColumns[] = {
    {"lgHeader_Pos", EShown::kAlways},
    {"lgHeader_No", EShown::kAlways},
    {"lgHeader_Name", EShown::kAlways},
    {"lgHeader_Class", EShown::kClass},
    {"lgHeader_OverallBestTime", EShown::kAlways},
    {"lgHeader_InSession", EShown::kAlways},
    {"lgHeader_RunNameBest", EShown::kPerRun},
    {"lgHeader_RunName2nd", EShown::kPerRun},
    {"lgHeader_Car_RegNumber", EShown::kAlways},
    {"lgHeader_CarAdditional0", EShown::kAlways},
    {"lgHeader_CarAdditional1", EShown::kAlways},
    {"lgHeader_Points", EShown::kPoints},
};
constexpr SFixedColumn kLapsMergeColumns[] = {
    {"lgHeader_Pos", EShown::kAlways},
    {"lgHeader_No", EShown::kAlways},
    {"lgHeader_Name", EShown::kAlways},
    {"lgHeader_Class", EShown::kClass},
    {"lgHeader_Laps", EShown::kAlways},
    {"lgHeader_TotalTm", EShown::kAlways},
    {"lgHeader_InSession", EShown::kAlways},
    {"lgHeader_RunName", EShown::kPerRun},
    {"lgHeader_Car_RegNumber", EShown::kAlways},
    {"lgHeader_CarAdditional0", EShown::kAlways},
    {"lgHeader_CarAdditional1", EShown::kAlways},
    {"lgHeader_Points", EShown::kPoints},
};
// The total is part of the result here and is shown always, while the last column still depends on
// the points option.
constexpr SFixedColumn kPointsMergeColumns[] = {
    {"lgHeader_Pos", EShown::kAlways},
    {"lgHeader_No", EShown::kAlways},
    {"lgHeader_Name", EShown::kAlways},
    {"lgHeader_Class", EShown::kClass},
    {"lgHeader_TotalPoints", EShown::kAlways},
    {"lgHeader_RunName", EShown::kPerRun},
    {"lgHeader_Car_RegNumber", EShown::kAlways},
    {"lgHeader_CarAdditional0", EShown::kAlways},
    {"lgHeader_CarAdditional1", EShown::kAlways},
    {"lgHeader_Points", EShown::kPoints},
};

}  // namespace

// HTML is the fallback for a missing or unknown extension, and also for ".xml" when the caller
// does not offer XML. Case does not matter, so "Heat.CSV" selects CSV.
EExportWriter ExportWriterOf(const std::string& path, bool xmlOffered)
{
    const std::string extension = FinalExtension(path);
    if (extension == ".csv")
        return EExportWriter::kCsv;
    if (extension == ".txt")
        return EExportWriter::kText;
    if (xmlOffered && extension == ".xml")
        return EExportWriter::kXml;
    return EExportWriter::kHtml;
}

std::string WithExportExtension(const std::string& path, const std::string& extension)
{
    // The extension must come with its dot. With ".csv", "Heat.CSV" is kept as it is, while
    // "Heat.1" becomes "Heat.1.csv", because a different ending is extended and not replaced.
    return FinalExtension(path) == Lower(extension) ? path : path + extension;
}

// Parts that cannot be found stay empty but their separators remain, so the callers get three
// strings even for a null comm or an unknown id. With event "Cup", parent "Season", track "North"
// and run "Heat 1", the second is "Season North" and the third ends in "Cup - Heat 1".
SExportHeadings ExportHeadings(CRMComm* comm, uint32_t ownerId, const std::string& titleKey)
{
    std::string name;
    std::string event;
    std::string parent;
    std::string track;
    // Uses comm unchecked, so it may be called only from the branches below that have tested it.
    const auto fill = [&](CBaseEvent* owner, CBaseTrack* ownerTrack) {
        if (owner != nullptr) {
            event = owner->m_name;
            // An event that is its own parent gives no parent name, which keeps its name from
            // appearing twice.
            if (CBaseEvent* up = comm->GetEvent(owner->m_parentId); up != nullptr && up != owner)
                parent = up->m_name;
        }
        if (ownerTrack != nullptr)
            track = ownerTrack->m_name;
    };
    if (comm != nullptr && (ownerId & CExportResult::kRunBit) != 0) {
        if (CBaseRun* run = comm->GetRun(ownerId)) {
            name = run->m_name;
            fill(comm->GetEvent(run->m_eventId), run->GetTrack());
        }
    } else if (comm != nullptr && (ownerId & CExportResult::kMergeBit) != 0) {
        if (CBaseMerge* merge = comm->GetMerge(ownerId)) {
            name = merge->m_name;
            fill(comm->GetEvent(merge->m_eventId), merge->GetTrack());
        }
    }
    const std::string resultsOf = TranslateKey("lgHeader_Results_of");
    return {TranslateKey(titleKey) + " " + event + " " + name, parent + " " + track,
            resultsOf + " " + event + " - " + name};
}

// Footer and headings reach only the HTML writer; the other formats ignore them. The result is the
// list's own success flag.
bool WriteListAs(CZTLListCtrl& list, EExportWriter writer, const std::string& path, const std::string& footer,
                 const SExportHeadings& headings)
{
    switch (writer) {
    case EExportWriter::kCsv:
        return list.WriteCsv(path);
    case EExportWriter::kText:
        return list.ExportText(path);
    case EExportWriter::kXml:
        return list.ExportXml(path);
    case EExportWriter::kHtml:
        break;
    }
    return list.ExportHtml(footer, path, headings.title, headings.big, headings.small);
}

// The result is empty when there is no comm, when the run or merge is not found, or when a merge
// is of none of the three kinds, since count then stays 0.
std::vector<std::string> CExportResult::FixedColumns() const
{
    std::vector<std::string> keys;
    if (m_pComm == nullptr)
        return keys;
    const SFixedColumn* first = nullptr;
    size_t count = 0;
    int runs = 0;
    // Taking the table by reference to its array type keeps its length, so std::size works; a
    // plain pointer parameter would lose it.
    const auto take = [&](const auto& table) {
        first = table;
        count = std::size(table);
    };
    if ((m_id & kRunBit) != 0) {
        const CBaseRun* run = m_pComm->GetRun(m_id);
        if (run == nullptr)
            return keys;
        if (run->GetType() == CBaseRun::kTypeRace)
            take(kRaceColumns);
        else
            take(kQualifyColumns);
    } else if ((m_id & kMergeBit) != 0) {
        const CBaseMerge* merge = m_pComm->GetMerge(m_id);
        if (merge == nullptr)
            return keys;
        runs = merge->GetRunCount();
        if (merge->m_kind == CBaseMerge::kKindPractice)
            take(kBestLapMergeColumns);
        else if (merge->m_kind == CBaseMerge::kKindRace)
            take(kLapsMergeColumns);
        else if (merge->m_kind == CBaseMerge::kKindPoints)
            take(kPointsMergeColumns);
    }
    for (size_t i = 0; i < count; ++i) {
        const SFixedColumn& column = first[i];
        if (column.shown == EShown::kPerRun) {
            // The per-run keys stand together in the table and repeat as one group per run.
            size_t last = i;
            while (last + 1 < count && first[last + 1].shown == EShown::kPerRun)
                ++last;
            // Runs are the outer loop, so each run's columns stay together. For a practice merge
            // of two runs this gives lgHeader_RunNameBest1, lgHeader_RunName2nd1,
            // lgHeader_RunNameBest2, lgHeader_RunName2nd2. A merge without runs gets none.
            for (int n = 1; n <= runs; ++n)
                for (size_t k = i; k <= last; ++k)
                    keys.push_back(first[k].key + std::to_string(n));
            // Skips the rows just handled; otherwise the second key of the pair would start a
            // group of its own and appear twice per run.
            i = last;
        } else if (column.shown == EShown::kAlways || (column.shown == EShown::kClass && m_showClass) ||
                   (column.shown == EShown::kPoints && m_showPoints)) {
            keys.emplace_back(column.key);
        }
    }
    return keys;
}

// Returns 1 when the file was written and 0 when there is no list or the writer failed.
int CExportResult::Export()
{
    if (m_pList == nullptr)
        return 0;
    if (!m_currentColumns) {
        // Both saves must come before the columns are deleted, as they are what the list is
        // rebuilt from at the end.
        m_pList->SaveColumnSettings(kTempColumns);
        m_pList->SaveColumnOrderAndWidth(kTempColumns);
        m_pList->DeleteAllColumns();
        for (const std::string& key : FixedColumns())
            m_pList->ShowViewColumn(key);
    }
    // The outcome is kept and not returned at once, so that the columns are restored after a
    // failed write too.
    const bool written = WriteListAs(*m_pList, ExportWriterOf(m_fileName, true), m_fileName, std::string(),
                                     ExportHeadings(m_pComm, m_id, "lgHeader_Results_of"));
    // Tests the same flag as above, so the temporary settings are loaded only when this call has
    // saved them.
    if (!m_currentColumns) {
        m_pList->DeleteAllColumns();
        m_pList->LoadColumnSettings(kTempColumns);
        m_pList->LoadColumnOrderAndWidth(kTempColumns);
    }
    return written ? 1 : 0;
}

}  // namespace ravelo
