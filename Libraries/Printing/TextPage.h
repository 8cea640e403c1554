#pragma once
// The text object's properties: its text, font, alignment, additional data, transparency and
// gradient, and two border sizes (hidden). Most edits act on the text at once so the designer
// shows them; Cancel puts back the text, data code, stretch and keep-aspect flags and the width
// saved at opening, and leaves alignment, border sizes and gradient as changed.
//
// Threads: the window thread only.

#include <string>

#include "console/controls/ZTLDialog.h"

namespace ravelo {

class CMainWnd;
class CRMComm;
class CText;

class CTextPage : public CZTLDialog {
public:
    static constexpr unsigned kTemplateId = 17504;
    static constexpr int kTextEdit = 17515;
    static constexpr int kFontButton = 17671;
    static constexpr int kAlignmentList = 17727;
    static constexpr int kDataList = 17593;
    static constexpr int kTransparent = 17560;
    static constexpr int kGradientButton = 17522;
    static constexpr int kOutlineEdit = 17556;
    static constexpr int kOutlineSpin = 17555;
    static constexpr int kBorderEdit = 17558;
    static constexpr int kBorderSpin = 17559;
    static constexpr int kMaxBorder = 99;

    CTextPage(CRMComm* rmComm, CMainWnd* window, CText* text, QWidget* parent = nullptr);

    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnBorderChanged(int editId, int32_t& size);

    CRMComm* m_rmComm;
    CMainWnd* m_window;
    CText* m_text;
    std::string m_savedText;
    int32_t m_savedDataCode = -1;
    int32_t m_savedStretch = 0;
    int32_t m_savedKeepAspect = 0;
    int32_t m_savedWidth = 0;
};

}  // namespace ravelo
