#pragma once
// The callback interface of one HTTP transfer (CHttpRequest). Every user implements all five
// notifications, empty where it has nothing to do.
//
// GUI thread: every notification arrives on the thread that called CHttpRequest::Send.

#include <cstdint>

namespace ravelo {

class CHttpConnStatus {
public:
    // Status codes of OnStatus.
    enum EStatus : int32_t {
        kFindingResource = 1,
        kConnecting = 2,
        kRedirecting = 3,
        kBeginDownloadData = 4,
        kDownloadingData = 5,
        kEndDownloadData = 6,
        kSendingRequest = 11,
        kTransferDone = 100,
        kTransferFailed = 101,
    };

    virtual ~CHttpConnStatus() = default;
    virtual void OnStatus(int32_t code) = 0;
    virtual void OnProgress(uint32_t done, uint32_t expected) = 0;
    // The reply text is complete in the request; success is non-zero for a 2xx reply.
    virtual void OnDownloadComplete(int32_t success) = 0;
    // Once, inside Send, before the connection is opened.
    virtual void OnDownloadStarted() = 0;
    // A certificate or redirect problem, as a WinINet error code (the HttpSecurity codes).
    virtual void OnSecurityProblem(uint32_t code) = 0;
};

// The problem codes OnSecurityProblem reports.
namespace HttpSecurity {
constexpr uint32_t kCertDateInvalid = 12037;
constexpr uint32_t kCertNameInvalid = 12038;
constexpr uint32_t kHttpToHttpsRedirect = 12039;
constexpr uint32_t kHttpsToHttpRedirect = 12040;
constexpr uint32_t kClientCertNeeded = 12044;
constexpr uint32_t kInvalidCa = 12045;
constexpr uint32_t kRedirectNeedsConfirmation = 12168;
constexpr uint32_t kInvalidCert = 12169;
}  // namespace HttpSecurity

}  // namespace ravelo
