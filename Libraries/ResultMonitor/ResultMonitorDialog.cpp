/*
 * Runs the window of one monitor, where a sequence file is assigned to each situation, previewed
 * and played full screen. The list items hold the file names; selecting one loads it into the
 * preview. SetRun, SetMerge, Play and Stop change the state and then call UpdatePlayback, which
 * either stops the show or picks the item that fits the current run or merge. OnInitDialog creates
 * the preview and the items, so it has to come before a run, a merge or a configuration is passed
 * in. The functions at the end save and read the windows in list order.
 */
#include "Libraries/ResultMonitor/ResultMonitorDialog.h"

#include <cstdlib>

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "Libraries/ResultMonitor/ResultControl.h"
#include "Libraries/ResultMonitor/ResultDesigner.h"
#include "Libraries/ResultMonitor/ResultMonitorCatalog.h"
#include "Libraries/ResultMonitor/ResultSequence.h"
#include "console/controls/Colors.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/DC.h"
#include "console/controls/UITheme.h"
#include "console/controls/UTF8Controls.h"
#include "console/controls/ZTLStatic.h"
#include "console/resources/Resources.h"
#include "framework/data/BaseMerge.h"
#include "framework/data/BaseRun.h"
#include "framework/kernel/FileHelpers.h"
#include "framework/kernel/Package.h"
#include "framework/kernel/TextConversion.h"
#include "framework/kernel/XmlDocument.h"
#include "framework/views/RMComm.h"

