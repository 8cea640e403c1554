#pragma once
// The about box: product, version, build and release, the notices and the licence agreement.

#include <string>

#include "console/controls/ZTLDialog.h"

namespace ravelo {

class CAboutDlg : public CZTLDialog {
public:
    static constexpr unsigned kBuildNumber = 0x0D36E844;
    static constexpr const char* kReleaseDate = "2026-09-01";

    CAboutDlg(QWidget* parent, std::string heading);
    bool OnInitDialog() override;
    // The agreement's text: the product name first, the copy hint last.
    static std::string AgreementText();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::string m_heading;
};

}  // namespace ravelo
