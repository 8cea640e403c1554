/*
 * Ties a set of tab pages to one run and its change entry. The caller picks the run with the
 * chained setters, OnInitDialog resolves that choice to a run, then builds and loads the pages,
 * and SaveRun checks the input before the pages write. The pages live in a map keyed by page
 * number, so tabs, loading and saving all follow ascending numbers. Pages reach back through
 * IRunDialog, and their OK and Cancel are passed on to the dialog that holds them.
 */
#include "Libraries/RegistrationPage/RunDialog.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>

#include "Libraries/RegistrationPage/RunFinishPage.h"
#include "Libraries/RegistrationPage/RunGeneralPage.h"
#include "Libraries/RegistrationPage/RunIgnoreTimelinePage.h"
#include "Libraries/RegistrationPage/RunQualifiedPage.h"
#include "Libraries/RegistrationPage/RunTimingPage.h"
#include "console/controls/UITheme.h"
#include "console/controls/ZTLTabCtrl.h"
#include "console/resources/Resources.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseRun.h"
#include "framework/data/ModifyRun.h"
#include "framework/kernel/Languages.h"
#include "framework/views/RMComm.h"

namespace ravelo {

namespace {

constexpr int kPagesId = 12085;  // the frame below the tab headers that holds the pages

void BuildTemplate(CZTLDialog& d)
{
    d.setWindowTitle("lgTitle_Run_Settings");
    auto* column = new QVBoxLayout(&d);
    auto* header = new QHBoxLayout();
    auto* picture = DialogControl<QLabel>(d, CRunDialog::kPictureId);
    picture->setFixedSize(32, 32);
    header->addWidget(picture);
    header->addWidget(DialogControl<CUTF8Static>(d, CRunDialog::kHeaderId), 1);
    column->addLayout(header);
    column->addWidget(DialogControl<CZTLTabCtrl>(d, CRunDialog::kTabsId));
    auto* pages = DialogControl<QWidget>(d, kPagesId);
    // OnInitDialog adds the pages through this frame's layout(), which would be null without a
    // layout created here.
    new QVBoxLayout(pages);
    pages->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(pages, 1);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto* another = DialogControl<CUTF8Button>(d, CRunDialog::kApplyCreateOther, "lgButton_Apply_Create_Other");
    buttons->addWidget(another);
    QHBoxLayout* okCancel = DialogOkCancel(d);
    buttons->addLayout(okCancel);
    column->addLayout(buttons);
}

// Registers the template during static initialisation, before a dialog can ask for its id; the
// comma expression only turns the call into a value for the constant.
const bool kRegistered = (RegisterDialogTemplate(CRunDialog::kTemplateId, BuildTemplate), true);

}  // namespace

// Without a language table the key itself is the text. The result is a temporary string, so a
// c_str() taken from it is good only within the same statement.
std::string RunPageText(const char* key) { return g_pLanguages != nullptr ? g_pLanguages->Translate(key) : key; }

// A page starts without a parent; OnInitDialog later places it in the frame below the tabs.
RunPage::RunPage(IRunDialog& dialog, unsigned templateId, std::string title)
    : CZTLDialog(templateId, nullptr), m_dialog(dialog), m_title(std::move(title))
{
}

RunPage::~RunPage() = default;

void RunPage::OnOK()
{
    // IRunDialog has no OnOK, so the cast crosses over to the dialog base of the same object; a
    // dialog without that base ignores the call.
    if (auto* dialog = dynamic_cast<CZTLDialog*>(&m_dialog))
        dialog->OnOK();
}

void RunPage::OnCancel()
{
    if (auto* dialog = dynamic_cast<CZTLDialog*>(&m_dialog))
        dialog->OnCancel();
}

CRunDialog::CRunDialog(CRMComm* comm, QWidget* parent) : CZTLDialog(kTemplateId, parent), m_pRMComm(comm)
{
    (void)kRegistered;
}

CRunDialog::~CRunDialog() = default;

std::unique_ptr<CRunDialog> CRunDialog::Create(CRMComm* comm, QWidget* parent)
{
    // The constructor is private, which rules out std::make_unique.
    return std::unique_ptr<CRunDialog>(new CRunDialog(comm, parent));
}

// Like the other setters it only stores the value and returns the dialog for chaining.
// OnInitDialog reads the values, so they must be set before it runs.
CRunDialog& CRunDialog::SetGroupId(uint32_t id)
{
    m_groupId = id;
    return *this;
}

CRunDialog& CRunDialog::SetTrackId(uint32_t id)
{
    m_trackId = id;
    return *this;
}

CRunDialog& CRunDialog::SetRunId(uint32_t id)
{
    m_runId = id;
    return *this;
}

// The entry is not owned and has to outlive the dialog. OnInitDialog and SaveRun look at the run
// id first, so the entry is edited only while m_runId is kNone.
CRunDialog& CRunDialog::SetModifyRun(CModifyRun* entry)
{
    m_pOutside = entry;
    return *this;
}

// An outside entry does not count as new even without a run id, so it gets the settings header and
// no button for creating another run.
bool CRunDialog::IsNewRun() const { return m_runId == kNone && m_pOutside == nullptr; }

CBaseEvent* CRunDialog::GetGroup() const { return m_groupId == kNone ? nullptr : m_pRMComm->GetEvent(m_groupId); }

CBaseTrack* CRunDialog::GetTrack() const { return m_trackId == kNone ? nullptr : m_pRMComm->GetTrack(m_trackId); }

// Goes to every page in the map, so a page that reports a change receives it as well.
void CRunDialog::OnRunTypeChanged(int type)
{
    for (auto& [number, page] : m_pages)
        page->OnRunTypeChanged(type);
}

// Null for a page that was not built, such as kTimelines when the template run is edited.
RunPage* CRunDialog::GetPage(int number) const
{
    const auto found = m_pages.find(number);
    return found == m_pages.end() ? nullptr : found->second.get();
}

void CRunDialog::ShowPage(int number)
{
    for (auto& [n, page] : m_pages)
        page->setVisible(n == number);
    m_shownPage = number;
    auto* tabs = GetDlgItem<CZTLTabCtrl>(kTabsId);
    int index = 0;
    // A tab index is the page's position in the map, not its number; the two agree only while no
    // lower page is left out.
    for (auto& [n, page] : m_pages) {
        if (n == number) {
            // Without the blocker setCurrentIndex would emit currentChanged, whose handler calls
            // ShowPage again.
            const QSignalBlocker blocker(tabs);
            tabs->setCurrentIndex(index);
            break;
        }
        ++index;
    }
}

bool CRunDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    // A new run loads its pages from the default run, which thereby supplies the starting values;
    // that run can be null, and then no page is loaded.
    if (m_runId == kNone)
        m_pRun = m_pOutside != nullptr ? m_pOutside : m_pRMComm->GetDefaultRunProperties();
    else
        m_pRun = m_pRMComm->GetRun(m_runId);