namespace ravelo {

namespace {

// Width in pixels that the controls of the left column may reach; a push button gets half of it
// less 3, which is 127.
constexpr int kListWidth = 260;

// The title is a language key, translated when the items are made; the icon is the number of a PNG
// resource.
struct SItemKind {
    const char* title;
    int icon;
};
// The place in this table is the item's index, which kModeKeys, GetItem and UpdatePlayback use as
// well, so the orders must stay in step.
constexpr std::array<SItemKind, CResultMonitorDialog::kItemCount> kItemKinds = {{{"lgLabel_Practice", 18014},
                                                                                 {"lgLabel_Qualify", 18017},
                                                                                 {"lgLabel_Race", 18011},
                                                                                 {"lgLabel_Merge", 18024},
                                                                                 {"lgLabel_ScreenSaver", 18050}}};

// The list of the window, which forwards the selection and double clicks to its owner.
class CConfigurationListBox : public CZTLListBox {
public:
    explicit CConfigurationListBox(QWidget* parent) : CZTLListBox(parent) {}
    // Null until OnInitDialog sets it, since the template builder makes the list without knowing
    // its owner; the handlers below test for that.
    CResultMonitorDialog* m_pOwner = nullptr;

protected:
    void OnSelChange() override
    {
        if (m_pOwner != nullptr)
            m_pOwner->OnItemSelected();
    }
    void OnDblClk(int) override
    {
        if (m_pOwner != nullptr)
            m_pOwner->OnEditSequence();
    }
};

// Registered as the template of the dialog. It only creates and arranges the controls; their
// contents and connections come in OnInitDialog.
void BuildResultMonitorDialog(CZTLDialog& d)
{
    auto* row = new QHBoxLayout(&d);
    row->setContentsMargins(8, 8, 8, 8);
    auto* column = new QVBoxLayout;
    auto* header = new QHBoxLayout;
    auto* picture = DialogControl<CZTLStatic>(d, CResultMonitorDialog::kPicture);
    picture->setFixedSize(48, 48);
    header->addWidget(picture);
    auto* labels = new QVBoxLayout;
    labels->addWidget(DialogControl<CZTLStatic>(d, CResultMonitorDialog::kDescription));
    labels->addWidget(DialogControl<CZTLStatic>(d, CResultMonitorDialog::kResolution));
    header->addLayout(labels, 1);
    column->addLayout(header);
    column->addWidget(DialogControl<QCheckBox>(d, CResultMonitorDialog::kEnable, "lgLabel_Enable_Monitor"));
    auto* list = DialogControl<CConfigurationListBox>(d, CResultMonitorDialog::kList);
    // Leaves room for all items without scrolling, plus 4 pixels.
    list->setMinimumHeight(CResultMonitorDialog::kItemCount * CConfigurationListItem::kHeight + 4);
    column->addWidget(list, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(
        DialogControl<CUTF8Button>(d, CResultMonitorDialog::kSelectSequence, "lgButton_Select_Sequence"));
    buttons->addWidget(DialogControl<CUTF8Button>(d, CResultMonitorDialog::kEditSequence, "lgButton_Edit_Sequence"));
    column->addLayout(buttons);
    // Runs after the last control is made, as it reaches only the children that exist by now. The
    // preview is created later and so is not held to the column's width.
    for (QWidget* child : d.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        child->setMaximumWidth(qobject_cast<QPushButton*>(child) != nullptr ? kListWidth / 2 - 3 : kListWidth);
    row->addLayout(column);
    // The preview takes the rest; it is placed by hand since it changes parents when it plays.
    row->addStretch(1);
}

// No slash is put after the folder, so GetFolder must return one at its end. The package has to be
// set up before this is called.
std::string DefaultSequenceOfMode(const char* modeKey)
{
    return g_pPackage->GetFolder(CPackage::kFolderSharedData) + "Sequences/default-" + modeKey + ".xseq";
}

}  // namespace

// --- CConfigurationListItem -------------------------------------------------------------------------

CConfigurationListItem::CConfigurationListItem(int index, int iconId, std::string title)
    : m_nIndex(index), m_title(std::move(title))
{
    // A negative id means no icon; the image then stays null and Draw leaves its place empty.
    if (iconId >= 0)
        m_icon = LoadResourceImage(EResourceKind::kPng, static_cast<unsigned>(iconId));
}

void CConfigurationListItem::Draw(CDC* dc, int left, int top, int right, int bottom, bool selected, int, bool isLast)
{
    dc->FillSolidRect(QRect(left, top, right - left, bottom - top),
                      GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    if (!m_icon.isNull())
        dc->GetPainter()->drawImage(QPoint(left + 5, top + 5), m_icon);
    DrawBoldText(dc, left + 45, top + 5, m_title);
    const COLORREF old = dc->SetTextColor(GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    dc->TextOut(left + 45, top + 20, Utf8ToQString(m_sequenceName));
    dc->TextOut(left + 45, top + 35, Utf8ToQString(m_resolution));
    // The device context is shared with the items drawn next, so the text colour is put back.
    dc->SetTextColor(old);
    if (!isLast)
        dc->FillSolidRect(QRect(left, bottom - 1, right - left, 1), RGB(192, 192, 192));
}

// --- CResultMonitorDialog ---------------------------------------------------------------------------

CResultMonitorDialog::CResultMonitorDialog(CRMComm* comm, CResultMonitorCatalog* catalog, CMonitorInfo* monitor,
                                           QWidget* page)
    : CZTLDialog(kTemplateId, page), m_pComm(comm), m_pCatalog(catalog), m_pMonitor(monitor), m_pPage(page)
{
    // The static makes the registration happen once, with the first window built, however many
    // monitors get one.
    static const bool registered = [] {
        RegisterDialogTemplate(kTemplateId, BuildResultMonitorDialog);
        return true;
    }();
    (void)registered;
}

// The preview is deleted by hand because it can have another parent at this moment, and Qt deletes
// only a widget's own children. If it is still a child here, its destructor takes it off the
// parent's list, so it is not deleted twice.
CResultMonitorDialog::~CResultMonitorDialog()
{
    StopFullScreen();
    delete m_pPreview;
}

bool CResultMonitorDialog::OnInitDialog()
{
    // The base call comes first; the controls fetched below must exist.
    CZTLDialog::OnInitDialog();
    auto* list = GetDlgItem<CConfigurationListBox>(kList);
    list->m_pOwner = this;
    m_pPreview = CResultSequence::Create(m_pCatalog, m_pComm, this, false);
    auto* check = GetDlgItem<QCheckBox>(kEnable);
    // Set before the signal is connected, so the starting state does not reach OnEnableChanged and
    // the page gets no event.
    check->setChecked(m_bEnabled);
    QObject::connect(check, &QCheckBox::toggled, this, [this](bool on) { OnEnableChanged(on); });
    GetDlgItem<CZTLStatic>(kPicture)->SetPng(kPicturePng);
    for (int i = 0; i < kItemCount; ++i)
        list->AddItem(new CConfigurationListItem(i, kItemKinds[static_cast<size_t>(i)].icon,
                                                 TranslateKey(kItemKinds[static_cast<size_t>(i)].title)));
    // Needs the items added above, since SetItemSequence looks them up by index.
    for (int i = 0; i < kItemCount; ++i)
        SetItemSequence(i, nullptr);
    ShowMonitorInfo();
    QObject::connect(GetDlgItem<CUTF8Button>(kSelectSequence), &QPushButton::clicked, this,
                     [this] { OnSelectSequence(); });
    QObject::connect(GetDlgItem<CUTF8Button>(kEditSequence), &QPushButton::clicked, this, [this] { OnEditSequence(); });
    EnableControls();
    return true;
}

// The cast holds because this list is filled with CConfigurationListItem objects alone; an index
// without an item gives null.
CConfigurationListItem* CResultMonitorDialog::GetItem(int index) const
{
    auto* list = GetDlgItem<CZTLListBox>(kList);
    return list != nullptr ? static_cast<CConfigurationListItem*>(list->FindItemById(index)) : nullptr;
}

// An inactive monitor has an empty rectangle and shows as 0 x 0.
void CResultMonitorDialog::ShowMonitorInfo()
{
    SetControlText(GetDlgItem<QWidget>(kDescription), Utf8ToQString(m_pMonitor->GetDescription()));
    SetControlText(GetDlgItem<QWidget>(kResolution), Utf8ToQString(TranslateKey("lgLabel_Resolution") + " (" +
                                                                   std::to_string(m_pMonitor->m_rect.width()) + " x " +
                                                                   std::to_string(m_pMonitor->m_rect.height()) + ")"));
}

// Copies the texts out of the entry, so the item keeps no pointer to it; null empties the item.
// Preview and playback are left alone, and callers that want them changed do so themselves.
void CResultMonitorDialog::SetItemSequence(int index, const CAvailableSequence* entry)
{
    CConfigurationListItem* item = GetItem(index);
    if (item == nullptr)
        return;
    item->m_sequenceName = entry != nullptr ? entry->GetDisplayName() : std::string();
    item->m_resolution =
        entry != nullptr ? std::to_string(entry->m_nWidth) + " x " + std::to_string(entry->m_nHeight) : std::string();
    item->m_fileName = entry != nullptr ? entry->GetFileName() : std::string();
    GetDlgItem<CZTLListBox>(kList)->viewport()->update();
}

void CResultMonitorDialog::RefreshItems()
{
    m_pCatalog->RescanSequences();
    for (int i = kPractice; i <= kMerge; ++i) {
        CConfigurationListItem* item = GetItem(i);
        // The lookup goes by the name the item already holds; when FindSequence gives null, the
        // item is emptied.
        if (item != nullptr)
            SetItemSequence(i, m_pCatalog->FindSequence(item->m_fileName));
    }
}

void CResultMonitorDialog::EnableControls()
{
    // The check box is left out of this list, or a disabled monitor could not be enabled again.
    for (int id : {kDescription, kResolution, kList, kSelectSequence, kEditSequence})
        if (QWidget* control = GetDlgItem<QWidget>(id))
            control->setEnabled(m_bEnabled);
}

void CResultMonitorDialog::OnEnableChanged(bool enabled)
{
    m_bEnabled = enabled;
    EnableControls();
    // Posted rather than sent, so the page reacts after this handler has returned; Qt deletes the
    // event after delivery. Playback is not touched here.
    if (m_pPage != nullptr)
        QCoreApplication::postEvent(m_pPage, new QEvent(kMonitorEnableChangedEvent));
}

// Pane selection and placing also run after a failed load, so the preview area stays in a defined
// state. Placing comes last, as it acts only while the preview is a child of this window.
void CResultMonitorDialog::LoadPreview(const std::string& fileName)
{
    // An item without a sequence shows an empty preview; only a named file that fails is told.
    if (Expected<void> loaded = m_pPreview->LoadFile(fileName); !loaded && !fileName.empty())
        ReportUnreadableSequence(this, fileName, loaded.error());
    m_pPreview->SelectPane(0, false, this);
    PlaceToPreview();
}

void CResultMonitorDialog::OnItemSelected()
{
    auto* list = GetDlgItem<CZTLListBox>(kList);
    CConfigurationListItem* item = GetItem(list->GetSelectedItemId());
    if (item != nullptr)
        LoadPreview(item->m_fileName);
}

void CResultMonitorDialog::OnSelectSequence()
{
    auto* list = GetDlgItem<CZTLListBox>(kList);
    const int index = list->GetSelectedItemId();
    // The designer's functions are hooks that may be unset, so each is tested before its call.
    if (index < 0 || !ResultDesigner().selectSequence)
        return;
    const CAvailableSequence* entry = ResultDesigner().selectSequence(this, *m_pCatalog, m_pComm, m_pMonitor);
    // Null means nothing was chosen; the item and preview stay as they were.
    if (entry == nullptr)
        return;
    SetItemSequence(index, entry);
    LoadPreview(entry->GetFileName());
}

// Edits the file shown in the preview, with the id of the current merge or run passed along;
// without either there is nothing to pass and the call ends. This is also what a double click in
// the list does.
void CResultMonitorDialog::OnEditSequence()
{
    if (m_pRun == nullptr && m_pMerge == nullptr)
        return;
    const int32_t id = static_cast<int32_t>(m_pMerge != nullptr ? m_pMerge->GetId() : m_pRun->GetId());
    if (ResultDesigner().editSequenceFile)
        ResultDesigner().editSequenceFile(m_pComm, *m_pCatalog, m_pPreview->GetFileName(), id);
    // Items first, then the preview: OnItemSelected loads the file name that RefreshItems has just
    // brought up to date.
    RefreshItems();
    OnItemSelected();
}

// Run and merge exclude each other, so setting one clears the other, here and in the preview,
// where -1 stands for none. A null run leaves both empty, and a playing monitor then shows the
// screen saver.
void CResultMonitorDialog::SetRun(CBaseRun* run)
{
    m_pMerge = nullptr;
    m_pRun = run;
    m_pPreview->SetMergeId(-1);
    m_pPreview->SetRunId(run != nullptr ? static_cast<int32_t>(run->GetId()) : -1);
    m_pPreview->show();
    // Before UpdatePlayback, which reads the file name from the refreshed item.
    RefreshItems();
    UpdatePlayback();
    EnableControls();
    GetDlgItem<CZTLListBox>(kList)->viewport()->update();
}

void CResultMonitorDialog::SetMerge(CBaseMerge* merge)
{
    m_pRun = nullptr;
    m_pMerge = merge;
    m_pPreview->SetRunId(-1);
    m_pPreview->SetMergeId(merge != nullptr ? static_cast<int32_t>(merge->GetId()) : -1);
    m_pPreview->show();
    RefreshItems();
    UpdatePlayback();
    EnableControls();
    GetDlgItem<CZTLListBox>(kList)->viewport()->update();
}

void CResultMonitorDialog::Play()
{
    if (!m_pMonitor->m_bActive)
        return;
    // A disabled window does not remember the request: after it is enabled, Play has to be called
    // again.
    m_bPlaying = m_bEnabled;
    UpdatePlayback();
}

void CResultMonitorDialog::Stop()
{
    m_bPlaying = false;
    UpdatePlayback();
}

// The one place that decides what the monitor shows. A merge comes first, then a run whose type is
// at most kTypeRace, its type serving directly as the item index. Other run types, and having
// neither, show the screen saver item.
void CResultMonitorDialog::UpdatePlayback()
{
    if (!m_bEnabled || !m_bPlaying) {
        StopFullScreen();
        return;
    }
    int index = kScreenSaver;
    if (m_pMerge != nullptr)
        index = kMerge;
    else if (m_pRun != nullptr && m_pRun->GetType() <= CBaseRun::kTypeRace)
        index = m_pRun->GetType();
    ShowItemOnMonitor(index);
}

void CResultMonitorDialog::ShowItemOnMonitor(int index)
{
    CConfigurationListItem* item = GetItem(index);
    std::string fileName = item != nullptr ? item->m_fileName : std::string();
    // Reads m_pFullScreen when it is called, not when it is defined, so it also serves the
    // sequence created further down.
    const auto passIds = [this] {
        if (m_pRun != nullptr)
            m_pFullScreen->SetRunId(static_cast<int32_t>(m_pRun->GetId()));
        if (m_pMerge != nullptr)
            m_pFullScreen->SetMergeId(static_cast<int32_t>(m_pMerge->GetId()));
    };
    // The same file is already on the monitor: only the ids are passed on, and the show carries on
    // without being loaded again.
    if (m_pFullScreen != nullptr && !fileName.empty() && fileName == m_playingFileName) {
        passIds();
        return;
    }
    // An item without a file plays the general default from the program folder, so an enabled
    // monitor does not depend on every item being filled.
    if (fileName.empty())
        fileName = g_pPackage->GetFolder(CPackage::kFolderProgram) + "Sequences/default.xseq";
    if (m_pFullScreen == nullptr)
        m_pFullScreen = CResultSequence::Create(m_pCatalog, m_pComm, this, false);
    Expected<void> loaded = m_pFullScreen->LoadFile(fileName);
    // Playing follows the runs: the same unreadable file is told once, not at every change.
    if (!loaded && fileName != m_unreadableFileName)
        ReportUnreadableSequence(this, fileName, loaded.error());
    // A successful load clears the name, so a file that fails again later is reported again.
    // StopFullScreen leaves it alone: stopping and starting on the same bad file stays quiet.
    m_unreadableFileName = loaded ? std::string() : fileName;
    // Without panes there is nothing to show, whether the load failed or the sequence is empty, so
    // the full-screen window is taken down.
    if (m_pFullScreen->GetPanes().empty()) {
        StopFullScreen();
        return;
    }
    // Recorded only once there are panes to show, so that the shortcut above never matches a file
    // that did not come up.
    m_playingFileName = fileName;
    m_pFullScreen->ShowOnMonitor(m_pMonitor->m_nNumber);
    passIds();
}

// May be called when nothing plays. The pointer goes back to null because other methods test it to
// see whether a show exists, and the cleared name makes the next start load its file afresh.
void CResultMonitorDialog::StopFullScreen()
{
    if (m_pFullScreen != nullptr) {
        m_pFullScreen->Hide(false);
        delete m_pFullScreen;
        m_pFullScreen = nullptr;
    }
    m_playingFileName.clear();
}

// Writes or reads one monitor element. For loading, the document must already stand on that
// element, as ReadMonitorConfiguration arranges. Each EnterElement is matched by a LeaveElement,
// so the caller can go on to the next monitor. Loading changes the items and the enabled state but
// neither the preview nor the playback.
void CResultMonitorDialog::Serialize(CXmlDocument& document, bool load)
{
    if (!load) {
        document.AddElementUtf8("monitor", "");
        document.SetAttributeInt("enabled", m_bEnabled ? 1 : 0);
        document.EnterElement();
        for (int i = 0; i < kItemCount; ++i) {
            document.AddElementUtf8(kModeKeys[static_cast<size_t>(i)], "");
            CConfigurationListItem* item = GetItem(i);
            document.SetAttributeText("filename", item != nullptr ? item->m_fileName : std::string());
        }
        document.LeaveElement();
        return;
    }
    // Text that is not a number counts as 0, which leaves the monitor disabled.
    m_bEnabled = std::atoi(document.GetAttributeText("enabled").c_str()) != 0;
    // The check box follows quietly: reading a file is no change by the operator.
    {
        QSignalBlocker quiet(GetDlgItem<QCheckBox>(kEnable));
        GetDlgItem<QCheckBox>(kEnable)->setChecked(m_bEnabled);
    }
    EnableControls();
    document.EnterElement();
    // Takes the child elements in whatever order the file has them; names that match no mode key
    // are passed over.
    while (document.FindElement(nullptr)) {
        const std::string name = WideStringToUtf8(document.GetNodeName());
        for (int i = 0; i < kItemCount; ++i) {
            const char* key = kModeKeys[static_cast<size_t>(i)];
            if (name != key)
                continue;
            std::string fileName = document.GetAttributeText("filename");
            // An item saved without a file is written as an empty name and so comes back with the
            // default sequence of its mode.
            if (fileName.empty())
                fileName = DefaultSequenceOfMode(key);
            // A file that cannot be found leaves the item as it was.
            if (const CAvailableSequence* entry = m_pCatalog->FindSequence(fileName))
                SetItemSequence(i, entry);
        }
    }
    document.LeaveElement();
}

bool CResultMonitorDialog::event(QEvent* e)
{
    if (e->type() == kSequenceClosedEvent) {
        // The flag is cleared before UpdatePlayback so that this ends in StopFullScreen. An event
        // arriving after the show has already been stopped changes nothing.
        if (m_bPlaying || m_pFullScreen != nullptr) {
            m_bPlaying = false;
            UpdatePlayback();
        }
        return true;
    }
    return CZTLDialog::event(e);
}

void CResultMonitorDialog::resizeEvent(QResizeEvent* e)
{
    CZTLDialog::resizeEvent(e);
    // A resize can come before OnInitDialog has made the preview; PlaceToPreview returns at once
    // in that case.
    PlaceToPreview();
}

// Acts only while the preview belongs to this window; with another parent these coordinates would
// not fit.
void CResultMonitorDialog::PlaceToPreview()
{
    if (m_pPreview == nullptr || m_pPreview->parentWidget() != this)
        return;
    // Right of the left column, whose buttons may reach past the list.
    int left = 0;
    // The preview is skipped, or its own right edge would push it further at each call.
    // QRect::right() is x + width - 1, so adding 9 leaves a gap of 8: a control at 8 with width
    // 260 ends at 267 and the preview starts at 276.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child != m_pPreview && child != m_pFullScreen && !child->isWindow())
            left = std::max(left, child->geometry().right() + 9);
    // In a window of 900 x 600 with left at 276 this gives 616 x 584; the limits keep a very small
    // window from producing negative sizes.
    m_pPreview->setGeometry(left, 8, std::max(0, width() - left - 8), std::max(0, height() - 16));
}

// --- the configuration file ---------------------------------------------------------------------------

int SaveMonitorConfiguration(const std::string& path, int32_t screenSaverDelay,
                             const std::vector<CResultMonitorDialog*>& windows, CRMComm* comm)
{
    CXmlDocument document;
    document.AddElementUtf8("configuration", "");
    document.SetAttributeInt("screensavertimeout", screenSaverDelay);
    document.EnterElement();
    // The monitor elements carry no number, so their order is the only link to the windows;
    // reading must pass the windows in the same order.
    for (CResultMonitorDialog* window : windows)
        window->Serialize(document, false);
    document.LeaveElement();
    return SaveDocumentWhole(document, path, comm, "Monitor configuration");
}

bool ReadMonitorConfiguration(CXmlDocument& document, int32_t* screenSaverDelay,
                              const std::vector<CResultMonitorDialog*>& windows)
{
    // Without the root element nothing has been changed yet, neither the delay nor a window.
    if (!document.FindElement(u"configuration"))
        return false;
    const std::string delay = document.GetAttributeText("screensavertimeout");
    // A missing delay keeps the value the caller passed in.
    if (!delay.empty())
        *screenSaverDelay = std::atoi(delay.c_str());
    document.EnterElement();
    for (CResultMonitorDialog* window : windows) {
        // With fewer monitor elements than windows the remaining windows keep their settings;
        // surplus elements are not read.
        if (!document.FindElement(u"monitor"))
            break;
        window->Serialize(document, true);
    }
    document.LeaveElement();
    return true;
}

}  // namespace ravelo
