#pragma once
// The modeless dialog in which the user names a workspace's print header and footer templates.
// The folder of each name stays aside; the edits show the file names only. OK reloads both
// linked templates (the old header and footer objects go whether the names changed or not)
// and only hides the dialog. The documents go through the workspace's file client.
//
// Threads: the window thread only.

#include <string>

#include "console/controls/ZTLDialog.h"

namespace ravelo {

class CMainWnd;

class CManagerDialog : public CZTLDialog {
public:
    static constexpr unsigned kTemplateId = 17739;
    static constexpr int kHeaderEdit = 17707;
    static constexpr int kFooterEdit = 17709;

    explicit CManagerDialog(CMainWnd* window, QWidget* parent = nullptr);

    void SetHeaderName(const std::string& name);
    void SetFooterName(const std::string& name);
    const std::string& GetHeaderFolder() const { return m_headerFolder; }
    const std::string& GetFooterFolder() const { return m_footerFolder; }

    void OnOK() override;
    void OnCancel() override { hide(); }

private:
    void SetName(int editId, std::string& folder, const std::string& name);

    CMainWnd* m_window;
    std::string m_headerFolder;
    std::string m_footerFolder;
};

}  // namespace ravelo
