/*
 * Turns the rows of the followed run's three views into text records and writes them to the
 * scoreboard stream. OpenRun attaches the views, OnViewOpened looks up their columns, and
 * OnViewUpdate passes changed rows to the record writers. The last text of each record is kept for
 * two purposes: an equal text is not sent again, and ResendAll can repeat the state without
 * reading the views. Reset must therefore clear these texts when the run changes. Removed
 * competitors only mark a refresh as pending; the feed's timer carries it out through
 * FlushPending.
 */
#include "server/feeds/StrevInfoBase.h"

#include <cstdio>
#include <ctime>

#include "framework/data/BaseRun.h"
#include "framework/kernel/Parameters.h"
#include "framework/kernel/TextConversion.h"
#include "framework/kernel/TimeTexts.h"
#include "framework/kernel/Utf.h"
#include "framework/views/RMComm.h"
#include "framework/views/TTView.h"
#include "framework/views/TTViewRow.h"
#include "server/feeds/FeedText.h"
#include "server/feeds/OutputStreamStrevon.h"
#include "server/feeds/StrevRaceQual.h"
#include "server/feeds/StrevRecord.h"

namespace ravelo {

namespace {

constexpr uint32_t kNoId = 0xFFFFFFFF;
// The kinds handed to the stream with a record: flag records, other records sent as they arise,
// and repeats from ResendAll.
constexpr uint32_t kFlagKind = 1;
constexpr uint32_t kChanged = 2;
constexpr uint32_t kResend = 3;
constexpr int64_t kSecond = 1000000;
constexpr uint16_t kNoDistance = 0xFFFF;

// The C locale's abbreviated month names: the wire does not follow the
// host's locale.
const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Cuts to the second but stays in microseconds: 12345678 gives 12000000. The result is a multiple
// of a million, so it can't equal the initial -1 of m_lastTimeOfDay and the first "$F" is not held
// back.
int64_t WholeSeconds(int64_t micros) { return micros / kSecond * kSecond; }

}  // namespace

char StrevFlagLetter(int32_t flagType, int32_t specialFlag)
{
    // A negative value is past every letter, as its unsigned form is.
    return FeedFlagLetter(static_cast<uint32_t>(flagType), static_cast<uint32_t>(specialFlag));
}

SStrevNames StrevNameFields(const std::string& first, const std::string& last, const std::string& name)
{
    // With the name "Lee, Ann", the parts "Ann" and "Lee" both occur and are used. With the name
    // "Team 7" they do not, and the result is "" and "Team 7".
    const auto occurs = [&](const std::string& part) {
        return part.size() <= name.size() && (part.empty() || name.find(part) != std::string::npos);
    };
    if (!occurs(first) || !occurs(last))
        return {"", name};
    return {first, last};
}

// The race and qualifying writer must outlive this object, which uses its stream by reference; the
// feed destroys this writer first.
CStrevInfoBase::CStrevInfoBase(CRMComm& comm, CStrevRaceQual& raceQual)
    : m_comm(comm), m_raceQual(raceQual), m_stream(raceQual.GetStream())
{
}

CStrevInfoBase::~CStrevInfoBase() { DetachAll(); }

void CStrevInfoBase::DetachAll()
{
    DetachView(m_runInfo);
    DetachView(m_competitors);
    DetachView(m_results);
    m_runInfo = m_competitors = m_results = nullptr;
}

void CStrevInfoBase::OpenRun(uint32_t runId)
{
    RAVELO_CHECK_THREAD(m_thread);
    // A run still held is left first: its views would stay subscribed.
    DetachAll();
    m_runId = kNoId;
    m_haveRun = false;
    Reset();
    if (runId == kNoId)
        return;
    // Set before the views are attached, because a view that already has its rows reports them
    // during AttachView and the first update handled looks at this flag.
    m_justOpened = true;
    // "$B" takes its number from m_runId, so the id must be in place before a row can arrive.
    m_runId = runId;
    m_haveRun = false;
    CParameters parameters;
    parameters.SetUInt("UniqueID", runId);
    // The pointer is stored before AttachView, since the callbacks recognise a view by comparing
    // its address with these members. The results view comes last; competitor updates that arrive
    // before it is held are ignored, and its own rows then bring the competitors.
    m_runInfo = m_comm.GetView("lgView_RunInfo", false, parameters, 0);
    AttachView(m_runInfo);
    m_competitors = m_comm.GetView("lgView_Competitors", false, parameters, 0);
    AttachView(m_competitors);
    m_results = m_comm.GetView("lgView_Results", false, parameters, 0);
    AttachView(m_results);
    // Until this point FollowedRun returns null, so rows reported while the views are attached
    // produce no "$F" from the row.
    m_haveRun = true;
}

void CStrevInfoBase::CloseRun()
{
    RAVELO_CHECK_THREAD(m_thread);
    DetachAll();
    m_runId = kNoId;
    m_haveRun = false;
    Reset();
}

void CStrevInfoBase::Reset()
{
    m_lastUpdateType = -1;
    m_refreshPending = false;
    m_lastF.clear();
    m_lastB.clear();
    m_lastTrack.clear();
    m_lastLength.clear();
    // The stored "$A" and "$COMP" texts contain class numbers, so they are cleared together with
    // the numbering. Kept, they would repeat numbers that may by then belong to other classes.
    m_storedA.clear();
    m_storedCOMP.clear();
    m_storedC.clear();
    m_classes.clear();
    WriteRecordI();
}

void CStrevInfoBase::WriteRecordI()
{
    const time_t now = static_cast<time_t>(GetCurrentTimeSeconds());
    std::tm parts{};
    gmtime_r(&now, &parts);
    char timeOfDay[16];
    char date[16];
    std::snprintf(timeOfDay, sizeof timeOfDay, "%02d:%02d:%02d", parts.tm_hour, parts.tm_min, parts.tm_sec);
    // tm_year counts from 1900, so 124 gives "24" and 109 gives "09".
    std::snprintf(date, sizeof date, "%02d %s %02d", parts.tm_mday, kMonths[parts.tm_mon], parts.tm_year % 100);
    m_stream.Send(kChanged, CStrevRecord(m_stream, "I").Text(timeOfDay).Text(date).Line());
}

void CStrevInfoBase::IdleTick()
{
    RAVELO_CHECK_THREAD(m_thread);
    const int64_t now = WholeSeconds(GetCurrentTimeMicros());
    // The timer may call several times within a second; only the first call in a new second sends.
    // The same member is set by the row's "$F", so a run that has just ended does not get a second
    // flag record for the same second.
    if (now == m_lastTimeOfDay)
        return;
    m_stream.Send(kFlagKind, WriteIdleFlagRecord(StrevTime(now, false)));
    m_lastTimeOfDay = now;
}

void CStrevInfoBase::FlushPending()
{
    RAVELO_CHECK_THREAD(m_thread);
    // Taken before the test and in its own statement: joined by || to m_refreshPending, the
    // request could stay behind and cause a second refresh on the next tick.
    const bool linesDropped = m_raceQual.TakeRefreshRequest();
    if (!m_refreshPending && !linesDropped)
        return;
    WriteRecordI();
    ResendAll();
    m_raceQual.ResendAll();
    m_refreshPending = false;
}

void CStrevInfoBase::ResendAll()
{
    RAVELO_CHECK_THREAD(m_thread);
    // An empty text means that the record has not been sent since the last Reset, so there is
    // nothing to repeat. "$F" is left out, as it is renewed with the clock.
    const auto send = [&](const std::string& text) {
        if (!text.empty())
            m_stream.Send(kResend, text);
    };
    for (const auto& [number, text] : m_storedC)
        send(text);
    send(m_lastB);
    for (const auto& [id, text] : m_storedA)
        send(text);
    for (const auto& [id, text] : m_storedCOMP)
        send(text);
    send(m_lastTrack);
    send(m_lastLength);
}

std::string CStrevInfoBase::ClassNumber(const std::string& className)
{
    // The number is the position in m_classes plus one: "GT3" met first is 1, "GT4" is 2, and
    // "GT3" again gives 1. Entries must not be removed or reordered, or numbers already sent would
    // change their meaning.
    for (size_t i = 0; i < m_classes.size(); ++i)
        if (m_classes[i] == className)
            return std::to_string(i + 1);
    m_classes.push_back(className);
    const int number = static_cast<int>(m_classes.size());
    const std::string record = WriteRecordC(number, className);
    m_storedC[number] = record;
    // Sent from inside the lookup, while the caller is still building its own record, which puts
    // "$C" ahead of the first record that uses the number.
    m_stream.Send(kChanged, record);
    return std::to_string(number);
}

CBaseRun* CStrevInfoBase::FollowedRun() const { return m_haveRun ? m_comm.GetRun(m_runId) : nullptr; }

// --- Views -----------------------------------------------------------------------

void CStrevInfoBase::OnViewOpened(CTTView& view)
{
    const auto find = [&](const char* key) { return view.FindColumnIndex(key); };
    if (&view == m_runInfo) {
        // The indexes fill the struct in the order of its fields, so a new column must be put in
        // the same place in both. A negative index marks a column that was not found.
        m_infoColumns = {find("lgHeader_LapsToGo"),    find("lgHeader_TimeToGo"), find("lgHeader_TimeOfDay"),
                         find("lgHeader_ElapsedTime"), find("lgHeader_Flag"),     find("lgHeader_FlagSpecial"),
                         find("lgHeader_Run"),         find("lgHeader_Track"),    find("lgHeader_Length")};
    } else if (&view == m_results) {
        m_resultColumns = {find("lgHeader_Car_RegNumber"),
                           find("lgHeader_No"),
                           find("lgHeader_Car_Transponders"),
                           find("lgHeader_First_Name"),
                           find("lgHeader_Last_Name"),
                           find("lgHeader_Name"),
                           find("lgHeader_CarAdditional0"),
                           find("lgHeader_CarAdditional1"),
                           find("lgHeader_Class"),
                           find("lgHeader_IsHidden")};
    }
}

void CStrevInfoBase::OnViewDeleted(CTTView& view)
{
    // A data reset of the client deletes its views.
    for (CTTView** held : {&m_runInfo, &m_competitors, &m_results})
        if (*held == &view)
            *held = nullptr;
}

void CStrevInfoBase::OnViewUpdate(int code, CTTView& view)
{
    RAVELO_CHECK_THREAD(m_thread);
    if (&view == m_runInfo) {
        // Without its columns the view can't be read. Returning here also leaves m_justOpened set,
        // so the opening resend waits for an update that is handled.
        if (m_infoColumns.track < 0)
            return;
        UpdateRunInfo(code, view);
    } else if (&view == m_results) {
        if (m_resultColumns.regNumber < 0)
            return;
        UpdateResults(code, view);
    } else if (&view == m_competitors) {
        UpdateCompetitors(view);
    } else {
        return;
    }
    if (m_justOpened) {
        // Cleared first, so the full repeat happens once for each opened run.
        m_justOpened = false;
        ResendAll();
    }
}

void CStrevInfoBase::UpdateRunInfo(int code, CTTView& view)
{
    // A whole row set goes through every row: a view that already had its
    // row when it was attached reports it outside a row message.
    const std::vector<CTTViewRow*>& rows =
        code == CTTView::kNotifyWholeRowSet ? view.GetOrderedRows() : view.GetChangedRows();
    for (const CTTViewRow* row : rows) {
        const CBaseRun* run = FollowedRun();
        const int64_t timeOfDay = WholeSeconds(CellTime(*row, m_infoColumns.timeOfDay));
        // While the run is not active, IdleTick sends the flag record instead. Rows at 12.3 s and
        // 12.9 s share one whole second and give one "$F".
        if (run != nullptr && run->IsActive() && timeOfDay != m_lastTimeOfDay) {
            SendFlagRecord(WriteRecordF(*row));
            m_lastTimeOfDay = timeOfDay;
        }
        // These three go through a comparison with the last text, so calling them for each row
        // sends nothing while the values stay the same.
        SendRunRecord(WriteRecordB(*row));
        SendTrackNameRecord(WriteRecordE(*row));
        SendTrackLengthRecord(WriteRecordELength(*row));
    }
}

void CStrevInfoBase::UpdateResults(int code, CTTView& view)
{
    if (code == CTTView::kNotifyRowsRemoved) {
        // DropCompetitor stands left of the || so that it runs even when a refresh is already
        // pending; the other way round, the record would stay stored and be resent.
        for (const auto& row : view.GetRemovedRows())
            m_refreshPending = DropCompetitor(row->GetId()) || m_refreshPending;
        // A removal directly after a change, or a change directly after a removal, asks for a full
        // refresh even if no stored record was dropped.
        if (m_lastUpdateType == CTTView::kNotifyRowsChanged)
            m_refreshPending = true;
    } else {
        const std::vector<CTTViewRow*>& rows =
            code == CTTView::kNotifyWholeRowSet ? view.GetOrderedRows() : view.GetChangedRows();
        for (const CTTViewRow* row : rows) {
            if (row->GetId() == CTTViewRow::kNoId)
                continue;
            // A hidden competitor is treated like a removed one. When it is shown again, its
            // record is no longer stored and is sent as new.
            if (CellInt(*row, m_resultColumns.hidden) != 0)
                m_refreshPending = DropCompetitor(row->GetId()) || m_refreshPending;
            else
                SendCompetitor(*row);
        }
        if (code == CTTView::kNotifyRowsChanged && m_lastUpdateType == CTTView::kNotifyRowsRemoved)
            m_refreshPending = true;
    }
    // Set last, since the tests above need the code of the update before this one.
    m_lastUpdateType = code;
}

void CStrevInfoBase::UpdateCompetitors(CTTView& view)
{
    if (m_results == nullptr || m_resultColumns.regNumber < 0)
        return;
    for (const CTTViewRow* changed : view.GetChangedRows()) {
        // The record is built from the results row with the same id, because the column indexes
        // belong to that view. A competitor without a results row, or with a hidden one, is
        // skipped.
        const CTTViewRow* row = m_results->FindRow(changed->GetId());
        if (row != nullptr && CellInt(*row, m_resultColumns.hidden) == 0)
            SendCompetitor(*row);
    }
}

void CStrevInfoBase::SendCompetitor(const CTTViewRow& row)
{
    // Both results are taken before they are combined: a direct || would skip "$COMP" whenever
    // "$A" had changed.
    const bool sentA = SendCompetitorRecord(row);
    const bool sentCOMP = SendCompetitorCompRecord(row);
    if (sentA || sentCOMP)
        m_raceQual.ResendCompetitor(row.GetId());
}

// The sum makes both erases run; with || the "$COMP" text would remain after the "$A" text was
// found.
bool CStrevInfoBase::DropCompetitor(uint32_t id) { return m_storedA.erase(id) + m_storedCOMP.erase(id) != 0; }

// --- Records ---------------------------------------------------------------------

std::string CStrevInfoBase::WriteIdleFlagRecord(const std::string& timeOfDay) const
{
    CStrevRecord record(m_stream, "F");
    // Same field order as WriteRecordF: laps to go, time to go, time of day, elapsed time, flag.
    // The elapsed time is fixed at zero here, while the other defaults can be overridden singly.
    record.Bare(DefaultLapsToGo()).Text(DefaultTimeToGo()).Text(timeOfDay).Text("00:00:00").Text(DefaultFlagName());
    return record.Line();
}

std::string CStrevInfoBase::WriteRecordF(const CTTViewRow& row) const
{
    const SRunInfoColumns& c = m_infoColumns;
    CStrevRecord record(m_stream, "F");
    record.Bare(FormatLapsToGo(CellInt(row, c.lapsToGo)));
    record.Time(CellTime(row, c.timeToGo), false).Time(CellTime(row, c.timeOfDay), false);
    record.Time(CellTime(row, c.elapsed), false);
    record.Text(FlagName(StrevFlagLetter(CellInt(row, c.flag), CellInt(row, c.flagSpecial))));
    return record.Line();
}

std::string CStrevInfoBase::FlagName(char letter) const
{
    switch (letter) {
    case 'G':
        return "Green ";
    case 'K':
        return "Finish";
    case 'R':
        return "Red   ";
    case 'Y':
        return "Yellow";
    // Warm-up, white and extra have no name of their own and go out as six blanks, like an unknown
    // letter.
    default:
        return "      ";
    }
}

bool CStrevInfoBase::IsNoLapsToGo(int32_t value) const
{
    if (value == -1)
        return true;
    const CBaseRun* run = FollowedRun();
    // 0xFFFF is the run's "no distance".
    const bool lapDistance = run != nullptr && run->m_raceDistance != 0 && run->m_raceDistance != kNoDistance;
    const bool raceTime = run != nullptr && run->m_raceTime != CBaseRun::kNoTime;
    // In a run of 20 laps that also has a race time, 0 counts as "no value" and FormatLapsToGo
    // writes 9999. With laps alone, 0 is written as "0".
    return value == 0 && lapDistance && raceTime;
}

std::string CStrevInfoBase::FormatLapsToGo(int32_t value) const
{
    return IsNoLapsToGo(value) ? "9999" : std::to_string(value);
}

void CStrevInfoBase::SendIfChanged(std::string& last, const std::string& text, uint32_t kind)
{
    // After Reset the kept text is empty, so the next record goes out even if it equals one sent
    // for the previous run.
    if (text == last)
        return;
    last = text;
    m_stream.Send(kind, text);
}

void CStrevInfoBase::SendFlagRecord(const std::string& text) { SendIfChanged(m_lastF, text, kFlagKind); }

std::string CStrevInfoBase::WriteRecordB(const CTTViewRow& row) const
{
    // The followed run's number: a run chosen by a console need not be the
    // result manager's active run.
    CStrevRecord record(m_stream, "B");
    // Only the last two digits are sent: run 1234 becomes 34.
    return record.Number(m_runId % 100).Text(CellText(row, m_infoColumns.run)).Line();
}

void CStrevInfoBase::SendRunRecord(const std::string& text) { SendIfChanged(m_lastB, text, kChanged); }

std::string CStrevInfoBase::WriteRecordE(const CTTViewRow& row) const
{
    return CStrevRecord(m_stream, "E").Text("TRACKNAME").Text(CellText(row, m_infoColumns.track)).Line();
}

void CStrevInfoBase::SendTrackNameRecord(const std::string& text) { SendIfChanged(m_lastTrack, text, kChanged); }

std::string CStrevInfoBase::WriteRecordELength(const CTTViewRow& row) const
{
    char length[64];
    std::snprintf(length, sizeof length, "%0.3f", CellDouble(row, m_infoColumns.length));
    std::string text = length;
    // snprintf uses the decimal sign of the process's locale. Where that is a comma, "4,250"
    // becomes "4.250", so the wire format stays the same on each host.
    const size_t comma = text.find(',');
    if (comma != std::string::npos)
        text[comma] = '.';
    return CStrevRecord(m_stream, "E").Text("TRACKLENGTH").Text(text).Line();
}

void CStrevInfoBase::SendTrackLengthRecord(const std::string& text) { SendIfChanged(m_lastLength, text, kChanged); }

std::string CStrevInfoBase::WriteRecordA(const CTTViewRow& row)
{
    const SResultColumns& c = m_resultColumns;
    const std::string number = CellText(row, c.number);
    std::string transponders = CellText(row, c.transponders);
    bool end = false;
    // Only the first transponder is sent: "1234567,7654321" gives "1234567".
    const std::string transponder = SplitFirstToken(transponders, ",", end);
    const SStrevNames names =
        StrevNameFields(CellText(row, c.firstName), CellText(row, c.lastName), CellText(row, c.name));
    std::string additional = CellText(row, c.additional0);
    CutUtf8(additional, kAdditionalBytes);
    // May send a "$C" and add a class, which is why this method is not const although it only
    // returns text.
    const std::string classNumber = ClassNumber(CellText(row, c.className));
    CStrevRecord record(m_stream, "A");
    record.Text(number).Text(number).Bare(transponder).Text(names.first).Text(names.last).Text(additional);
    return record.Bare(classNumber).Line();
}

bool CStrevInfoBase::StoreAndSend(std::map<uint32_t, std::string>& stored, uint32_t id, const std::string& text)
{
    // try_emplace leaves an existing entry alone, which gives three cases: a new id is stored and
    // sent, an equal text returns false and sends nothing, and a different text replaces the old
    // one and is sent. SendCompetitor relies on the result to decide whether to repeat the lines.
    const auto [it, added] = stored.try_emplace(id, text);
    if (!added) {
        if (it->second == text)
            return false;
        it->second = text;
    }
    m_stream.Send(kChanged, text);
    return true;
}

bool CStrevInfoBase::SendCompetitorRecord(const CTTViewRow& row)
{
    return StoreAndSend(m_storedA, row.GetId(), WriteRecordA(row));
}

std::string CStrevInfoBase::WriteRecordCOMP(const CTTViewRow& row)
{
    const SResultColumns& c = m_resultColumns;
    const std::string number = CellText(row, c.number);
    const SStrevNames names =
        StrevNameFields(CellText(row, c.firstName), CellText(row, c.lastName), CellText(row, c.name));
    std::string additional0 = CellText(row, c.additional0);
    std::string additional1 = CellText(row, c.additional1);
    CutUtf8(additional0, kAdditionalBytes);
    CutUtf8(additional1, kAdditionalBytes);
    const std::string classNumber = ClassNumber(CellText(row, c.className));
    CStrevRecord record(m_stream, "COMP");
    // Unlike "$A", the class number comes before the names, there is no transponder, and a second
    // additional field ends the record.
    record.Text(number).Text(number).Bare(classNumber).Text(names.first).Text(names.last);
    return record.Text(additional0).Text(additional1).Line();
}

bool CStrevInfoBase::SendCompetitorCompRecord(const CTTViewRow& row)
{
    return StoreAndSend(m_storedCOMP, row.GetId(), WriteRecordCOMP(row));
}

std::string CStrevInfoBase::WriteRecordC(int number, const std::string& className) const
{
    return CStrevRecord(m_stream, "C").Number(number).Text(className).Line();
}

}  // namespace ravelo
