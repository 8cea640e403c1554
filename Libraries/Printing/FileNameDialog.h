#pragma once
// Asks for the name under which the preview saves a print template; the name comes back made
// usable as a file name.
//
// Threads: the window thread only.

#include <string>

#include "console/controls/ZTLDialog.h"

namespace ravelo {

class CFileNameDialog : public CZTLDialog {
public:
    static constexpr unsigned kTemplateId = 17756;
    static constexpr int kNameEdit = 17755;

    explicit CFileNameDialog(QWidget* parent = nullptr);

    void OnOK() override;
    const std::string& GetFileName() const { return m_fileName; }

private:
    std::string m_fileName;
};

}  // namespace ravelo
