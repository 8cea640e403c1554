/*
 * Reads decoder files on a worker thread and later adds the wanted passings to a run. StartReading
 * launches ReadFiles, which feeds each listed file to the inherited parser in pieces; completed
 * records come back through OnRecord and become held passings or counts in the current file's
 * report. Commit then runs on the caller's thread and writes the passings within the window,
 * skipping those the run already has. SetFileList must precede StartReading, and SetTarget and
 * SetWindow must precede Commit. The held passings and reports are shared by both threads and may
 * be read only once IsBusy is false.
 */
#include "Libraries/Wizards/PassingImport.h"

#include <algorithm>
#include <fstream>

#include <sys/stat.h>

#include "framework/data/BasePassing.h"
#include "framework/data/BaseRun.h"
#include "framework/data/ModifyPassing.h"
#include "framework/data/ModifyRun.h"
#include "framework/data/Run.h"
#include "framework/kernel/IdentifierTexts.h"
#include "framework/kernel/Package.h"
#include "framework/kernel/R5Field.h"
#include "framework/kernel/R5Record.h"
#include "framework/views/RMComm.h"

namespace ravelo {

namespace {

constexpr uint32_t kGreenFlag = 0x01;
constexpr uint32_t kClosingFlag = 0x18;

// The field's value from the start of its data; the default when it is absent or too short.
template <typename T>
T FieldValue(CR5Record& record, uint8_t tag, T value = T())
{
    // Reads into a separate variable, so a failed read cannot disturb the default. A result of 0
    // may therefore mean that the field is absent, too short or really zero.
    CR5Field* field = record.GetField(tag);
    if (field == nullptr)
        return value;
    T read = T();
    field->Read(read);
    return field->IsReadFailed() ? value : read;
}

// A template because Commit must build the same key from a passing of the run as from an imported
// one.
template <typename Passing>
uint64_t KeyOf(const Passing& passing)
{
    // Widening before the shift is required, since shifting a 32-bit value by 32 is undefined.
    // Decoder 2 with passing 5 gives 0x0000000200000005.
    return uint64_t{passing.m_decoderId} << 32 | passing.m_decoderPassingId;
}

}  // namespace

CPassingImport::CPassingImport() = default;

CPassingImport::~CPassingImport()
{
    // The worker uses this object's members, and destroying a joinable std::thread would terminate
    // the program.
    if (m_worker.joinable())
        m_worker.join();
}

void CPassingImport::SetTarget(CRMComm* comm, uint32_t runId)
{
    m_pComm = comm;
    m_runId = runId;
    // Asked for early so that the run's passings can arrive before Commit compares against them.
    if (m_pComm != nullptr && m_pComm->GetRun(runId) != nullptr)
        m_pComm->RequestRunPassings(runId);
}

void CPassingImport::StartReading()
{
    // Assigning to a thread that is still joinable would terminate the program, so a second start
    // blocks until the first has finished.
    if (m_worker.joinable())
        m_worker.join();
    // Set before the thread exists; otherwise a caller polling at once could see an idle import
    // and move on.
    m_busy.store(true, std::memory_order_release);
    m_worker = std::thread([this] { ReadFiles(); });
}

void CPassingImport::ReadFiles()
{
    std::string rest = m_files;
    while (!rest.empty()) {
        // Empty parts are passed over: "a.r5;;b.r5" gives two reports.
        const size_t semicolon = rest.find(';');
        const std::string path = rest.substr(0, semicolon);
        rest = semicolon == std::string::npos ? std::string() : rest.substr(semicolon + 1);
        if (path.empty())
            continue;
        m_reports.emplace_back();
        m_reports.back().path = path;
        if (m_overLimit)
            m_reports.back().skipped = kTooManyPassings;
        else
            ReadFile(path, m_reports.back());
    }
    // Comes last, because the release publishes the passings and reports to the thread that reads
    // false.
    m_busy.store(false, std::memory_order_release);
}

void CPassingImport::ReadFile(const std::string& path, SFileReport& report)
{
    m_progress.store(0.0, std::memory_order_relaxed);
    // Asking for the status first tells a missing file from one that cannot be opened. The size
    // also divides the progress, so zero must be turned away before the loop.
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        report.skipped = "Not found";
        return;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        report.skipped = "Permissions are wrong";
        return;
    }
    const auto length = static_cast<size_t>(status.st_size);
    if (length == 0) {
        report.skipped = "Length is zero";
        return;
    }
    // OnRecord has no argument for the report, so the current one is passed through this member
    // while Feed runs.
    m_pReport = &report;
    const size_t firstOfFile = m_passings.size();
    size_t starts = 0;
    size_t fed = 0;
    const size_t before = report.passings + report.repeated;
    char piece[kPieceBytes];
    while (in && !m_overLimit) {
        // The last read usually fails for being short, yet its bytes count: 2500 bytes arrive as
        // 1024, 1024 and 452.
        in.read(piece, sizeof piece);
        const auto got = static_cast<size_t>(in.gcount());
        if (got == 0)
            break;
        starts += static_cast<size_t>(std::count(piece, piece + got, static_cast<char>(kStartByte)));
        Feed(piece, got, 0);
        fed += got;
        m_progress.store(std::min(1.0, static_cast<double>(fed) / static_cast<double>(length)),
                         std::memory_order_relaxed);
    }
    // A record cut at the end of one file must not join the bytes of the next.
    Feed(&kEndByte, 1, 0);
    const size_t records = report.passings + report.repeated - before + m_otherRecords;
    // With 10 start bytes, 7 passings, 1 repeat and 1 other record, 1 is broken. The comparison
    // keeps the unsigned difference from wrapping.
    report.broken = starts > records ? starts - records : 0;
    m_otherRecords = 0;
    m_pReport = nullptr;
    // The keys must be erased before the resize, as they are computed from the elements it
    // removes.
    if (m_overLimit) {
        // Nothing of a file half read: its passings go, and so may a repeat of them in a later pass.
        for (size_t i = firstOfFile; i < m_passings.size(); ++i)
            m_held.erase(KeyOf(m_passings[i]));
        m_passings.resize(firstOfFile);
        m_passings.shrink_to_fit();
        report = SFileReport{report.path, kTooManyPassings};
    }
}

