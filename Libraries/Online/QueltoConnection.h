#pragma once
// The client of the Veloridge online results service: one CHttpRequest, the service's paths
// resolved against the service address ("ServerName" of the profile's "Modules\Distribution",
// default "https://" and the installation's service host), the login, and every reply read into
// a CSectionStore so that users read "LoggedIn", "EventURL" ... by section and key.
//
// Before each request the keys its reply carries are cleared (General LoggedIn and Failure for a
// login; the Upload section for upload and progress requests), so that a stale value never reads
// as the answer to a later request; other values stay. The login sends the password only to an
// https service address. The service session rides on the transport's cookies.
//
// GUI thread only; one request at a time per connection.

#include <cstdint>
#include <memory>
#include <string>

#include "Libraries/Online/HttpConnStatus.h"
#include "Libraries/Online/SectionStore.h"

namespace ravelo {

class CHttpForm;
class CHttpRequest;
class CQueltoConnStatus;

class CQueltoConnection : public CHttpConnStatus {
public:
    static constexpr const char* kProfileSection = "Modules\\Distribution";

    explicit CQueltoConnection(CQueltoConnStatus* status);
    // A running transfer is detached and tells nobody.
    ~CQueltoConnection() override;

    // Posts "loginName" and "loginPass" to the login path. False when not started, also when the
    // service address is not https (nothing is sent then).
    bool Login(const char* loginName, const char* password);
    // target: a path of the service, or a URL when it holds "http://" or "https://".
    // Negative, and nothing sent, for a target that is not https.
    int32_t Send(const std::string& target, CHttpForm* form, int post);
    bool IsSecure(const std::string& target) const;

    std::string GetValue(const std::string& section, const std::string& key) const;
    int IsLoggedIn() const;
    std::string GetFailure() const;
    const char* GetReply() const;
    const std::string& GetServerName() const { return m_serverName; }
    int GetRefCount() const;
    const CSectionStore& GetStore() const { return m_store; }

    void OnStatus(int32_t code) override;
    void OnProgress(uint32_t done, uint32_t expected) override;
    void OnDownloadComplete(int32_t success) override;
    void OnDownloadStarted() override;
    void OnSecurityProblem(uint32_t) override {}

private:
    std::string UrlOf(const std::string& target) const;
    void ClearReplyKeys(const std::string& target);

    CSectionStore m_store;
    CQueltoConnStatus* m_status;
    std::unique_ptr<CHttpRequest> m_request;
    std::string m_serverName;
    std::string m_loginPath;
    std::string m_uploadPath;
    std::string m_progressPath;
};

}  // namespace ravelo
