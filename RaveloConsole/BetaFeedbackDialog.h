#pragma once
// The feedback form of test builds (template 278): a mood of three and a message, posted over
// HTTPS with a description of the computer and the program to the reporting service's
// "ravelo/feedback.php", which answers exactly "REPORT_OK" for an accepted report. The text stays
// in the form after every failure so that Send can be pressed again; a certificate or other
// security problem of the transfer fails the post.
//
// GUI thread only: the post's notifications arrive on it.

#include <memory>
#include <string>

#include "Libraries/Online/HttpConnStatus.h"
#include "console/controls/ZTLDialog.h"

class QPlainTextEdit;

namespace ravelo {

class CHttpForm;
class CHttpRequest;
class CZTLButton;

// What the feedback tells about the computer, read when the dialog is built.
struct SSystemInfo {
    std::string m_osName;     // the kernel's name, "Linux"
    std::string m_osVersion;  // major.minor.build of the kernel release
    std::string m_osArch;     // "x86", "AMD64", "ARM64", else the machine's own name
    uint32_t m_cpuCores = 1;
    std::string m_language;  // English name of the user's language ("German"); empty for C
    std::string m_country;   // ISO 3166 code of the user's locale ("DE"); empty when it names none
    std::string m_timeZone;  // standard-time name of the zone ("CET")
    std::string m_userName;
    std::string m_userHome;
    std::string m_date;  // today in the user's short date format
};
SSystemInfo ReadSystemInfo();
// "6.1.0-18-amd64" -> "6.1.0": up to three leading numbers, a missing one 0.
std::string KernelVersionText(const std::string& release);

class BetaFeedbackDialog : public CZTLDialog, public CHttpConnStatus {
public:
    static constexpr int kMessageEdit = 281;
    static constexpr int kHappy = 286;
    static constexpr int kNeutral = 287;
    static constexpr int kSad = 288;
    static constexpr int kMaxMessage = 4096;

    explicit BetaFeedbackDialog(QWidget* parent);
    ~BetaFeedbackDialog() override;

    void SetCompany(const std::string& company, const std::string& email);
    void SetApplicationInfo(const std::string& name, const std::string& version, const std::string& revision,
                            const std::string& revisionDate, const std::string& path);

    bool OnInitDialog() override;
    // Send: checks the form and starts the post.
    void OnOK() override;

    // The form as it is posted, fields in the service's order.
    void BuildForm(CHttpForm& form, const std::string& text) const;
    const SSystemInfo& GetSystemInfo() const { return m_systemInfo; }
    // "Happy", "Neutral", "Sad" or empty.
    std::string GetMood() const;

    void OnStatus(int32_t) override {}
    void OnProgress(uint32_t, uint32_t) override {}
    void OnDownloadComplete(int32_t success) override;
    void OnDownloadStarted() override {}
    void OnSecurityProblem(uint32_t code) override;

private:
    void ChooseMood(int id);
    void LimitMessage();
    void Fail(const char* key);
    int Box(const char* key, uint32_t type);
    QPlainTextEdit* MessageEdit() const;

    SSystemInfo m_systemInfo;
    std::string m_company;
    std::string m_email;
    std::string m_applicationName;
    std::string m_applicationVersion;
    std::string m_revision;
    std::string m_revisionDate;
    std::string m_applicationPath;
    int m_mood = 0;
    bool m_securityProblem = false;
    std::unique_ptr<CHttpRequest> m_request;
};

}  // namespace ravelo
