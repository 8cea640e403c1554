/*
 * Sends requests to the results service and keeps the values of its replies. Login goes through
 * Send, which clears the keys the coming reply will carry, refuses a URL that is not https and
 * passes the rest to the one CHttpRequest, with this object as its listener. When a reply arrives
 * it is parsed into m_store, where the getters look, and then the event goes on to m_status.
 */
#include "Libraries/Online/QueltoConnection.h"

#include <cstdlib>

#include "Libraries/Online/HttpForm.h"
#include "Libraries/Online/HttpRequest.h"
#include "Libraries/Online/OnlineSettings.h"
#include "Libraries/Online/QueltoConnStatus.h"
#include "console/controls/Profile.h"

namespace ravelo {

namespace {

constexpr size_t kMaxLoginPath = 63;

bool StartsWith(const std::string& text, const std::string& prefix)
{
    // An empty prefix matches nothing; otherwise a blank path in the profile would make other
    // requests clear the Upload section.
    return !prefix.empty() && text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

CQueltoConnection::CQueltoConnection(CQueltoConnStatus* status)
    : m_status(status), m_request(std::make_unique<CHttpRequest>(HttpLimits::kOnlineService))
{
    CProfile& profile = AppProfile();
    m_serverName =
        profile.GetProfileString(kProfileSection, "ServerName", "https://" + ReadOnlineSettings().m_serviceHost);
    m_loginPath = profile.GetProfileString(kProfileSection, "UploadLoginURL", "upload/login.jsp");
    if (m_loginPath.size() > kMaxLoginPath)
        m_loginPath.resize(kMaxLoginPath);
    m_uploadPath = profile.GetProfileString(kProfileSection, "ServletUploadURL", "servlet/v2/upload?UploadID=");
    m_progressPath = profile.GetProfileString(kProfileSection, "UploadProgressURL", "upload/uploadProgress2.jsp");
}

// Defined here because the header only declares CHttpRequest, and unique_ptr needs the complete
// type to delete it.
CQueltoConnection::~CQueltoConnection() = default;

bool CQueltoConnection::Login(const char* loginName, const char* password)
{
    // The password travels only over TLS.
    if (!IsSecure(m_loginPath))
        return false;
    CHttpForm form;
    form.AddField("loginName", loginName);
    form.AddField("loginPass", password);
    return Send(m_loginPath, &form, 1) >= 0;
}

std::string CQueltoConnection::UrlOf(const std::string& target) const
{
    if (target.find("http://") != std::string::npos || target.find("https://") != std::string::npos)
        return target;
    return m_serverName + "/" + target;
}

void CQueltoConnection::ClearReplyKeys(const std::string& target)
{
    // The login path must match whole, the other two only as prefixes, since a target may carry an
    // ID behind the path: the default upload path ends in "UploadID=".
    if (target == m_loginPath) {
        m_store.Remove("General", "LoggedIn");
        m_store.Remove("General", "Failure");
    } else if (StartsWith(target, m_uploadPath) || StartsWith(target, m_progressPath)) {
        m_store.RemoveSection("Upload");
    }
}

int32_t CQueltoConnection::Send(const std::string& target, CHttpForm* form, int post)
{
    // Done before the TLS check, so a refused target leaves no earlier answer to be read either.
    ClearReplyKeys(target);
    // Every request of the service carries the account's session or its package: TLS only.
    if (!IsSecure(target))
        return HttpResult::kInvalidArgument;
    return m_request->Send(this, UrlOf(target), form, post, std::string());
}

// rfind from position 0 matches only at the very start; an https URL further inside the target
// does not count.
bool CQueltoConnection::IsSecure(const std::string& target) const { return UrlOf(target).rfind("https://", 0) == 0; }

std::string CQueltoConnection::GetValue(const std::string& section, const std::string& key) const
{
    return m_store.GetString(section, key, std::string());
}

int CQueltoConnection::IsLoggedIn() const { return static_cast<int>(m_store.GetInt("General", "LoggedIn", 0)); }

std::string CQueltoConnection::GetFailure() const { return GetValue("General", "Failure"); }

const char* CQueltoConnection::GetReply() const { return m_request->GetReply(); }

int CQueltoConnection::GetRefCount() const { return m_request->GetRefCount(); }

void CQueltoConnection::OnStatus(int32_t code)
{
    if (code == kFindingResource || code == kConnecting || code == kBeginDownloadData || code == kSendingRequest ||
        code == kTransferDone)
        m_status->OnStatus(code);
}

void CQueltoConnection::OnProgress(uint32_t done, uint32_t expected) { m_status->OnProgress(done, expected); }

void CQueltoConnection::OnDownloadComplete(int32_t success)
{
    // Parsed before the notice goes out, so the listener can read the new values inside its
    // callback. After a failed login the cleared keys stay missing, and IsLoggedIn gives 0.
    if (success != 0)
        m_store.Parse(m_request->GetReply());
    m_status->OnDownloadComplete(success);
}

void CQueltoConnection::OnDownloadStarted() { m_status->OnDownloadStarted(); }

}  // namespace ravelo
