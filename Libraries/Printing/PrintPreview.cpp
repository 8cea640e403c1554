/*
 * Runs print jobs one at a time through a single dialog that stays hidden unless a job asks for a
 * preview. PrintWithTemplate starts or queues a job, StartJob requests its template,
 * OnDocumentLoaded fills the workspace, and OnWaitTimer polls until the data has settled, then
 * calls Output or shows the window. Finish and EndJob free the dialog and post the next queued
 * job. m_busy stays set from StartJob to EndJob, so a path that ended a job without reaching
 * EndJob would hold the queue. OnInitDialog must have run before the first job, because it makes
 * the designer that owns the way to the workspace.
 */
#include "Libraries/Printing/PrintPreview.h"

#include <algorithm>
#include <vector>

#include <QCheckBox>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "Libraries/Printing/FileNameDialog.h"
#include "Libraries/Printing/MainWnd.h"
#include "Libraries/Printing/OwnFontDialog.h"
#include "Libraries/Printing/Table.h"
#include "Libraries/Printing/Workspace.h"
#include "console/controls/Profile.h"
#include "console/controls/ZTLButton.h"
#include "console/controls/ZTLStatic.h"
#include "console/shell/DialogLib.h"
#include "framework/kernel/Languages.h"
#include "framework/views/RMComm.h"
#include "platform/MessageBox.h"

