/*
 * Puts an XML declaration naming UTF-8 before the body, so body must be UTF-8 without a
 * declaration of its own. The helper's result is 0 or an errno value.
 */
#include "Libraries/Online/ExportFileWriter.h"

#include <cstring>

#include "framework/kernel/FileHelpers.h"
#include "framework/views/RMComm.h"
#include "platform/Folders.h"

namespace ravelo {

namespace {

constexpr const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>";
constexpr unsigned kFileMode = 0644;

}  // namespace

bool CExportFileWriter::Write(const std::string& folder, const std::string& name, const std::string& body)
{
    const std::string path = platform::JoinPath(folder, name);
    const int error = WriteFileAtomically(path, kDeclaration + body, kFileMode);
    if (error == 0) {
        m_failing = false;
        return true;
    }
    // Without m_rmComm only the log line is dropped; m_failing is still set below.
    if (!m_failing && m_rmComm != nullptr)
        m_rmComm->WriteLog(kLogKey, "Error: cannot write " + path + ": " + std::strerror(error), 50, 0);
    m_failing = true;
    return false;
}

}  // namespace ravelo
