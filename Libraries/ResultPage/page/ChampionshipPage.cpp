/*
 * Shows championships in a selector, the rounds of the chosen one in a list and its standings in
 * an embedded browser, which loads a temporary HTML file rewritten for each view. The championship
 * list lives from the page's show to its hide, and m_pCurrent and m_pSelectedRound point into it.
 * Task pane, round menu, double click and links in the HTML lead to OnCommand, which runs modal
 * dialogs and saves the result. The list may change while a dialog is open, so objects are found
 * again by id or key afterwards. Change notices return through OnListChanged, which redraws.
 */
#include "Libraries/ResultPage/page/ChampionshipPage.h"

#include <cstdio>
#include <map>
#include <memory>

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QHideEvent>
#include <QResizeEvent>
#include <QShowEvent>

#include "Libraries/ResultPage/championship/Championship.h"
#include "Libraries/ResultPage/championship/ChampionshipLanguageTexts.h"
#include "Libraries/ResultPage/championship/Round.h"
#include "Libraries/ResultPage/dialogs/ChampionshipDetailsDialog.h"
#include "Libraries/ResultPage/dialogs/ChampionshipDisplayDialog.h"
#include "Libraries/ResultPage/dialogs/NewRoundDialog.h"
#include "Libraries/ResultPage/dialogs/PrintChampionshipDialog.h"
#include "Libraries/ResultPage/dialogs/RoundDialog.h"
#include "Libraries/ResultPage/dialogs/UploadChampionshipDialog.h"
#include "Libraries/ResultPage/page/CommitContext.h"
#include "console/controls/FileDialog.h"
#include "console/controls/ImageList.h"
#include "console/controls/Profile.h"
#include "console/controls/UITheme.h"
#include "console/controls/UTF8ComboBoxEx.h"
#include "console/controls/ZTLListCtrl.h"
#include "console/controls/ZTLMenu.h"
#include "console/controls/ZTLStatic.h"
#include "console/controls/ZTLTasksControl.h"
#include "console/resources/Resources.h"
#include "console/shell/DialogLib.h"
#include "framework/data/BaseEvent.h"
#include "framework/kernel/FileHelpers.h"
#include "framework/kernel/Package.h"
#include "framework/kernel/TextConversion.h"
#include "framework/kernel/XmlDocument.h"
#include "platform/MessageBox.h"