    CBaseRun* templateRun = m_pRMComm->GetDefaultRunProperties();
    m_pages.clear();
    m_pages[kGeneral] = std::make_unique<CRunGeneralPage>(*this, m_pRMComm, RunPageText("lgLabel_General"));
    m_pages[kTiming] = std::make_unique<CRunTimingPage>(*this, m_pRMComm, RunPageText("lgLabel_Timing"));
    m_pages[kAutoFinish] = std::make_unique<CRunFinishPage>(*this, RunPageText("lgLabel_AutoFinish"));
    m_pages[kQualification] =
        std::make_unique<CRunQualifiedPage>(*this, RunPageText("lgLabel_Qualification_Requirements"));
    // The template run is recognised by its id and gets no timelines page. Without a template run
    // the page is always built.
    if (templateRun == nullptr || m_runId != templateRun->m_id)
        m_pages[kTimelines] =
            std::make_unique<CRunIgnoreTimelinePage>(*this, m_pRMComm, RunPageText("lgLabel_Timelines"));

    GetDlgItem<QLabel>(kPictureId)
        ->setPixmap(QPixmap::fromImage(LoadResourceImage(EResourceKind::kPng, IsNewRun() ? 11178 : 11177)));
    auto* header = GetDlgItem<CUTF8Static>(kHeaderId);
    if (g_pUITheme != nullptr)
        header->setFont(g_pUITheme->m_pFontBold);
    if (IsNewRun()) {
        CBaseEvent* group = GetGroup();
        const std::string name = group != nullptr ? group->GetName() : std::string();
        header->SetWindowTextUTF8(g_pLanguages != nullptr
                                      ? g_pLanguages->TranslateWithText("lgLabel_Create_New_Run", name).c_str()
                                      : name.c_str());
    } else {
        header->SetWindowTextUTF8(RunPageText("lgLabel_Change_Run_Settings").c_str());
    }