namespace ravelo {

namespace {

// Falls back to the key itself while no language object is installed, so a caption shows its key
// rather than nothing.
std::string Translate(const std::string& key) { return g_pLanguages != nullptr ? g_pLanguages->Translate(key) : key; }

using P = CPrintPreviewDialog;

// One button of a tool bar row. The id becomes the control's numeric object name, which
// OnInitDialog parses back and passes to OnCommand.
struct SButtonDef {
    int id;
    const char* text;
    const char* hint;
};

// Rows of the tool bar: each group box with its buttons.
const SButtonDef kPageButtons[] = {{P::kFirst, "|<", "lgHint_First"},   {P::kPrevious, "<", "lgHint_Previous"},
                                   {P::kNext, ">", "lgHint_Next"},      {P::kLast, ">|", "lgHint_Last"},
                                   {P::kZoomIn, "-", "lgHint_Zoom_In"}, {P::kZoomOut, "+", "lgHint_Zoom_Out"}};
// OnInitDialog hides the table, lap chart and grid size buttons again. The two tools among them
// must still be built, because UpdateTools looks them up through kToolIds.
const SButtonDef kEditButtons[] = {{P::kEditToggle, "lgButton_Edit_Template", "lgHint_EditPintOut"},
                                   {P::kToolArrow, "Select", "lgHint_Edit_Arrow"},
                                   {P::kToolLine, "Line", "lgHint_Edit_Line"},
                                   {P::kToolText, "Text", "lgHint_Edit_Text"},
                                   {P::kToolPicture, "Picture", "lgHint_Edit_Picture"},
                                   {P::kToolTable, "Table", "lgHint_Create_Table"},
                                   {P::kToolLapChart, "Lap chart", "lgHint_Create_LapChart"},
                                   {P::kGridSize, "lgButton_GridSize", "lgHint_Edit_Grid"}};
const SButtonDef kStyleButtons[] = {{P::kFont, "lgCombo_Change_Font", "lgHint_ChangeFont"}};
const SButtonDef kGeneralButtons[] = {{P::kSave, "Save", "lgHint_Save"},
                                      {P::kSaveAs, "Save as", "lgHint_SaveAs"},
                                      {P::kHeaderFooter, "lgButton_HeaderFooter", "lgHint_HeaderFooter"}};
// The tools that UpdateTools enables and unlatches together. An id added here needs a button in
// the dialog, since UpdateTools calls straight through the pointer it looks up.
const int kToolIds[] = {P::kToolArrow, P::kToolLine, P::kToolText, P::kToolPicture, P::kToolTable, P::kToolLapChart};

// A captioned row of buttons; the controls stay children of the dialog, found by id.
template <size_t N>
QVBoxLayout* ButtonGroup(CZTLDialog& d, const char* caption, const SButtonDef (&buttons)[N],
                         std::vector<QWidget*> extra = {})
{
    // The layout has no parent yet; the caller's addLayout gives it one, and Qt then owns it.
    auto* group = new QVBoxLayout;
    group->addWidget(DialogControl<CZTLStatic>(d, -1, caption));
    auto* row = new QHBoxLayout;
    for (const SButtonDef& def : buttons) {
        auto* button = DialogControl<CZTLButton>(d, def.id, def.text);
        button->SetTooltipText(def.hint, false);
        row->addWidget(button);
    }
    for (QWidget* widget : extra)
        row->addWidget(widget);
    group->addLayout(row);
    return group;
}

void BuildPreviewDialog(CZTLDialog& d)
{
    d.setWindowTitle(QStringLiteral("Print Preview"));
    // The order in this column matters: the tool bar is item 0 and the bottom row item 1, and
    // OnInitDialog inserts the designer at index 1, between the two.
    auto* column = new QVBoxLayout(&d);
    auto* bar = new QHBoxLayout;
    bar->addLayout(ButtonGroup(d, "lgLabel_Page_Controls", kPageButtons,
                               {DialogControl<CZTLStatic>(d, P::kPageLabel, "Page 1/1")}));
    bar->addLayout(ButtonGroup(d, "lgLabel_Edit_Template", kEditButtons, {DialogControl<CUTF8Edit>(d, P::kGridEdit)}));
    bar->addLayout(ButtonGroup(d, "lgLabel_Style", kStyleButtons,
                               {DialogControl<QCheckBox>(d, P::kUseOwnFont, "lgLabel_UseOwnFont")}));
    bar->addLayout(ButtonGroup(d, "lgLabel_General", kGeneralButtons));
    bar->addStretch(1);
    column->addLayout(bar);
    // The designer window goes here (OnInitDialog).
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(DialogControl<CZTLButton>(d, P::kPrint, "lgButton_Print"));
    bottom->addWidget(DialogControl<CZTLButton>(d, P::kSaveAsPdf, "lgButton_SaveAsPDF"));
    bottom->addWidget(DialogControl<CZTLButton>(d, IDCANCEL, "lgButton_Cancel"));
    column->addLayout(bottom);
}

// The base font of the dialog. OnInitDialog lays the saved name and character set over it, and
// UseOwnFont(false) goes back to it unchanged.
LOGFONTW TahomaFont()
{
    LOGFONTW font;
    font.lfFaceName = u"Tahoma";
    font.lfHeight = -13;
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = 1;
    return font;
}

}  // namespace

CPrintPreviewDialog::CPrintPreviewDialog(CBaseModule* mainModule, CWFComm* fileClient, CRMComm* rmComm, QWidget* parent)
    : CZTLDialog(kTemplateId, parent), m_mainModule(mainModule), m_fileClient(fileClient), m_rmComm(rmComm)
{
    // A function-local static runs its initialiser once, so the template is registered by the
    // first dialog constructed, before that dialog is created from it.
    static const bool registered = [] {
        RegisterDialogTemplate(kTemplateId, BuildPreviewDialog);
        return true;
    }();
    (void)registered;
    // Single shot, so each further round is started by OnWaitTimer itself and no tick can arrive
    // after the job has moved on to its output.
    m_waitTimer.setSingleShot(true);
    m_waitTimer.setInterval(kWaitPeriodMs);
    connect(&m_waitTimer, &QTimer::timeout, this, [this] { OnWaitTimer(); });
}

// The timer and the document both hold a way back into this dialog, so they are stopped and
// destroyed while its members are still intact.
CPrintPreviewDialog::~CPrintPreviewDialog()
{
    m_waitTimer.stop();
    m_loading.reset();
}

// Null until OnInitDialog has made the designer. Most callers here use the result directly and so
// rely on that having happened.
CWorkspace* CPrintPreviewDialog::GetWorkspace() const
{
    return m_designer != nullptr ? m_designer->GetWorkspace() : nullptr;
}

bool CPrintPreviewDialog::OnInitDialog()
{
    CZTLDialog::OnInitDialog();
    m_designer = new CMainWnd(m_mainModule, m_fileClient, m_rmComm, this);
    m_designer->setObjectName(QStringLiteral("PrintPreviewDesigner"));
    m_designer->setMinimumSize(200, 200);
    // Index 1 lies between the tool bar and the bottom row; the stretch of 1 gives the designer
    // the spare height.
    if (auto* column = qobject_cast<QVBoxLayout*>(layout()))
        column->insertWidget(1, m_designer, 1);
    CWorkspace* workspace = GetWorkspace();
    // A screen has to exist before one can be made current, and the page controls refreshed below
    // ask the workspace about its current position.
    if (workspace->GetScreenCount() == 0)
        workspace->AddScreen();
    workspace->SetCurrentScreen(1);
    LOGFONTW font = TahomaFont();
    font.lfCharSet = static_cast<uint8_t>(AppProfile().GetProfileInt(kFontSection, "CharSet", font.lfCharSet));
    font.lfFaceName =
        QString::fromStdString(AppProfile().GetProfileString(kFontSection, "Name", "Tahoma")).toStdU16String();
    workspace->m_ownFont = font;
    workspace->m_useOwnFont = AppProfile().GetProfileInt(kFontSection, "OwnFont", 0) != 0 ? 1 : 0;
    if (workspace->m_useOwnFont != 0)
        workspace->ApplyFont(font);
    GetDlgItem<QCheckBox>(kUseOwnFont)->setChecked(workspace->m_useOwnFont != 0);
    m_designer->UpdateScrollRanges();
    setWindowTitle(QString::fromStdString(Translate("lgHint_Print_Preview")));
    // The null check matters for kGridSpin, for which BuildPreviewDialog makes no control.
    for (int id : {kFirst, kLast, kToolTable, kToolLapChart, kGridSize, kGridEdit, kGridSpin})
        if (QWidget* control = GetDlgItem(id))
            control->hide();
    // Wires the buttons by their numeric object names. Looking at direct children keeps the
    // designer's own buttons out, and kUseOwnFont is left aside because its handler needs the
    // checked state, which OnCommand does not take.
    for (QAbstractButton* button : findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly)) {
        bool ok = false;
        const int id = button->objectName().toInt(&ok);
        if (ok && id != kUseOwnFont)
            connect(button, &QAbstractButton::clicked, this, [this, id] { OnCommand(id); });
    }
    connect(GetDlgItem<QCheckBox>(kUseOwnFont), &QCheckBox::clicked, this, [this](bool on) { UseOwnFont(on); });
    GetDlgItem(kSave)->setEnabled(false);
    UpdateTools();
    LatchTool(kToolArrow);
    resize(1000, 800);
    RefreshPageControls();
    return true;
}

