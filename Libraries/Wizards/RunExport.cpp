/*
 * Carries run files between disk and server: an export writes the server's XML to the chosen file,
 * an import checks a file and sends its document. Both go to waiting before the request leaves and
 * take an answer only in that state. No timer runs for the timeout; it takes effect when GetState
 * is called.
 */
#include "Libraries/Wizards/RunExport.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "framework/kernel/FileHelpers.h"
#include "framework/kernel/XmlDocument.h"
#include "framework/views/RMComm.h"

namespace ravelo {

namespace {

constexpr unsigned kFileMode = 0644;

// Whether the text is whole UTF-8 from its first byte to its last.
bool IsUtf8(const std::string& text)
{
    // The decoder moves the cursor itself, which is what ends this loop; an empty text passes.
    const auto* cursor = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = cursor + text.size();
    while (cursor < end)
        if (CXmlDocument::DecodeUtf8Char(cursor, end) < 0)
            return false;
    return true;
}

// The state of a request sent at startedAt: waiting turns into timed out after the timeout.
ERunFileState Waited(ERunFileState& state, CRunExport::Clock::time_point startedAt, CRunExport::Clock::time_point now)
{
    // The state is changed through the reference, so a timeout sticks and a later answer is
    // dropped. At 9.9 s the request still waits, at exactly 10 s it has timed out.
    if (state == ERunFileState::kWaiting && now - startedAt >= CRunExport::kAnswerTimeout)
        state = ERunFileState::kTimedOut;
    return state;
}

}  // namespace

int CRunExport::Start(const std::string& fileName, Clock::time_point now)
{
    m_fileName = fileName;
    // Set before the request is sent, so an answer that arrives during the call is still accepted.
    m_state = ERunFileState::kWaiting;
    m_startedAt = now;
    AttachComm(m_pComm);
    m_pComm->ExportRunXml(m_eventId);
    return 1;
}

void CRunExport::OnRunExported(uint32_t eventId, const std::string& xml)
{
    if (eventId != m_eventId || m_state != ERunFileState::kWaiting)
        return;
    m_state = WriteFileAtomically(m_fileName, xml, kFileMode) == 0 ? ERunFileState::kDone : ERunFileState::kWriteFailed;
}

ERunFileState CRunExport::GetState(Clock::time_point now) { return Waited(m_state, m_startedAt, now); }

bool CRunImport::Import(const std::string& fileName, Clock::time_point now)
{
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(fileName, error);
    if (error || size > kMaxFileBytes)
        return false;
    std::ifstream in(fileName, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof())
        return false;
    CXmlDocument document;
    if (!IsUtf8(text) || !document.SetDocumentUtf8(text) || !document.IsValid() || !document.FindElementUtf8("groups"))
        return false;
    // Reached only after the checks, so a refused file leaves the state as it was.
    m_state = ERunFileState::kWaiting;
    m_startedAt = now;
    AttachComm(m_pComm);
    m_pComm->ImportRunXml(m_eventId, document.GetDocumentText());
    return true;
}

void CRunImport::OnRunImported(uint32_t eventId)
{
    if (eventId == m_eventId && m_state == ERunFileState::kWaiting)
        m_state = ERunFileState::kDone;
}

ERunFileState CRunImport::GetState(Clock::time_point now) { return Waited(m_state, m_startedAt, now); }

}  // namespace ravelo
