#pragma once
// The picture's settings: loading another picture and taking its natural size. OK and Cancel
// only close: what the buttons do is done at once.
//
// Threads: the window thread only.

#include "console/controls/ZTLDialog.h"

namespace ravelo {

class CMainWnd;
class CPicture;

class CPicturePropDlg : public CZTLDialog {
public:
    static constexpr unsigned kTemplateId = 17502;
    static constexpr int kOptionsGroup = 17505;
    static constexpr int kSetOriginalSize = 17674;
    static constexpr int kLoadPicture = 17525;

    CPicturePropDlg(CPicture* picture, CMainWnd* window, QWidget* parent = nullptr);

    bool OnInitDialog() override;

private:
    CPicture* m_picture;
    CMainWnd* m_window;
};

}  // namespace ravelo
