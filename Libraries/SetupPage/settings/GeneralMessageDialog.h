#pragma once
// A modal information dialog: a header band, a read-only message of a larger title paragraph and
// a body paragraph, a "do not show again" box and OK. The caller fills the texts and reads the
// box afterwards; only OK stores it. Made per use. GUI thread only.

#include <string>

#include "console/controls/ZTLDialog.h"

namespace ravelo {

class CRMComm;

class GeneralMessageDialog : public CZTLDialog {
public:
    static constexpr unsigned kTemplateId = 11458;
    static constexpr int kMessageId = 12140;
    static constexpr int kDoNotShowId = 12142;
    static constexpr int kHeaderId = 12143;
    static constexpr int kPictureId = 12144;
    static constexpr int kSubheaderId = 12145;

    explicit GeneralMessageDialog(CRMComm* comm, QWidget* parent = nullptr);
    ~GeneralMessageDialog() override;

    void SetHeaderText(const std::string& text) { m_header = text; }
    void SetSubheaderText(const std::string& text) { m_subheader = text; }
    void SetMessageTitle(const std::string& text) { m_title = text; }
    void SetMessageBody(const std::string& text) { m_body = text; }
    void SetOkText(const std::string& text) { m_okText = text; }
    bool GetDoNotShowAgain() const { return m_doNotShowAgain; }

    bool OnInitDialog() override;
    void OnOK() override;

protected:
    CRMComm* GetComm() const { return m_comm; }

private:
    std::string m_header;
    std::string m_subheader;
    std::string m_title;
    std::string m_body;
    std::string m_okText;
    bool m_doNotShowAgain = false;
    CRMComm* m_comm;
};

// The once-per-release message: the general message dialog with this version's texts.
class WhatIsNewDialog : public GeneralMessageDialog {
public:
    static constexpr const char* kVersion = "5.15.1";

    explicit WhatIsNewDialog(CRMComm* comm, QWidget* parent = nullptr);
    // The versioned key, "lgobsLabel_WhatIsNewMessage_In_5.15.1".
    static std::string MessageKey();
    // True when a language holds a text for this version's key.
    static bool HasMessage();
};

}  // namespace ravelo
