/*
 * Collects a mood and a message from the user and posts them with a description of the computer
 * and the program. The computer is described once, in the constructor; OnInitDialog then wires the
 * controls, and OnOK checks the input, builds the form and starts the transfer. The outcome
 * arrives later in OnDownloadComplete, which closes the dialog after an accepted report or goes
 * through Fail, so that the user can send again. m_mood stays 0 until a mood is chosen, and
 * m_securityProblem carries a warning from the running transfer to its completion.
 */
#include "RaveloConsole/BetaFeedbackDialog.h"

#include <cctype>

#include <QLocale>
#include <QPlainTextEdit>
#include <QTextCursor>

#include "Libraries/Online/HttpForm.h"
#include "Libraries/Online/HttpRequest.h"
#include "Libraries/Online/OnlineSettings.h"
#include "RaveloConsole/VersionCheckDialog.h"
#include "console/controls/ZTLButton.h"
#include "console/controls/ZTLStatic.h"
#include "console/shell/DialogTemplates.h"
#include "framework/kernel/DebugPrint.h"
#include "framework/kernel/Languages.h"
#include "framework/kernel/Package.h"
#include "framework/kernel/TimeTexts.h"
#include "platform/LocalZone.h"
#include "platform/Overrides.h"
#include "platform/ProcessInfo.h"
#include "platform/SystemInfo.h"