namespace ravelo {

using Championship::CChampionship;
using Championship::CRound;
using Championship::Translate;

namespace {

constexpr uint32_t kThemeColour = 0x10000409;
constexpr COLORREF kTasksColour = 0x19B4DB;
constexpr unsigned kTaskBitmap = 10091;
constexpr unsigned kTasksPicture = 10132;
constexpr int kMargin = 5;
// Picture indexes in the task bitmap, whose image list the selector and the task pane share.
constexpr int kSeasonIcon = 12;
constexpr int kChampionshipIcon = 39;

using P = CChampionshipPage;
// The third value is the picture in the task bitmap; ShowRoundMenu repeats 34 to 36 for the same
// three round commands, so a reordered bitmap must be followed in both places.
const STaskGroupEntry kGroups[] = {
    {"lgLabel_Championship_Tasks",
     {{"lgLabel_New_Championship", P::kNewChampionship, 31, true},
      {"lgLabel_Edit_Championship", P::kEditChampionship, 32, false},
      {"lgLabel_Delete_Championship", P::kDeleteChampionship, 33, false}}},
    {"lgLabel_Event_Result_Task",
     {{"lgLabel_New_Event_Result", P::kNewRound, 34, false},
      {"lgLabel_Edit_Event_Result", P::kEditRound, 35, false},
      {"lgLabel_Delete_Event_Result", P::kDeleteRound, 36, false}}},
    {"lgLabel_Publish_Tasks",
     {{"lgLabel_Championship_Display_Options", P::kDisplayOptions, 37, true},
      {"lgLabel_Publish_Championship_on_Quelto", P::kPublish, 29, true},
      {"lgButton_Export_Championship", P::kExport, 40, false},
      {"lgLabel_Print", P::kPrint, 15, false}}},
};
// Tasks that need a shown championship. Creating one is left out because it needs none, and
// editing or deleting a round depends on the selected round, through EnableRoundTasks.
constexpr int kChampionshipTasks[] = {
    P::kEditChampionship, P::kDeleteChampionship, P::kNewRound, P::kDisplayOptions, P::kPrint, P::kExport, P::kPublish};

// The rounds: a changed selection, a double click and a right click reach the page.
class CRoundList : public CZTLListCtrl {
public:
    CRoundList(CChampionshipPage& page, QWidget* parent) : CZTLListCtrl(parent), m_page(page) {}

protected:
    // The exclusive or leaves the bits that changed. With the usual Windows values, 1 to 3
    // (focused, then also selected) gives 2 and is passed on, while 2 to 3 gives 1, a mere focus
    // change, and is ignored.
    void NotifyItemChanged(int, unsigned oldState, unsigned newState) override
    {
        if (((oldState ^ newState) & LVIS_SELECTED) != 0)
            m_page.OnRoundSelectionChanged();
    }
    // Needs no check of its own: OnCommand does nothing for this command without a selected round.
    void mouseDoubleClickEvent(QMouseEvent*) override { m_page.OnCommand(CChampionshipPage::kEditRound); }
    void NotifyRClick() override { m_page.ShowRoundMenu(); }

private:
    CChampionshipPage& m_page;
};

// A Qt-drawn page lays its pane wider than the template's 120 units; the layout stretches it.
void BuildTemplate(CZTLDialog& d)
{
    // Places a control in dialog units and stores its id as the object name, as OnInitDialog does
    // for the round list. That list is not built here because it needs a reference to the page.
    const auto place = [&d](QWidget* widget, int id, int x, int y, int cx, int cy) {
        widget->setObjectName(QString::number(id));
        widget->setGeometry(DialogUnits(d, x, y, cx, cy));
    };
    place(new CZTLStatic(&d), P::kSelectorLabel, 2, 5, 140, 8);
    place(new CUTF8ComboBoxEx(&d), P::kSelector, 2, 15, 140, 12);
    place(new CUTF8Static(&d), P::kRoundsLabel, 150, 5, 175, 8);
    auto* ties = new QCheckBox(&d);
    place(ties, P::kDisplayTies, 330, 5, 180, 10);
    auto* browser = new CWebBrowser(&d);
    place(browser, P::kBrowser, 330, 15, 120, 199);
    browser->show();
}

}  // namespace

CChampionshipPage::CChampionshipPage(const SPageServices& services)
    : m_pModule(services.module), m_pRMComm(services.rmComm)
{
}

// An empty name means that OnInitDialog never made the temporary file, so there is nothing to
// remove.
CChampionshipPage::~CChampionshipPage()
{
    CloseList();
    if (!m_pageFile.empty())
        std::remove(m_pageFile.c_str());
}

std::string CChampionshipPage::GetCaption() const { return Translate("lgButton_ChampionshipPoints"); }

// Wires the template's controls and creates the round list and the task pane. The pane comes late
// on purpose: Layout returns while m_tasks is null, so a resize during the setup does not touch
// controls that are not there yet.
bool CChampionshipPage::OnInitDialog()
{
    CFrameLibraryPage::OnInitDialog();
    m_images = std::make_unique<CImageList>();
    m_images->Create(LoadResourceImage(EResourceKind::kBitmap, kTaskBitmap), 16, RGB(255, 0, 255));
    const std::string product = g_pPackage != nullptr ? g_pPackage->GetProductName() : std::string("Ravelo");
    // One file serves both the standings and the overview of championships; each view overwrites
    // it, and the destructor deletes it.
    m_pageFile = MakeTempFileName(Utf8StringToWide(product).c_str(), ".HTML");

    m_selector = GetDlgItem<CUTF8ComboBoxEx>(kSelector);
    m_selector->SetImageList(m_images.get());
    m_selector->SetDroppedWidth(500);
    // Qt emits activated for the user's choice and not for setCurrentIndex, so selecting a row
    // from code does not come back here.
    QObject::connect(m_selector, qOverload<int>(&QComboBox::activated), this, [this] { OnSelectorChanged(); });
    m_ties = GetDlgItem<QCheckBox>(kDisplayTies);
    m_ties->setText(QString::fromStdString(Translate("lgButton_Display_Ties")));
    QObject::connect(m_ties, &QCheckBox::clicked, this, [this] { RefreshStandings(); });
    m_browser = GetDlgItem<CWebBrowser>(kBrowser);
    m_browser->OnBeforeNavigate2 = [this](const std::string& url) { return OnBeforeNavigate2(url); };

    const QRect rounds = DialogUnits(*this, 150, 15, 175, 126);
    m_rounds = new CRoundList(*this, this);
    m_rounds->setObjectName(QString::number(kRounds));
    m_rounds->setGeometry(rounds);
    m_rounds->SetExtendedStyle(m_rounds->GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    m_rounds->InsertColumnUTF8(0, "#", LVCFMT_LEFT, 30, 0);
    m_rounds->InsertColumnUTF8(1, Translate("lgLabel_Event").c_str(), LVCFMT_LEFT, 150, 1);
    m_rounds->InsertColumnUTF8(2, Translate("lgLabel_Date").c_str(), LVCFMT_LEFT, 80, 2);
    m_rounds->show();

    auto* selectorLabel = GetDlgItem<CZTLStatic>(kSelectorLabel);
    selectorLabel->setText(QString::fromStdString(Translate("lgLabel_Select_a_Championship")));
    auto* roundsLabel = GetDlgItem<CUTF8Static>(kRoundsLabel);
    roundsLabel->setText(QString::fromStdString(Translate("lgLabel_Event_Results")));
    if (g_pUITheme != nullptr) {
        const COLORREF colour = g_pUITheme->GetColor(kThemeColour);
        QPalette palette = selectorLabel->palette();
        palette.setColor(QPalette::WindowText, QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour)));
        selectorLabel->setPalette(palette);
    }

