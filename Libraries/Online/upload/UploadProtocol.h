#pragma once
// The upload protocol of the online results service, shared by the wizard's upload page and the
// automatic upload: the paths (profile "Modules\Distribution"), the reply keys of section
// "Upload", how a progress reply ends an upload, and the offline upload form.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ravelo {

class CQueltoConnection;
class CUploadPackage;

// Builds the package with the installation's key and alphabet; false (nothing to send) when they
// are missing or unusable.
bool BuildWithInstallationCipher(CUploadPackage& package);
// The built package's text, without its terminating zero byte.
std::string_view PackageText(const CUploadPackage& package);

struct SUploadPaths {
    std::string m_upload;  // followed directly by the upload id
    std::string m_progress;
};
SUploadPaths ReadUploadPaths();

// A progress reply as section "Upload" holds it (a missing key is empty, or 0).
struct SProgressReply {
    int m_progress = 0;
    int m_refresh = 0;
    std::string m_status;
    std::string m_eventUrl;
    int m_finished = 0;

    bool IsRefused() const { return m_finished != 0 && m_status == "FAIL"; }
    bool IsComplete() const { return m_finished != 0 && !m_eventUrl.empty(); }
};
SProgressReply ReadProgressReply(const CQueltoConnection& connection);

// The service's errors of an upload reply: "ErrorCount" pairs of "Error_%d" and "Hint_%d".
std::vector<std::pair<std::string, std::string>> ReadUploadErrors(const CQueltoConnection& connection);

// The time to the next progress request: the reply's "Refresh", at least kMinPollMs, so that a
// reply without it does not make the client poll without pause.
constexpr int kMinPollMs = 500;
int NextPollMs(const SProgressReply& reply);

// The offline upload form: opened in a browser it posts the upload id and the package text to the
// service's "servlet/upload" at once; the text is HTML-escaped, which the browser undoes.
std::string OfflineUploadForm(std::string_view packageText, const std::string& uploadId);

}  // namespace ravelo