    auto* frame = GetDlgItem<QWidget>(kPagesId);
    auto* tabs = GetDlgItem<CZTLTabCtrl>(kTabsId);
    while (tabs->count() > 0)
        tabs->removeTab(0);
    for (auto& [number, page] : m_pages) {
        // The Qt::Widget flag embeds the page instead of opening it as a window. Create precedes
        // Load because Load fills the page's controls. The map still owns the page: members are
        // destroyed before the QWidget base deletes its children, and a deleted page leaves its
        // parent by itself.
        page->setParent(frame, Qt::Widget);
        page->Create();
        frame->layout()->addWidget(page.get());
        if (m_pRun != nullptr)
            page->Load();
    }
    for (auto& [number, page] : m_pages)
        tabs->addTab(QString::fromStdString(page->GetTitle()));
    auto* another = GetDlgItem<QPushButton>(kApplyCreateOther);
    // The pages are rebuilt at each initialisation, but these connections must be made once or
    // each handler would run twice.
    if (!m_connected) {
        m_connected = true;
        connect(tabs, &QTabBar::currentChanged, this, [this](int index) {
            auto at = m_pages.begin();
            // Qt reports index -1 when the last tab is removed; the clamp turns that into the
            // first page and keeps the iterator inside the map.
            std::advance(at, std::clamp(index, 0, static_cast<int>(m_pages.size()) - 1));
            ShowPage(at->first);
        });
        connect(another, &QPushButton::clicked, this, [this] { OnApplyCreateOther(); });
    }
    another->setVisible(IsNewRun());
    ShowPage(kGeneral);
    m_pages[kGeneral]->setFocus();
    return true;
}

bool CRunDialog::SaveRun()
{
    // A run needs a name: every list shows runs by it. The template run's name is not the operator's.
    if (auto* name = m_pages[kGeneral]->GetDlgItem<QLineEdit>(CRunGeneralPage::kNameId);
        name != nullptr && name->isEnabled() && name->text().trimmed().isEmpty()) {
        MessageBoxUTF8(RunPageText("lgMsgGeneral_Please_Fill_in_Run_Name").c_str(),
                       RunPageText("lgTitle_Please_Check_Run").c_str(), MB_OK | MB_ICONINFORMATION);
        ShowPage(kGeneral);
        name->setFocus();
        return false;
    }
    // A refused value keeps the dialog open on its page with the focus on it.
    for (const int number : {kAutoFinish, kQualification})
        if (RunPage* page = GetPage(number))
            if (QWidget* invalid = page->FindInvalid()) {
                ShowPage(number);
                invalid->setFocus();
                return false;
            }
    // An existing run gets a change entry from ModifyRun, an outside entry is written directly,
    // and otherwise NewRun supplies an entry that is assigned to the group.
    CModifyRun* entry = nullptr;
    if (m_runId != kNone) {
        entry = m_pRMComm->ModifyRun(m_pRun);
    } else if (m_pOutside != nullptr) {
        entry = m_pOutside;
    } else if (m_pRun == nullptr) {
        // No template run to make the run from: nothing is created.
        m_closeAsCancel = true;
        // No correction of the input could help here, so the flag makes the callers end the dialog
        // with IDCANCEL instead of leaving it open.
        return false;
    } else {
        entry = m_pRMComm->NewRun();
        if (entry != nullptr)
            entry->m_eventId = m_groupId;
    }
    // m_closeAsCancel stays unset here, so the dialog remains open with the input intact.
    if (entry == nullptr)
        return false;
    // Later pages overwrite earlier ones: the finish page, number 2, can thus settle start flags
    // after pages 0 and 1 have written.
    for (auto& [number, page] : m_pages)
        page->Save(*entry);
    // An outside entry belongs to the caller's own change set, so committing is left to the
    // caller.
    if (m_pOutside == nullptr)
        m_pRMComm->Commit(0, 0);
    return true;
}

void CRunDialog::OnOK()
{
    if (SaveRun())
        EndDialog(IDOK);
    else if (m_closeAsCancel)
        EndDialog(IDCANCEL);
}

void CRunDialog::OnApplyCreateOther()
{
    if (!SaveRun()) {
        if (m_closeAsCancel)
            EndDialog(IDCANCEL);
        return;
    }
    // The run is saved and m_runId is still kNone, so the next save makes another run. The other
    // fields keep their values; the name is replaced and selected so that typing overwrites it.
    auto* name = m_pages[kGeneral]->GetDlgItem<QLineEdit>(CRunGeneralPage::kNameId);
    name->setText(QString::fromStdString(RunPageText("lgLabel_New_Run")));
    ShowPage(kGeneral);
    name->setFocus();
    name->selectAll();
}

}  // namespace ravelo
