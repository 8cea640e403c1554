#pragma once
// A group's name and description, changed in one event change entry. Made per use, modal. GUI
// thread only.

#include <cstdint>

#include "console/controls/ZTLDialog.h"

namespace ravelo {

class CRMComm;

class CGroupDialog : public CZTLDialog {
public:
    static constexpr unsigned kTemplateId = 11158;
    static constexpr int kPictureId = 11354;
    static constexpr int kHeaderId = 11355;
    static constexpr int kNameId = 11353;
    static constexpr int kDescriptionId = 12098;
    static constexpr int kMaxName = 100;
    static constexpr int kMaxDescription = 200;

    CGroupDialog(CRMComm* comm, uint32_t groupId, QWidget* parent = nullptr);
    ~CGroupDialog() override;

    bool OnInitDialog() override;
    void OnOK() override;

private:
    void LimitDescription();

    CRMComm* m_pRMComm;
    uint32_t m_groupId;
};

}  // namespace ravelo