std::string CPrintPreviewDialog::PaperFolder(uint16_t paper) { return paper == 1 || paper == 5 ? "Letter" : "A4"; }

// The folder follows the paper unless the job asks for the extra folder. Race.pmt on paper code 5
// becomes Print\Letter\Race.pmt; with extraFolder set it is Print Extra\Race.pmt whatever the
// paper.
std::string CPrintPreviewDialog::TemplatePath(const PrintJob& job)
{
    if (job.extraFolder != 0)
        return "Print Extra\\" + job.templateName;
    return "Print\\" + PaperFolder(job.printerSettings.paper) + "\\" + job.templateName;
}

void CPrintPreviewDialog::PrintWithTemplate(const PrintJob& job, bool showPreview)
{
    // One workspace serves one job at a time, from the template's request to its output or the
    // preview's closing; a job handed over meanwhile waits its turn.
    if (m_busy || isVisible()) {
        // The visibility test above covers a window that is still open, the busy flag a job that
        // is loading or waiting without one.
        m_queue.emplace_back(job, showPreview);
        return;
    }
    StartJob(job, showPreview);
}

// Clears the busy flag first, then posts the next job instead of starting it here, so that callers
// such as OnCancel can finish their own clean-up before the workspace is reused.
void CPrintPreviewDialog::EndJob()
{
    m_busy = false;
    if (m_queue.empty())
        return;
    // The state is tested again because a new job may have started before this runs. In that case
    // the queue is left alone, and the EndJob of that job posts it again.
    QTimer::singleShot(0, this, [this] {
        if (m_busy || isVisible() || m_queue.empty())
            return;
        auto [job, showPreview] = std::move(m_queue.front());
        m_queue.pop_front();
        StartJob(job, showPreview);
    });
}