namespace ravelo {

namespace {

// Compared with the whole reply, so even an added line break makes the report count as failed.
constexpr const char* kReportOk = "REPORT_OK";
constexpr const char* kFeedbackPath = "/ravelo/feedback.php";

std::string Translate(const char* key) { return g_pLanguages != nullptr ? g_pLanguages->Translate(key) : key; }

// Brings the machine names of Linux to the names the report uses; a name that is not listed passes
// through unchanged.
std::string ArchitectureName(const std::string& machine)
{
    if (machine == "x86_64" || machine == "amd64")
        return "AMD64";
    if (machine == "aarch64" || machine == "arm64")
        return "ARM64";
    // Matches i386 to i686: four characters, an 'i' first and "86" from index 2. The digit at
    // index 1 is not looked at.
    if (machine.size() == 4 && machine[0] == 'i' && machine.compare(2, 2, "86") == 0)
        return "x86";
    return machine;
}

// "de_DE.UTF-8@euro" -> language "de", territory "DE".
void SplitLocaleName(const std::string& name, std::string& language, std::string& territory)
{
    // The leading lower-case letters are the language, accepted with a length of 2 or 3. "C" and
    // "POSIX" start with a capital, so i stays 0 and both results are empty.
    size_t i = 0;
    while (i < name.size() && std::islower(static_cast<unsigned char>(name[i])) != 0)
        ++i;
    language = i == 2 || i == 3 ? name.substr(0, i) : std::string();
    territory.clear();
    if (language.empty() || i >= name.size() || name[i] != '_')
        return;
    size_t j = i + 1;
    while (j < name.size() && std::isupper(static_cast<unsigned char>(name[j])) != 0)
        ++j;
    // j - i - 1 is the number of capitals after the underscore. For "de_DE.UTF-8" i is 2 and j
    // stops at 5, which gives 2 and the territory "DE"; "es_419" gives 0 and leaves it empty.
    if (j - i - 1 == 2)
        territory = name.substr(i + 1, 2);
}

}  // namespace

std::string KernelVersionText(const std::string& release)
{
    std::string text;
    size_t i = 0;
    // Runs three times whatever the input, so the result has three parts even for an empty
    // release, which gives "0.0.0".
    for (int part = 0; part < 3; ++part) {
        std::string number;
        while (i < release.size() && std::isdigit(static_cast<unsigned char>(release[i])) != 0)
            number += release[i++];
        text += (part > 0 ? "." : "") + (number.empty() ? std::string("0") : number);
        // A single dot after a number leads to the next part. Anything else moves i to the end,
        // and the parts still to come become 0: "5.15-rc1" stops at the dash and gives "5.15.0".
        if (i < release.size() && release[i] == '.' && !number.empty())
            ++i;
        else
            i = release.size();
    }
    return text;
}

// Gathers each value on its own: a kernel or machine read that fails leaves its fields empty and
// the rest is still filled in.
SSystemInfo ReadSystemInfo()
{
    SSystemInfo info;
    char name[128] = "";
    char release[128] = "";
    if (platform::ReadKernelRelease(name, sizeof name, release, sizeof release)) {
        info.m_osName = name;
        info.m_osVersion = KernelVersionText(release);
    }
    char machine[64] = "";
    if (platform::ReadMachineName(machine, sizeof machine))
        info.m_osArch = ArchitectureName(machine);
    info.m_cpuCores = platform::ProcessorCount();
    std::string language;
    // The territory goes straight into m_country, so it is kept even when the language below turns
    // out to be unknown.
    SplitLocaleName(platform::EnvironmentValue("LANG").value_or(""), language, info.m_country);
    if (!language.empty()) {
        const QLocale locale(QString::fromStdString(language));
        // QLocale falls back to the C locale for a language it does not know; the name is left
        // empty then instead of reporting "C".
        if (locale.language() != QLocale::C)
            info.m_language = QLocale::languageToString(locale.language()).toStdString();
    }
    info.m_timeZone = platform::LocalZoneName();
    info.m_userName = platform::CurrentUserName();
    info.m_userHome = platform::HomeFolder();
    char date[64] = "";
    // Taken while the dialog is being built, so a form left open past midnight still reports the
    // day it was opened.
    FormatUserDateTime(date, sizeof date, "%x", GetCurrentTimeSeconds(), true);
    info.m_date = date;
    return info;
}

BetaFeedbackDialog::BetaFeedbackDialog(QWidget* parent)
    : CZTLDialog(kBetaFeedbackTemplate, parent),
      m_systemInfo(ReadSystemInfo()),
      m_request(std::make_unique<CHttpRequest>(HttpLimits::kShortAnswer))
{
}

// The request goes first: a post still running is detached and tells nobody.
BetaFeedbackDialog::~BetaFeedbackDialog() { m_request.reset(); }

// Both texts are copied into the form when Send is pressed; a dialog that was never given them
// posts the fields empty.
void BetaFeedbackDialog::SetCompany(const std::string& company, const std::string& email)
{
    m_company = company;
    m_email = email;
}

void BetaFeedbackDialog::SetApplicationInfo(const std::string& name, const std::string& version,
                                            const std::string& revision, const std::string& revisionDate,
                                            const std::string& path)
{
    m_applicationName = name;
    m_applicationVersion = version;
    m_revision = revision;
    m_revisionDate = revisionDate;
    m_applicationPath = path;
}

// Callers use the result without a null test, so the template must hold this control as a
// QPlainTextEdit.
QPlainTextEdit* BetaFeedbackDialog::MessageEdit() const { return GetDlgItem<QPlainTextEdit>(kMessageEdit); }

bool BetaFeedbackDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    setWindowTitle(QString::fromStdString(g_pPackage != nullptr ? g_pPackage->GetProductName() : std::string()));
    SetOnlineDialogHeader(*this, "lgobsLabel_BetaFeedback_Info", "lgobsLabel_BetaFeedback_InfoExtra", 280);
    if (auto* feel = GetDlgItem<CZTLStatic>(279))
        feel->setText(QString::fromStdString(Translate("lgobsLabel_BetaFeedback_Feel")));
    if (auto* elaborate = GetDlgItem<CZTLStatic>(282))
        elaborate->setText(QString::fromStdString(Translate("lgobsLabel_BetaFeedback_Elaborate")));
    // These three buttons are used without a null test, unlike the two labels above, so the
    // template has to contain them.
    for (const auto& [id, picture] : {std::pair{kHappy, 283u}, {kNeutral, 284u}, {kSad, 285u}}) {
        auto* mood = GetDlgItem<CZTLButton>(id);
        mood->SetPngs(picture, picture);
        // The chosen mood stands out on a pale blue face (also under the mouse).
        mood->SetColor(0, RGB(196, 222, 250), false);
        mood->SetCheck(false);
        // The init capture "id = id" copies the number into the lambda, which runs long after the
        // loop variable is gone.
        connect(mood, &QPushButton::clicked, this, [this, id = id] { ChooseMood(id); });
    }
    connect(MessageEdit(), &QPlainTextEdit::textChanged, this, [this] { LimitMessage(); });
    if (auto* send = GetDlgItem<CZTLButton>(IDOK))
        send->setText(QString::fromStdString(Translate("lgobsLabel_Send")));
    return true;
}

// Keeps exactly one of the three buttons checked. A mood can be exchanged for another but not
// withdrawn, as nothing sets m_mood back to 0.
void BetaFeedbackDialog::ChooseMood(int id)
{
    if (m_mood == id)
        return;
    m_mood = id;
    for (int other : {kHappy, kNeutral, kSad})
        GetDlgItem<CZTLButton>(other)->SetCheck(other == id);
}

// These words go into the posted message, so they stay English whatever language the dialog shows.
std::string BetaFeedbackDialog::GetMood() const
{
    switch (m_mood) {
    case kHappy:
        return "Happy";
    case kNeutral:
        return "Neutral";
    case kSad:
        return "Sad";
    default:
        return {};
    }
}

// Runs after each text change. The limit counts UTF-16 units, as QString does, so the UTF-8 text
// that is posted can be longer than 4096 bytes.
void BetaFeedbackDialog::LimitMessage()
{
    QPlainTextEdit* edit = MessageEdit();
    const QString text = edit->toPlainText();
    if (text.size() <= kMaxMessage)
        return;
    // What went past the limit is dropped, as an edit with a text limit refuses it.
    const QSignalBlocker blocker(edit);
    // Cuts at the end of the text, not at the cursor: with 4100 units the last 4 go, even if the
    // new ones were typed in the middle. setPlainText puts the cursor at the start, hence the move
    // to the end.
    edit->setPlainText(text.left(kMaxMessage));
    edit->moveCursor(QTextCursor::End);
}

