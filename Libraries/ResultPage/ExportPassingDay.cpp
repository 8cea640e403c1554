/*
 * Writes the passings of one day's runs to a comma-separated file, run after run. Start opens the
 * file and collects the ids of the matching runs; ExportCurrent writes those already loaded and
 * returns at the first that is not. The delivery of that run's passings calls OnPassings, which
 * writes it and lets ExportCurrent go on. m_state and m_current link these calls: outside
 * kExporting, or for a run other than the current one, a delivery is ignored. Finish closes the
 * file after the last run, while a write error ends in Fail.
 */
#include "Libraries/ResultPage/ExportPassingDay.h"

#include <cstdio>
#include <ctime>

#include "framework/data/BasePassing.h"
#include "framework/data/BaseRun.h"
#include "framework/data/Run.h"
#include "framework/kernel/TimeTexts.h"
#include "framework/views/RMComm.h"

namespace ravelo {

namespace {

constexpr int64_t kSecond = 1000000;
constexpr uint32_t kNoTransponder = 0xFFFFFFFF;
constexpr uint32_t kNumberMask = 0x1FFFFFFF;

std::string Time(int64_t time)
{
    char text[32] = "";
    FormatTime(text, sizeof text, time, true, 1, false);
    return text;
}

// RFC 4180: a field with a comma, a quote or a line break is quoted, its quotes doubled.
std::string Field(const std::string& text)
{
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    // For example, Heat 1, "A" is written as "Heat 1, ""A""".
    std::string quoted = "\"";
    for (char c : text) {
        quoted += c;
        if (c == '"')
            quoted += '"';
    }
    return quoted + "\"";
}

}  // namespace

ExportPassingDay::ExportPassingDay() = default;

ExportPassingDay::~ExportPassingDay() { DetachWatches(); }

// Each run is looked up again by id, as it may be gone by now. The observers are removed before
// the watches they point to are freed.
void ExportPassingDay::DetachWatches()
{
    for (const std::unique_ptr<SWatch>& watch : m_watches)
        if (CBaseRun* run = m_pComm != nullptr ? m_pComm->GetRun(watch->runId) : nullptr)
            if (auto* held = dynamic_cast<CRun*>(run))
                held->RemoveObserver(static_cast<CPassingsObserver*>(watch.get()));
    m_watches.clear();
}

// Reading the failure clears it, so each one is reported once.
bool ExportPassingDay::TakeWriteFailure()
{
    const bool failed = m_writeFailed;
    m_writeFailed = false;
    return failed;
}

// Gives local midnight of the day. With tm_isdst at -1, mktime works out daylight saving for
// midnight itself; the afternoon's setting would be an hour off on a day when the clocks change.
int64_t ExportPassingDay::DayOf(int64_t seconds)
{
    const auto time = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&time, &local);
    local.tm_hour = 0;
    local.tm_min = 0;
    local.tm_sec = 0;
    local.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&local));
}

std::string ExportPassingDay::Line(const std::string& runName, const CBasePassing& passing)
{
    // All ones is kept as it is, since the mask would turn it into 0x1FFFFFFF, which reads like an
    // ordinary number.
    const uint32_t transponder =
        passing.m_transponder == kNoTransponder ? kNoTransponder : passing.m_transponder & kNumberMask;
    const auto seconds = static_cast<std::time_t>(passing.m_timeOfDay / kSecond);
    std::tm local{};
    localtime_r(&seconds, &local);
    char date[40];
    std::snprintf(date, sizeof date, "%02d/%02d/%04d", local.tm_mday, local.tm_mon + 1, local.tm_year + 1900);
    return Field(runName) + "," + std::to_string(passing.m_id) + "," + std::to_string(passing.m_timelineId) + "," +
           std::to_string(transponder) + "," + Time(passing.m_timeOfDay) + "," + std::to_string(passing.m_hits) + "," +
           std::to_string(passing.m_strength) + "," + std::to_string(passing.m_noise) + "," + Time(passing.m_rtcTime) +
           "," + Time(passing.m_utcTime) + "," + date + "\r\n";
}

// Returns false only if the file cannot be opened. When writing the header fails it returns true,
// and the failure is fetched with TakeWriteFailure.
bool ExportPassingDay::Start()
{
    DetachWatches();
    m_writeFailed = false;
    // Clears error bits left by an earlier export, which would otherwise make the new stream look
    // failed.
    m_file.clear();
    m_file.open(m_path, std::ios::binary | std::ios::trunc);
    if (!m_file) {
        m_state = kIdle;
        return false;
    }
    m_state = kExporting;
    m_file << kHeader;
    if (!m_file.flush()) {
        Fail();
        return true;
    }
    m_runs.clear();
    m_current = 0;
    for (CBaseRun* run = m_pComm->GetFirstRun(); run != nullptr; run = m_pComm->GetNextRun()) {
        // A run without a date counts as day 0 and is not passed through DayOf.
        const int64_t day = run->GetDateTime() == 0 ? 0 : DayOf(run->GetDateTime());
        if (day == m_day)
            m_runs.push_back(run->m_id);
    }
    ExportCurrent();
    return true;
}

// A run that no longer exists is skipped. The observer is added before the request, so the
// delivery cannot be missed.
void ExportPassingDay::ExportCurrent()
{
    while (m_state == kExporting && m_current < m_runs.size()) {
        auto* run = dynamic_cast<CRun*>(m_pComm->GetRun(m_runs[m_current]));
        if (run == nullptr) {
            ++m_current;
            continue;
        }
        m_watches.push_back(std::make_unique<SWatch>(*this, run->m_id));
        run->AddObserver(static_cast<CPassingsObserver*>(m_watches.back().get()));
        if (run->ArePassingsLoaded()) {
            WriteRun(*run);
            ++m_current;
            continue;
        }
        if (!run->ArePassingsRequested())
            run->RequestPassings();
        return;
    }
    // A failed write has already set the state to idle, so Finish is not reached after an error.
    if (m_state == kExporting)
        Finish();
}

void ExportPassingDay::OnPassings(uint32_t runId, int action)
{
    // Only the delivery of the awaited run's passings counts: passings added to it, or any news of
    // another run, do not move the export on.
    if (m_state != kExporting || m_current >= m_runs.size() || runId != m_runs[m_current] || action != 0)
        return;
    if (auto* run = dynamic_cast<CRun*>(m_pComm->GetRun(runId)))
        WriteRun(*run);
    ++m_current;
    ExportCurrent();
}

void ExportPassingDay::WriteRun(CRun& run)
{
    for (CBasePassing* passing = run.GetFirstPassing(); passing != nullptr; passing = run.GetNextPassing())
        m_file << Line(run.m_name, *passing);
    // Flushing after each run brings a write error to light here, before the next run is
    // requested.
    if (!m_file.flush())
        Fail();
}

void ExportPassingDay::Finish()
{
    m_file.close();
    // Closing can still fail, so the export counts as finished only after this test.
    if (m_file.fail()) {
        Fail();
        return;
    }
    m_state = kFinished;
}

void ExportPassingDay::Stop()
{
    // The watches stay (this may run inside a passings callback); idle, they ignore what comes.
    if (m_file.is_open())
        m_file.close();
    m_state = kIdle;
}

void ExportPassingDay::Fail()
{
    // Called from a passings callback too: the watches stay until the next start or the end, and
    // the idle state makes them ignore what comes.
    if (m_file.is_open())
        m_file.close();
    m_state = kIdle;
    m_writeFailed = true;
}

}  // namespace ravelo
