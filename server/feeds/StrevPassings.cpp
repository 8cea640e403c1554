/*
 * Turns row notifications of the followed run's lap view into record texts. An added row goes
 * through WriteRecordJ, and its record is handed to the race and qualifying writer, which decides
 * when it leaves; a correction record goes straight to the stream. The row key links separate
 * notifications: m_waiting remembers added rows that had no competitor, and m_corrections
 * remembers what was last reported for a row. Both belong to one run and are emptied when it is
 * left or its view is cleared.
 */
#include "server/feeds/StrevPassings.h"

#include "framework/kernel/TimeTexts.h"
#include "framework/views/RMComm.h"
#include "server/feeds/OutputStreamStrevon.h"
#include "server/feeds/StrevRaceQual.h"
#include "server/feeds/StrevRecord.h"

namespace ravelo {

namespace {

constexpr uint32_t kNoId = 0xFFFFFFFF;
constexpr uint32_t kChanged = 2;
// Compared with a three-bit number taken from the row's flags: flags 0x100000 shifted right by 19
// give 2, which is a finish passing.
constexpr uint32_t kSpecialFinish = 2;

bool IsManualOrPhotocell(const CRMLapViewRow& row) { return row.IsManual() || row.IsPhotocell(); }

// Bits 19 to 21: the special flag at the passing.
bool IsFinishPassing(const CRMLapViewRow& row) { return ((row.m_flags >> 19) & 7u) == kSpecialFinish; }

// The passing's time offset carries the finish correction (µs).
int32_t Correction(const CRMLapViewRow& row) { return static_cast<int32_t>(row.m_marker); }

}  // namespace

CStrevPassings::CStrevPassings(CRMComm& comm, CStrevRaceQual& raceQual)
    : m_comm(comm), m_raceQual(raceQual), m_stream(raceQual.GetStream())
{
}

CStrevPassings::~CStrevPassings() { CloseRun(); }

void CStrevPassings::OpenRun(uint32_t runId)
{
    RAVELO_CHECK_THREAD(m_thread);
    // Tested before CloseRun, so a call with -1 leaves the present run attached and its state
    // untouched.
    if (runId == kNoId)
        return;
    CloseRun();
    m_lapView = m_comm.GetLapView(runId);
    AttachLapView(m_lapView);
}

void CStrevPassings::CloseRun()
{
    RAVELO_CHECK_THREAD(m_thread);
    // A lap view deleted by the client has left the subjects already.
    if (m_lapView != nullptr && IsAttachedTo(m_lapView))
        DetachLapView(m_lapView);
    m_lapView = nullptr;
    m_waiting.clear();
    // If these were kept, an equal correction under the same row key in the next run would be
    // taken as reported already.
    m_corrections.clear();
}

std::string CStrevPassings::WriteRecordJ(const CRMLapViewRow& row)
{
    if (row.GetKind() == CRMLapViewRow::kKindTransponder || (IsManualOrPhotocell(row) && row.m_competitorId != kNoId)) {
        CStrevRecord record(m_stream, "J");
        record.Text(m_raceQual.NumberText(row.m_competitorId));
        return record.Time(row.m_lapTime, true).Time(row.m_elapsedTime, true).Line();
    }
    // Other kinds of passing also end here, but are not remembered, so a later change gives them
    // no "$J".
    if (IsManualOrPhotocell(row))
        m_waiting.insert(row.m_key);
    return {};
}

std::string CStrevPassings::WriteRecordCOR(const CRMLapViewRow& row)
{
    // Stores the value of a row seen for the first time. For one row, corrections of 12000, 12000
    // and -5000 give a record, "" and a record again.
    const auto [it, added] = m_corrections.try_emplace(row.m_key, Correction(row));
    if (!added) {
        if (it->second == Correction(row))
            return {};
        it->second = Correction(row);
    }
    char correction[40];
    FormatTimeDiff(correction, sizeof correction, Correction(row), true, false, 3);
    const std::string number = m_raceQual.NumberText(row.m_competitorId);
    CStrevRecord record(m_stream, "COR");
    record.Text(number).Text(number).Number(row.m_lapCount).Time(row.m_elapsedTime, true);
    return record.Text(correction).Line();
}

void CStrevPassings::OnRowsAdded(CRMLapView&, const std::vector<CRMLapViewRow*>& rows)
{
    RAVELO_CHECK_THREAD(m_thread);
    for (const CRMLapViewRow* row : rows) {
        std::string record = WriteRecordJ(*row);
        if (!record.empty())
            m_raceQual.QueueSendNow(row->m_competitorId, std::move(record));
    }
}

void CStrevPassings::OnRowsChanged(CRMLapView&, const std::vector<CRMLapViewRow*>& rows)
{
    RAVELO_CHECK_THREAD(m_thread);
    for (const CRMLapViewRow* row : rows) {
        if (IsManualOrPhotocell(*row)) {
            // The order of the two tests matters: a row still without competitor keeps its key,
            // while a row that has one loses it here, so further changes of that row give no
            // second "$J".
            if (row->m_competitorId == kNoId || m_waiting.erase(row->m_key) == 0)
                continue;
            std::string record = WriteRecordJ(*row);
            if (!record.empty())
                m_raceQual.QueueSendNow(row->m_competitorId, std::move(record));
        } else if (Correction(*row) != 0 && IsFinishPassing(*row) && m_stream.GetCorEnable() != 0) {
            const std::string record = WriteRecordCOR(*row);
            if (!record.empty())
                m_stream.Send(kChanged, record);
        }
    }
}

// Only the waiting keys are dropped; the stored corrections stay until the view is cleared or the
// run is closed.
void CStrevPassings::OnRowsRemoved(CRMLapView&, const std::vector<CRMLapViewRow*>& rows)
{
    for (const CRMLapViewRow* row : rows)
        m_waiting.erase(row->m_key);
}

// Unlike CloseRun this keeps the view attached, so rows added afterwards are reported.
void CStrevPassings::OnLapViewCleared(CRMLapView&)
{
    m_waiting.clear();
    m_corrections.clear();
}

}  // namespace ravelo