std::string CPassingImport::GetFirstFileOverLimit() const
{
    for (const SFileReport& report : m_reports)
        if (report.skipped == kTooManyPassings)
            return report.path;
    return {};
}

void CPassingImport::OnRecord(uint32_t)
{
    // One call may find several records waiting. Each popped record is owned here and freed at the
    // end of its turn.
    while (CR5Record* taken = PopRecord()) {
        const std::unique_ptr<CR5Record> record(taken);
        CR5Field* decoder = record->GetField(kDecoderTag);
        uint32_t decoderId = 0;
        if (decoder != nullptr)
            decoder->Read(decoderId);
        if (decoder != nullptr && !decoder->IsReadFailed() && record->GetRecordType() == kPassingRecord &&
            m_pReport != nullptr)
            AddPassingRecord(decoderId, *record, *m_pReport);
        else
            ++m_otherRecords;
    }
}

void CPassingImport::AddPassingRecord(uint32_t decoderId, CR5Record& record, SFileReport& report)
{
    const auto passingId = FieldValue<uint32_t>(record, 1);
    auto transponder = FieldValue<uint32_t>(record, 3);
    const auto rtc = FieldValue<int64_t>(record, 4);
    const auto strength = FieldValue<uint16_t>(record, 5);
    const auto hits = FieldValue<uint16_t>(record, 6);
    int64_t utc = FieldValue<int64_t>(record, 16);
    // The text code is a fallback for a missing or zero number. It is copied with its length to
    // give the parser a terminated string.
    if (CR5Field* code = record.GetField(10); transponder == 0 && code != nullptr && code->GetLength() > 0) {
        const std::string text(reinterpret_cast<const char*>(code->GetData()), code->GetLength());
        transponder = ParseTransponderNumber(text.c_str());
    }
    // Moves UTC to the package clock; zero stays zero so that the RTC time is chosen below.
    if (utc != 0 && g_pPackage != nullptr)
        utc -= g_pPackage->GetTimeZoneBias();
    // Counted as other records, so that they are not reported as broken.
    if (transponder >= 9990 && transponder <= 9999) {
        ++m_otherRecords;
        return;
    }
    SImportedPassing passing;
    passing.m_decoderId = decoderId;
    passing.m_timeOfDay = utc != 0 ? utc : rtc;
    passing.m_hits = hits;
    passing.m_strength = strength;
    passing.m_transponder = transponder;
    passing.m_decoderPassingId = passingId;
    // The same passing of the same decoder, read twice (a file chosen twice, a repeated record).
    if (passingId != 0 && m_held.count(KeyOf(passing)) != 0) {
        ++report.repeated;
        return;
    }
    if (m_passings.size() >= m_passingLimit) {
        m_overLimit = true;
        return;
    }
    if (passingId != 0)
        m_held.insert(KeyOf(passing));
    m_passings.push_back(passing);
    ++report.passings;
}

