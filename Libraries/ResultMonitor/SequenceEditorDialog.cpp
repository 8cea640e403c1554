/*
 * Runs the modal designer for one sequence at a time: a band of buttons and fields, the list of
 * panes and the sequence window beside it. Two sequence objects are in play, m_pSequence for
 * editing and m_pPlayer for showing the saved file full screen. The pane list observes the edited
 * sequence to add and drop its rows, and reports selection and removal to the dialog through
 * callbacks, which keep m_pCurrentPane up to date. Unsaved changes are found by comparing the
 * design's serialized text with m_savedText. A sequence must be detached from the list before
 * another one takes its place.
 */
#include "Libraries/ResultMonitor/SequenceEditorDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "Libraries/ResultMonitor/EditBackgroundDialog.h"
#include "Libraries/ResultMonitor/EditPaneDialog.h"
#include "Libraries/ResultMonitor/EditSequenceDialog.h"
#include "Libraries/ResultMonitor/EditThemeDialog.h"
#include "Libraries/ResultMonitor/ResultMonitorCatalog.h"
#include "Libraries/ResultMonitor/ResultMonitorLanguageTexts.h"
#include "Libraries/ResultMonitor/ResultPane.h"
#include "Libraries/ResultMonitor/ResultSequence.h"
#include "console/controls/Colors.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/DC.h"
#include "console/controls/FileDialog.h"
#include "console/controls/UTF8Controls.h"
#include "console/controls/ZTLButton.h"
#include "console/controls/ZTLMenu.h"
#include "console/controls/ZTLStatic.h"
#include "console/resources/Resources.h"
#include "framework/kernel/XmlDocument.h"

