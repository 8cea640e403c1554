/*
 * Writes log items to a file per day, stores error reports beside it and answers history requests
 * from it. Run pops each message and HandleMessage owns and dispatches it; AddLog and AddLogError
 * pass their items through WriteItem, which opens the right day's file when needed, and then to
 * Broadcast, which posts them to the kernel queue. The open handle, its day and the count of
 * unsynced lines change together and have no lock, so the methods that touch them must stay on the
 * service thread or run while it is stopped.
 */
#include "framework/kernel/LoggingThread.h"

#include <cerrno>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>

#include "framework/kernel/DebugPrint.h"
#include "framework/kernel/ErrorReport.h"
#include "framework/kernel/FileHelpers.h"
#include "framework/kernel/IdentifierTexts.h"
#include "framework/kernel/KernelLogItem.h"
#include "framework/kernel/KernelMessages.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/Package.h"
#include "framework/kernel/TimeTexts.h"
#include "platform/Folders.h"

namespace ravelo {

namespace {

constexpr int64_t kSecondMicros = 1000000;
constexpr int64_t kDayMicros = 86400 * kSecondMicros;
constexpr int kLineSize = 1024;
constexpr size_t kExceptionMessageMax = 255;
constexpr uint8_t kHeaderPriority = 200;
constexpr uint8_t kExceptionPriority = 1;

// Rounds down, where C++ division rounds toward zero; the divisor must be positive. One
// microsecond before the epoch, -1 / kDayMicros is 0 with remainder -1, so the result is day -1
// and not day 0. Exact multiples have no remainder and are left as they are.
int64_t FloorDiv(int64_t value, int64_t divisor)
{
    int64_t quotient = value / divisor;
    return (value % divisor != 0 && value < 0) ? quotient - 1 : quotient;
}

// Day number and texts all come from one reading of the package clock, so
// that a file name and its stored day can never straddle midnight.
uint32_t DayOf(int64_t now) { return static_cast<uint32_t>(FloorDiv(now, kDayMicros)); }

std::string ClockText(const char* format, int64_t now)
{
    char text[64] = "";
    // The package clock runs in local time: formatted as UTC it shows the
    // local date.
    FormatDateTime(text, sizeof text, format, FloorDiv(now, kSecondMicros), true);
    return text;
}

// Returns a copy, because the fallback is a temporary that a reference could not outlive.
std::string PackageText(const std::string& (CPackage::*get)() const)
{
    return g_pPackage != nullptr ? (g_pPackage->*get)() : std::string();
}

bool PathExists(const std::string& path)
{
    // With an error_code, a failed lookup counts as "not there" and does not throw into the
    // service thread.
    std::error_code ignored;
    return std::filesystem::exists(ToNativePath(path), ignored);
}

// A short write counts as a failure too.
bool WriteText(int file, const std::string& text)
{
    return WriteToFile(file, text.data(), text.size()) == static_cast<int64_t>(text.size());
}

}  // namespace

CLoggingThread::CLoggingThread(CZTLMessageQueue* kernel) : m_kernel(kernel)
{
    std::string shared = g_pPackage != nullptr ? g_pPackage->GetFolder(CPackage::kFolderSharedData) : "";
    m_logFolder = platform::JoinPath(shared, "Log/");
    EnsureFolder(m_logFolder);
}

CLoggingThread::~CLoggingThread()
{
    // Stopped here and not left to a base destructor: the thread calls this class's overrides and
    // uses its members, which are gone by then. The close after it covers a file that WriteItem
    // opened while the thread was stopped.
    Stop();
    CloseLogFile();
}

std::string CLoggingThread::DayFilePath(int64_t now) const { return m_logFolder + ClockText("%Y-%m-%d", now) + ".log"; }

// --- Thread -------------------------------------------------------------------

void CLoggingThread::OnStart()
{
    // A failure here does not end the service, since WriteItem tries to open the file again for
    // each item.
    if (OpenLogFile())
        DebugPrint("   - Logging service started.\r\n");
    else
        DebugPrint("Failed to open log (%s)!", m_logFolder.c_str());
}

void CLoggingThread::OnStop()
{
    // The queue is emptied before the file is closed; an item handled after the close would make
    // WriteItem open the file again and add another header.
    while (CMessage* msg = Pop(false))
        HandleMessage(msg);
    DebugPrint("   - Logging service stopped.\r\n");
    CloseLogFile();
}

void CLoggingThread::Run()
{
    while (IsRunning()) {
        HandleMessage(Pop(true));
        // One sync for what came in one go, not one per line.
        if (GetCount() == 0 || m_unsyncedLines >= kLinesPerSync)
            SyncLogFile();
    }
}

void CLoggingThread::SyncLogFile()
{
    // A history request adds no lines, so the check after it costs no sync. With 2500 items
    // waiting and a file already synced, Run syncs after 1000, after 2000 and when the queue is
    // empty.
    if (m_logFile == kInvalidFile || m_unsyncedLines == 0)
        return;
    FlushFile(m_logFile);
    m_unsyncedLines = 0;
}

void CLoggingThread::HandleMessage(CMessage* msg)
{
    // Owned from here on, so the message is deleted on every path, unknown types included. The
    // handlers only borrow it and must not keep a reference.
    std::unique_ptr<CMessage> owned(msg);
    if (!owned)
        return;
    switch (owned->GetType()) {
    case GET_LOG_HISTORY:
        GetLogHistory(*owned);
        break;
    case ADD_LOG:
        AddLog(*owned);
        break;
    case ADD_LOG_ERROR:
        AddLogError(*owned);
        break;
    default:
        break;
    }
}

// --- The day's file -----------------------------------------------------------

bool CLoggingThread::OpenLogFile()
{
    // At a change of day this syncs and closes the old file before the handle is replaced.
    CloseLogFile();
    const int64_t now = GetCurrentTimeMicros();
    const std::string path = DayFilePath(now);
    int file = kInvalidFile;
    if (OpenFileForWrite(file, path, false) != 0) {
        // No message box: it would hold this thread, and the items behind it,
        // until someone closes it. The next item tries again.
        if (!m_openFailureReported)
            DebugPrint("Unable to open log file %s\r\n", path.c_str());
        m_openFailureReported = true;
        return false;
    }
    m_openFailureReported = false;
    m_logFile = file;
    m_day = DayOf(now);
    // The day's file may already hold lines from an earlier opening; they are kept and the header
    // follows them.
    SeekToEnd(m_logFile);
    WriteHeader();
    // WriteHeader returns nothing, but a failed line closes the file through AppendLine, so the
    // handle tells whether the header was written.
    return m_logFile != kInvalidFile;
}

void CLoggingThread::CloseLogFile()
{
    if (m_logFile == kInvalidFile)
        return;
    // The sync needs the open handle, so it comes before the close. Resetting the handle
    // afterwards makes a second call do nothing.
    SyncLogFile();
    CloseFile(m_logFile);
    m_logFile = kInvalidFile;
}

void CLoggingThread::WriteHeader()
{
    std::string version;
    std::string address;
    std::string netmask;
    char mac[32] = "";
    std::string folders[3];
    if (g_pPackage != nullptr) {
        version = FormatVersion(g_pPackage->GetProductVersion(), static_cast<int64_t>(g_pPackage->GetBuildNumber()));
        address = g_pPackage->GetIpAddressText();
        netmask = g_pPackage->GetNetmaskText();
        const uint64_t id = g_pPackage->GetComputerId();
        // The id is split into its low 32 bits and the 16 above them: 0xAABBCCDDEEFF gives
        // 0xCCDDEEFF and 0xAABB. Higher bits are dropped.
        FormatMacAddress(mac, sizeof mac, static_cast<uint32_t>(id), static_cast<uint16_t>(id >> 32), false);
        folders[0] = g_pPackage->GetFolder(CPackage::kFolderProgram);
        folders[1] = g_pPackage->GetFolder(CPackage::kFolderSharedData);
        folders[2] = g_pPackage->GetFolder(CPackage::kFolderDocuments);
    }
    // clang-format off
    const std::pair<const char*, std::string> header[] = {
        {"application", PackageText(&CPackage::GetApplicationName)},
        {"release", PackageText(&CPackage::GetVersionText)},
        {"version", version},
        {"ipaddress", address},
        {"netmask", netmask},
        {"macaddress", mac},
        {"applicationdir", folders[0]},
        {"allusersdir", folders[1]},
        {"userdir", folders[2]},
    };
    // clang-format on
    for (const auto& [label, message] : header) {
        // Goes to AppendLine and not WriteItem, which could call OpenLogFile again from within it.
        // Header items are therefore not broadcast either.
        CKernelLogItem item(label, message, kHeaderPriority, 0);
        if (!AppendLine(item))
            return;
    }
}

bool CLoggingThread::AppendLine(const CKernelLogItem& item)
{
    if (m_logFile == kInvalidFile)
        return false;
    // This size limits a line to 1023 characters and the terminator. GetLogHistory relies on it
    // when it allows kLineSize bytes per item, so both must keep using the same constant.
    char line[kLineSize];
    item.FormatLine(line, kLineSize);
    const std::string text(line);
    // Always at the end, whatever was read from the file before.
    if (SeekToEnd(m_logFile) != 0 || !WriteText(m_logFile, text)) {
        DebugPrint("Failed to write the log file, error: %d\r\n", errno);
        // Reopened by the next item: a file that went away comes back.
        CloseLogFile();
        return false;
    }
    ++m_unsyncedLines;
    return true;
}

bool CLoggingThread::WriteItem(CKernelLogItem& item)
{
    // The clock at the time of writing picks the file, not the item's own time: an item stamped
    // just before midnight but handled after it lands in the new day's file.
    if (m_logFile == kInvalidFile || DayOf(GetCurrentTimeMicros()) != m_day) {
        if (!OpenLogFile())
            return false;
    }
    return AppendLine(item);
}

// --- Messages -----------------------------------------------------------------

void CLoggingThread::AddLog(CMessage& msg)
{
    // Must be taken off first, because an item's own reading starts at the module id.
    uint32_t lead = 0;
    msg.Read(lead);
    CKernelLogItem item;
    msg >> item;
    if (msg.IsReadFailed()) {
        DebugPrint("Log item of module 0x%04X could not be read, dropped\r\n",
                   static_cast<unsigned>(msg.GetSourceModule()));
        return;
    }
    // The sender is taken from the message, replacing whatever id the item carried.
    item.SetModuleId(msg.GetSourceModule());
    // An item that could not be stored is not announced either.
    if (WriteItem(item))
        Broadcast(item);
}

void CLoggingThread::AddLogError(CMessage& msg)
{
    // Stored or not, the report has gone as far as it goes.
    struct SPassedOn {
        // As a destructor this runs on each early return below as well as at the normal end.
        ~SPassedOn() { NoteErrorReportPassedOn(); }
    } passedOn;
    std::string message;
    std::string system;
    std::string stack;
    std::string registers;
    msg.ReadText(message).ReadText(system).ReadText(stack).ReadText(registers);
    if (msg.IsReadFailed()) {
        DebugPrint("Error report of module 0x%04X could not be read, dropped\r\n",
                   static_cast<unsigned>(msg.GetSourceModule()));
        return;
    }

    // Counts the report before its file is opened, so one that then cannot be stored still uses up
    // a place. Unreadable reports have returned already and do not count.
    if (!MayStoreReport())
        return;
    // Reports of one second each keep their own file: the first gets the
    // plain name, the next ones a running number.
    const std::string stamp = ClockText("%Y%m%d-%H%M%S", GetCurrentTimeMicros());
    std::string name;
    // The stamp is fixed before the search, so the names tried are error-<stamp>.xml, then
    // error-<stamp>-1.xml and so on up to -99, the first free one being used.
    for (int n = 0; n < kReportNamesPerSecond; ++n) {
        std::string candidate = "error-" + stamp + (n == 0 ? "" : "-" + std::to_string(n)) + ".xml";
        if (!PathExists(m_logFolder + candidate)) {
            name = candidate;
            break;
        }
    }
    if (name.empty()) {
        DebugPrint("Error report dropped: %d reports within one second\r\n", kReportNamesPerSecond);
        return;
    }
    const std::string path = m_logFolder + name;
    int file = kInvalidFile;
    const int error = OpenFileForWrite(file, path, false);
    if (error != 0) {
        DebugPrint("Unable to store the error report %s (error %d)\r\n", path.c_str(), error);
        return;
    }
    // The message carries the stack before the registers; the file holds the
    // registers first.
    const bool written = WriteText(file, "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<errorreport>\r\n") &&
                         WriteText(file, message) && WriteText(file, system) && WriteText(file, registers) &&
                         WriteText(file, stack) && WriteText(file, "</errorreport>\r\n");
    if (!written)
        DebugPrint("Failed to write the error report %s, error: %d\r\n", path.c_str(), errno);
    CloseFile(file);

    std::string text = "Exception occurred (report stored [" + name + "])";
    if (text.size() > kExceptionMessageMax)
        text.resize(kExceptionMessageMax);
    // Local modules and linked programs learn only the report's file name from this item, not its
    // contents.
    CKernelLogItem item("exception", text, kExceptionPriority, 0);
    if (WriteItem(item))
        Broadcast(item);
}

bool CLoggingThread::MayStoreReport()
{
    const uint32_t today = DayOf(GetCurrentTimeMicros());
    if (today != m_reportDay) {
        m_reportDay = today;
        m_reportsToday = 0;
    }
    if (m_reportsToday >= kReportsPerDay) {
        // The increment makes the notice appear once. Reports 1 to 100 raise the count to 100 and
        // are stored; report 101 finds 100, writes the notice and leaves 101; report 102 finds 101
        // and is dropped silently. The count lives in memory only, so a new service object starts
        // again at 0.
        if (m_reportsToday++ == kReportsPerDay) {
            CKernelLogItem item("exceptiondropped",
                                "Error reports dropped: " + std::to_string(kReportsPerDay) + " stored today already",
                                kExceptionPriority, 0);
            if (WriteItem(item))
                Broadcast(item);
        }
        return false;
    }
    ++m_reportsToday;
    return true;
}

void CLoggingThread::GetLogHistory(CMessage& msg)
{
    // A zero or unreadable flag means no history is wanted. Nothing is written into that answer,
    // whereas the full reply below starts with a count even when it has no items.
    uint32_t flag = 0;
    msg.Read(flag);
    if (msg.IsReadFailed() || flag == 0) {
        // No history; a sender that waits for it gets the empty answer.
        if (msg.IsRequest() && !msg.IsNoAnswer() && msg.GetSourceModule() != 0) {
            auto* empty = new CMessage(GET_LOG_HISTORY, msg);
            if (g_pPackage != nullptr)
                empty->SetSource(0, OwnKernelId(), OwnComputerId());
            empty->SetFlags(true, true, 0, empty->GetVersion());
            PostToKernel(empty);
        }
        return;
    }

    // Read once, so that the file chosen and the midnight handed to ParseLine belong to the same
    // day. Just after midnight the new file may not exist yet; the reply then has a count of 0.
    const int64_t now = GetCurrentTimeMicros();
    const std::string path = DayFilePath(now);
    const int64_t dayStart = static_cast<int64_t>(DayOf(now)) * kDayMicros;

    // Read through an own handle: the writing handle's position stays, and
    // only the tail that can hold the newest items is read.
    std::string text;
    bool fromStart = true;
    int file = kInvalidFile;
    if (OpenFileForRead(file, path) == 0) {
        int64_t length = 0;
        GetFileLength(file, length);
        // 1000 items of 1024 bytes make 1,024,000 bytes: a file of 3,000,000 bytes is read from
        // offset 1,976,000, a smaller one than the tail from 0.
        const int64_t tail = static_cast<int64_t>(kHistoryMaximum) * kLineSize;
        const int64_t start = length > tail ? length - tail : 0;
        fromStart = start == 0;
        if (SeekTo(file, start) == 0) {
            text.resize(static_cast<size_t>(length - start));
            const int64_t got = ReadFromFile(file, text.data(), text.size());
            // Cut to what was really read, or the unread rest would stay in the text as zero
            // bytes; a failed read leaves it empty.
            text.resize(got > 0 ? static_cast<size_t>(got) : 0);
        }
        CloseFile(file);
    }

    std::deque<std::unique_ptr<CKernelLogItem>> items;
    size_t position = 0;
    if (!fromStart) {
        // The first line read may be the end of a longer one.
        size_t end = text.find('\n');
        position = end == std::string::npos ? text.size() : end + 1;
    }
    while (position < text.size()) {
        size_t end = text.find('\n', position);
        if (end == std::string::npos)
            break;  // a line still being written
        auto item = std::make_unique<CKernelLogItem>();
        // A line that ParseLine refuses is skipped and the search goes on behind it.
        if (item->ParseLine(text.substr(position, end - position), dayStart)) {
            items.push_back(std::move(item));
            // Short lines let the tail hold more than the maximum. The 1001st item pushes out the
            // oldest, so the newest 1000 remain, in file order.
            if (items.size() > kHistoryMaximum)
                items.pop_front();
        }
        position = end + 1;
    }

    auto* reply = new CMessage(GET_LOG_HISTORY, msg);
    if (g_pPackage != nullptr)
        reply->SetSource(0, OwnKernelId(), OwnComputerId());
    // The count goes first, so that the receiver knows how many items to read.
    reply->Write(static_cast<uint32_t>(items.size()));
    for (auto& item : items)
        *reply << *item;
    PostToKernel(reply);
}

void CLoggingThread::Broadcast(CKernelLogItem& item)
{
    // Two separate messages, because PostToKernel gives each one away. The context holds the type
    // for the receivers: ADD_LOG locally, ADD_LOG_REMOTE for linked programs.
    auto* local = new CMessage(BROADCAST_LOCAL_MESSAGE, 0, 0, 0);
    local->SetContext(ADD_LOG);
    *local << item;
    PostToKernel(local);

    auto* remote = new CMessage(BROADCAST_REMOTE_MESSAGE, 0, 0, 0);
    remote->SetContext(ADD_LOG_REMOTE);
    *remote << item;
    PostToKernel(remote);
}

void CLoggingThread::PostToKernel(CMessage* msg)
{
    // The caller has given msg up in every case and must not use it after this call; with no queue
    // to take it, it is deleted here.
    if (m_kernel == nullptr) {
        delete msg;
        return;
    }
    // A kernel thread that has stopped deletes what it is given; a plain
    // queue keeps it.
    if (auto* thread = dynamic_cast<CZTLMessageThread*>(m_kernel))
        thread->Post(msg);
    else
        m_kernel->Push(msg);
}

}  // namespace ravelo
