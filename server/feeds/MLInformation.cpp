/*
 * Keeps the last flag, leader and version bodies and compares each reported view row with what was
 * sent before, so a record goes out on a change and can be repeated word for word later. OpenRun
 * attaches the view, OnViewOpened resolves its columns, and OnViewUpdate hands the reported rows
 * to OnRow. OnTimer takes the repeats from the kept bodies but builds the heartbeat afresh from
 * the view's first row. Columns have to be resolved before a row is read, because cells are
 * fetched through the stored indexes.
 */
#include "server/feeds/MLInformation.h"

#include "framework/data/BaseRun.h"
#include "framework/kernel/Parameters.h"
#include "framework/kernel/TimeTexts.h"
#include "framework/views/RMComm.h"
#include "framework/views/TTView.h"
#include "server/feeds/OutputStreamMLFeed.h"

namespace ravelo {

namespace {

// clang-format off
constexpr const char* kColumnKeys[] = {
    "lgHeader_Flag", "lgHeader_FlagSpecial", "lgHeader_FlagLap", "lgHeader_FlagCount", "lgHeader_TimeOfDay",
    "lgHeader_ElapsedTime", "lgHeader_LapsToGo", "lgHeader_TimeToGo", "lgHeader_GreenTime", "lgHeader_GreenLaps",
    "lgHeader_YellowTime", "lgHeader_YellowLaps", "lgHeader_YellowCount", "lgHeader_RedTime", "lgHeader_LeaderNo",
    "lgHeader_LeaderID", "lgHeader_AvgSpeed", "lgHeader_LeaderStartLap", "lgHeader_LeaderStartTime",
    "lgHeader_LeadChangeCount",
};
// clang-format on

constexpr uint32_t kHeartbeatKind = 1;
constexpr uint32_t kHeartbeatSubkind = 9;
constexpr uint32_t kFlagKind = 2;
constexpr uint32_t kRepeatKind = 3;
constexpr uint32_t kFlagSubkind = 2;
constexpr uint32_t kLeaderSubkind = 11;
constexpr uint32_t kVersionKind = 4;
constexpr uint32_t kVersionSubkind = 8;

}  // namespace

CMLInformation::CMLInformation(CRMComm* client, COutputStreamMLFeed* stream) : CMLWriter(client, stream)
{
    // No column is known until OnViewOpened has looked the keys up; -1 marks a column that is not
    // resolved.
    for (int& index : m_columns)
        index = -1;
}

void CMLInformation::OpenRun(uint32_t runId)
{
    if (runId == kNoRun)
        return;
    // The old view is left first, so its notifications no longer reach this writer while the new
    // run is set up.
    if (m_view != nullptr)
        DetachView(m_view);
    // Clearing the kept bodies makes the first row of the new run count as a change, even if its
    // flag equals the old run's.
    Reset();
    m_firstUpdate = true;
    // Kept before the view is observed: a view that is open already reports
    // its row at once, and those records carry the run's short name.
    m_runId = runId;
    m_view = m_client->GetView("lgView_RunInfo", false, CParameters("UniqueID", runId), 0);
    AttachView(m_view);
    m_versionBody = BuildVersionBody();
    SendVersionRecord(m_versionBody, 'N');
}

void CMLInformation::CloseRun()
{
    if (m_view != nullptr)
        DetachView(m_view);
    m_view = nullptr;
    m_runId = kNoRun;
    Reset();
}

void CMLInformation::Reset()
{
    // The flag count is not cleared here because OnRow overwrites it before any record uses it.
    // The sequence restarts at 1 and SendHeartbeat raises it first, so the next heartbeat carries
    // 2.
    m_flagBody.clear();
    m_leaderBody.clear();
    m_versionBody.clear();
    m_flagLetter = 'C';
    m_sequence = 1;
    m_leadChangeCount = 0;
}

void CMLInformation::ResendAll()
{
    if (!m_flagBody.empty())
        SendFlagRecord(m_flagBody, 'R');
    if (!m_leaderBody.empty())
        SendLeaderRecord(m_leaderBody, 'R');
    if (!m_versionBody.empty())
        SendVersionRecord(m_versionBody, 'R');
}

void CMLInformation::OnTimer(uint32_t interval)
{
    // RepeatDue stands first in the condition so that its counter advances on calls without a kept
    // body too.
    if (RepeatDue('F', m_flagRepeat, interval) && !m_flagBody.empty())
        SendFlagRecord(m_flagBody, 'R');
    if (RepeatDue('V', m_versionRepeat, interval) && !m_versionBody.empty())
        SendVersionRecord(m_versionBody, 'R');
    // The age is in milliseconds and grows through AddHeartbeatAge. Without a run, a view or a row
    // nothing is sent and the age is kept, so the heartbeat follows on the first call that finds
    // all three.
    if (m_heartbeatAge >= 1000 && GetRun() != nullptr && m_view != nullptr && !m_view->GetOrderedRows().empty())
        SendHeartbeat(BuildHeartbeatBody(*m_view->GetOrderedRows().front()));
}

void CMLInformation::SendHeartbeat(const std::string& body)
{
    m_heartbeatAge = 0;
    ++m_sequence;
    SendRecord('H', 'N', MLNumber(m_sequence), body.empty() ? NoRunBody() : body, kHeartbeatKind, kHeartbeatSubkind);
}

void CMLInformation::OnViewOpened(CTTView& view)
{
    if (&view != m_view)
        return;
    for (int i = 0; i < kColumnCount; ++i)
        m_columns[i] = view.FindColumnIndex(kColumnKeys[i]);
}

void CMLInformation::OnViewUpdate(int code, CTTView& view)
{
    if (&view != m_view)
        return;
    for (const CTTViewRow* row : MLReportedRows(code, view))
        OnRow(*row);
    // The first update after OpenRun sends the kept bodies once more with "R", after OnRow has
    // sent the changed ones.
    if (m_firstUpdate) {
        m_firstUpdate = false;
        ResendAll();
    }
}

void CMLInformation::OnViewDeleted(CTTView& view)
{
    if (&view == m_view)
        m_view = nullptr;
}

void CMLInformation::OnRow(const CTTViewRow& row)
{
    // Stored before any sending, because SendFlagRecord takes its reference from this member and
    // not from the row.
    m_flagCount = Value(row, kFlagCount);
    const char letter = MLFlagLetter(Value(row, kFlag), Value(row, kFlagSpecial));
    const uint32_t leadChanges = Value(row, kLeadChangeCount);
    if (leadChanges != m_leadChangeCount) {
        // Stored before the body is built: both the body and the record's reference read the
        // member. Going from 0 to 1 sends "N", from 1 to 2 sends "U"; a run still at 0 sends no
        // leader record.
        m_leadChangeCount = leadChanges;
        m_leaderBody = BuildLeaderBody(row);
        SendLeaderRecord(m_leaderBody, leadChanges == 1 ? 'N' : 'U');
    }
    // A "C" from the view sends nothing and leaves the kept letter alone, so the sequence G, C, G
    // gives one flag record and G, C, Y gives two.
    if (letter != 'C') {
        const bool first = m_flagBody.empty();
        if (first || letter != m_flagLetter) {
            m_flagBody = BuildFlagBody(row, letter);
            m_flagLetter = letter;
            SendFlagRecord(m_flagBody, first ? 'U' : 'N');
        }
    }
    // The version text is read from the stream again with each row, so a changed text goes out
    // without reopening the run.
    const std::string version = BuildVersionBody();
    if (version != m_versionBody) {
        m_versionBody = version;
        SendVersionRecord(m_versionBody, 'N');
    }
}

void CMLInformation::SendFlagRecord(const std::string& body, char update)
{
    SendRecord('F', update, MLNumber(m_flagCount), body, update == 'R' ? kRepeatKind : kFlagKind, kFlagSubkind);
}

void CMLInformation::SendLeaderRecord(const std::string& body, char update)
{
    SendRecord('N', update, MLNumber(m_leadChangeCount), body, kFlagKind, kLeaderSubkind);
}

void CMLInformation::SendVersionRecord(const std::string& body, char update)
{
    SendRecord('V', update, "1", body, kVersionKind, kVersionSubkind);
}

CTTViewCell* CMLInformation::Cell(const CTTViewRow& row, EColumn column) const
{
    return row.GetCell(m_columns[column]);
}

uint32_t CMLInformation::Value(const CTTViewRow& row, EColumn column) const { return MLCellNumber(Cell(row, column)); }

char CMLInformation::BodyFlagLetter(char viewLetter) const
{
    // Applied only to the letter written into a body. OnRow compares the view's own letter, which
    // can differ from the one sent while the run is inactive.
    const CBaseRun* run = GetRun();
    return run != nullptr && run->IsActive() ? viewLetter : 'C';
}

std::string CMLInformation::BuildFlagBody(const CTTViewRow& row, char letter) const
{
    CMLBody body(Separator());
    body.Add(BodyFlagLetter(letter));
    body.Add(NumberField(Cell(row, kFlagLap))).Add(TimeField(Cell(row, kGreenTime)));
    body.Add(NumberField(Cell(row, kGreenLaps))).Add(TimeField(Cell(row, kYellowTime)));
    body.Add(NumberField(Cell(row, kYellowLaps))).Add(TimeField(Cell(row, kRedTime)));
    body.Add(NumberField(Cell(row, kYellowCount))).Add(TextField(Cell(row, kLeaderNo)));
    body.Add(NumberField(Cell(row, kLeadChangeCount))).Add(DecimalField(Cell(row, kAvgSpeed)));
    return body.Text();
}

std::string CMLInformation::BuildLeaderBody(const CTTViewRow& row) const
{
    CMLBody body(Separator());
    body.Add(TextField(Cell(row, kLeaderNo))).Add(NumberField(Cell(row, kLeaderID)));
    body.Add(NumberField(Cell(row, kLeaderStartLap))).Add(TimeField(Cell(row, kLeaderStartTime)));
    body.Add(MLNumber(m_leadChangeCount));
    return body.Text();
}

std::string CMLInformation::BuildVersionBody() const
{
    CMLBody body(Separator());
    body.Add("1").Add("5").Add(Text(m_stream->GetVersionInfo()));
    return body.Text();
}

std::string CMLInformation::BuildHeartbeatBody(const CTTViewRow& row) const
{
    CMLBody body(Separator());
    body.Add(BodyFlagLetter(MLFlagLetter(Value(row, kFlag), Value(row, kFlagSpecial))));
    const CTTViewCell* timeOfDay = Cell(row, kTimeOfDay);
    // Time of day goes out in whole seconds, unlike the elapsed time and the time to go, which use
    // the stream's time unit.
    body.Add(timeOfDay != nullptr ? MLSeconds(MLCellTime(timeOfDay)) : std::string());
    body.Add(TimeField(Cell(row, kElapsedTime)));
    const CTTViewCell* lapsToGo = Cell(row, kLapsToGo);
    // A missing column gives an empty field, while the cell value 0xFFFFFFFF gives "0"; 10 laps
    // give "A".
    if (lapsToGo == nullptr)
        body.Add("");
    else
        body.Add(MLCellNumber(lapsToGo) == 0xFFFFFFFF ? std::string("0") : MLNumber(MLCellNumber(lapsToGo)));
    body.Add(TimeField(Cell(row, kTimeToGo)));
    return body.Text();
}

std::string CMLInformation::NoRunBody() const
{
    CMLBody body(Separator());
    // The five fields keep the order of BuildHeartbeatBody: flag letter, time of day, elapsed
    // time, laps to go, time to go. Only the time of day is a live value.
    body.Add("C").Add(MLNumber(static_cast<uint32_t>(GetCurrentTimeSeconds()))).Add("0").Add("FFFF").Add("0");
    return body.Text();
}

}  // namespace ravelo
