/*
 * Puts the flag buttons above the passing list and enables them according to the state of the
 * shown run. Init must run before SetRun, because it supplies the connection from which the run
 * and its information view are fetched. SetRun attaches to that view, whose updates lead to
 * UpdateButtons, and FlagButtonStates decides from plain values which buttons are usable. A click
 * goes to the timing manager and does not change the buttons itself; they follow when the view
 * reports an update. The list filters the passings, while this class remembers the filter and
 * shows the button that lifts it.
 */
#include "Libraries/TimingPage/PassingView.h"

#include <algorithm>

#include <QResizeEvent>

#include "Libraries/TimingPage/LapViewListCtrl.h"
#include "Libraries/TimingPage/TimingManager.h"
#include "console/controls/UITheme.h"
#include "console/controls/ZTLButton.h"
#include "framework/data/BaseRun.h"
#include "framework/kernel/Languages.h"
#include "framework/kernel/Parameters.h"
#include "framework/views/RMComm.h"
#include "framework/views/TTView.h"
#include "framework/views/TTViewCell.h"
#include "framework/views/TTViewRow.h"

namespace ravelo {

namespace {

std::string Text(const std::string& key) { return g_pLanguages != nullptr ? g_pLanguages->Translate(key) : key; }

}  // namespace

CPassingView::CPassingView(QWidget* parent) : CZTLFormView(kTemplateId, parent)
{
    // The form is embedded in its parent instead of being a window of its own.
    setWindowFlags(Qt::Widget);
    setObjectName(QString::number(kTemplateId));
    for (size_t k = 0; k < kFlagButtons.size(); ++k) {
        auto* button = new CZTLButton(this);
        button->setObjectName(QString::number(kFlagButtons[k].id));
        button->resize(kButtonSize, kButtonSize);
        // The captured index is the button's place in kFlagButtons, where OnFlagClicked reads the
        // type and kind to send.
        QObject::connect(button, &QPushButton::clicked, this, [this, k] { OnFlagClicked(static_cast<int>(k)); });
        m_buttons[k] = button;
    }
    m_showAll = new CUTF8Button(this);
    m_showAll->setObjectName(QString::number(kShowAllId));
    m_showAll->hide();
    QObject::connect(m_showAll, &QPushButton::clicked, this, [this] { OnShowAll(); });
    m_list = new CLapViewListCtrl(this);
    m_list->setObjectName(QString::number(kListId));
    // The list only reports the command; the filter is set here so that m_filter and the button
    // for all passings change with it.
    m_list->OnParentCommand = [this](unsigned command) {
        if (command == CLapViewListCtrl::kShowPassingsOfParent)
            ShowPassingsOf({m_list->GetRememberedCompetitor()});
    };
}

CPassingView::~CPassingView()
{
    // Saved while the child list still exists, under the same name that Init loads from.
    m_list->SaveColumnSettings("OperatorLapViewListCtrl");
    if (m_pRunInfo != nullptr)
        DetachView(m_pRunInfo);
}

// An entry is false where a click would only repeat the present state. With flag 1, special 0 and
// a running, timed run only green is disabled. A run that is not running has the last four
// disabled.
std::array<bool, 8> CPassingView::FlagButtonStates(int flag, int special, bool running, bool timed)
{
    // After finish or stop the button of the current colour is usable again: with flag 1 and
    // special 2, green is enabled and finish is disabled.
    const bool finishing = special == 2 || special == 3;
    return {
        !(flag == 0 && running && timed && special != 3),
        !(flag == 1 && !finishing && running),
        !(flag == 2 && !finishing),
        !(flag == 3 && !finishing),
        running && flag != 4,
        running && special != 1,
        running && special != 2,
        running,
    };
}

void CPassingView::Init(CBaseModule* module, CRMComm* rmComm, CDMComm* dmComm, CTimingManager* manager)
{
    m_pRMComm = rmComm;
    m_list->Init(module, rmComm, dmComm, manager);
    m_list->LoadColumnSettings("OperatorLapViewListCtrl");
    m_pManager = manager;
    for (size_t k = 0; k < kFlagButtons.size(); ++k) {
        if (g_pUITheme != nullptr)
            g_pUITheme->StyleButton(m_buttons[k], Text(kFlagButtons[k].caption), kFlagButtons[k].picture,
                                    kFlagButtons[k].picture);
        m_buttons[k]->setAccessibleName(QString::fromStdString(Text(kFlagButtons[k].caption)));
    }
    m_showAll->setText(QString::fromStdString(Text("lgButton_Show_all_Passings")));
    m_showAll->adjustSize();
    // Must precede PlaceButtons, which closes the gap of the hidden button. Without a manager the
    // button stays.
    m_buttons[kYellowNC]->setVisible(manager == nullptr || manager->IsOval());
    PlaceButtons();
    UpdateButtons();
}

void CPassingView::PlaceButtons()
{
    // A hidden button gives its place to the next one.
    int slot = 0;
    for (CZTLButton* button : m_buttons) {
        // Qt counts child widgets as hidden until they are first shown, so the test is limited to
        // the one button whose visibility Init sets explicitly.
        if (button->isHidden() && button == m_buttons[kYellowNC])
            continue;
        // Places are 32 pixels apart: red stands at 133 with the button before it and at 101
        // without it.
        button->move(5 + slot * (kButtonSize + 2), 2);
        ++slot;
    }
}

void CPassingView::resizeEvent(QResizeEvent* event)
{
    CZTLFormView::resizeEvent(event);
    // Aligned to the right edge unless that would cover the last flag button. If that button ends
    // at 258 and this one is 100 wide, a view of 500 puts it at 400 and a view of 300 puts it at
    // 260 instead of 200.
    const int right = width() - m_showAll->width();
    const int stop = m_buttons.back()->geometry().right();
    m_showAll->move(right > stop ? right : stop + 2, 2 + (kButtonSize - m_showAll->height()) / 2);
    PlaceList();
}

void CPassingView::PlaceList()
{
    const int top = 2 + kButtonSize + 2;
    // The list starts at 34. A view lower than that gives it height 0, not a negative one.
    m_list->setGeometry(0, top, width(), std::max(0, height() - top));
}

void CPassingView::SetRun(CBaseRun* run)
{
    if (run == nullptr)
        return ClearRun();
    m_runId = run->m_id;
    m_list->SetRun(run);
    if (m_pRMComm != nullptr) {
        CParameters parameters;
        parameters.SetUInt("UniqueID", run->m_id);
        // The former view is left before its pointer is replaced; otherwise it would keep this
        // object as an observer.
        if (m_pRunInfo != nullptr)
            DetachView(m_pRunInfo);
        m_pRunInfo = m_pRMComm->GetView("lgView_RunInfo", false, parameters, 0);
        if (m_pRunInfo != nullptr)
            AttachView(m_pRunInfo);
    }
    UpdateButtons();
}

void CPassingView::ClearRun()
{
    m_runId = 0xFFFFFFFF;
    m_filter.clear();
    m_showAll->hide();
    m_list->ClearRun();
    if (m_pRunInfo != nullptr)
        DetachView(m_pRunInfo);
    m_pRunInfo = nullptr;
    // With m_pRunInfo null this disables every button.
    UpdateButtons();
}

void CPassingView::OnViewUpdate(int, CTTView& view)
{
    if (&view == m_pRunInfo)
        UpdateButtons();
}

// The view is going away, so the pointer is dropped without detaching, and the destructor and
// SetRun then find nothing to detach.
void CPassingView::OnViewDeleted(CTTView& view)
{
    if (&view == m_pRunInfo)
        m_pRunInfo = nullptr;
}

void CPassingView::UpdateButtons()
{
    // The run is looked up by its id at each call, so no run pointer is kept between updates.
    CBaseRun* run = m_pRMComm != nullptr && m_runId != 0xFFFFFFFF ? m_pRMComm->GetRun(m_runId) : nullptr;
    const bool running = run != nullptr && (run->m_flags & CBaseRun::kFlagActive) != 0;
    const CBaseRun* active = m_pRMComm != nullptr ? m_pRMComm->GetActiveRun() : nullptr;
    // A run that is not active gets no flags while another one is. If run 5 is shown and run 6 is
    // active, all buttons are off; with no active run, those allowed by FlagButtonStates are on.
    if (m_pRunInfo == nullptr || run == nullptr || (!running && active != nullptr && active != run)) {
        for (CZTLButton* button : m_buttons)
            button->setEnabled(false);
        return;
    }
    // Without a row the flag is unknown, and the buttons keep their state until a later call finds
    // one.
    if (m_pRunInfo->GetOrderedRows().empty())
        return;
    const CTTViewRow& row = *m_pRunInfo->GetOrderedRows().front();
    const CTTViewCell* flag = m_pRunInfo->GetCell(row, "lgHeader_Flag");
    const CTTViewCell* special = m_pRunInfo->GetCell(row, "lgHeader_FlagSpecial");
    // A missing cell counts as 0, meaning no special flag.
    const std::array<bool, 8> states =
        FlagButtonStates(flag != nullptr ? flag->GetInt() : 0, special != nullptr ? special->GetInt() : 0, running,
                         (run->m_flags & CBaseRun::kFlagHasResults) != 0);
    for (size_t k = 0; k < m_buttons.size(); ++k)
        m_buttons[k]->setEnabled(states[k]);
}

void CPassingView::OnFlagClicked(int index)
{
    if (m_pManager != nullptr)
        m_pManager->AddFlag(kFlagButtons[static_cast<size_t>(index)].type,
                            kFlagButtons[static_cast<size_t>(index)].kind);
}

// m_filter is a copy for GetFilter; the list does the filtering. OnShowAll undoes all three steps.
void CPassingView::ShowPassingsOf(const std::vector<uint32_t>& competitors)
{
    m_filter = competitors;
    m_list->ShowPassingsOf(competitors);
    m_showAll->show();
}

void CPassingView::OnShowAll()
{
    m_showAll->hide();
    m_filter.clear();
    m_list->ShowAllPassings();
}

void CPassingView::SelectPassing(uint32_t passingId)
{
    m_selectedPassing = passingId;
    m_list->SelectPassing(passingId);
}

void CPassingView::ShowPassingMenu() { m_list->ShowContextMenuAtCursor(); }
void CPassingView::ExportPassings() { m_list->ExportPassings(); }
void CPassingView::PrintPassings() { m_list->PrintPassings(); }

}  // namespace ravelo
