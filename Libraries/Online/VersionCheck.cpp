#include "Libraries/Online/VersionCheck.h"

#include <memory>

#include <QCoreApplication>
#include <QObject>

#include <json/json.h>

#include "Libraries/Online/HttpRequest.h"
#include "Libraries/Online/OnlineLanguageTexts.h"
#include "Libraries/Online/OnlineSettings.h"
#include "framework/kernel/DebugPrint.h"
#include "framework/kernel/Languages.h"
#include "framework/kernel/Package.h"
#include "platform/BrowserLink.h"

namespace ravelo {

namespace {

constexpr size_t kMaxUrl = 511;

std::string ProductName() { return g_pPackage != nullptr ? g_pPackage->GetProductName() : std::string(); }

std::string Cut(std::string url)
{
    if (url.size() > kMaxUrl)
        url.resize(kMaxUrl);
    return url;
}

std::string Format(const std::string& text, const std::string& first, const std::string& second = {})
{
    std::string out;
    int used = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == 's') {
            out += used++ == 0 ? first : second;
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

int CompareVersions(const std::string& a, const std::string& b)
{
    size_t i = 0;
    size_t j = 0;
    while (i < a.size() || j < b.size()) {
        long x = 0;
        long y = 0;
        for (; i < a.size() && a[i] != '.'; ++i)
            x = x * 10 + (a[i] - '0');
        for (; j < b.size() && b[j] != '.'; ++j)
            y = y * 10 + (b[j] - '0');
        if (x != y)
            return x > y ? 1 : -1;
        if (i < a.size())
            ++i;
        if (j < b.size())
            ++j;
    }
    return 0;
}

bool ParseReply(const char* text, SVersionReply& reply)
{
    if (text == nullptr)
        return false;
    try {
        Json::CharReaderBuilder builder;
        builder["allowComments"] = true;
        const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        Json::Value root;
        std::string errors;
        const std::string_view view(text);
        if (!reader->parse(view.data(), view.data() + view.size(), &root, &errors))
            return false;
        reply.m_number = root.get("number", "").asString();
        reply.m_url = root.get("url", "").asString();
        (void)root.get("md5sum", "").asString();
    } catch (const std::exception& e) {
        DebugPrint("Error in JSON parser: %s", e.what());
        return false;
    }
    return !reply.m_number.empty() && !reply.m_url.empty();
}

// --- CVersionCheck -------------------------------------------------------------------------------

CVersionCheck::CVersionCheck(QObject* owner)
    : m_owner(owner), m_request(std::make_unique<CHttpRequest>(HttpLimits::kVersionCheck))
{
}

CVersionCheck::~CVersionCheck() = default;

void CVersionCheck::SetState(int state)
{
    m_state = state;
    if (m_owner != nullptr)
        QCoreApplication::postEvent(m_owner, new CVersionCheckNotice(state, m_kind));
}

int CVersionCheck::CheckForUpdate(const char* product, const char* currentVersion, int platform, int kind)
{
    if (m_state == kChecking || m_state == kDownloadStarted)
        return 0;
    m_state = kIdle;
    m_latestVersion.clear();
    m_downloadLink.clear();
    m_kind = kind;
    m_currentVersion = currentVersion != nullptr ? currentVersion : "";
    SetState(kChecking);
    const std::string url =
        Cut("https://" + ReadOnlineSettings().m_versionHost + "/version/" + (product != nullptr ? product : "") +
            (kind == 1 ? "Beta" : "") + "/" + (platform == 1 ? "mac" : "windows"));
    if (m_request->Send(this, url, nullptr, 0, std::string()) < 0)
        SetState(kFailed);
    return 1;
}

void CVersionCheck::OnDownloadStarted() { DebugPrint("Download started\r\n"); }

void CVersionCheck::OnDownloadComplete(int32_t success)
{
    if (m_state != kChecking)
        return;
    SVersionReply reply;
    if (success == 0 || m_request->GetReply() == nullptr || m_request->GetReplyLength() == 0 ||
        !ParseReply(m_request->GetReply(), reply)) {
        SetState(kFailed);
        return;
    }
    m_latestVersion = reply.m_number;
    m_downloadLink = reply.m_url;
    SetState(CompareVersions(m_latestVersion, m_currentVersion) == 1 ? kNewer : kUpToDate);
}

std::string CVersionCheck::GetStatusText(int state) const
{
    switch (state) {
    case kFailed:
        return TranslateOnlineText("lgLabel_VersionCheckError");
    case kUpToDate:
        return Format(TranslateOnlineText("lgLabel_VersionCheckOk"), ProductName());
    case kNewer:
        return Format(TranslateOnlineText("lgLabel_VersionCheckExpired"), ProductName(), m_latestVersion);
    case kChecking:
        return TranslateOnlineText("lgLabel_VersionCheckChecking");
    case kDownloadStarted:
        return Format(TranslateOnlineText("lgLabel_VersionCheckDownloadStarted"), ProductName());
    default:
        return TranslateOnlineText("lgLabel_Idle");
    }
}

int CVersionCheck::StartDownload()
{
    if (m_state != kNewer)
        return 0;
    // The link comes from the network: only a web address over TLS goes to the browser.
    if (m_downloadLink.rfind("https://", 0) != 0) {
        DebugPrint("Version check: download link refused\n");
        SetState(kFailed);
        return 0;
    }
    if (!platform::OpenInBrowser(m_downloadLink))
        DebugPrint("Version check: no browser opened\n");
    SetState(kDownloadStarted);
    return 1;
}

// --- VersionCheckN6 ------------------------------------------------------------------------------

VersionCheckN6::VersionCheckN6(StateCallback callback)
    : m_callback(std::move(callback)), m_request(std::make_unique<CHttpRequest>(HttpLimits::kVersionCheck))
{
}

VersionCheckN6::~VersionCheckN6() = default;

void VersionCheckN6::SetState(int state)
{
    m_state = state;
    if (m_callback)
        m_callback(state, m_edition);
}

std::string VersionCheckN6::GetLatestVersion(int32_t edition) const
{
    const auto found = m_latestVersions.find(edition);
    return found != m_latestVersions.end() ? found->second : std::string();
}

bool VersionCheckN6::IsNewer() const
{
    const std::string latest = GetLatestVersion(m_edition);
    return !latest.empty() && CompareVersions(latest, m_currentVersion) == 1;
}

bool VersionCheckN6::CheckForUpdate(const char* currentVersion, int32_t edition)
{
    if (m_state == 4)
        return false;
    const std::string version = currentVersion != nullptr ? currentVersion : "";
    if (!GetLatestVersion(edition).empty()) {
        m_edition = edition;
        m_currentVersion = version;
        if (IsNewer() && m_callback)
            m_callback(3, edition);
        return true;
    }
    m_currentVersion.clear();
    m_edition = edition;
    SetState(4);
    m_currentVersion = version;
    const SOnlineSettings settings = ReadOnlineSettings();
    const std::string url = Cut("https://" + settings.m_versionHost + "/version/" + settings.m_n6Product + "/" +
                                (edition == 0 ? settings.m_n6Edition0 : settings.m_n6Edition1));
    if (m_request->Send(this, url, nullptr, 0, std::string()) < 0)
        SetState(1);
    return true;
}

void VersionCheckN6::OnDownloadComplete(int32_t success)
{
    if (m_state != 4)
        return;
    SVersionReply reply;
    if (success == 0 || m_request->GetReply() == nullptr || m_request->GetReplyLength() == 0 ||
        !ParseReply(m_request->GetReply(), reply)) {
        SetState(1);
        return;
    }
    m_latestVersions[m_edition] = reply.m_number;
    SetState(IsNewer() ? 3 : 2);
}

}  // namespace ravelo