int BetaFeedbackDialog::Box(const char* key, uint32_t type)
{
    return MessageBoxUTF8(Translate(key).c_str(), Translate("lgobsTitle_BetaFeedback").c_str(), type);
}

// The order of the array is the order of the posted fields. Fields without a value are still
// added, with an empty text.
void BetaFeedbackDialog::BuildForm(CHttpForm& form, const std::string& text) const
{
    const SSystemInfo& s = m_systemInfo;
    const std::pair<const char*, std::string> fields[] = {
        {"reportType", "feedback"},
        {"feedbacktype", "Fast Beta Feedback"},
        {"reportTime", s.m_date},
        {"contactName", ""},
        {"contactEmail", m_email},
        {"companyName", m_company},
        {"companyId", ""},
        {"OSname", s.m_osName},
        {"OSversion", s.m_osVersion},
        {"OSarch", s.m_osArch},
        {"CPUcores", std::to_string(s.m_cpuCores)},
        {"OSuser", s.m_userName},
        {"OSuserHome", s.m_userHome},
        {"OSuserLang", s.m_language},
        {"OSuserRegion", s.m_country},
        {"OSuserTimezone", s.m_timeZone},
        {"applicationName", m_applicationName},
        {"applicationVersion", m_applicationVersion},
        {"revisionNumber", m_revision},
        {"revisionDate", m_revisionDate},
        {"applicationPath", m_applicationPath},
        {"message", text},
    };
    for (const auto& [name, value] : fields)
        form.AddField(name, value);
}

// Does not close the dialog: it stays open while the post runs, and OnDownloadComplete ends it
// once the service has accepted the report.
void BetaFeedbackDialog::OnOK()
{
    if (m_mood == 0) {
        Box("lgobsLabel_BetaFeedback_Empty_Status", MB_OK | MB_ICONWARNING);
        return;
    }
    const std::string message = MessageEdit()->toPlainText().toStdString();
    if (message.empty()) {
        Box("lgobsLabel_BetaFeedback_Empty_Message", MB_OK | MB_ICONWARNING);
        return;
    }
    const std::string text = "Mood: " + GetMood() + "\r\n\r\n" + message;
    // Disabled before the post starts, so a second press cannot start another one meanwhile. Fail
    // enables it again.
    GetDlgItem<CZTLButton>(IDOK)->setEnabled(false);
    CHttpForm form;
    BuildForm(form, text);
    // Cleared before Send, so that a problem noted in an earlier attempt does not fail this one.
    m_securityProblem = false;
    const std::string host = ReadOnlineSettings().m_reportHost;
    // A missing host takes the same path as a Send that could not start: a negative result, one
    // message and the button enabled again.
    const int32_t result = host.empty() ? HttpResult::kInvalidArgument
                                        : m_request->Send(this, "https://" + host + kFeedbackPath, &form, 1, {});
    if (result < 0) {
        DebugPrint("OnBnClickedSend() --> Result: %d\r\n", result);
        Fail("lgobsLabel_BetaFeedback_Send_Failure_Check_Internet");
    }
}

// The button comes back after the box is closed, and the typed text is untouched, so the same
// report can be sent again.
void BetaFeedbackDialog::Fail(const char* key)
{
    Box(key, MB_OK | MB_ICONERROR);
    GetDlgItem<CZTLButton>(IDOK)->setEnabled(true);
}

void BetaFeedbackDialog::OnSecurityProblem(uint32_t code)
{
    DebugPrint("OnSecurityProblem() --> dwProblem: %d\r\n", static_cast<int>(code));
    // Whatever the transfer makes of it, a report over a doubtful connection has failed.
    m_securityProblem = true;
}

void BetaFeedbackDialog::OnDownloadComplete(int32_t success)
{
    // A noted security problem outweighs a transfer that reports success, so the reply is not even
    // read.
    if (success == 0 || m_securityProblem) {
        Fail("lgobsLabel_BetaFeedback_Send_Failure");
        return;
    }
    const char* reply = m_request->GetReply();
    // The reply is taken with its length rather than up to the first zero byte, so extra bytes
    // after the expected text also make it differ.
    if (reply != nullptr && std::string(reply, m_request->GetReplyLength()) == kReportOk) {
        Box("lgobsLabel_BetaFeedback_Thank_You", MB_OK | MB_ICONINFORMATION);
        EndDialog(IDOK);
        return;
    }
    DebugPrint("OnDownloadComplete() --> Response: %s\r\n", reply != nullptr ? reply : "");
    Fail("lgobsLabel_BetaFeedback_Send_Failure");
}

}  // namespace ravelo