    const QRect selector = m_selector->geometry();
    m_tasks = new CZTLTasksControl();
    m_tasks->Create(QRect(0, 0, 100, 100), this, kTasks);
    m_tasks->Setup(m_images.get(), kTasksColour, kTasksPicture);
    for (const STaskGroupEntry& group : kGroups)
        m_tasks->AddGroup(group);
    m_tasks->OnCommand = [this](int command) { OnCommand(command); };
    // QRect::bottom is the last row inside the rectangle, hence the + 1. A selector from 30 to 53
    // puts the pane at 53 + 1 + 5 = 59. The height of 200 lasts only until Layout sets the real
    // one.
    m_tasks->setGeometry(selector.left(), selector.bottom() + 1 + kMargin, selector.width(), 200);
    Layout(width(), height());
    return true;
}

// A second show event finds the list and keeps it. Without a comm object the page stays empty and
// tries again at the next show.
void CChampionshipPage::showEvent(QShowEvent* event)
{
    CFrameLibraryPage::showEvent(event);
    if (!m_list && m_pRMComm != nullptr)
        OpenList();
}

void CChampionshipPage::hideEvent(QHideEvent* event)
{
    CFrameLibraryPage::hideEvent(event);
    // A hidden top-level window hides its children too; only the page's own hiding ends the list.
    if (!event->spontaneous() && !isVisible())
        CloseList();
}

void CChampionshipPage::DetachData() { CloseList(); }

// Reads the championships and returns to the one shown last, whose id ShowChampionship keeps in
// the profile. If that id is missing or its championship is gone, FindById gives null and no
// championship is selected.
void CChampionshipPage::OpenList()
{
    m_list = std::make_unique<Championship::CChampionshipList>();
    m_list->AddObserver(this);
    m_list->SetComm(m_pModule, m_pRMComm);
    if (m_list->GetCount() > 0)
        if (CChampionship* last = m_list->FindById(AppProfile().GetProfileInt(kProfileSection, kProfileKey, -1)))
            ShowChampionship(last);
    FillChampionshipSelector(m_pCurrent);
}

// Called on hiding, on detaching and from the destructor; a repeated call finds no list and
// returns.
void CChampionshipPage::CloseList()
{
    if (!m_list)
        return;
    m_list->Clear();
    m_list->RemoveObserver(this);
    m_list.reset();
    // These pointed to objects of the list just destroyed. A context still waited for can no
    // longer arrive from it either.
    m_pCurrent = nullptr;
    m_pSelectedRound = nullptr;
    m_pendingContext = 0;
}

// Remembers the event whose id the new round command hands to its dialog. It may be called before
// OnInitDialog has set the browser, hence the check.
void CChampionshipPage::SelectEvent(CBaseEvent* event)
{
    if (event != m_pCurrentEvent)
        m_pCurrentEvent = event;
    if (m_browser != nullptr)
        m_browser->update();
}

