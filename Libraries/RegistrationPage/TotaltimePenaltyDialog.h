#pragma once
// One time penalty added to the total time of several competitors of a run at once, in one
// commit. Made per use, modal. GUI thread only.

#include <cstdint>
#include <vector>

#include "console/controls/ZTLDialog.h"

namespace ravelo {

class CRMComm;

class CTotaltimePenaltyDialog : public CZTLDialog {
public:
    static constexpr unsigned kTemplateId = 11159;
    static constexpr int kTitleId = 11257;
    static constexpr int kInfoId = 11256;
    static constexpr int kPictureId = 11202;
    static constexpr int kPickerId = 12103;

    CTotaltimePenaltyDialog(CRMComm* comm, uint32_t runId, std::vector<uint32_t> competitors,
                            QWidget* parent = nullptr);
    ~CTotaltimePenaltyDialog() override;

    bool OnInitDialog() override;
    void OnOK() override;

private:
    CRMComm* m_pRMComm;
    uint32_t m_runId;
    std::vector<uint32_t> m_competitors;
};

}  // namespace ravelo
