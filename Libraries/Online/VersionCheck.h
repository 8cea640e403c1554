#pragma once
// The console's clients of the version service (a JSON service answering {"number": "5.16",
// "url": "..."}): CVersionCheck asks about the console itself and posts its state changes to an
// owner object as a CVersionCheckNotice; VersionCheckN6 asks about an N6 server's edition and
// reports through a callback, keeping the answer of each edition for the object's life.
//
// The host of the service and the N6 identifiers are settings of the installation
// (OnlineSettings.h). StartDownload opens only an https link, in the user's browser.
//
// GUI thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <QEvent>

#include "Libraries/Online/HttpConnStatus.h"

class QObject;

namespace ravelo {

class CHttpRequest;

// The owner's notice (the window message 34987): wParam the new state 1 to 5, lParam the kind.
class CVersionCheckNotice : public QEvent {
public:
    static constexpr int kType = 34987;
    CVersionCheckNotice(int state, int kind) : QEvent(static_cast<QEvent::Type>(kType)), m_state(state), m_kind(kind) {}
    int m_state;
    int m_kind;
};

// 1 when a is newer than b, -1 when older, 0 when equal; components up to each "." as decimal
// numbers, a missing one counting 0 (5.15 equals 5.15.0; 5.9 is older than 5.15).
int CompareVersions(const std::string& a, const std::string& b);

struct SVersionReply {
    std::string m_number;
    std::string m_url;
};
// Reads "number" and "url" of a JSON object (comments allowed); false when the text is no JSON
// object or either member is empty or missing.
bool ParseReply(const char* text, SVersionReply& reply);

class CVersionCheck : public CHttpConnStatus {
public:
    enum EState { kIdle = 0, kFailed = 1, kUpToDate = 2, kNewer = 3, kChecking = 4, kDownloadStarted = 5 };

    // owner receives the notices; null posts nothing.
    explicit CVersionCheck(QObject* owner);
    ~CVersionCheck() override;

    // 1 when the query was started (or failed at once: state 1); 0 in state 4 or 5.
    int CheckForUpdate(const char* product, const char* currentVersion, int platform, int kind);
    std::string GetStatusText(int state) const;
    // In state 3: opens the download link when it is an https address, then state 5 and 1.
    // Another link gives state 1 and 0; another state 0.
    int StartDownload();
    std::string GetLatestVersion() const { return m_latestVersion; }
    int GetState() const { return m_state; }
    std::string GetDownloadLink() const { return m_downloadLink; }

    void OnStatus(int32_t) override {}
    void OnProgress(uint32_t, uint32_t) override {}
    void OnDownloadComplete(int32_t success) override;
    void OnDownloadStarted() override;
    void OnSecurityProblem(uint32_t) override {}

private:
    void SetState(int state);

    QObject* m_owner;
    std::unique_ptr<CHttpRequest> m_request;
    int m_state = kIdle;
    int m_kind = 0;
    std::string m_currentVersion;
    std::string m_latestVersion;
    std::string m_downloadLink;
};

class VersionCheckN6 : public CHttpConnStatus {
public:
    using StateCallback = std::function<void(int32_t state, int32_t edition)>;

    explicit VersionCheckN6(StateCallback callback);
    ~VersionCheckN6() override;

    // False in state 4. An edition answered before sends nothing and calls back (3, edition) only
    // when its version is newer than currentVersion.
    bool CheckForUpdate(const char* currentVersion, int32_t edition);
    std::string GetLatestVersion(int32_t edition) const;
    bool IsNewer() const;
    int GetState() const { return m_state; }

    void OnStatus(int32_t) override {}
    void OnProgress(uint32_t, uint32_t) override {}
    void OnDownloadComplete(int32_t success) override;
    void OnDownloadStarted() override {}
    void OnSecurityProblem(uint32_t) override {}

private:
    void SetState(int state);

    StateCallback m_callback;
    std::unique_ptr<CHttpRequest> m_request;
    int m_state = 0;
    int32_t m_edition = 0;
    std::string m_currentVersion;
    std::map<int32_t, std::string> m_latestVersions;
};

}  // namespace ravelo