// The ties box goes with the tasks because it affects nothing but the standings of a shown
// championship.
void CChampionshipPage::EnableChampionshipTasks(bool on)
{
    for (int command : kChampionshipTasks)
        m_tasks->EnableTask(command, on);
    m_ties->setEnabled(on);
}

void CChampionshipPage::EnableRoundTasks(bool on)
{
    m_tasks->EnableTask(kEditRound, on);
    m_tasks->EnableTask(kDeleteRound, on);
}

// The one place that changes what the page shows: a championship with its standings or, for null,
// the overview of the whole list. The selector is not moved to a given championship, so callers
// that pick one from code fill it themselves.
void CChampionshipPage::ShowChampionship(CChampionship* championship)
{
    m_pCurrent = championship;
    EnableChampionshipTasks(championship != nullptr);
    // The remembered round may belong to the previous championship or no longer exist, so it is
    // dropped before the rounds are listed again.
    if (m_pSelectedRound != nullptr) {
        m_pSelectedRound = nullptr;
        EnableRoundTasks(false);
    }
    FillRoundList();
    if (championship != nullptr) {
        RefreshStandings();
        // Written for a championship only. Going to the overview leaves the stored id alone, so
        // the next OpenList still returns to the last championship shown.
        AppProfile().WriteProfileInt(kProfileSection, kProfileKey, championship->entityId);
        return;
    }
    if (m_list) {
        const Expected<void> written = m_list->WriteListHtml(m_pageFile);
        if (!written)
            TellWriteFailure(written.error().text);
    }
    Navigate();
    m_selector->setCurrentIndex(-1);
}

// Calculates before writing, so that changed rounds show up in the table. The ties box is read
// here, which is why a click on it needs no more than this call.
void CChampionshipPage::RefreshStandings()
{
    if (m_pCurrent == nullptr)
        return;
    m_pCurrent->Calculate();
    const Expected<void> written = m_pCurrent->WriteStandingsHtml(m_pageFile, true, m_ties->isChecked());
    if (!written)
        TellWriteFailure(written.error().text);
    Navigate();
}

void CChampionshipPage::Navigate() { m_browser->Navigate(m_pageFile); }

void CChampionshipPage::TellWriteFailure(const std::string& why)
{
    platform::ShowMessageBox(this, Translate("lgMsgWarning_Failed_to_Write_File") + "\n" + why,
                             Translate("lgButton_ChampionshipPoints"), MB_OK | MB_ICONWARNING);
}

// Walks the rounds twice because RoundLabels needs them together. Row and label match by position,
// so both walks must yield the same order: row 0 shows "1" and labels[0]. GetNextRound takes no
// argument, so the championship itself holds the position and the two walks must not be nested.
void CChampionshipPage::FillRoundList()
{
    m_rounds->DeleteAllItems();
    if (m_pCurrent == nullptr)
        return;
    std::vector<const CRound*> rounds;
    for (CRound* round = m_pCurrent->GetFirstRound(); round != nullptr; round = m_pCurrent->GetNextRound())
        rounds.push_back(round);
    const std::vector<std::string> labels = Championship::RoundLabels(rounds);
    for (CRound* round = m_pCurrent->GetFirstRound(); round != nullptr; round = m_pCurrent->GetNextRound()) {
        const int row = m_rounds->GetItemCount();
        m_rounds->InsertItemUTF8(row, std::to_string(row + 1).c_str(), -1);
        m_rounds->SetItemTextUTF8(row, 1, labels[static_cast<size_t>(row)].c_str());
        m_rounds->SetItemTextUTF8(row, 2, round->date.c_str());
        // The row keeps a bare pointer, which OnRoundSelectionChanged turns back into a round. The
        // rows must therefore be refilled whenever the rounds are read anew or removed.
        m_rounds->SetItemData(row, reinterpret_cast<intptr_t>(round));
        if (round == m_pSelectedRound)
            m_rounds->SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    }
}

