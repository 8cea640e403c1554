/*
 * Runs a version check behind an open dialog and turns its progress and outcome into text and
 * buttons. Opening the dialog starts the check and a timer; the outcome comes back as a Qt event,
 * which event() passes to OnVersionCheckResult. Until then the timer lengthens the status text.
 * The state kept by the check decides what the timer and both buttons may do. The header and
 * product helpers here also work without their globals.
 */
#include "RaveloConsole/VersionCheckDialog.h"

#include <QTimerEvent>

#include "console/controls/UITheme.h"
#include "console/controls/ZTLButton.h"
#include "console/controls/ZTLStatic.h"
#include "console/shell/DialogTemplates.h"
#include "framework/kernel/IdentifierTexts.h"
#include "framework/kernel/Languages.h"
#include "framework/kernel/Package.h"

namespace ravelo {

namespace {

constexpr int kDotsPeriodMs = 1000;

// With no language table the key itself is returned, so a label shows its key instead of staying
// blank.
std::string Translate(const char* key) { return g_pLanguages != nullptr ? g_pLanguages->Translate(key) : key; }

}  // namespace

std::string CheckedProductName() { return g_pPackage != nullptr ? g_pPackage->GetProductName() : std::string(); }

std::string CheckedVersion()
{
    return g_pPackage != nullptr ? FormatVersion(g_pPackage->GetProductVersion()) : std::string();
}

void SetOnlineDialogHeader(CZTLDialog& dialog, const char* title, const char* note, unsigned picture)
{
    if (auto* heading = dialog.GetDlgItem<CZTLStatic>(241)) {
        heading->setText(QString::fromStdString(Translate(title)));
        if (g_pUITheme != nullptr)
            heading->setFont(g_pUITheme->m_pFontBold);
    }
    if (auto* text = dialog.GetDlgItem<CZTLStatic>(242))
        text->setText(QString::fromStdString(Translate(note)));
    if (auto* image = dialog.GetDlgItem<CZTLStatic>(162))
        image->SetPng(picture);
}

CVersionCheckDialog::CVersionCheckDialog(QWidget* parent) : CZTLDialog(kVersionCheckTemplate, parent) {}

CVersionCheckDialog::~CVersionCheckDialog() = default;

bool CVersionCheckDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    SetOnlineDialogHeader(*this, "lgLabel_Check_For_Software_Update", "lgLabel_Check_For_Update_And_Download", 249);
    if (auto* status = GetDlgItem<CZTLStatic>(kStatusText)) {
        status->setText(QString());
        if (g_pUITheme != nullptr)
            status->setFont(g_pUITheme->m_pFontBold);
    }
    auto* download = GetDlgItem<CZTLButton>(kDownloadButton);
    auto* tryAgain = GetDlgItem<CZTLButton>(kTryAgainButton);
    // Both buttons must exist in the template, since they are used without a null test. They stay
    // hidden until a result arrives.
    download->hide();
    tryAgain->hide();
    connect(download, &QPushButton::clicked, this, [this] { OnDownload(); });
    connect(tryAgain, &QPushButton::clicked, this, [this] { OnTryAgain(); });
    m_check = std::make_unique<CVersionCheck>(this);
    StartCheck();
    m_timerId = startTimer(kDotsPeriodMs);
    return true;
}

void CVersionCheckDialog::StartCheck()
{
    m_check->CheckForUpdate(CheckedProductName().c_str(), CheckedVersion().c_str(), 0, 0);
}

void CVersionCheckDialog::SetStatus(const std::string& text)
{
    if (auto* status = GetDlgItem<CZTLStatic>(kStatusText))
        status->setText(QString::fromStdString(text));
}

void CVersionCheckDialog::timerEvent(QTimerEvent* event)
{
    // The timer is not stopped when a check ends: its ticks then do nothing, and a new try gets
    // its dots without starting another timer.
    if (event->timerId() != m_timerId || !m_check || m_check->GetState() != CVersionCheck::kChecking)
        return;
    if (auto* status = GetDlgItem<CZTLStatic>(kStatusText))
        status->setText(status->text() + QStringLiteral(".."));
}

bool CVersionCheckDialog::event(QEvent* event)
{
    // The type test is what makes the cast to the notice valid. A notice ends here; other events
    // go on to the base dialog.
    if (event->type() == static_cast<QEvent::Type>(CVersionCheckNotice::kType)) {
        OnVersionCheckResult(static_cast<CVersionCheckNotice*>(event)->m_state);
        return true;
    }
    return CZTLDialog::event(event);
}

void CVersionCheckDialog::OnVersionCheckResult(int state)
{
    if (!m_check)
        return;
    // Download follows the state the notice carries, Try again the state the check has now. The
    // status text is replaced whole, which also removes the dots.
    GetDlgItem<CZTLButton>(kDownloadButton)->setVisible(state == CVersionCheck::kNewer);
    GetDlgItem<CZTLButton>(kTryAgainButton)->setVisible(m_check->GetState() == CVersionCheck::kFailed);
    SetStatus(m_check->GetStatusText(state));
}

void CVersionCheckDialog::OnDownload()
{
    if (m_check && m_check->GetState() == CVersionCheck::kNewer)
        m_check->StartDownload();
}

void CVersionCheckDialog::OnTryAgain()
{
    // Clears the text even while a check runs; the dots then begin again from an empty line.
    SetStatus(std::string());
    // Only a failed check starts again; a running one goes on alone.
    if (m_check && m_check->GetState() == CVersionCheck::kFailed)
        StartCheck();
}

}  // namespace ravelo