// Copies the job's output settings into members, since Output runs much later, and leaves the job
// itself in the workspace, where OnDocumentLoaded reads it back. Every output setting is
// overwritten here, so nothing carries over from the job before.
void CPrintPreviewDialog::StartJob(const PrintJob& job, bool showPreview)
{
    m_busy = true;
    CWorkspace* workspace = GetWorkspace();
    workspace->SetPrintJob(job);
    m_showPreview = showPreview ? 1 : 0;
    m_saveAsPdf = job.saveAsPdf;
    m_pdfFileName = job.pdfFileName;
    m_printerName = job.printerName;
    m_copies = job.copies;
    m_printerSettings = job.printerSettings;
    workspace->GetPageSetup().InitFromDefaultPrinter();
    // The document gets this dialog as its callback and answers through OnDocumentLoaded or
    // OnDocumentFailed.
    m_loading = std::make_unique<CPrintDocument>();
    m_loading->Init(m_fileClient, m_rmComm, this);
    m_requestedName = TemplatePath(job);
    m_loading->Load(m_requestedName);
}

// Turns the loaded document into a filled workspace: the old template is cleared, the new one
// read, result views bound, parameters applied and the own font put on last, over the faces the
// template brought. It then starts the wait for outstanding data; nothing is printed or shown from
// here.
void CPrintPreviewDialog::OnDocumentLoaded(CPrintDocument* document)
{
    // The document is ours from here, whether it is the one asked for or not.
    std::unique_ptr<CPrintDocument> owned(document);
    // When m_loading holds the same object it must let go without deleting, otherwise the document
    // would be destroyed twice.
    if (m_loading.get() == document)
        (void)m_loading.release();
    CWorkspace* workspace = GetWorkspace();
    workspace->ClearTemplate();
    if (!workspace->LoadTemplate(*owned, true))
        platform::ShowMessageBox(this, Translate("lgMsgError_Unable_Open_File"), Translate("lgLabel_Resultviewer"),
                                 MB_OK | MB_ICONERROR);
    owned.reset();
    const PrintJob job = workspace->GetPrintJob();
    // A count above kMaximumCopies falls back to a single copy rather than to the maximum: 99
    // stays 99, 100 becomes 1.
    workspace->m_copies = job.copies > kMaximumCopies ? 1 : job.copies;
    // A view gone during the load or the error box leaves the tables to their own views.
    CTTView* source = job.resultSource && m_rmComm != nullptr ? m_rmComm->FindView(*job.resultSource) : nullptr;
    // A competitor filter rules out binding to the open view, so such a job gets its data from its
    // parameters alone.
    if (source != nullptr && !job.parameters.HasValue("FilterCompetitors"))
        workspace->BindResultViews(source, job.useCurrentColumns);
    workspace->GetParameters() = job.parameters;
    workspace->ApplyParameters();
    if (workspace->m_useOwnFont != 0)
        workspace->ApplyFont(workspace->m_ownFont);
    RefreshPageControls();
    // One start here and up to 100 restarts of 100 ms each put the upper limit of the wait at
    // about 10 seconds.
    m_waitCounter = kWaitRounds;
    m_waitTimer.start();
    m_designer->SetPrintoutEditing(GetDlgItem<CZTLButton>(kEditToggle)->IsLatched());
}