// Rebuilds the rows and selects the given championship, or none if it is null or not in the list.
// Signals are held back while the rows change.
void CChampionshipPage::FillChampionshipSelector(CChampionship* select)
{
    m_selector->blockSignals(true);
    m_selector->clear();
    std::string previous;
    int selected = -1;
    if (m_list)
        for (CChampionship* c = m_list->GetFirst(); c != nullptr; c = m_list->GetNext()) {
            // A heading row starts whenever the season differs from the one before, so the list
            // must come grouped by season. Two championships of 2023 and one of 2024 give five
            // rows, the last at index 4. Headings carry 0 as data, so no championship is behind
            // them.
            if (c->season != previous)
                m_selector->InsertItemUTF8(-1, c->season.substr(0, 31).c_str(), kSeasonIcon, kSeasonIcon, 0, 0);
            const int row = m_selector->InsertItemUTF8(-1, c->name.substr(0, 127).c_str(), kChampionshipIcon,
                                                       kChampionshipIcon, 3, reinterpret_cast<intptr_t>(c));
            if (c == select)
                selected = row;
            previous = c->season;
        }
    m_selector->setCurrentIndex(selected);
    m_selector->setEnabled(m_selector->count() > 0);
    m_selector->blockSignals(false);
}

// Choosing a season heading, whose data is 0, or having no row at all gives null and so leads to
// the overview.
void CChampionshipPage::OnSelectorChanged()
{
    const int row = m_selector->currentIndex();
    auto* chosen = row >= 0 ? reinterpret_cast<CChampionship*>(m_selector->GetItemData(row)) : nullptr;
    ShowChampionship(chosen);
}

// Picks the next view after a change. A notice carrying the context this page saved under shows
// the championship it has just created; one about the shown championship redraws it; others lead
// to the overview. m_pCurrent is only compared and never followed, so it may already be stale
// here.
void CChampionshipPage::OnListChanged(int action, CChampionship* championship)
{
    if (m_pendingContext != 0 && action == 1 && championship != nullptr &&
        m_list->GetNoticeContext() == m_pendingContext) {
        m_pendingContext = 0;
        ShowChampionship(championship);
    } else if (championship != nullptr && championship == m_pCurrent) {
        ShowChampionship(championship);
    } else {
        ShowChampionship(nullptr);
    }
    // Refilled after every notice, since names, seasons and the pointers kept in the rows may have
    // changed.
    FillChampionshipSelector(m_pCurrent);
}

void CChampionshipPage::OnRoundSelectionChanged()
{
    const int row = m_rounds->GetNextSelectedItem(-1);
    auto* round = row >= 0 ? reinterpret_cast<CRound*>(m_rounds->GetItemData(row)) : nullptr;
    if (round == m_pSelectedRound)
        return;
    m_pSelectedRound = round;
    EnableRoundTasks(round != nullptr);
}

// Offers the three round commands, with edit and delete grayed while no round is selected. The
// choice goes through OnCommand like a click in the task pane, and 0 means that nothing was
// chosen.
void CChampionshipPage::ShowRoundMenu()
{
    if (m_pCurrent == nullptr)
        return;
    CZTLMenu menu;
    const QImage strip = LoadResourceImage(EResourceKind::kBitmap, kTaskBitmap);
    const unsigned roundFlags = MF_OWNERDRAW | (m_pSelectedRound != nullptr ? MF_STRING : MF_GRAYED);
    menu.AppendImageItem(MF_OWNERDRAW, kNewRound, Translate("lgLabel_New_Event_Result").c_str(), &strip, 34);
    menu.AppendImageItem(roundFlags, kEditRound, Translate("lgLabel_Edit_Event_Result").c_str(), &strip, 35);
    menu.AppendImageItem(roundFlags, kDeleteRound, Translate("lgLabel_Delete_Event_Result").c_str(), &strip, 36);
    if (const unsigned command = CDialogLib::PopupMenuHandler()(menu); command != 0)
        OnCommand(static_cast<int>(command));
}