namespace ravelo {

namespace {

constexpr int kRefreshMs = 1000;
// ApplySelection tests the two bits separately and hands the whole value on, bit included. A
// selection of 0 sets neither id.
constexpr int32_t kRunBit = 0x40000000;
constexpr int32_t kMergeBit = 0x20000000;

// One row per button, read twice: Button takes the id and caption while the band is built, and
// OnInitDialog takes the picture, the tooltip and the kind to add. A button placed in the band
// needs a row here.
struct SButton {
    int id;
    const char* text;     // the caption, or null for a picture button with a tooltip
    const char* tooltip;  // the tooltip of a picture button
    unsigned png;
    int kind;  // the control an add-control button adds; 0 for the others
};
constexpr SButton kButtons[] = {
    {CSequenceEditorDialog::kNew, nullptr, "lgTitle_New_Sequence", 19643, 0},
    {CSequenceEditorDialog::kOpen, nullptr, "lgTitle_Open_Sequence", 19644, 0},
    {CSequenceEditorDialog::kSave, nullptr, "lgTitle_Save_Sequence", 19648, 0},
    {CSequenceEditorDialog::kSaveAs, nullptr, "lgTitle_Save_Sequence_As", 19647, 0},
    {CSequenceEditorDialog::kSequenceSettings, "lgButton_Sequence_Settings", nullptr, 19650, 0},
    {CSequenceEditorDialog::kEditTheme, "lgButton_Edit_Theme", nullptr, 19640, 0},
    {CSequenceEditorDialog::kBackground, "lgButton_Edit_Background", nullptr, 19642, 0},
    {CSequenceEditorDialog::kAddTable, nullptr, "lgLabel_List", 19651, 3},
    {CSequenceEditorDialog::kAddLine, nullptr, "lgLabel_Line", 19641, 1},
    {CSequenceEditorDialog::kAddLabel, nullptr, "lgLabel_UserText", 19652, 4},
    {CSequenceEditorDialog::kAddPicture, nullptr, "lgLabel_Picture", 19642, 2},
    {CSequenceEditorDialog::kAddWeb, nullptr, "lgLabel_HTML_Files", 19653, 5},
    {CSequenceEditorDialog::kAddPractice, nullptr, "lgLabel_Practice", 19652, 6},
    {CSequenceEditorDialog::kAddWeatherData, nullptr, "lgLabel_WeatherData", 19654, 7},
    {CSequenceEditorDialog::kPlay, "lgButton_Play_Full_Screen", nullptr, 19646, 0},
    {CSequenceEditorDialog::kExitPlay, "lgButton_Exit_Full_Screen", nullptr, 19638, 0},
};

// Enabled as one group while a sequence is open.
constexpr int kSequenceControls[] = {
    CSequenceEditorDialog::kPanes,          CSequenceEditorDialog::kGrid,
    CSequenceEditorDialog::kSave,           CSequenceEditorDialog::kSaveAs,
    CSequenceEditorDialog::kEditTheme,      CSequenceEditorDialog::kPlay,
    CSequenceEditorDialog::kAddTable,       CSequenceEditorDialog::kAddLine,
    CSequenceEditorDialog::kAddLabel,       CSequenceEditorDialog::kAddPicture,
    CSequenceEditorDialog::kAddWeb,         CSequenceEditorDialog::kAddPractice,
    CSequenceEditorDialog::kAddWeatherData, CSequenceEditorDialog::kSequenceSettings,
    CSequenceEditorDialog::kMonitors,       CSequenceEditorDialog::kBackground,
};

QGroupBox* Group(const char* title, QWidget* band) { return new QGroupBox(QString::fromLatin1(title), band); }

// Gives null for an id that has no row in kButtons. Picture buttons get their fixed size here;
// those with a caption are widened in OnInitDialog, when the translated text is known.
CZTLButton* Button(CZTLDialog& d, int id)
{
    for (const SButton& b : kButtons)
        if (b.id == id) {
            auto* button = DialogControl<CZTLButton>(d, id, b.text);
            if (b.text == nullptr)
                button->setFixedSize(36, 32);
            return button;
        }
    return nullptr;
}

// Builds the widgets with language keys as captions and connects nothing but Close. The other
// signals are connected in OnInitDialog, which finds the widgets by the ids given here.
void BuildSequenceEditor(CZTLDialog& d)
{
    d.setWindowTitle(QStringLiteral("lgTitle_Sequence_Editor"));
    auto* column = new QVBoxLayout(&d);
    column->setContentsMargins(0, 0, 0, 5);
    auto* band = DialogControl<QWidget>(d, CSequenceEditorDialog::kHeaderBand);
    // A plain child widget does not fill its background by itself; without this the white palette
    // below would not show.
    band->setAutoFillBackground(true);
    QPalette white = band->palette();
    white.setColor(QPalette::Window, Qt::white);
    band->setPalette(white);
    auto* bandColumn = new QVBoxLayout(band);
    auto* row = new QHBoxLayout;
    bandColumn->addLayout(row);

    QGroupBox* general = Group("lgLabel_General", band);
    auto* generalRow = new QHBoxLayout(general);
    for (int id : {CSequenceEditorDialog::kNew, CSequenceEditorDialog::kOpen, CSequenceEditorDialog::kSave,
                   CSequenceEditorDialog::kSaveAs})
        generalRow->addWidget(Button(d, id));
    row->addWidget(general);

    QGroupBox* info = Group("lgLabel_Sequence_Info", band);
    auto* infoColumn = new QVBoxLayout(info);
    infoColumn->addWidget(Button(d, CSequenceEditorDialog::kSequenceSettings));
    infoColumn->addWidget(Button(d, CSequenceEditorDialog::kEditTheme));
    row->addWidget(info);

    QGroupBox* monitor = Group("lgLabel_Monitor", band);
    auto* monitorRow = new QHBoxLayout(monitor);
    auto* monitors = DialogControl<CUTF8ComboBox>(d, CSequenceEditorDialog::kMonitors);
    monitors->setMinimumWidth(160);
    monitorRow->addWidget(monitors);
    // Play and Exit share one place; one of the two shows.
    monitorRow->addWidget(Button(d, CSequenceEditorDialog::kPlay));
    monitorRow->addWidget(Button(d, CSequenceEditorDialog::kExitPlay));
    row->addWidget(monitor);
    row->addStretch(1);
    // A way out that needs no title bar (a full-screen editor, a desktop without a window manager).
    auto* close = DialogControl<CZTLButton>(d, IDCANCEL, "lgButton_Close");
    QObject::connect(close, &QPushButton::clicked, &d, [&d] { d.OnCancel(); });
    row->addWidget(close, 0, Qt::AlignTop);

    QGroupBox* screen = Group("lgLabel_Screen_Settings", band);
    auto* screenColumn = new QVBoxLayout(screen);
    auto* screenRow = new QHBoxLayout;
    screenColumn->addLayout(screenRow);
    auto* addRow = new QHBoxLayout;
    screenColumn->addLayout(addRow);
    screenRow->addWidget(DialogControl<CZTLStatic>(d, 19637, "lgLabel_Grid:"));
    auto* step = DialogControl<CUTF8Edit>(d, CSequenceEditorDialog::kGrid);
    // The validator keeps out letters and signs but lets the field be emptied while typing, so the
    // handlers of this field and of the timeout can receive empty text.
    step->setValidator(new QIntValidator(0, 1000000, step));
    step->setFixedWidth(50);
    screenRow->addWidget(step);
    screenRow->addSpacing(10);
    screenRow->addWidget(DialogControl<CZTLStatic>(d, 19639, "lgLabel_Screen_Timeout:"));
    auto* timeout = DialogControl<CUTF8Edit>(d, CSequenceEditorDialog::kTimeout);
    timeout->setValidator(new QIntValidator(0, 1000000000, timeout));
    timeout->setFixedWidth(50);
    screenRow->addWidget(timeout);
    // The up-down control: a short inverted scroll bar, so that up counts up.
    auto* upDown = DialogControl<QScrollBar>(d, CSequenceEditorDialog::kTimeoutUpDown);
    upDown->setOrientation(Qt::Vertical);
    upDown->setInvertedAppearance(true);
    upDown->setInvertedControls(true);
    upDown->setFixedSize(16, timeout->sizeHint().height());
    screenRow->addWidget(upDown);
    screenRow->addSpacing(10);
    screenRow->addWidget(
        DialogControl<QCheckBox>(d, CSequenceEditorDialog::kDisabled, "lgButton_Disabled_In_Sequence"));
    screenRow->addWidget(Button(d, CSequenceEditorDialog::kBackground));
    screenRow->addStretch(1);
    for (int id : {CSequenceEditorDialog::kAddTable, CSequenceEditorDialog::kAddLine, CSequenceEditorDialog::kAddLabel,
                   CSequenceEditorDialog::kAddPicture, CSequenceEditorDialog::kAddWeb,
                   CSequenceEditorDialog::kAddPractice, CSequenceEditorDialog::kAddWeatherData})
        addRow->addWidget(Button(d, id));
    addRow->addStretch(1);
    bandColumn->addWidget(screen);
    column->addWidget(band);
    auto* line = DialogControl<QFrame>(d, CSequenceEditorDialog::kSeparator);
    line->setFrameShape(QFrame::HLine);
    column->addWidget(line);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(5, 0, 0, 0);
    auto* left = new QVBoxLayout;
    auto* labels = new QHBoxLayout;
    labels->addWidget(DialogControl<CZTLStatic>(d, CSequenceEditorDialog::kPanesLabel, "lgLabel_Screens"));
    auto* file = DialogControl<CZTLStatic>(d, CSequenceEditorDialog::kFileLabel);
    file->setTextInteractionFlags(Qt::TextSelectableByMouse);
    labels->addWidget(file, 1);
    left->addLayout(labels);
    auto* panes = DialogControl<CPaneListBox>(d, CSequenceEditorDialog::kPanes);
    panes->setFixedWidth(300);
    left->addWidget(panes, 1);
    body->addLayout(left);
    // The sequence window is placed over this area.
    auto* canvas = DialogControl<QWidget>(d, 19629);
    // The widget only holds the space open in the layout. LayoutEditor works out the sequence
    // window's place from the pane list and the dialog's size, not from this widget.
    canvas->setMinimumSize(400, 300);
    body->addWidget(canvas, 1);
    column->addLayout(body, 1);
}

}  // namespace

// --- pane list ---------------------------------------------------------------

void CPaneListItem::Draw(CDC* dc, int left, int top, int right, int bottom, bool selected, int, bool)
{
    const QRect rect(QPoint(left, top), QPoint(right - 1, bottom - 1));
    dc->FillSolidRect(rect, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    dc->SetTextColor(GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    // The frame is inset by 4 and the picture by 5, so the picture lies just inside the one pixel
    // frame. It is stretched to that rectangle, whatever its own proportions are.
    dc->Draw3dRect(rect.adjusted(4, 4, -4, -4), RGB(0, 0, 0), RGB(0, 0, 0));
    const QImage& picture = m_pPane->GetThumbnail();
    if (!picture.isNull() && dc->GetPainter() != nullptr)
        dc->GetPainter()->drawImage(rect.adjusted(5, 5, -5, -5), picture);
}

int CPaneListItem::GetId() { return m_pPane->m_nIndex; }

// The index is read from the pane at each call and not stored in the item, so a changed index
// takes effect at the next sort.
int64_t CPaneListItem::GetSortKey() { return m_pPane->m_nIndex; }

CPaneListBox::CPaneListBox(QWidget* parent) : CZTLListBox(parent) {}

CPaneListBox::~CPaneListBox() { Bind(nullptr); }

// The list observes one sequence at a time, so the old link is undone before the new one is made;
// null only undoes it. The rows are left alone, which is why CloseSequence removes them itself.
void CPaneListBox::Bind(CResultSequence* sequence)
{
    if (m_pSequence != nullptr)
        UnlinkObserver(this, m_pSequence);
    m_pSequence = sequence;
    if (sequence != nullptr)
        LinkObserver(this, sequence);
}

// Rows come and go with the sequence's notices, so the menu commands below change the sequence and
// not the list. The thumbnail is made before the row, which then has a picture the first time it
// is drawn.
void CPaneListBox::Update(int action, CResultPane* pane)
{
    if (action == CSequenceSubject::kPaneAdded) {
        pane->UpdateThumbnail();
        AddItem(new CPaneListItem(pane));
    } else if (action == CSequenceSubject::kPaneRemoving) {
        for (int i = 0; i < GetCount(); ++i)
            if (auto* item = static_cast<CPaneListItem*>(GetItem(i)); item->GetPane() == pane) {
                // Asked before the removal, since afterwards the same index can stand for another
                // row. Clearing the selection keeps a neighbouring pane from being taken as the
                // chosen one.
                const bool wasSelected = GetCurSel() == i;
                RemoveItem(item);
                if (wasSelected)
                    SetCurSel(-1);
                // The list has changed under the loop and the pane's row is found, so the search
                // ends here.
                break;
            }
    }
}

// The rows point to panes of the sequence that is going away, so they are dropped with it.
// Clearing the pointer keeps a later Bind, the one in the destructor included, from unlinking a
// sequence that no longer exists.
void CPaneListBox::SubjectGone(CSequenceSubject*)
{
    RemoveAllItems();
    m_pSequence = nullptr;
}

CResultPane* CPaneListBox::GetSelectedPane() const
{
    auto* item = static_cast<CPaneListItem*>(GetItem(GetCurSel()));
    return item != nullptr ? item->GetPane() : nullptr;
}

void CPaneListBox::OnRButtonUp(const QPoint& point)
{
    const int index = ItemFromPoint(point);
    // The index alone does not count as a hit; the point must also lie inside that row. A right
    // click on the empty space below the rows keeps the present selection.
    if (index >= 0 && GetItemRect(index).contains(point)) {
        SetCurSel(index);
        OnSelChange();
    }
    if (m_pSequence == nullptr)
        return;
    // popup returns at once and the command arrives later, so the menu is a member: a local one
    // would be destroyed before anything could be chosen. The next right click replaces it.
    m_pMenu = std::make_unique<CZTLMenu>();
    m_pMenu->AppendItem(MF_STRING, kInsertPane, TranslateKey("lgMenu_Insert_Screen").c_str());
    if (GetSelectedPane() != nullptr) {
        m_pMenu->AppendItem(MF_STRING, kDuplicatePane, TranslateKey("lgMenu_Duplicate_Screen").c_str());
        m_pMenu->AppendItem(MF_STRING, kDeletePane, TranslateKey("lgMenu_Delete_Screen").c_str());
        m_pMenu->AppendItem(MF_SEPARATOR, 0, "");
        m_pMenu->AppendItem(MF_STRING, kEditPane, TranslateKey("lgMenu_Edit_Screen").c_str());
    }
    m_pMenu->OnCommand = [this](unsigned command) { OnMenuCommand(command); };
    m_pMenu->GetMenu()->popup(viewport()->mapToGlobal(point));
}

void CPaneListBox::OnMenuCommand(unsigned command)
{
    // The sequence can be unbound between the menu's opening and the command, so the sequence and
    // the selected pane are looked up anew here and not captured with the menu.
    if (m_pSequence == nullptr)
        return;
    CResultPane* pane = GetSelectedPane();
    switch (command) {
    case kInsertPane:
        m_pSequence->AddPane();
        break;
    case kDuplicatePane:
        if (pane != nullptr)
            m_pSequence->DuplicatePane(pane);
        break;
    case kDeletePane:
        // The sequence keeps its last pane.
        if (pane != nullptr && m_pSequence->GetPanes().size() > 1) {
            // Removal goes through the sequence, and Update drops the matching row on its notice.
            // The sort afterwards puts the remaining rows in the order of their present indices.
            m_pSequence->RemovePane(pane);
            SortItems();
            // The pane may no longer exist at this point. A handler may compare the pointer, as
            // OnPaneRemoved does, but must not follow it.
            if (onPaneRemoved)
                onPaneRemoved(pane);
        }
        break;
    case kEditPane:
        if (pane != nullptr) {
            CEditPaneDialog dialog(pane, m_pSequence);
            // The editor's fields show the pane's new timeout and flag.
            if (dialog.DoModal() == IDOK)
                OnSelChange();
        }
        break;
    default:
        break;
    }
    viewport()->update();
}

void CPaneListBox::OnSelChange()
{
    if (onSelectionChanged)
        onSelectionChanged();
}

// --- editor ------------------------------------------------------------------

CSequenceEditorDialog::CSequenceEditorDialog(CRMComm* comm, CResultMonitorCatalog* catalog, std::string startFile,
                                             int32_t selection, QWidget* parent)
    : CZTLDialog(kTemplateId, parent),
      m_pComm(comm),
      m_pCatalog(catalog),
      m_startFile(std::move(startFile)),
      m_nSelection(selection)
{
    static const bool registered = [] {
        RegisterDialogTemplate(kTemplateId, BuildSequenceEditor);
        return true;
    }();
    (void)registered;
    setWindowState(Qt::WindowMaximized);
}

CSequenceEditorDialog::~CSequenceEditorDialog()
{
    // Both objects are made with this dialog as parent, yet deleted here, ahead of Qt's own
    // clean-up of children. The pane list still exists at this moment and can be told that its
    // sequence goes. A deleted child leaves its parent, so Qt does not delete it again.
    delete m_pPlayer;
    // The pane list forgets the sequence as it goes.
    delete m_pSequence;
}

CPaneListBox* CSequenceEditorDialog::GetPaneList() const { return Item<CPaneListBox>(kPanes); }

bool CSequenceEditorDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    TranslateDesignerTexts(*this);
    const QImage icon = LoadResourceImage(EResourceKind::kIcon, kIcon);
    if (!icon.isNull())
        setWindowIcon(QIcon(QPixmap::fromImage(icon)));
    for (const SButton& b : kButtons) {
        auto* button = Item<CZTLButton>(b.id);
        button->SetPngs(b.png, b.png);
        if (b.tooltip != nullptr)
            button->SetTooltipText(TranslateKey(b.tooltip), true);
        if (b.kind != 0)
            QObject::connect(button, &QPushButton::clicked, this, [this, kind = b.kind] { AddControl(kind); });
        // A caption beside its picture: room for both.
        if (b.text != nullptr)
            button->setMinimumWidth(button->fontMetrics().horizontalAdvance(button->text()) + 24 + 30);
    }
    // The band's texts keep their length; the band grows instead.
    for (QWidget* text : Item(kHeaderBand)->findChildren<QWidget*>())
        if (qobject_cast<QLabel*>(text) != nullptr || qobject_cast<QCheckBox*>(text) != nullptr)
            text->setMinimumWidth(text->sizeHint().width());
    // Shows Play and hides Exit. Play is disabled as well, because no sequence is open yet;
    // EnableSequenceControls turns it on with the rest of the group.
    ShowPlaying(false);
    auto connect = [this](int id, auto slot) {
        QObject::connect(Item<QPushButton>(id), &QPushButton::clicked, this, slot);
    };
    connect(kNew, [this] { NewSequence(); });
    connect(kOpen, [this] { OpenSequence(); });
    connect(kSave, [this] { SaveSequence(); });
    connect(kSaveAs, [this] { SaveSequenceAs(); });
    connect(kPlay, [this] { PlayFullScreen(); });
    connect(kExitPlay, [this] { ExitFullScreen(); });
    connect(kSequenceSettings, [this] {
        if (m_pSequence == nullptr)
            return;
        CEditSequenceDialog dialog(m_pSequence, m_pCatalog, this);
        dialog.DoModal();
    });
    connect(kEditTheme, [this] {
        if (m_pSequence == nullptr)
            return;
        m_pSequence->GetTheme().Edit();
        // The theme is applied after each edit, whatever its outcome, because Edit's result is not
        // looked at here.
        m_pSequence->ApplyTheme();
    });
    connect(kBackground, [this] {
        if (m_pSequence == nullptr || m_pCurrentPane == nullptr)
            return;
        CEditBackgroundDialog dialog(&m_pSequence->GetTheme(), &m_pCurrentPane->GetBackground(), m_pSequence);
        dialog.DoModal();
        m_pSequence->viewport()->update();
    });

    // Up-down range 0 to 1000; typed values are taken as they are.
    auto* upDown = Item<QScrollBar>(kTimeoutUpDown);
    upDown->setRange(0, 1000);
    auto* timeout = Item<CUTF8Edit>(kTimeout);
    // The field and the up-down control set each other. Comparing the numbers first leaves the
    // typed text alone when it already stands for this value.
    QObject::connect(upDown, &QScrollBar::valueChanged, this, [timeout](int value) {
        if (LeadingInteger(timeout->GetWindowTextUTF8()) != value)
            timeout->setText(QString::number(value));
    });
    QObject::connect(timeout, &QLineEdit::textChanged, this, [this, upDown](const QString& text) {
        const int value = LeadingInteger(QStringToUtf8(text));
        if (m_pCurrentPane != nullptr)
            m_pCurrentPane->m_nTimeout = value;
        // Typing 5000 gives the pane 5000, but the control stops at its maximum of 1000.
        // Unblocked, its valueChanged would write 1000 back into the field and so into the pane.
        const QSignalBlocker quiet(upDown);
        upDown->setValue(value);
    });
    auto* step = Item<CUTF8Edit>(kGrid);
    // Set before the handler is connected, and no sequence is open yet. A sequence opened or made
    // later reads its grid step from this field.
    step->setText(QStringLiteral("5"));
    QObject::connect(step, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (m_pSequence != nullptr)
            m_pSequence->SetGridStep(LeadingInteger(QStringToUtf8(text)));
    });
    // The box shows the opposite of m_bEnabled. clicked fires for the user's clicks and not for
    // setChecked, so UpdateScreenControls can display a pane's flag without writing to the pane.
    QObject::connect(Item<QCheckBox>(kDisabled), &QCheckBox::clicked, this, [this](bool checked) {
        if (m_pCurrentPane != nullptr)
            m_pCurrentPane->m_bEnabled = checked ? 0 : 1;
    });
    CPaneListBox* panes = GetPaneList();
    panes->onSelectionChanged = [this] { OnPaneSelected(); };
    panes->onPaneRemoved = [this](CResultPane* pane) { OnPaneRemoved(pane); };
    m_pRefresh = new QTimer(this);
    // The list is told of panes added and removed but not of changes within a pane. Repainting it
    // every 1000 ms lets new thumbnails appear.
    QObject::connect(m_pRefresh, &QTimer::timeout, this, [panes] { panes->viewport()->repaint(); });
    m_pRefresh->start(kRefreshMs);

    auto* monitors = Item<CUTF8ComboBox>(kMonitors);
    if (m_pCatalog != nullptr) {
        // The entries keep the order of GetMonitors, because PlayFullScreen uses the chosen index
        // to look the monitor up there. The number in the text merely counts from 1 and is
        // separate from m_nNumber.
        int number = 1;
        for (const auto& monitor : m_pCatalog->GetMonitors())
            monitors->AddStringUTF8((std::to_string(number++) + ". " + monitor->GetDescription()).c_str());
    }
    monitors->setCurrentIndex(monitors->count() > 0 ? 0 : -1);

    EnableSequenceControls(false);
    // An empty path opens a sequence that has no file. When the start file cannot be read, no
    // sequence is open and the group just disabled stays that way.
    LoadSequenceFile(m_startFile);
    m_pPlayer = CResultSequence::Create(m_pCatalog, m_pComm, this, false);
    LayoutEditor();
    return true;
}

// Used for the edited sequence and for the player alike, so both work with the same selection.
void CSequenceEditorDialog::ApplySelection(CResultSequence* sequence) const
{
    if ((m_nSelection & kRunBit) != 0)
        sequence->SetRunId(m_nSelection);
    if ((m_nSelection & kMergeBit) != 0)
        sequence->SetMergeId(m_nSelection);
}

// Sets the editor's and the list's sequence together so that they cannot differ. The former
// sequence is not deleted here, so CloseSequence has to come first when one is open.
void CSequenceEditorDialog::Bind(CResultSequence* sequence)
{
    m_pSequence = sequence;
    GetPaneList()->Bind(sequence);
}

void CSequenceEditorDialog::CloseSequence()
{
    CPaneListBox* panes = GetPaneList();
    // The rows hold pointers to the sequence's panes, so they go and the link is undone before the
    // sequence is deleted.
    panes->RemoveAllItems();
    panes->Bind(nullptr);
    delete m_pSequence;
    m_pSequence = nullptr;
    m_pCurrentPane = nullptr;
    // Both pointers are null by now, which UpdateScreenControls relies on to switch the pane's
    // fields off without reading a pane.
    EnableSequenceControls(false);
    UpdateScreenControls();
}

void CSequenceEditorDialog::LoadSequenceFile(const std::string& path)
{
    // A file that does not read whole leaves the open sequence as it is: opened as an empty or
    // partial design, saving it would write over the file.
    CXmlDocument document;
    if (!path.empty()) {
        if (Expected<void> read = CResultSequence::ReadFile(document, path); !read) {
            ReportUnreadableSequence(this, path, read.error());
            return;
        }
    }
    CloseSequence();
    // Bound before Load, so that the list hears of the panes the load adds. The document was
    // filled by ReadFile above and is not read from disk a second time.
    Bind(CResultSequence::Create(m_pCatalog, m_pComm, this, true));
    if (!path.empty())
        m_pSequence->Load(document, path);
    // The panes were announced before they were read: their first pictures now.
    for (const auto& pane : m_pSequence->GetPanes())
        pane->UpdateThumbnail();
    m_pSequence->SelectPane(0, true, this);
    m_pCurrentPane = m_pSequence->GetCurrentPane();
    ApplySelection(m_pSequence);
    // Each sequence object starts without knowing what was typed for the one before it, so the
    // step is passed on from the field.
    m_pSequence->SetGridStep(LeadingInteger(Item<CUTF8Edit>(kGrid)->GetWindowTextUTF8()));
    EnableSequenceControls(true);
    UpdateScreenControls();
    // The new sequence window has no place yet, and no resize of the dialog is due that would give
    // it one.
    LayoutEditor();
    SetControlText(Item<QWidget>(kFileLabel), Utf8ToQString(path));
    // Empty text marks a sequence that has never been stored, for which AskToSave puts its
    // question each time. For a file the text is taken from the loaded design and not from the
    // file, so differences in the file's formatting do not count as changes.
    m_savedText = path.empty() ? std::u16string() : SequenceText();
}

void CSequenceEditorDialog::NewSequence()
{
    if (m_pSequence != nullptr) {
        // Cancel leaves the open sequence, the list and m_savedText just as they were.
        if (!AskToSave())
            return;
        CloseSequence();
    }
    m_savedText.clear();
    Bind(CResultSequence::Create(m_pCatalog, m_pComm, this, false));
    EnableSequenceControls(true);
    // When no new sequence comes about, the half-made one is closed again. The editor is then left
    // with nothing open and the group disabled, since the former sequence is already gone.
    if (!m_pSequence->NewSequence()) {
        CloseSequence();
        return;
    }
    m_pSequence->SelectPane(0, true, this);
    m_pCurrentPane = m_pSequence->GetCurrentPane();
    ApplySelection(m_pSequence);
    m_pSequence->SetGridStep(LeadingInteger(Item<CUTF8Edit>(kGrid)->GetWindowTextUTF8()));
    UpdateScreenControls();
    LayoutEditor();
    SetControlText(Item<QWidget>(kFileLabel), QString());
    // The theme is asked for last, when the sequence is bound, has its current pane and stands in
    // its place.
    m_pSequence->ChooseTheme();
}

void CSequenceEditorDialog::OpenSequence()
{
    const std::string files = TranslateKey("lgLabel_Sequence_Files");
    CFileDialog dialog(true, DialogFolder(m_pCatalog != nullptr ? m_pCatalog->GetSequencesFolder() : ""),
                       OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST, files + " (*.xseq)|*.xseq|" + files + " ||", this);
    dialog.m_strTitle = TranslateKey("lgTitle_Open_Sequence");
    // The chosen path as it stands: the process's current folder is never changed.
    if (dialog.DoModal() == IDOK)
        LoadSequenceFile(dialog.GetPathName());
}

// ask forces the file dialog, as Save As needs; otherwise it opens only for a sequence without a
// file name. The result is true only once the file is written, and AskToSave and PlayFullScreen
// stop on false.
bool CSequenceEditorDialog::SaveTo(bool ask, const char* titleKey)
{
    if (m_pSequence == nullptr)
        return false;
    std::string path = m_pSequence->GetFileName();
    if (ask || path.empty()) {
        const std::string files = TranslateKey("lgLabel_Sequence_Files");
        const std::string folder = DialogFolder(m_pCatalog != nullptr ? m_pCatalog->GetSequencesFolder() : "");
        CFileDialog dialog(false, path.empty() ? folder : path, OFN_OVERWRITEPROMPT,
                           files + " (*xseq)|*.xseq|" + files + " ||", this);
        dialog.m_strTitle = TranslateKey(titleKey);
        if (dialog.DoModal() != IDOK)
            return false;
        path = WithExtension(dialog.GetPathName(), "xseq");
    }
    if (!m_pSequence->SaveFile(path)) {
        // Not saved: whatever asked for the save (closing the editor) does not go on.
        MessageBoxUTF8((DesignerText("lgMsgWarning_Failed_to_Write_File") + "\n" + path).c_str(),
                       TranslateKey(titleKey).c_str(), MB_OK | MB_ICONERROR);
        return false;
    }
    // The comparison text is renewed only after a successful write, so a sequence whose save
    // failed still counts as changed.
    m_savedText = SequenceText();
    SetControlText(Item<QWidget>(kFileLabel), Utf8ToQString(path));
    return true;
}

// Serializes the design into memory and touches no file. Loading, saving and the check for changes
// all use this one text, so equal designs compare equal.
std::u16string CSequenceEditorDialog::SequenceText() const
{
    if (m_pSequence == nullptr)
        return {};
    CXmlDocument document;
    m_pSequence->SerializeDesign(document);
    return document.GetText();
}

bool CSequenceEditorDialog::SaveSequence() { return SaveTo(false, "lgTitle_Save_Sequence"); }

bool CSequenceEditorDialog::SaveSequenceAs() { return SaveTo(true, "lgTitle_Save_Sequence_As"); }

// True means the caller may go on and give the sequence up: nothing has changed, it was saved, or
// the user chose No. False means stay.
bool CSequenceEditorDialog::AskToSave()
{
    // Texts are compared instead of keeping a changed flag: a control moved and then put back
    // exactly where it was raises no question.
    if (!m_savedText.empty() && SequenceText() == m_savedText)
        return true;
    switch (MessageBoxUTF8(TranslateKey("lgMsgGeneral_Save_Sequence").c_str(),
                           TranslateKey("lgTitle_Save_Sequence").c_str(),
                           MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2)) {
    case IDYES:
        // A save dialog cancelled cancels what asked, too: the sequence stays unsaved and open.
        return SaveSequence();
    case IDNO:
        return true;
    default:
        return false;
    }
}

// The player shows the file and not the object being edited, so the sequence is saved first and
// then loaded into m_pPlayer. A cancelled or failed save, an unreadable file or a sequence without
// panes ends it before anything is shown.
void CSequenceEditorDialog::PlayFullScreen()
{
    if (m_pSequence == nullptr || !SaveSequence() || m_pSequence->GetFileName().empty())
        return;
    if (Expected<void> loaded = m_pPlayer->LoadFile(m_pSequence->GetFileName()); !loaded) {
        ReportUnreadableSequence(this, m_pSequence->GetFileName(), loaded.error());
        return;
    }
    if (m_pPlayer->GetPanes().empty())
        return;
    const int index = Item<CUTF8ComboBox>(kMonitors)->currentIndex();
    if (m_pCatalog == nullptr || index < 0 || static_cast<size_t>(index) >= m_pCatalog->GetMonitors().size())
        return;
    // The combo's index only finds the entry; the player is given the monitor's own m_nNumber.
    m_pPlayer->ShowOnMonitor(m_pCatalog->GetMonitors()[static_cast<size_t>(index)]->m_nNumber);
    ApplySelection(m_pPlayer);
    ShowPlaying(true);
}

void CSequenceEditorDialog::ShowPlaying(bool playing)
{
    // The two buttons share one place, so exactly one is made visible. Play also needs an open
    // sequence to be enabled.
    Item<QWidget>(kPlay)->setVisible(!playing);
    Item<QWidget>(kPlay)->setEnabled(!playing && m_pSequence != nullptr);
    Item<QWidget>(kExitPlay)->setEnabled(playing);
    Item<QWidget>(kExitPlay)->setVisible(playing);
}

void CSequenceEditorDialog::ExitFullScreen()
{
    // Also called by OnCancel when nothing is playing, and m_pPlayer is null until the end of
    // OnInitDialog.
    if (m_pPlayer != nullptr)
        m_pPlayer->Hide(true);
    ShowPlaying(false);
}

bool CSequenceEditorDialog::event(QEvent* e)
{
    // The player stopped on its own (its exit menu) or by Exit.
    if (e->type() == kSequenceClosedEvent) {
        // Only the buttons are set back, because the player has closed already. The event ends
        // here; all others go on to the base class.
        ShowPlaying(false);
        return true;
    }
    return CZTLDialog::event(e);
}

void CSequenceEditorDialog::EnableSequenceControls(bool on)
{
    for (int id : kSequenceControls)
        if (QWidget* control = Item<QWidget>(id))
            control->setEnabled(on);
}

// Has to run after each change of m_pSequence or m_pCurrentPane. Without a current pane the fields
// are disabled but keep their last text.
void CSequenceEditorDialog::UpdateScreenControls()
{
    const bool screen = m_pSequence != nullptr && m_pCurrentPane != nullptr;
    for (int id : {kTimeout, kTimeoutUpDown, kDisabled, kBackground})
        Item<QWidget>(id)->setEnabled(screen);
    if (!screen)
        return;
    // Setting a different text runs the textChanged handler, which writes the same number back to
    // m_pCurrentPane and moves the up-down control along.
    Item<CUTF8Edit>(kTimeout)->setText(QString::number(m_pCurrentPane->m_nTimeout));
    Item<QCheckBox>(kDisabled)->setChecked(m_pCurrentPane->m_bEnabled == 0);
}

void CSequenceEditorDialog::LayoutEditor()
{
    if (m_pSequence == nullptr)
        return;
    const QWidget* panes = GetPaneList();
    // QRect's right is the last column inside, so one more is the first free column and 5 is the
    // gap. A list at 5 with a width of 300 has right = 304, which puts the sequence window at 310.
    const int left = panes->geometry().right() + 1 + 5;
    const int top = panes->geometry().top();
    // A sequence that is a window of its own keeps its place. The lower bound of 0 matters in a
    // small dialog: a width of 200 with left at 310 would give -115.
    if (!m_pSequence->isWindow())
        m_pSequence->setGeometry(left, top, std::max(0, width() - left - 5), std::max(0, height() - top - 5));
}

void CSequenceEditorDialog::resizeEvent(QResizeEvent* e)
{
    CZTLDialog::resizeEvent(e);
    LayoutEditor();
}

void CSequenceEditorDialog::OnPaneSelected()
{
    if (m_pSequence == nullptr)
        return;
    // The row number is used as the position in GetPanes, which holds because the rows are sorted
    // by the panes' indices. Sorting them by anything else would select the wrong pane.
    const int index = GetPaneList()->GetCurSel();
    if (index < 0)
        return;
    m_pSequence->SelectPane(index, true, this);
    const auto& all = m_pSequence->GetPanes();
    m_pCurrentPane = static_cast<size_t>(index) < all.size() ? all[static_cast<size_t>(index)].get() : nullptr;
    // When SelectPane leaves another pane current, the chosen one is activated explicitly, so that
    // the fields and the sequence window refer to the same pane.
    if (m_pCurrentPane != nullptr && m_pSequence->GetCurrentPane() != m_pCurrentPane)
        m_pSequence->ActivatePane(m_pCurrentPane);
    UpdateScreenControls();
}

void CSequenceEditorDialog::OnPaneRemoved(CResultPane* pane)
{
    // The pane is only compared and never followed here. Forgetting it keeps the field handlers
    // and AddControl from writing to a removed pane.
    if (pane == m_pCurrentPane)
        m_pCurrentPane = nullptr;
    UpdateScreenControls();
}

void CSequenceEditorDialog::AddControl(int kind)
{
    // kind comes from the button's row in kButtons. Without a current pane the click does nothing.
    if (m_pSequence != nullptr && m_pCurrentPane != nullptr)
        m_pCurrentPane->AddControl(kind);
}

// The editor has no OK: Enter in a field closes nothing.
void CSequenceEditorDialog::OnOK() {}

// The Close button ends here too. Cancelling the question, or a save that does not succeed, keeps
// the editor open; otherwise the player is hidden before the dialog ends.
void CSequenceEditorDialog::OnCancel()
{
    if (m_pSequence != nullptr && !AskToSave())
        return;
    ExitFullScreen();
    EndDialog(IDCANCEL);
}

// --- entry points ------------------------------------------------------------

void RunSequenceEditor(CRMComm* comm, CResultMonitorCatalog* catalog, const std::string& file, int32_t selection,
                       QWidget* parent)
{
    CSequenceEditorDialog editor(comm, catalog, file, selection, parent);
    editor.DoModal();
}

std::string RunNewSequenceEditor(CRMComm* comm, CResultMonitorCatalog* catalog, int32_t selection)
{
    RunSequenceEditor(comm, catalog, std::string(), selection);
    // The result is always empty and does not tell where the new sequence was saved. A caller has
    // to rescan the catalogue to find it, as CSelectSequenceDialog::OnNew does.
    return std::string();
}

}  // namespace ravelo