// The work is posted because the document is still inside its own call at this point and must not
// be destroyed under it. The pointer is then compared, not followed, so a document that has
// meanwhile been replaced is ignored. The job ends without output or preview.
void CPrintPreviewDialog::OnDocumentFailed(CPrintDocument* document)
{
    // A template the server cannot give ends its job, else every later one would wait behind it.
    QTimer::singleShot(0, this, [this, document] {
        if (!m_loading || m_loading.get() != document)
            return;
        m_loading.reset();
        GetWorkspace()->ClearTemplate();
        EndJob();
    });
}

// One round of the wait, then the branch between direct output and preview. A direct job is
// output, cleared and ended here; a previewed one stays busy until Finish.
void CPrintPreviewDialog::OnWaitTimer()
{
    m_waitTimer.stop();
    const bool viewsWaiting = m_rmComm != nullptr && m_rmComm->IsAnyViewWaiting();
    // Both sources must be quiet: views still expecting data and templates still loading. Once the
    // counter reaches 0 the job goes on with whatever has arrived.
    if ((viewsWaiting || GetWorkspace()->HasPendingLoads()) && m_waitCounter > 0) {
        --m_waitCounter;
        m_waitTimer.start();
        return;
    }
    // The templates' faces lack the Japanese glyphs: the own-font choice is applied again,
    // which without an own font puts the objects on the default face.
    if (g_pLanguages != nullptr && g_pLanguages->GetLanguageId() == kJapaneseLanguage)
        UseOwnFont(GetDlgItem<QCheckBox>(kUseOwnFont)->isChecked());
    if (m_showPreview == 0) {
        Output();
        GetWorkspace()->ClearTemplate();
        EndJob();
        return;
    }
    // Modal over the console's windows while it shows (disabling the main window would
    // disable this child window too).
    setWindowModality(Qt::ApplicationModal);
    setEnabled(true);
    show();
    m_designer->SetScrollPosition(QPoint(0, 0));
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (auto* button = dynamic_cast<CZTLButton*>(child))
            button->ShowTooltip(true);
}

// Leaves edit mode first, so that the editing state does not reach the printout, then writes the
// PDF or prints. Edit mode greys both zoom buttons, which is why they are enabled again here.
void CPrintPreviewDialog::Output()
{
    GetDlgItem<CZTLButton>(kEditToggle)->SetCheck(false);
    m_designer->SetPrintoutEditing(false);
    UpdateTools();
    GetDlgItem(kZoomIn)->setEnabled(true);
    GetDlgItem(kZoomOut)->setEnabled(true);
    ++m_outputs;
    // A std::exception stops here so that the caller still reaches EndJob; if it escaped, m_busy
    // would stay set and queued jobs would not start.
    try {
        CWorkspace* workspace = GetWorkspace();
        if (m_saveAsPdf != 0)
            (void)workspace->SaveAsPdf(m_pdfFileName);
        else
            (void)workspace->Print(m_printerName, m_printerSettings);
    } catch (const std::exception&) {
        // The output reports its own failures; nothing else may leave the preview.
    }
}

// Hides before changing the modality, because Qt applies a new modality when a window is next
// shown. Being hidden also matters to the queue, as the job posted by EndJob does not start while
// the window is visible.
void CPrintPreviewDialog::Finish()
{
    hide();
    setWindowModality(Qt::NonModal);
    GetWorkspace()->ClearTemplate();
    EndJob();
}