// The caption is a text key, while the text comes in already translated. No is the default button,
// so a hasty Enter deletes nothing.
bool CChampionshipPage::Confirm(const char* caption, const std::string& text)
{
    return platform::ShowMessageBox(this, text, Translate(caption), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}

// Carries out the commands of the pane, the menu, the double click and the HTML links. A modal
// dialog keeps processing events, so a pointer taken before it may be dead after it; the cases
// that store something note an id or a key first and look the object up again.
void CChampionshipPage::OnCommand(int command)
{
    if (!m_list)
        return;
    switch (command) {
    case kNewChampionship: {
        CChampionshipDetailsDialog dialog(this);
        dialog.SetContext(m_list.get(), nullptr);
        if (dialog.DoModal() == IDOK)
            if (std::unique_ptr<CChampionship> created = dialog.TakeCreated()) {
                // Set before Save because the notice may arrive while Save is still running;
                // OnListChanged compares the two contexts to recognise the new championship.
                m_pendingContext = NewCommitContext();
                m_list->Save(std::move(created), m_pendingContext);
            }
        break;
    }
    case kEditChampionship:
        if (m_pCurrent != nullptr) {
            const int32_t id = m_pCurrent->entityId;
            CChampionshipDetailsDialog dialog(this);
            dialog.SetContext(m_list.get(), m_pCurrent);
            if (dialog.DoModal() == IDOK)
                if (CChampionship* again = FindAgain(id))
                    m_list->Save(*again);
        }
        break;
    case kDeleteChampionship:
        if (m_pCurrent != nullptr) {
            const int32_t id = m_pCurrent->entityId;
            if (!Confirm("lgTitle_Confirm_Championship_Delete",
                         Championship::TranslateWithText("lgMsgGeneral_Delete_Championship", m_pCurrent->name)))
                break;
            // Deleted elsewhere while asked: nothing left to delete.
            CChampionship* gone = FindAgain(id);
            if (gone == nullptr)
                break;
            // Cleared before Delete so that a notice about the deleted championship does not match
            // m_pCurrent and show it again. If another championship became current during the
            // question, it stays and is shown afterwards.
            if (gone == m_pCurrent)
                m_pCurrent = nullptr;
            m_list->Delete(gone);
            FillChampionshipSelector(m_pCurrent);
            ShowChampionship(m_pCurrent);
        }
        break;
    case kNewRound:
        // Needs an event from SelectEvent as well as a championship; without either the command
        // does nothing.
        if (m_pCurrent != nullptr && m_pCurrentEvent != nullptr) {
            const int32_t id = m_pCurrent->entityId;
            CNewRoundDialog dialog(this);
            dialog.SetContext(m_pRMComm, static_cast<int32_t>(m_pCurrentEvent->m_id));
            // The round goes to the championship as it is found after the wizard: one read anew
            // meanwhile gets it, one deleted meanwhile gets nothing.
            if (dialog.DoModal() == IDOK)
                if (CChampionship* again = FindAgain(id)) {
                    if (std::unique_ptr<CRound> round = dialog.TakeRound())
                        again->AddRound(std::move(round));
                    m_list->Save(*again);
                }
        }
        break;
    case kEditRound:
        if (m_pCurrent != nullptr && m_pSelectedRound != nullptr) {
            // The key finds the round again after the dialog. The separate copy holds the values
            // as they were on opening, and the comparisons below tell from it what the operator
            // changed.
            const SRoundKey key = KeyOf(*m_pCurrent, *m_pSelectedRound);
            CRound opened;
            opened.CopyFrom(*m_pSelectedRound);
            CRoundDialog dialog(this);
            dialog.SetContext(m_pRMComm, opened);
            // Cancel stores nothing; a round gone meanwhile (its championship deleted or read anew
            // without it) keeps nothing of the dialog's.
            if (dialog.DoModal() != IDOK)
                break;
            CRound* again = FindAgain(key);
            if (again == nullptr)
                break;
            // Only what the operator changed goes over what is stored now.
            const CRound& edited = dialog.GetRound();
            // Each part is judged on its own. If the operator changes the name while a new date is
            // stored elsewhere, the new name is written and the newer date stays.
            const bool named = edited.name != opened.name;
            const bool dated = edited.date != opened.date;
            if (!named && !dated && !dialog.CompetitorsChanged())
                break;
            // CopyFrom replaces the whole round, so the stored descriptive fields are saved first
            // and put back. Name and date come next and take the edited value only if it was
            // changed.
            if (dialog.CompetitorsChanged()) {
                CRound stored;
                stored.CopyFrom(*again);
                again->CopyFrom(edited);
                again->name = stored.name;
                again->date = stored.date;
                again->importdate = stored.importdate;
                again->date_iso_8601 = stored.date_iso_8601;
                again->description = stored.description;
                again->index = stored.index;
            }
            if (named)
                again->name = edited.name;
            if (dated)
                again->date = edited.date;
            // Not null here: the round was just found through this same championship, and no
            // dialog has run since.
            m_list->Save(*FindAgain(key.championship));
        }
        break;
    case kDeleteRound:
        if (m_pCurrent != nullptr && m_pSelectedRound != nullptr) {
            const SRoundKey key = KeyOf(*m_pCurrent, *m_pSelectedRound);
            if (!Confirm("lgTitle_Confirm_Event_Delete",
                         Championship::TranslateWithText("lgMsgGeneral_Delete_Event_from_Championship", "")))
                break;
            // The question is modal too, so the round is looked up by key and not through
            // m_pSelectedRound. Its owner exists whenever the round was found.
            CRound* gone = FindAgain(key);
            if (gone == nullptr)
                break;
            CChampionship* owner = FindAgain(key.championship);
            // The selection must not outlive the round, so it is dropped before RemoveRound.
            if (gone == m_pSelectedRound) {
                m_pSelectedRound = nullptr;
                EnableRoundTasks(false);
            }
            owner->RemoveRound(gone);
            m_list->Save(*owner);
        }
        break;
    case kDisplayOptions:
        if (m_pCurrent != nullptr) {
            CChampionshipDisplayDialog dialog(this);
            dialog.SetContext(m_pRMComm, m_list.get(), m_pCurrent);
            // "Apply to all" changes the others too: each is stored, not only the shown one.
            if (dialog.DoModal() == IDOK)
                for (const int32_t id : dialog.GetChanged())
                    if (CChampionship* again = FindAgain(id))
                        m_list->Save(*again);
        }
        break;
    case kPrint:
        if (m_pCurrent != nullptr) {
            CPrintChampionshipDialog dialog(this);
            dialog.SetContext(m_pRMComm, m_list.get());
            // Read only as the dialog opens, before anything can re-read the list.
            dialog.SetChampionship(m_pCurrent);
            dialog.DoModal();
        }
        break;
    case kExport:
        if (m_pCurrent != nullptr)
            Export();
        break;
    case kPublish:
        if (m_pCurrent != nullptr) {
            CUploadChampionshipDialog dialog(this);
            // The upload dialog gets the ties setting as it stands now; clicking the box later has
            // no effect on a running upload.
            dialog.SetContext(m_pRMComm, m_list.get(), m_pCurrent, m_ties->isChecked());
            dialog.DoModal();
        }
        break;
    default:
        break;
    }
}

// With the first filter, "table" becomes "table.html" and "table.html" stays as it is. With
// another filter index the name is left as typed.
std::string CChampionshipPage::ExportPath(const std::string& chosen, int filterIndex)
{
    return filterIndex == 1 && chosen.find(".html") == std::string::npos ? chosen + ".html" : chosen;
}

// Null when the id is gone and also when the list was closed meanwhile, so a caller that got a
// championship may use m_list.
CChampionship* CChampionshipPage::FindAgain(int32_t id) const { return m_list ? m_list->FindById(id) : nullptr; }

namespace {

// The round's XML text with name and date blanked serves as its identity, so a round renamed or
// redated elsewhere is still recognised. A change to its other written content makes it a
// different round. The blanking is done on a copy and leaves the round untouched.
std::string IdentityOf(const CRound& round)
{
    CRound bare;
    bare.CopyFrom(round);
    bare.name.clear();
    bare.date.clear();
    CXmlDocument written;
    bare.WriteXml(written);
    return written.GetDocumentText();
}

}  // namespace

// Finds the position by address, not by content, so that equal rounds get different keys. A round
// outside the championship gets -1, and FindAgain then prefers the first equal one.
CChampionshipPage::SRoundKey CChampionshipPage::KeyOf(const CChampionship& championship, const CRound& round)
{
    const int index = [&] {
        for (int i = 0; i < championship.GetRoundCount(); ++i)
            if (championship.GetRound(i) == &round)
                return i;
        return -1;
    }();
    return {championship.entityId, index, IdentityOf(round)};
}

// Compares the written text of the rounds and uses the old position to choose between equal ones.
// With index 3 and equal rounds at 1 and 4, the distances are 2 and 1, so 4 wins; at 2 and 4 both
// are 1, and the earlier stays because the test is strict.
CRound* CChampionshipPage::FindAgain(const SRoundKey& key) const
{
    const CChampionship* championship = FindAgain(key.championship);
    if (championship == nullptr)
        return nullptr;
    // Of equal rounds the one nearest the place it had.
    CRound* found = nullptr;
    int distance = 0;
    for (int i = 0; i < championship->GetRoundCount(); ++i) {
        CRound* round = championship->GetRound(i);
        const int away = i > key.index ? i - key.index : key.index - i;
        if (IdentityOf(*round) == key.identity && (found == nullptr || away < distance)) {
            found = round;
            distance = away;
        }
    }
    return found;
}

// Expects a current championship, which OnCommand has checked. The id is taken before the file
// dialog so that the championship can be found again after it.
void CChampionshipPage::Export()
{
    const int32_t id = m_pCurrent->entityId;
    const std::string filter = Translate("lgLabel_Championship") + " (*.html)|*.html||";
    CFileDialog dialog(false, std::string(), OFN_OVERWRITEPROMPT | OFN_CREATEPROMPT | OFN_PATHMUSTEXIST, filter, this);
    dialog.m_strTitle = Translate("lgTitle_ExportChampionship");
    dialog.m_nFilterIndex = 1;
    if (dialog.DoModal() != IDOK)
        return;
    const std::string path = ExportPath(dialog.GetPathName(), dialog.GetFilterIndex());
    // The file dialog is modal: the championship may have gone meanwhile.
    CChampionship* again = FindAgain(id);
    if (again == nullptr)
        return;
    // The last argument is the ties setting, so the exported table ignores the page's box.
    const Expected<void> written = again->WriteStandingsHtml(path, false, false);
    if (!written)
        TellWriteFailure(written.error().text);
}

// Links with "?action=" are commands to the page: they are carried out and false stops the
// navigation. Other addresses, such as the page's own temporary file, get true and load normally.
bool CChampionshipPage::OnBeforeNavigate2(const std::string& url)
{
    const size_t at = url.find("?action=");
    if (at == std::string::npos)
        return true;
    int action = -1;
    int id = -1;
    // "?action=5&id=12" gives 5 and 12. "?action=3" leaves id at -1, and an action that is no
    // number leaves -1 there, which matches no case.
    std::sscanf(url.c_str() + at, "?action=%d&id=%d", &action, &id);
    switch (action) {
    case 1:
        if (id != 0 && m_pCurrent != nullptr) {
            m_pCurrent->MoveStandingUp(id);
            m_list->Save(*m_pCurrent);
        }
        break;
    // Goes through OnCommand so that the checks for a list, a championship and an event apply to
    // links too.
    case 3:
        OnCommand(kNewRound);
        break;
    case 5:
        if (id != 0 && m_list)
            for (CChampionship* c = m_list->GetFirst(); c != nullptr; c = m_list->GetNext())
                if (c->serial == id) {
                    // Filling the selector walks the list with the same GetFirst and GetNext as
                    // this loop and moves its position, so the break has to follow. The selector
                    // is filled here because ShowChampionship does not select a row for a
                    // championship.
                    FillChampionshipSelector(c);
                    ShowChampionship(c);
                    break;
                }
        break;
    case 7:
        OnCommand(kNewChampionship);
        break;
    case 8:
        ShowChampionship(nullptr);
        break;
    default:
        break;
    }
    return false;
}

void CChampionshipPage::resizeEvent(QResizeEvent* event)
{
    CFrameLibraryPage::resizeEvent(event);
    Layout(event->size().width(), event->size().height());
}

// Keeps the left and top edges and stretches the rounds and the pane down, and the browser down
// and to the right. With a height of 400 the bottom edge is 400 - 5 - 1 = 394, inclusive, which
// leaves 5 rows free. A pane starting at 59 gets 400 - 5 - 59 = 336 rows and ends at 394 as well.
void CChampionshipPage::Layout(int cx, int cy)
{
    if (m_tasks == nullptr)
        return;
    QRect rounds = m_rounds->geometry();
    rounds.setBottom(cy - kMargin - 1);
    m_rounds->setGeometry(rounds);
    const QRect selector = m_selector->geometry();
    m_tasks->setGeometry(selector.left(), selector.bottom() + 1 + kMargin, selector.width(),
                         cy - kMargin - (selector.bottom() + 1 + kMargin));
    QRect browser = m_browser->geometry();
    browser.setRight(cx - kMargin - 1);
    browser.setBottom(cy - kMargin - 1);
    m_browser->setGeometry(browser);
    m_tasks->update();
}

// Has to run before a championship page is requested: the template supplies the controls that
// OnInitDialog looks up, and the factory makes the page.
void RegisterChampionshipPage()
{
    RegisterDialogTemplate(CChampionshipPage::kDialogId, BuildTemplate);
    RegisterPageFactory(EPageKind::kChampionship,
                        [](const SPageServices& services) { return std::make_unique<CChampionshipPage>(services); });
}

}  // namespace ravelo
