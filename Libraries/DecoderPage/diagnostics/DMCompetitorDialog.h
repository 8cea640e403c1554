#pragma once
// The competitor editor of the diagnostics competitor list: registration, number, names, class,
// the hidden flag and one input per competitor custom field, built at every opening from the
// data store's field definitions (so changed definitions show at the next opening). OK stores a
// change copy of the run's competitor (a new one without a competitor) and commits at once;
// for an owner that is not a run the store holds, or a competitor it no longer holds, OK stores
// nothing. GUI thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "console/controls/ZTLDialog.h"
#include "framework/data/BaseCompetitor.h"

namespace ravelo {

class CBaseCompetitorContainer;
class CRMComm;

// The competitors of an owner (an event or a run) the store holds now, or null.
CBaseCompetitorContainer* OwnerCompetitorsOf(CRMComm* comm, uint32_t owner);

class CDMCompetitorDialog : public CZTLDialog {
public:
    static constexpr unsigned kTemplateId = 10517;
    // Custom input i has id kFirstCustomInputId - i.
    static constexpr int kFirstCustomInputId = 850;
    static constexpr int kCustomFieldOffset = 200;  // pixels below the number edit
    static constexpr int kCustomFieldPitch = 28;    // pixels between two custom fields

    explicit CDMCompetitorDialog(QWidget* parent = nullptr);
    ~CDMCompetitorDialog() override;

    void SetComm(CRMComm* comm) { m_comm = comm; }
    // The competitor null for a new one; only its id is kept.
    void Setup(uint32_t owner, const CBaseCompetitor* competitor);

    bool OnInitDialog() override;
    void OnOK() override;

    const std::vector<std::unique_ptr<QWidget>>& GetCustomInputs() const { return m_inputs; }

private:
    void BuildCustomFields();

    CRMComm* m_comm = nullptr;
    uint32_t m_owner = 0;
    // The dialog's loop may outlive the competitor: looked up again by id.
    std::optional<uint32_t> m_competitorId;  // none for a new competitor
    std::optional<CBaseCompetitor> m_shown;  // its fields as the command opened the dialog
    std::vector<std::unique_ptr<QWidget>> m_labels;
    std::vector<std::unique_ptr<QWidget>> m_inputs;
};

}  // namespace ravelo
