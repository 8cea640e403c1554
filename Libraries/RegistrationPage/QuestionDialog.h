#pragma once
// A yes/no question with answers for all, for batches of imports, copies and drops that meet the
// same question again. Every button closes the dialog; Cancel, Escape and the close box answer 2.
// Made per use, modal. GUI thread only.

#include <string>

#include "console/controls/ZTLDialog.h"

namespace ravelo {

class CQuestionDialog : public CZTLDialog {
public:
    static constexpr unsigned kTemplateId = 10106;
    static constexpr int kIconId = 10174;
    static constexpr int kTextId = 10173;
    static constexpr int kYesToAll = 10175;
    static constexpr int kNoToAll = 10172;
    static constexpr int kAnswerYesToAll = 8;
    static constexpr int kAnswerNoToAll = 9;

    explicit CQuestionDialog(QWidget* parent = nullptr);
    ~CQuestionDialog() override;

    void SetTexts(const std::string& question, const std::string& caption);
    int GetAnswer() const { return m_answer; }

    bool OnInitDialog() override;
    void OnOK() override { Answer(IDYES); }
    void OnCancel() override { Answer(IDCANCEL); }

private:
    void Answer(int answer);

    std::string m_question;
    std::string m_caption;
    int m_answer = IDCANCEL;
};

}  // namespace ravelo
