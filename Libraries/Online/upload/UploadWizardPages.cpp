/*
 * Leads the operator from the account to the result of an upload, with one class for each wizard
 * page. The pages share one package: the login page sets its account and m_online, the run page
 * its runs and merges, and the preparation page loads the results and builds the text. The offline
 * page asks for a folder when m_online is false, and the finished page shows the outcome. A failed
 * preparation clears m_success and still counts as done, so that the wizard moves on. Logins and
 * loading report back through callbacks, and m_bDone tells when a page has finished waiting.
 */
#include "Libraries/Online/upload/UploadWizardPages.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

#include "Libraries/Online/AccountPassword.h"
#include "Libraries/Online/OnlineLanguageTexts.h"
#include "Libraries/Online/QueltoConnection.h"
#include "Libraries/Online/UploadPackage.h"
#include "Libraries/Online/upload/UploadProtocol.h"
#include "console/controls/UITheme.h"
#include "console/controls/UTF8Controls.h"
#include "console/controls/ZTLImage.h"
#include "console/resources/Resources.h"
#include "console/widgets/RMTreeCtrl.h"
#include "framework/kernel/LanguageTable.h"
#include "framework/views/RMComm.h"
#include "platform/BrowserLink.h"
#include "platform/MessageBox.h"

namespace ravelo {

namespace {

// The key's text with its first "%s" replaced by the value.
std::string FormatKey(const char* key, const std::string& value)
{
    return FillPlaceholder(TranslateOnlineText(key), value);
}

void SetText(CZTLDialog& page, int id, const std::string& text)
{
    // Carriage returns are dropped from line ends, "a\r\nb" becoming "a\nb", and a page without
    // that label is left alone.
    if (auto* label = page.GetDlgItem<QLabel>(id))
        label->setText(Utf8ToQString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

QFont BusyFont()
{
    // A fixed-width font keeps the indicator still: each frame of BusyFrame has eight characters.
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::Monospace);
    font.setPointSize(7);
    return font;
}

QFont BoldFont() { return g_pUITheme != nullptr ? g_pUITheme->m_pFontBold : QFont(); }

QLabel* WrappedLabel(CZTLDialog& d, int id, const char* key)
{
    auto* label = DialogControl<QLabel>(d, id, key);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

void BuildLoginPage(CZTLDialog& d)
{
    auto* layout = new QVBoxLayout(&d);
    layout->addWidget(WrappedLabel(d, CUploadLoginPage::kText, "lgobsLabel_Upload_Disabled"));
    layout->addWidget(DialogControl<QLabel>(d, CUploadLoginPage::kBusy));
    layout->addStretch(1);
    auto* row = new QHBoxLayout();
    row->addStretch(1);
    row->addWidget(DialogControl<QPushButton>(d, CUploadLoginPage::kSettingsButton, "lgobsLabel_Account_Settings"));
    layout->addLayout(row);
}

void BuildRunPage(CZTLDialog& d)
{
    auto* layout = new QVBoxLayout(&d);
    layout->addWidget(WrappedLabel(d, -1, "lgLabel_Smart_Upload_Note"));
    auto* tree = DialogControl<CRMTreeCtrl>(d, CUploadRunPage::kTree);
    tree->setHeaderHidden(true);
    tree->setDragEnabled(false);
    layout->addWidget(tree, 1);
    auto* row = new QHBoxLayout();
    row->addWidget(DialogControl<QPushButton>(d, CUploadRunPage::kSelectAll, "lgButton_Select_All"));
    row->addWidget(DialogControl<QPushButton>(d, CUploadRunPage::kDeselectAll, "lgButton_Deselect_All"));
    row->addStretch(1);
    layout->addLayout(row);
}

void BuildPreparePage(CZTLDialog& d)
{
    auto* layout = new QVBoxLayout(&d);
    layout->addStretch(1);
    layout->addWidget(WrappedLabel(d, CUploadPreparePage::kText, "lgLabel_Preparing_Results"));
    layout->addWidget(DialogControl<QProgressBar>(d, CUploadPreparePage::kProgress));
    auto* busy = DialogControl<QLabel>(d, CUploadPreparePage::kBusy);
    busy->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(busy);
    layout->addStretch(1);
}

void BuildOfflinePage(CZTLDialog& d)
{
    auto* layout = new QVBoxLayout(&d);
    auto* text = WrappedLabel(d, CUploadOfflinePage::kText, "lgLabel_No_Internet_Connection_Detected");
    // Hidden, like the folder line and the browse button, until Activate finds that the upload
    // goes offline.
    text->hide();
    layout->addWidget(text);
    layout->addWidget(DialogControl<QLabel>(d, -1, "lgLabel_Select_Upload_Location:"));
    auto* row = new QHBoxLayout();
    auto* folder = DialogControl<QLineEdit>(d, CUploadOfflinePage::kFolder);
    folder->setReadOnly(true);
    folder->hide();
    row->addWidget(folder, 1);
    auto* browse = DialogControl<QPushButton>(d, CUploadOfflinePage::kBrowse, "lgButton_Browse");
    browse->hide();
    row->addWidget(browse);
    layout->addLayout(row);
    layout->addStretch(1);
}

void BuildFinishedPage(CZTLDialog& d)
{
    // Activate of the finished page takes the text column as this layout's item 1 and inserts the
    // error list at its position 1, between text and link. The picture must therefore stay first
    // here, and the text first in its column.
    auto* layout = new QHBoxLayout(&d);
    auto* picture = DialogControl<QLabel>(d, CUploadFinishedPage::kPicture);
    picture->setAlignment(Qt::AlignTop);
    layout->addWidget(picture);
    auto* column = new QVBoxLayout();
    column->addWidget(WrappedLabel(d, CUploadFinishedPage::kText, "lgLabel_Upload_Finished"));
    auto* link = DialogControl<QLabel>(d, CUploadFinishedPage::kLink);
    link->setTextFormat(Qt::RichText);
    link->setWordWrap(true);
    column->addWidget(link);
    column->addStretch(1);
    layout->addLayout(column, 1);
}

// Page appears in no parameter, but it gives each page class its own instance and with it its own
// static. With a plain function the first page's registration would keep the others from
// registering.
template <typename Page>
void RegisterOnce(unsigned templateId, DialogTemplateBuilder builder)
{
    static const bool registered = [&] {
        RegisterDialogTemplate(templateId, std::move(builder));
        return true;
    }();
    (void)registered;
}

// The event bit outranks the run bit, and the run bit the merge bit, so an id falls into at most
// one of the three groups: run and merge bits together make a run, event and run bits an event.
bool IsRunItem(uint32_t data) { return (data & CRMComm::kRunBit) != 0 && (data & CRMComm::kEventBit) == 0; }
bool IsMergeItem(uint32_t data)
{
    return (data & CRMComm::kMergeBit) != 0 && (data & (CRMComm::kEventBit | CRMComm::kRunBit)) == 0;
}
bool IsEventItem(uint32_t data) { return (data & CRMComm::kEventBit) != 0; }

}  // namespace

// --- Busy indicator ------------------------------------------------------------------------

std::string BusyFrame(int k)
{
    // Brings any k into 0 to kFrames - 1, negative ones too: -1 % kFrames is -1 in C++, and adding
    // kFrames makes it the last frame.
    k = ((k % CBusyIndicator::kFrames) + CBusyIndicator::kFrames) % CBusyIndicator::kFrames;
    constexpr char kFill = '=';
    std::string cells;
    // The arrow runs right, stops at the wall and runs back, with six cells in every frame: 2
    // gives "[==>   ]", 6 gives "[=====|]" and 8 gives "[====< ]". Values above 12 show the wall
    // at the left.
    if (k <= 5)
        cells = std::string(static_cast<size_t>(k), kFill) + ">" + std::string(static_cast<size_t>(5 - k), ' ');
    else if (k == 6)
        cells = std::string(5, kFill) + "|";
    else if (k <= 12)
        cells =
            std::string(static_cast<size_t>(5 - (k - 7)), kFill) + "<" + std::string(static_cast<size_t>(k - 7), ' ');
    else
        cells = "|     ";
    return "[" + cells + "]";
}

CBusyIndicator::CBusyIndicator(QObject* owner) : m_timer(new QTimer(owner))
{
    m_timer->setInterval(kTickMs);
    // The connection has no receiver object to end it, so the indicator must live as long as its
    // timer can tick. The login and preparation pages hold it as a member and pass themselves as
    // the timer's parent.
    QObject::connect(m_timer, &QTimer::timeout, [this] { Tick(); });
}

void CBusyIndicator::Start()
{
    m_index = 0;
    m_timer->start();
}

void CBusyIndicator::Stop()
{
    m_timer->stop();
    if (m_line != nullptr)
        m_line->clear();
}

void CBusyIndicator::Tick()
{
    if (m_line != nullptr)
        m_line->setText(QString::fromStdString(BusyFrame(m_index)));
    m_index = (m_index + 1) % kFrames;
}

// --- Login page ----------------------------------------------------------------------------

CUploadLoginPage::CUploadLoginPage(QWidget* parent) : CUploadPageBase(kTemplateId, parent), m_busy(this)
{
    RegisterOnce<CUploadLoginPage>(kTemplateId, BuildLoginPage);
}

CUploadLoginPage::~CUploadLoginPage() = default;

std::string CUploadLoginPage::GetTitle() { return TranslateOnlineText("lgLabel_Login"); }
std::string CUploadLoginPage::GetSubtitle() { return TranslateOnlineText("lgLabel_Login_Special"); }

// Options 2 and 3 are those of the settings dialog that send results. Without m_pComm the setting
// counts as 0, so true also means that m_pComm is set, which OnInitDialog relies on for the user
// name.
bool CUploadLoginPage::IsUploadAllowed() const
{
    const int64_t setting = m_pComm != nullptr ? m_pComm->GetInt64Parameter("upload_setting") : 0;
    return setting == 2 || setting == 3;
}

bool CUploadLoginPage::OnInitDialog()
{
    CZTLWizardPageCallback::OnInitDialog();
    if (auto* text = GetDlgItem<QLabel>(kText))
        text->setFont(BoldFont());
    auto* busy = GetDlgItem<QLabel>(kBusy);
    busy->setFont(BusyFont());
    m_busy.Attach(busy);
    m_connection = std::make_unique<CQueltoConnection>(this);
    if (auto* button = GetDlgItem<QPushButton>(kSettingsButton))
        QObject::connect(button, &QPushButton::clicked, this, [this] {
            if (m_pWizard != nullptr)
                m_pWizard->EndDialog(kSettingsResult);
        });
    if (!IsUploadAllowed())
        SetText(*this, kText, TranslateOnlineText("lgobsLabel_Upload_Disabled"));
    else
        SetText(*this, kText, FormatKey("lgobsLabel_Upload_Under_Name", m_pComm->GetParameter(kAccountUserParameter)));
    return true;
}

void CUploadLoginPage::Activate(bool active)
{
    // Coming back to the page requires a new login before it counts as done.
    if (active)
        m_bDone = false;
}

// Next is blocked while a login is running, that is between StartLogin and the OnDownloadComplete
// that follows it.
bool CUploadLoginPage::CanGoNext() { return IsUploadAllowed() && !(m_bStarted && !m_bDone); }

// Next does not leave the page by itself: it starts the login and refuses the step. The page
// counts as done when OnDownloadComplete sets m_bDone.
bool CUploadLoginPage::Validate()
{
    StartLogin();
    return false;
}

void CUploadLoginPage::StartLogin()
{
    const std::string user = m_pComm->GetParameter(kAccountUserParameter);
    const std::string password = ReadAccountPassword(*m_pComm);
    // The package takes the account before the service has judged it, so an upload that goes
    // offline has it too.
    m_pPackage->SetAccount(user, password);
    SetText(*this, kText, TranslateOnlineText("lgLabel_Verifying_Username_Password"));
    m_bStarted = true;
    m_busy.Start();
    // A service that cannot be asked (no https address) counts as no reply: the upload goes offline.
    if (!m_connection->Login(user.c_str(), password.c_str()))
        QTimer::singleShot(0, this, [this] { OnDownloadComplete(0); });
}

void CUploadLoginPage::OnDownloadComplete(int32_t success)
{
    m_busy.Stop();
    // Done without setting m_online: the missing answer leads to the offline upload.
    if (success == 0) {
        m_bDone = true;
        return;
    }
    // This branch sets m_online, which skips the offline page and lets the package be posted. The
    // password is sealed here because the service has just accepted it.
    if (m_connection->IsLoggedIn() != 0) {
        m_bDone = true;
        m_bStarted = false;
        m_pPackage->m_online = true;
        SealAcceptedAccountPassword(*m_pComm);
        return;
    }
    // A reply that lacks the LoggedIn value counts as no answer, and the page is done as after a
    // failed transfer. A real refusal leaves m_bDone false and clears m_bStarted, so Next is free
    // again for another try.
    if (m_connection->GetValue("General", "LoggedIn").empty())
        m_bDone = true;
    m_bStarted = false;
    SetText(*this, kText,
            TranslateOnlineText(m_connection->GetFailure() == "NOTANORGANIZATION" ? "lgLabel_No_Organization"
                                                                                  : "lgLabel_Invalid_Password"));
}

// --- Run page ------------------------------------------------------------------------------

CUploadRunPage::CUploadRunPage(QWidget* parent) : CUploadPageBase(kTemplateId, parent)
{
    RegisterOnce<CUploadRunPage>(kTemplateId, BuildRunPage);
}

std::string CUploadRunPage::GetTitle() { return TranslateOnlineText("lgLabel_Select_Runs"); }
std::string CUploadRunPage::GetSubtitle() { return TranslateOnlineText("lgLabel_Select_Runs_Special"); }

CRMTreeCtrl* CUploadRunPage::Tree() const { return GetDlgItem<CRMTreeCtrl>(kTree); }

bool CUploadRunPage::OnInitDialog()
{
    CZTLWizardPageCallback::OnInitDialog();
    CRMTreeCtrl* tree = Tree();
    tree->SetData(m_pComm);
    if (m_bitmapId != 0)
        tree->LoadImages(m_bitmapId);
    tree->Setup(false, false, 0, true);
    tree->SetOptions(true, true);
    tree->SetCheckBoxes(true);
    // A click is handled kClickDelayMs later, and a further click restarts the timer, so the check
    // state is read after the clicks have settled.
    m_clickTimer = new QTimer(this);
    m_clickTimer->setSingleShot(true);
    m_clickTimer->setInterval(kClickDelayMs);
    QObject::connect(m_clickTimer, &QTimer::timeout, this, [this] { OnClickTimer(); });
    QObject::connect(tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) {
        m_clicked = item;
        m_clickTimer->start();
    });
    QObject::connect(GetDlgItem<QPushButton>(kSelectAll), &QPushButton::clicked, this,
                     [this] { ApplyCheck(Tree()->invisibleRootItem(), true); });
    QObject::connect(GetDlgItem<QPushButton>(kDeselectAll), &QPushButton::clicked, this,
                     [this] { ApplyCheck(Tree()->invisibleRootItem(), false); });
    return true;
}

void CUploadRunPage::Activate(bool active)
{
    if (!active || m_pPackage == nullptr)
        return;
    const uint32_t eventId = m_pPackage->GetEventId();
    // Going back and forth with the same event keeps the tree and its marks; the tree is rebuilt
    // when the event has changed.
    if (eventId == m_shownEvent)
        return;
    m_shownEvent = eventId;
    // An item from before the rebuild must not be used by a click timer still running;
    // OnClickTimer ignores null.
    m_clicked = nullptr;
    CRMTreeCtrl* tree = Tree();
    tree->RebuildWithSelection(eventId, true);
    tree->expandAll();
    const auto check = [tree](uint32_t id) {
        if (QTreeWidgetItem* item = tree->FindItem(id))
            item->setCheckState(0, Qt::Checked);
    };
    for (uint32_t run : m_pPackage->GetSelectedRuns())
        check(run);
    for (uint32_t merge : m_pPackage->GetSelectedMerges())
        check(merge);
    // Both 0 and 0xFFFFFFFF stand for no preselected run.
    if (m_preselectedRun != 0xFFFFFFFF && m_preselectedRun != 0)
        check(m_preselectedRun);
    // Merges stand out from the runs beside them.
    const std::function<void(QTreeWidgetItem*)> paint = [&](QTreeWidgetItem* parent) {
        // The lambda reaches itself through the std::function captured by reference and so visits
        // every level below the root.
        for (int i = 0; i < parent->childCount(); ++i) {
            QTreeWidgetItem* child = parent->child(i);
            if (IsMergeItem(CRMTreeCtrl::GetItemData(child)))
                child->setForeground(0, QColor(23, 145, 217));
            paint(child);
        }
    };
    paint(tree->invisibleRootItem());
}

// Handles the click at once. OnClickTimer clears m_clicked, so a timer still running finds nothing
// to do.
void CUploadRunPage::OnItemClicked(QTreeWidgetItem* item)
{
    m_clicked = item;
    OnClickTimer();
}

void CUploadRunPage::OnClickTimer()
{
    QTreeWidgetItem* item = m_clicked;
    m_clicked = nullptr;
    if (item == nullptr || m_pPackage == nullptr)
        return;
    const uint32_t data = CRMTreeCtrl::GetItemData(item);
    const bool checked = item->checkState(0) == Qt::Checked;
    // A run or merge changes just its own selection; a click on an event passes its state on to
    // the runs and merges below it.
    if (IsRunItem(data))
        m_pPackage->SelectRun(data, checked);
    else if (IsMergeItem(data))
        m_pPackage->SelectMerge(data, checked);
    else if (IsEventItem(data))
        ApplyCheck(item, checked);
}

// Works on the descendants of item, not on item itself, and from the bottom up. The package has
// the last word: when SelectRun or SelectMerge returns false the child stays unchecked although
// check is true. Other items, such as events, keep their mark while their children are still
// handled.
void CUploadRunPage::ApplyCheck(QTreeWidgetItem* item, bool check)
{
    for (int i = 0; i < item->childCount(); ++i) {
        QTreeWidgetItem* child = item->child(i);
        ApplyCheck(child, check);
        const uint32_t data = CRMTreeCtrl::GetItemData(child);
        bool selected = false;
        if (IsRunItem(data))
            selected = m_pPackage->SelectRun(data, check);
        else if (IsMergeItem(data))
            selected = m_pPackage->SelectMerge(data, check);
        else
            continue;
        child->setCheckState(0, check && selected ? Qt::Checked : Qt::Unchecked);
    }
}

bool CUploadRunPage::Validate()
{
    if (!m_pPackage->GetSelectedRuns().empty() || !m_pPackage->GetSelectedMerges().empty())
        return true;
    platform::ShowMessageBox(this, TranslateOnlineText("lgMsgGeneral_Select_Runs_to_Upload"),
                             TranslateOnlineText("lgTitle_Select_Runs"), MB_OK | MB_ICONINFORMATION);
    return false;
}

// --- Preparation page ----------------------------------------------------------------------

CUploadPreparePage::CUploadPreparePage(QWidget* parent) : CUploadPageBase(kTemplateId, parent), m_busy(this)
{
    RegisterOnce<CUploadPreparePage>(kTemplateId, BuildPreparePage);
}

std::string CUploadPreparePage::GetTitle() { return TranslateOnlineText("lgLabel_Loading_Results"); }
std::string CUploadPreparePage::GetSubtitle() { return TranslateOnlineText("lgLabel_Loading_Results_Special"); }

bool CUploadPreparePage::OnInitDialog()
{
    CZTLWizardPageCallback::OnInitDialog();
    SetText(*this, kText, std::string());
    GetDlgItem<QProgressBar>(kProgress)->setValue(0);
    auto* busy = GetDlgItem<QLabel>(kBusy);
    busy->setFont(BusyFont());
    m_busy.Attach(busy);
    return true;
}

void CUploadPreparePage::Activate(bool active)
{
    if (active == m_bActive)
        return;
    m_bActive = active;
    if (!active) {
        m_busy.Stop();
        return;
    }
    // The page is passed as receiver of the package's reports: OnBuildStart, OnBuildProgress and
    // OnBuildText show the loading, and OnResultsLoaded or OnBuildFailed ends it.
    m_pPackage->Start(this);
}

void CUploadPreparePage::OnBuildStart(int count)
{
    auto* bar = GetDlgItem<QProgressBar>(kProgress);
    // A QProgressBar with range 0 to 0 turns into a moving busy bar, so a count of 0 uses 0 to 1.
    bar->setRange(0, std::max(count, 1));
    bar->setValue(0);
    m_busy.Start();
}

void CUploadPreparePage::OnBuildProgress(int started)
{
    auto* bar = GetDlgItem<QProgressBar>(kProgress);
    bar->setValue(started);
    // Draws at once; an update would wait until control returns to the event loop.
    bar->repaint();
}

void CUploadPreparePage::OnBuildText(const std::string& text) { SetText(*this, kText, text); }

void CUploadPreparePage::OnResultsLoaded()
{
    // Leaves the package's callback before building and gives the page 100 ms to repaint. With
    // this as context the timer is dropped when the page is destroyed.
    QTimer::singleShot(100, this, [this] { Build(); });
}

void CUploadPreparePage::OnBuildFailed(const std::string& error)
{
    // Nothing to send (the package holds the error): the wizard passes on to the finished page.
    (void)error;
    // With m_success false the offline and upload pages are skipped and the save page writes
    // nothing.
    m_pPackage->m_success = false;
    m_busy.Stop();
    m_bDone = true;
}

void CUploadPreparePage::Build()
{
    // A package that cannot be built ends the page as well: the error goes on the list and m_bDone
    // lets the wizard reach the finished page.
    if (!BuildWithInstallationCipher(*m_pPackage)) {
        m_pPackage->AddError(TranslateOnlineText("lgLabel_No_Package_Cipher"), std::string());
        m_pPackage->m_success = false;
    }
    m_busy.Stop();
    m_bDone = true;
}

// --- Offline page --------------------------------------------------------------------------

CUploadOfflinePage::CUploadOfflinePage(QWidget* parent) : CUploadPageBase(kTemplateId, parent)
{
    RegisterOnce<CUploadOfflinePage>(kTemplateId, BuildOfflinePage);
}

std::string CUploadOfflinePage::GetTitle() { return TranslateOnlineText("lgLabel_Select_Upload_Method"); }
std::string CUploadOfflinePage::GetSubtitle() { return TranslateOnlineText("lgLabel_Select_Upload_Method_Special"); }

// Without m_success there is nothing to save, and with m_online the package is posted, so neither
// case needs a folder.
bool CUploadOfflinePage::IsSkipped() { return m_pPackage->m_online || !m_pPackage->m_success; }

void CUploadOfflinePage::Activate(bool active)
{
    if (!active)
        return;
    m_bOnline = m_pPackage->m_online;
    if (m_bOnline)
        return;
    GetDlgItem(kText)->show();
    GetDlgItem(kFolder)->show();
    GetDlgItem(kBrowse)->show();
    auto* browse = GetDlgItem<QPushButton>(kBrowse);
    // Activate runs on each visit; without this the button would be connected again each time and
    // one click would open the dialog several times.
    browse->disconnect(this);
    QObject::connect(browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
}

void CUploadOfflinePage::OnBrowse()
{
    CZTLDirDialog dialog;
    dialog.m_strWindowTitle = Utf8ToQString(TranslateOnlineText("lgTitle_Save_Upload_File"));
    dialog.m_strPrompt = Utf8ToQString(TranslateOnlineText("lgTitle_Select_Location_For_Upload"));
    if (dialog.Browse(this))
        GetDlgItem<QLineEdit>(kFolder)->setText(dialog.m_strPath);
}

// Asking also stores the folder in the package, where the save page reads it as the target. An
// empty folder blocks Next for an offline upload.
bool CUploadOfflinePage::CanGoNext()
{
    const std::string folder = QStringToUtf8(GetDlgItem<QLineEdit>(kFolder)->text());
    m_pPackage->m_uploadLocation = folder;
    return m_bOnline || !folder.empty();
}

// --- Error list ----------------------------------------------------------------------------

namespace {

// An entry of the error list: the error in bold 5 pixels in, its hint one line lower.
class CErrorEntryDelegate : public QStyledItemDelegate {
public:
    explicit CErrorEntryDelegate(UploadErrorListBox* list) : QStyledItemDelegate(list), m_list(list) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const auto& errors = m_list->GetErrors();
        // A row without an entry in the error vector is left unpainted; Clear empties the vector
        // before the rows, so the two can differ for a moment.
        if (index.row() < 0 || static_cast<size_t>(index.row()) >= errors.size())
            return;
        const bool selected = (option.state & QStyle::State_Selected) != 0;
        const QPalette& palette = option.palette;
        painter->fillRect(option.rect, selected ? palette.highlight() : palette.base());
        painter->setPen(selected ? palette.highlightedText().color() : palette.text().color());
        const auto& [error, hint] = errors[static_cast<size_t>(index.row())];
        const int line = m_list->GetLineHeight();
        // With a line height of 16 in an entry at y 0, the error starts at 5 and the hint at 21;
        // SetErrors makes that entry 2 * 16 + 15 = 47 high.
        QRect rect = option.rect.adjusted(5, 5, 0, 0);
        painter->setFont(BoldFont());
        painter->drawText(rect.x(), rect.y(), rect.width(), line, Qt::AlignLeft | Qt::AlignTop, Utf8ToQString(error));
        painter->setFont(g_pUITheme != nullptr ? g_pUITheme->m_pFontNormal : option.font);
        painter->drawText(rect.x(), rect.y() + line, rect.width(), line, Qt::AlignLeft | Qt::AlignTop,
                          Utf8ToQString(hint));
    }

private:
    UploadErrorListBox* m_list;
};

}  // namespace

UploadErrorListBox::UploadErrorListBox(QWidget* parent) : QListWidget(parent)
{
    setItemDelegate(new CErrorEntryDelegate(this));
    setObjectName(QString::number(kId));
    setFrameShape(QFrame::StyledPanel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setUniformItemSizes(false);
}

void UploadErrorListBox::Clear()
{
    m_errors.clear();
    m_widest = 0;
    m_lineHeight = 0;
    clear();
}

void UploadErrorListBox::SetErrors(const std::vector<std::pair<std::string, std::string>>& errors)
{
    Clear();
    m_errors = errors;
    const QFont normal = g_pUITheme != nullptr ? g_pUITheme->m_pFontNormal : font();
    const QFontMetrics metrics(normal);
    const QFontMetrics boldMetrics(BoldFont());
    m_lineHeight = metrics.height();
    for (const auto& [error, hint] : m_errors) {
        // m_widest grows along the list, so an entry is as wide as the widest up to it: text
        // widths of 120, 80 and 200 give size hints of 130, 130 and 210 pixels.
        m_widest = std::max({m_widest, metrics.horizontalAdvance(Utf8ToQString(hint)),
                             boldMetrics.horizontalAdvance(Utf8ToQString(error))});
        // The error in bold, the hint one line below; each entry two lines and a margin high.
        auto* entry = new QListWidgetItem(Utf8ToQString(error + "\n" + hint), this);
        entry->setSizeHint(QSize(m_widest + 10, 2 * m_lineHeight + 15));
    }
    update();
}

// --- Finished page -------------------------------------------------------------------------

CUploadFinishedPage::CUploadFinishedPage(QWidget* parent) : CUploadPageBase(kTemplateId, parent)
{
    RegisterOnce<CUploadFinishedPage>(kTemplateId, BuildFinishedPage);
}

bool CUploadFinishedPage::IsFailed() const { return !m_pPackage->m_success; }

std::string CUploadFinishedPage::GetTitle()
{
    return TranslateOnlineText(IsFailed() ? "lgLabel_Failed" : "lgLabel_Finished");
}

std::string CUploadFinishedPage::GetSubtitle()
{
    return TranslateOnlineText(IsFailed() ? "lgLabel_Failed_Special" : "lgLabel_Finished_Special");
}

void CUploadFinishedPage::Activate(bool active)
{
    if (!active)
        return;
    auto* picture = GetDlgItem<QLabel>(kPicture);
    auto* link = GetDlgItem<QLabel>(kLink);
    link->hide();
    auto showPicture = [picture](unsigned id) {
        picture->setPixmap(QPixmap::fromImage(LoadResourceImage(EResourceKind::kPng, id)));
    };
    // m_uploadLocation is the full path of the form by now, because the save page has added the
    // file name to the folder.
    if (!m_pPackage->m_online && m_pPackage->m_success) {
        showPicture(kDonePicture);
        SetText(*this, kText, FormatKey("lgLabel_Upload_File_Finished", m_pPackage->m_uploadLocation));
        return;
    }
    if (m_pPackage->m_success) {
        showPicture(kDonePicture);
        SetText(*this, kText, TranslateOnlineText("lgLabel_Upload_Finished"));
        const QString url = Utf8ToQString(m_pPackage->m_eventUrl);
        // The two-argument arg fills both places in one pass, so a sequence such as %20 in the
        // address is not taken for a placeholder. Escaping keeps quotes in the address from ending
        // the href.
        link->setText(QStringLiteral("<a href=\"%1\">%2</a>").arg(url.toHtmlEscaped(), url.toHtmlEscaped()));
        // Drops the connection of an earlier visit, so that a click opens the address once.
        link->disconnect(this);
        QObject::connect(link, &QLabel::linkActivated, this,
                         [this] { (void)platform::OpenInBrowser(m_pPackage->m_eventUrl); });
        link->show();
        return;
    }
    showPicture(kFailedPicture);
    SetText(*this, kText, TranslateOnlineText("lgLabel_Upload_Failed"));
    if (m_pPackage->GetErrors().empty())
        return;
    // Made on the first failure that has errors and reused on later visits, where SetErrors
    // replaces its entries.
    if (m_errorList == nullptr) {
        m_errorList = new UploadErrorListBox(this);
        if (auto* column = qobject_cast<QBoxLayout*>(layout()->itemAt(1)->layout()))
            column->insertWidget(1, m_errorList, 1);
    }
    m_errorList->show();
    m_errorList->SetErrors(m_pPackage->GetErrors());
}

}  // namespace ravelo