// Closes the preview without output. The parameters can be emptied after Finish because the next
// job is merely posted by then, not started.
void CPrintPreviewDialog::OnCancel()
{
    GetDlgItem<CZTLButton>(kEditToggle)->SetCheck(false);
    m_designer->SetPrintoutEditing(false);
    UpdateTools();
    GetDlgItem(kZoomIn)->setEnabled(true);
    GetDlgItem(kZoomOut)->setEnabled(true);
    GetDlgItem(kSave)->setEnabled(false);
    Finish();
    GetWorkspace()->GetParameters() = CParameters();
}

// The label is written only when its text differs, which spares a needless update when paging
// leaves it the same.
void CPrintPreviewDialog::RefreshPageControls()
{
    CWorkspace* workspace = GetWorkspace();
    const bool first = workspace->IsFirstScreen();
    const bool last = workspace->IsLastScreen();
    GetDlgItem(kFirst)->setEnabled(!first);
    GetDlgItem(kPrevious)->setEnabled(!first);
    GetDlgItem(kNext)->setEnabled(!last);
    GetDlgItem(kLast)->setEnabled(!last);
    const QString label = QString::fromStdString(workspace->GetPageLabel());
    if (GetControlText(GetDlgItem(kPageLabel)) != label)
        SetControlText(GetDlgItem(kPageLabel), label);
}

// Derives the tools' state from the edit toggle and unlatches them all, so a caller that changes
// the toggle must do so before calling this.
void CPrintPreviewDialog::UpdateTools()
{
    auto* toggle = GetDlgItem<CZTLButton>(kEditToggle);
    const bool on = toggle->IsLatched() && toggle->isEnabled();
    for (int id : kToolIds) {
        auto* button = GetDlgItem<CZTLButton>(id);
        button->setEnabled(on);
        button->SetCheck(false);
    }
}

// Unlatching the whole set first makes the tools behave like radio buttons.
void CPrintPreviewDialog::LatchTool(int id)
{
    UpdateTools();
    GetDlgItem<CZTLButton>(id)->SetCheck(true);
}

// The buttons follow the zoom the designer kept, which may differ from the one asked for. kZoomIn
// carries the minus sign and lowers the zoom, so it is the one greyed at the minimum.
void CPrintPreviewDialog::SetZoom(double zoom)
{
    m_designer->SetZoom(zoom);
    const double kept = m_designer->GetZoom();
    GetDlgItem(kZoomIn)->setEnabled(kept > CMainWnd::kMinimumZoom);
    GetDlgItem(kZoomOut)->setEnabled(kept < CMainWnd::kMaximumZoom);
}

void CPrintPreviewDialog::ToggleEdit()
{
    auto* toggle = GetDlgItem<CZTLButton>(kEditToggle);
    const bool on = !toggle->IsLatched();
    // An edit in progress is ended while the toggle is still latched, before any of the editing
    // state is taken down.
    if (!on)
        m_designer->EndInPlaceEdit();
    toggle->SetCheck(on);
    // Goes to the designer directly, not through SetZoom here, since the zoom buttons follow the
    // edit state below: editing takes place at zoom 1.0 with both greyed.
    m_designer->SetZoom(1.0);
    GetDlgItem(kSave)->setEnabled(true);
    GetDlgItem(kZoomIn)->setEnabled(!on);
    GetDlgItem(kZoomOut)->setEnabled(!on);
    // Must follow SetCheck(on), because LatchTool calls UpdateTools, which reads the toggle.
    LatchTool(kToolArrow);
    m_designer->SetTool(CMainWnd::kToolSelect);
    m_designer->SetPrintoutEditing(on);
    m_designer->ClearSelection();
    m_designer->update();
    // When editing starts, the first table with a column view on the current screen is opened for
    // editing at once; when it ends, screen stays null and the loop does not run.
    CResultScreen* screen = on && GetWorkspace() != nullptr ? GetWorkspace()->GetCurrentScreen() : nullptr;
    for (CDrawObject* object = screen != nullptr ? screen->First() : nullptr; object != nullptr;
         object = screen->Next()) {
        auto* table = dynamic_cast<CTable*>(object);
        if (table != nullptr && table->HasColumnView()) {
            m_designer->StartInPlaceEdit(table);
            break;
        }
    }
}

