/*
 * Wires the event tree to its page in both directions. Init has to come first, since it hands the
 * tree its data and hooks the selection callback. From then on OnTreeSelection reduces the user's
 * selection to one id and queues it for the receiver, while SelectEvent and SelectItem drive the
 * tree from outside. Bits within an id tell events, runs and merges apart.
 */
#include "Libraries/RegistrationPage/EventView.h"

#include <QResizeEvent>

#include "Libraries/RegistrationPage/EventTreeCtrl.h"
#include "console/controls/UITheme.h"
#include "console/controls/UTF8Controls.h"
#include "framework/data/BaseEvent.h"
#include "framework/kernel/Languages.h"
#include "framework/views/RMComm.h"

namespace ravelo {

namespace {

// Two lines: the label wraps in a narrow pane.
constexpr int kLabelHeight = 32;

// The top bit marks an event or group: 0x80000005 is one, 0x00000005 is not.
bool IsEventItem(uint32_t id) { return (id & 0x80000000u) != 0; }

}  // namespace

CEventView::CEventView(QWidget* parent) : CZTLFormView(kTemplateId, parent)
{
    setWindowFlags(Qt::Widget);
    setObjectName(QString::number(kTemplateId));
    m_label = new CUTF8Static(this);
    m_label->setObjectName(QString::number(kLabelId));
    m_label->setWordWrap(true);
    m_label->setGeometry(3, 3, 200, kLabelHeight);
    m_tree = new CEventTreeCtrl(this);
    m_tree->setObjectName(QString::number(kTreeId));
    m_tree->setGeometry(0, kLabelHeight + 6, 200, 200);
}

void CEventView::Init(CRMComm* comm, QObject* receiver, SelectionTarget target, int mode, CRMListCtrl* competitorList)
{
    m_pRMComm = comm;
    m_receiver = receiver;
    m_target = std::move(target);
    m_mode = mode;
    m_tree->SetData(comm);
    m_tree->LoadImages(kTreeBitmap);
    m_tree->Init(competitorList, mode);
    m_tree->Setup(false, true, 0, false);
    m_tree->SetOptions(mode != 0, true);
    m_tree->Subscribe(false);
    const char* key = mode == 1 ? "lgLabel_Select_a_Run_Merge" : "lgLabel_Select_Source_Run_Group";
    m_label->SetWindowTextUTF8(g_pLanguages->Translate(key).c_str());
    if (g_pUITheme != nullptr)
        m_label->setFont(g_pUITheme->m_pFontBold);
    // Hooked last, so nothing the setup above does can reach the target.
    m_tree->OnSelection = [this] { OnTreeSelection(); };
}

void CEventView::OnTreeSelection()
{
    uint32_t item = m_tree->GetSelectedRunId();
    if (item == CRMTreeCtrl::kNone)
        item = m_tree->GetSelectedMergeId();
    // With neither a run nor a merge selected, the current item's data decides. kNone is -1 and
    // has the top bit set too, so the check below still has to catch it.
    if (item == CRMTreeCtrl::kNone && m_tree->currentItem() != nullptr) {
        const uint32_t data = CRMTreeCtrl::GetItemData(m_tree->currentItem());
        if (IsEventItem(data))
            item = data;
    }
    if (item == CRMTreeCtrl::kNone || !m_target || m_receiver == nullptr)
        return;
    // Posted: the page's selection runs once the tree's notification has returned.
    QMetaObject::invokeMethod(
        m_receiver, [target = m_target, item] { target(item); }, Qt::QueuedConnection);
}

void CEventView::SelectEvent(CBaseEvent* event)
{
    if (event != nullptr)
        m_tree->RebuildWithSelection(event->m_id, true);
}

void CEventView::SelectItem(uint32_t id)
{
    // Must precede the bit tests: -1 has every bit set and would pass as an event.
    if (id == CRMTreeCtrl::kNone)
        return;
    if (IsEventItem(id)) {
        m_tree->SelectView(id);
        if (QTreeWidgetItem* item = m_tree->FindItem(id))
            item->setExpanded(true);
        return;
    }
    if ((id & CRMComm::kRunBit) != 0)
        m_tree->SelectRun(id);
    else if ((id & CRMComm::kMergeBit) != 0)
        m_tree->SelectMerge(id);
    else
        return;
    m_tree->ShowClassGroups(id);
}

std::string CEventView::GetSelectedClassText() const { return m_tree->GetSelectedClassName(); }

void CEventView::resizeEvent(QResizeEvent* event)
{
    CZTLFormView::resizeEvent(event);
    const int top = m_tree->y();
    m_label->resize(event->size().width() - 6, kLabelHeight);
    // The tree takes all that is left below the label: with top at 38, a 300 by 500 pane gives it
    // 297 by 462. The clamps keep a tiny pane from yielding negative sizes.
    m_tree->setGeometry(0, top, std::max(0, event->size().width() - 3), std::max(0, event->size().height() - top));
}

}  // namespace ravelo