void CPassingImport::SetWindow(int64_t start, int64_t end)
{
    m_windowStart = start;
    m_windowEnd = end;
}

bool CPassingImport::IsInWindow(const SImportedPassing& passing) const
{
    return m_windowStart <= passing.m_timeOfDay && passing.m_timeOfDay <= m_windowEnd;
}

CPassingImport::ECommit CPassingImport::Commit()
{
    CBaseRun* base = m_pComm != nullptr ? m_pComm->GetRun(m_runId) : nullptr;
    auto* run = dynamic_cast<CRun*>(base);
    if (run == nullptr)
        return ECommit::kNoRun;
    if ((run->m_flags & CBaseRun::kFlagActive) != 0)
        return ECommit::kRunRunning;
    if (m_pComm->GetActiveRun() != nullptr)
        return ECommit::kOtherRunActive;
    // Collected before anything is changed, so the flags and passings added below are not among
    // them.
    std::unordered_set<uint64_t> inRun;
    for (CBasePassing* held = run->GetFirstPassing(); held != nullptr; held = run->GetNextPassing())
        if (held->m_decoderPassingId != 0)
            inRun.insert(KeyOf(*held));
    // The active flag is committed ahead of the passings and cleared after them, so the run is
    // running while they are added.
    m_pComm->ModifyRun(run)->m_flags |= CBaseRun::kFlagActive;
    m_pComm->Commit(0, 0);
    const auto flag = [&](uint32_t calculated, int64_t time) {
        CModifyPassing* passing = run->NewPassing();
        passing->m_bits = CBasePassing::kKindFlag;
        passing->m_calculatedBits = calculated;
        passing->SetTime(time);
    };
    flag(kGreenFlag, m_windowStart);
    for (const SImportedPassing& imported : m_passings) {
        if (!IsInWindow(imported) || (imported.m_decoderPassingId != 0 && inRun.count(KeyOf(imported)) != 0))
            continue;
        CModifyPassing* passing = run->NewPassing();
        passing->m_decoderId = imported.m_decoderId;
        passing->SetTime(imported.m_timeOfDay);
        passing->m_hits = imported.m_hits;
        passing->m_strength = imported.m_strength;
        passing->m_transponder = imported.m_transponder;
        passing->m_decoderPassingId = imported.m_decoderPassingId;
        passing->m_timelineId = kTimelineStartFinish;
    }
    flag(kClosingFlag, m_windowEnd);
    run->Commit(0, 0);
    m_pComm->ModifyRun(run)->m_flags &= ~CBaseRun::kFlagActive;
    m_pComm->Commit(0, 0);
    return ECommit::kDone;
}

}  // namespace ravelo