// Changes nothing unless the font dialog ends with OK. The face and character set are then saved
// to the profile and applied; the size is not saved, and the dialog opens with the fixed height.
void CPrintPreviewDialog::ChooseFont()
{
    CWorkspace* workspace = GetWorkspace();
    LOGFONTW preset = workspace->m_ownFont;
    preset.lfHeight = -13;
    COwnFontDialog dialog(&preset, 0, nullptr, this);
    dialog.m_title = Translate("lgButton_Select_Font");
    dialog.SetSizeLimits(6, 14);
    if (dialog.DoModal() != IDOK)
        return;
    LOGFONTW chosen;
    dialog.GetCurrentFont(&chosen);
    workspace->m_ownFont = chosen;
    AppProfile().WriteProfileString(kFontSection, "Name", QString::fromStdU16String(chosen.lfFaceName).toStdString());
    AppProfile().WriteProfileInt(kFontSection, "CharSet", chosen.lfCharSet);
    workspace->ApplyFont(chosen);
    m_designer->update();
    GetDlgItem<QCheckBox>(kUseOwnFont)->setChecked(true);
}

// Switches between the saved face and plain Tahoma. Switching off leaves the saved name and
// character set in the profile, so switching on again brings the same face back.
void CPrintPreviewDialog::UseOwnFont(bool use)
{
    CWorkspace* workspace = GetWorkspace();
    workspace->m_useOwnFont = use ? 1 : 0;
    AppProfile().WriteProfileInt(kFontSection, "OwnFont", use ? 1 : 0);
    LOGFONTW font = TahomaFont();
    if (use) {
        font.lfFaceName =
            QString::fromStdString(AppProfile().GetProfileString(kFontSection, "Name", "Tahoma")).toStdU16String();
        font.lfCharSet = static_cast<uint8_t>(AppProfile().GetProfileInt(kFontSection, "CharSet", font.lfCharSet));
    }
    workspace->m_ownFont = font;
    workspace->ApplyFont(font);
    m_designer->update();
}

