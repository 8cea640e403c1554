#pragma once
// The registration frame's left pane: the event tree of the current event under a label. The
// user's tree selection goes to the selection target as a posted item id (the run's, else the
// merge's, else the group's or event's), handled after the tree's own notification returns.
// Mode 0 is the registration console's, mode 1 the result console's.
//
// Thread: the GUI thread.
#include <cstdint>
#include <functional>
#include <string>

#include "console/controls/ZTLFormView.h"

namespace ravelo {

class CBaseEvent;
class CEventTreeCtrl;
class CRMComm;
class CRMListCtrl;
class CUTF8Static;

class CEventView : public CZTLFormView {
public:
    static constexpr unsigned kTemplateId = 10112;
    static constexpr int kLabelId = 10033;
    static constexpr int kTreeId = 10012;
    static constexpr unsigned kTreeBitmap = 10096;
    using SelectionTarget = std::function<void(uint32_t item)>;

    explicit CEventView(QWidget* parent = nullptr);

    void Init(CRMComm* comm, QObject* receiver, SelectionTarget target, int mode, CRMListCtrl* competitorList);
    void SelectEvent(CBaseEvent* event);
    // -1 does nothing.
    void SelectItem(uint32_t id);
    // The label of the selected class item under a run or merge; empty otherwise.
    std::string GetSelectedClassText() const;
    CEventTreeCtrl* GetTree() const { return m_tree; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnTreeSelection();

    CRMComm* m_pRMComm = nullptr;
    QObject* m_receiver = nullptr;
    SelectionTarget m_target;
    int m_mode = 0;
    CUTF8Static* m_label = nullptr;    // child
    CEventTreeCtrl* m_tree = nullptr;  // child
};

}  // namespace ravelo
