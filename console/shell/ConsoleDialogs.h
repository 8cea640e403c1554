#pragma once
// The shell's small dialogs: the language choice, the remote password, and the splash shown for
// two seconds at start-up. Window thread only.

#include <QRegion>

#include "console/controls/ZTLDialog.h"

class QCheckBox;

namespace ravelo {

class CKernelThread;

class CLanguageDialog : public CZTLDialog {
public:
    CLanguageDialog(QWidget* parent, CKernelThread* kernel);
    bool OnInitDialog() override;
    // A language other than the current one goes to the kernel; then the dialog closes.
    void OnOK() override;

private:
    CKernelThread* m_kernel;
};

class CSetPasswordDialog : public CZTLDialog {
public:
    CSetPasswordDialog(QWidget* parent, CKernelThread* kernel);
    bool OnInitDialog() override;
    // Ticked: both texts must match (else a warning, and the dialog stays); clear: no password.
    void OnOK() override;

private:
    void OnCheck();

    CKernelThread* m_kernel;
};

class CSplashDlg : public CZTLDialog {
public:
    explicit CSplashDlg(QWidget* parent);
    bool OnInitDialog() override;
    // The shape of the picture: every run of pixels of a row outside [key, key + tolerance].
    static QRegion CreateRegionFromBitmap(const QImage& bitmap, unsigned key, unsigned tolerance);
    void ArrangeTexts();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    int m_timer = 0;
};

}  // namespace ravelo
