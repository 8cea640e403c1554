#pragma once
// Writes the export folder's XML files: each file is replaced as a whole (a temporary file beside
// it, renamed over it), so that a reader of the folder never sees an empty or half-written file.
// A failed write leaves the earlier file in place and is tried again with the next change; the
// first failure of a run of failures is logged (priority 50), the next success ends the run.
//
// GUI thread, like the exports that own it.

#include <string>

namespace ravelo {

class CRMComm;

class CExportFileWriter {
public:
    static constexpr const char* kLogKey = "xmlexport";

    explicit CExportFileWriter(CRMComm* rmComm) : m_rmComm(rmComm) {}

    // The text with the XML declaration in front, as the file folder/name; true when written.
    bool Write(const std::string& folder, const std::string& name, const std::string& body);

private:
    CRMComm* m_rmComm;
    bool m_failing = false;
};

}  // namespace ravelo
