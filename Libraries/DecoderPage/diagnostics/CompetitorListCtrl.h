#pragma once
// The diagnostics page's list of an event's or a run's competitors (pointers into the data
// store, not owned), with one column per competitor custom field. New and edit open the
// competitor dialog; delete removes the selected competitors of a run at once, without asking.
// GUI thread.

#include <cstdint>
#include <memory>
#include <vector>

#include "console/controls/ZTLListCtrl.h"

namespace ravelo {

class CBaseCompetitor;
class CBaseCompetitorContainer;
class CDMCompetitorDialog;
class CRMComm;

class CCompetitorListCtrl : public CZTLListCtrl {
public:
    explicit CCompetitorListCtrl(QWidget* parent = nullptr);
    ~CCompetitorListCtrl() override;

    void Init(CRMComm* comm);
    // An event id (bit 31) or a run id (bit 30); any other owner lists nobody.
    void SetOwner(uint32_t owner);
    void AppendAddedCompetitors(uint32_t owner);
    void RemoveRemovedCompetitors(uint32_t owner);
    void Clear();
    void OnCommand(unsigned command);

    uint32_t GetOwner() const { return m_owner; }
    const std::vector<CBaseCompetitor*>& GetRows() const { return m_rows; }
    CDMCompetitorDialog& GetDialog() const { return *m_dialog; }

    int GetDispInfo(LVITEMW* item) const override;
    int OnCustomDrawSubItem(NMLVCUSTOMDRAW* draw) const override;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    CBaseCompetitorContainer* OwnerCompetitors(uint32_t owner) const;
    void DefineColumns();
    const CBaseCompetitor* RowCompetitor(int row) const;

    CRMComm* m_comm = nullptr;
    std::unique_ptr<CDMCompetitorDialog> m_dialog;
    uint32_t m_owner = 0;
    std::vector<CBaseCompetitor*> m_rows;  // not owned: the data store's
};

}  // namespace ravelo