void CPrintPreviewDialog::SaveTemplate()
{
    if (platform::ShowMessageBox(this, Translate("lgMsgGeneral_Save_Template_Modification"),
                                 Translate("lgLabel_Resultviewer"), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // ToggleEdit enables the Save button, so it is greyed after this call and not before.
    ToggleEdit();
    GetDlgItem(kSave)->setEnabled(false);
    GetWorkspace()->SaveTemplate(GetWorkspace()->GetTemplateName());
}

// Files the template under the folder of the current job's paper and adds the extension: the name
// Club on Letter paper becomes Print\Letter\Club.pmt.
void CPrintPreviewDialog::SaveTemplateAs()
{
    CFileNameDialog dialog(this);
    if (dialog.DoModal() != IDOK || dialog.GetFileName().empty())
        return;
    GetWorkspace()->SaveTemplate("Print\\" + PaperFolder(m_printerSettings.paper) + "\\" + dialog.GetFileName() +
                                 ".pmt");
}

void CPrintPreviewDialog::OnCommand(int id)
{
    CWorkspace* workspace = GetWorkspace();
    switch (id) {
    case kFirst:
    case kPrevious:
    case kNext:
    case kLast:
        if (id == kFirst)
            workspace->ShowFirstScreen();
        else if (id == kPrevious)
            workspace->ShowPreviousScreen();
        else if (id == kNext)
            workspace->ShowNextScreen();
        else
            workspace->ShowLastScreen();
        RefreshPageControls();
        m_designer->update();
        break;
    // Each press moves the zoom by a quarter; from 1.0 this button asks for 0.75 and the other one
    // for 1.25.
    case kZoomIn:
        SetZoom(m_designer->GetZoom() - 0.25);
        break;
    case kZoomOut:
        SetZoom(m_designer->GetZoom() + 0.25);
        break;
    case kEditToggle:
        ToggleEdit();
        break;
    case kToolArrow:
    case kToolLine:
    case kToolText:
    case kToolPicture:
        LatchTool(id);
        m_designer->SetTool(id == kToolArrow  ? CMainWnd::kToolSelect
                            : id == kToolLine ? CMainWnd::kToolLine
                            : id == kToolText ? CMainWnd::kToolText
                                              : CMainWnd::kToolPicture);
        break;
    case kFont:
        ChooseFont();
        break;
    case kSave:
        SaveTemplate();
        break;
    case kSaveAs:
        SaveTemplateAs();
        break;
    case kHeaderFooter:
        GetDlgItem(kSave)->setEnabled(true);
        workspace->EditHeaderFooter();
        break;
    case kSaveAsPdf:
        // Holds for the current job, as StartJob sets the flag anew from the next one.
        m_saveAsPdf = 1;
        [[fallthrough]];
    case kPrint:
        // Order matters from here: the open edit is closed so its state is settled, Output needs
        // the template in place, and Finish then clears it.
        m_designer->EndInPlaceEdit();
        GetDlgItem<CZTLButton>(kEditToggle)->SetCheck(false);
        GetDlgItem(kSave)->setEnabled(false);
        Output();
        Finish();
        break;
    case IDCANCEL:
        OnCancel();
        break;
    default:
        break;
    }
}

// Takes the designer's notices, which arrive as events of their own type; checking the type first
// is what makes the static_cast below valid.
bool CPrintPreviewDialog::event(QEvent* event)
{
    if (event->type() != CDesignerNotice::EventType())
        return CZTLDialog::event(event);
    const auto* notice = static_cast<CDesignerNotice*>(event);
    if (notice->GetMessage() == CMainWnd::kToolReset)
        LatchTool(kToolArrow);
    else if (notice->GetMessage() == CMainWnd::kScreensChanged)
        RefreshPageControls();
    else if (notice->GetMessage() == CMainWnd::kModifiedChanged)
        GetDlgItem(kSave)->setEnabled(notice->GetParameter() != 0);
    return true;
}

// Resizes can arrive before OnInitDialog has made the designer, hence the null check.
void CPrintPreviewDialog::resizeEvent(QResizeEvent* event)
{
    CZTLDialog::resizeEvent(event);
    if (m_designer != nullptr)
        m_designer->UpdateScrollRanges();
}

CPrintPreview::~CPrintPreview() = default;

// The clients are kept as plain pointers, so they must outlive the preview. Qt::Window gives the
// dialog a window of its own even when it has a parent.
void CPrintPreview::Create(CBaseModule* mainModule, CWFComm* fileClient, CRMComm* rmComm, QWidget* mainWindow)
{
    m_fileClient = fileClient;
    m_rmComm = rmComm;
    m_dialog = std::make_unique<CPrintPreviewDialog>(mainModule, fileClient, rmComm, mainWindow);
    m_dialog->setWindowFlag(Qt::Window);
    m_dialog->Create();
    m_dialog->hide();
}

// Does nothing before Create.
void CPrintPreview::PrintWithTemplate(const PrintJob& job, bool showPreview)
{
    if (m_dialog)
        m_dialog->PrintWithTemplate(job, showPreview);
}

// The slot is taken by reference, so filling it here stores the preview in the library. The
// returned pointer is borrowed and lasts as long as the library keeps that slot filled.
CPrintPreview* ConsolePrintPreview(CDialogLib& library)
{
    std::shared_ptr<CPrintPreview>& preview = library.PrintPreviewSlot();
    if (!preview) {
        preview = std::make_shared<CPrintPreview>();
        preview->Create(library.GetModule(), library.GetWFComm(), library.GetRMComm());
    }
    return preview.get();
}

}  // namespace ravelo
