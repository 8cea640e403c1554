/*
 * Serves a job-based report interface by turning the provider's rows into text views and showing
 * them through a workspace template. A host opens a job, sets the data provider as an option, adds
 * tables, and then either runs the designer or prints to a preview control. Both ways go through
 * Collect, during which the provider calls back into LlDefineFieldExtW for the fields of each row.
 * The resulting SReportData is handed to a CReportSurface, which builds the views and binds them
 * to the template's tables. The designer asks the host for its preview through the notification
 * callback.
 */
#include "Libraries/Printing/TemplateReportEngine.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTemporaryFile>
#include <QThread>
#include <QVBoxLayout>

#include "Libraries/Printing/DefaultTemplate.h"
#include "Libraries/Printing/MainWnd.h"
#include "Libraries/Printing/PrintDocument.h"
#include "Libraries/Printing/PrintManager.h"
#include "Libraries/Printing/PrintViewConnection.h"
#include "Libraries/Printing/Table.h"
#include "Libraries/Printing/Workspace.h"
#include "framework/kernel/FileHelpers.h"
#include "framework/kernel/TTBuffer.h"
#include "framework/kernel/TextConversion.h"
#include "framework/views/TTColumn.h"
#include "framework/views/TTView.h"
#include "framework/views/TTViewCell.h"
#include "framework/views/TTViewRow.h"

namespace ravelo {

namespace {

// LlPrintWithBoxStartW turns down a job whose options lack this bit.
constexpr int32_t kPreviewOption = 0x800;
// Designer print-job functions.
constexpr int32_t kStartPreview = 1;
constexpr int32_t kFinalizePreview = 3;

// The instance is tested first because without an application qApp is null; the answer is then
// false.
bool OnWindowThread() { return QCoreApplication::instance() != nullptr && QThread::currentThread() == qApp->thread(); }

std::string Narrowed(const std::u16string& text) { return WideStringToUtf8(text); }

// A field "<table>.<name>" names the column "lgHeader_<name>" unless its name is a key itself.
std::string ColumnKeyOf(const std::string& field)
{
    // "Results.Pos" becomes "lgHeader_Pos", while "Results.lgHeader_Pos" gives "lgHeader_Pos" as
    // it stands. The name starts after the first dot, and a field without a dot is used whole.
    const size_t dot = field.find('.');
    const std::string name = dot == std::string::npos ? field : field.substr(dot + 1);
    return name.rfind("lg", 0) == 0 ? name : "lgHeader_" + name;
}

// A file that cannot be opened gives an empty vector, which CReportSurface::Show treats as a new
// project.
std::vector<uint8_t> ReadProject(const std::u16string& path)
{
    std::ifstream in(Narrowed(path), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

// State of one job. The job map and the calls in progress share its ownership, so closing a job
// does not destroy the record under a call that still uses it. The engine's m_lock guards the map,
// not these members.
struct CTemplateReportEngine::SJob {
    std::map<int32_t, intptr_t> options;
    LlNotificationCallback callback = nullptr;
    std::vector<std::u16string> tables;
    std::map<std::u16string, std::u16string> variables;
    // The fields the provider defined for the row being read.
    std::vector<std::pair<std::string, std::string>> row;
    // Not owned; LlPrint posts the finished data to this widget.
    QWidget* preview = nullptr;
    std::vector<uint8_t> project;
    bool printing = false;
    // Atomic, so one thread can ask for the abort while another is printing.
    std::atomic<bool> aborted = false;
    // 0 until LlPrint has collected the data, then 1; LlPrint also uses it to tell a repeated
    // call.
    int32_t pages = 0;
};

// --- The surface ---

CReportSurface::CReportSurface(QWidget* parent)
    : QWidget(parent), m_window(new CMainWnd(nullptr, nullptr, nullptr, this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_window);
    m_window->setMinimumSize(200, 200);
    // The whole width of a page beside its twin.
    m_window->SetZoom(CMainWnd::kMaximumZoom);
    // A fresh workspace may have no screen, and the call below needs one to select.
    if (GetWorkspace()->GetScreenCount() == 0)
        GetWorkspace()->AddScreen();
    GetWorkspace()->SetCurrentScreen(1);
}

// The members are destroyed before the QWidget base deletes the child window. Without this call
// m_views would free its views while the workspace still had tables bound to them.
CReportSurface::~CReportSurface()
{
    // The tables let go of the views before the views go.
    GetWorkspace()->ClearTemplate();
}

CWorkspace* CReportSurface::GetWorkspace() const { return m_window->GetWorkspace(); }

int CReportSurface::GetPageCount() const { return GetWorkspace()->GetScreenCount(); }

// Replaces the template and its data completely. The old template is cleared before the old views
// are freed, and the new views all exist before the template's tables are bound to them. The
// surface keeps a share of the data, so the caller may drop its own.
void CReportSurface::Show(std::shared_ptr<const SReportData> data)
{
    CWorkspace* workspace = GetWorkspace();
    workspace->ClearTemplate();
    m_views.clear();
    m_data = std::move(data);
    for (const SReportTable& table : m_data->tables)
        m_views.push_back(CTemplateReportEngine::MakeTextView(table, m_holder));
    std::vector<uint8_t> project = m_data->project;
    // An empty project together with at least one table gets a generated template. Without the
    // results view, the first table is used.
    if (project.empty() && !m_data->tables.empty()) {
        // A new project shows the results, when the report has them.
        const auto results = std::find_if(m_data->tables.begin(), m_data->tables.end(),
                                          [](const SReportTable& table) { return table.viewName == "lgView_Results"; });
        project =
            CTemplateReportEngine::NewProjectFor(results != m_data->tables.end() ? *results : m_data->tables.front());
    }
    CPrintDocument document;
    document.GetBuffer().WriteRaw(project.data(), static_cast<uint32_t>(project.size()));
    // Writing leaves the position at the end, so the buffer is rewound for LoadTemplate to read
    // from the start.
    document.GetBuffer().SetPosition(0);
    workspace->LoadTemplate(document, true);
    workspace->ApplyParameters();
    // Tables in the template find their data by view name alone. A name the report does not have
    // yields null, and of two views with the same name the first is taken.
    workspace->BindViewsByName([this](const std::string& name) -> CTTView* {
        for (const auto& view : m_views)
            if (view->GetName() == name)
                return view.get();
        return nullptr;
    });
    workspace->EnsureScreens();
    workspace->SetCurrentScreen(1);
    m_window->UpdateScrollRanges();
    m_window->update();
    // Raised last, when the views are bound and the window has been told to repaint.
    ++m_shown;
}

// Serialises the template as it stands now, including edits not yet saved, in the form that Show
// loads. The bytes are copied out because the block is local. Preview and Save both use it.
std::vector<uint8_t> CReportSurface::GetProjectBytes() const
{
    CPrintDatablock block;
    GetWorkspace()->WriteTemplate(block, CDrawObject::kTemplateOrigin, true);
    const uint8_t* bytes = block.GetData();
    return {bytes, bytes + block.GetLength()};
}

// --- The designer ---

CReportDesigner::CReportDesigner(const QString& title, std::u16string project, std::shared_ptr<const SReportData> data,
                                 LlNotificationCallback callback, intptr_t user, QWidget* parent)
    : QDialog(parent),
      m_project(std::move(project)),
      m_callback(callback),
      m_user(user),
      m_surface(new CReportSurface(this)),
      m_preview(new CReportSurface(this))
{
    setWindowTitle(title);
    setObjectName(QStringLiteral("ReportDesigner"));
    m_surface->setObjectName(QStringLiteral("DesignerSurface"));
    m_preview->setObjectName(QStringLiteral("DesignerPreview"));
    auto* column = new QVBoxLayout(this);
    auto* pages = new QHBoxLayout();
    pages->addWidget(m_surface, 1);
    pages->addWidget(m_preview, 1);
    column->addLayout(pages, 1);
    auto* buttons = new QHBoxLayout();
    // The engine's own texts, as the engine's designer has them.
    auto* preview = new QPushButton(QStringLiteral("Preview"), this);
    auto* save = new QPushButton(QStringLiteral("Save"), this);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    auto* previous = new QPushButton(QStringLiteral("Previous page"), this);
    auto* next = new QPushButton(QStringLiteral("Next page"), this);
    preview->setObjectName(QStringLiteral("Preview"));
    previous->setObjectName(QStringLiteral("PreviousPage"));
    next->setObjectName(QStringLiteral("NextPage"));
    save->setObjectName(QStringLiteral("Save"));
    close->setObjectName(QStringLiteral("Close"));
    buttons->addWidget(preview);
    buttons->addWidget(previous);
    buttons->addWidget(next);
    buttons->addStretch(1);
    buttons->addWidget(save);
    buttons->addWidget(close);
    column->addLayout(buttons);
    // The button only sends a request: the host prints to m_preview through a job, and the pages
    // appear there when that job posts its data.
    connect(preview, &QPushButton::clicked, this, [this] { RequestPreview(); });
    // Paging moves through the preview's pages.
    connect(previous, &QPushButton::clicked, this, [this] {
        m_preview->GetWorkspace()->ShowPreviousScreen();
        m_preview->GetWindow()->update();
    });
    connect(next, &QPushButton::clicked, this, [this] {
        m_preview->GetWorkspace()->ShowNextScreen();
        m_preview->GetWindow()->update();
    });
    connect(save, &QPushButton::clicked, this, [this] { SaveProject(); });
    // Closing goes through accept and so through done, where a running preview is ended.
    connect(close, &QPushButton::clicked, this, [this] { accept(); });
    // Only the left surface is editable and gets the data here. The preview stays empty until a
    // job associated with it prints.
    m_surface->GetWindow()->SetPrintoutEditing(true);
    m_surface->Show(std::move(data));
    resize(1400, 800);
}

CReportDesigner::~CReportDesigner() = default;

// Sends one print-job request to the host, with the preview surface as its target and the user
// value passed back unchanged. The request and the file pointer are valid only during the call, so
// a host that works on later has to copy the name. Without a callback the result is 0.
intptr_t CReportDesigner::Notify(int32_t function, const std::u16string& file)
{
    if (m_callback == nullptr)
        return 0;
    SDesignerPrintJob request;
    request.projectFile = file.c_str();
    request.function = function;
    request.previewWindow = m_preview;
    return m_callback(LL_NTFY_DESIGNERPRINTJOB, reinterpret_cast<intptr_t>(&request), m_user);
}

void CReportDesigner::RequestPreview()
{
    // The preview prints the template as edited from a file of its own, which its job deletes.
    QTemporaryFile file(QDir::temp().filePath(QStringLiteral("ravelo-preview-XXXXXX.lst")));
    // The file has to outlive this local object, since the host may read it after the function
    // returns.
    file.setAutoRemove(false);
    if (!file.open())
        return;
    const std::vector<uint8_t> bytes = m_surface->GetProjectBytes();
    const qint64 size = static_cast<qint64>(bytes.size());
    // A short write or a failed flush counts as failure; the file is then removed and the host
    // hears nothing.
    const bool written = file.write(reinterpret_cast<const char*>(bytes.data()), size) == size && file.flush();
    // Closed before the host is told, so that a reader finds the complete template.
    file.close();
    if (!written) {
        file.remove();
        return;
    }
    const std::string name = file.fileName().toStdString();
    // Kept as a member because done names the same file when it ends the preview.
    m_previewFile = Utf8StringToWide(name);
    Notify(kStartPreview, m_previewFile);
}

bool CReportDesigner::SaveProject()
{
    // A designer opened without a project path has nowhere to save and reports false.
    if (m_project.empty())
        return false;
    const std::string path = Narrowed(m_project);
    // The target directory may not exist yet, so it is created with its parents before the write.
    QDir().mkpath(QFileInfo(QString::fromStdString(path)).absolutePath());
    const std::vector<uint8_t> bytes = m_surface->GetProjectBytes();
    return WriteFileAtomically(path, std::string(bytes.begin(), bytes.end()), 0644) == 0;
}

// Accepting and rejecting both pass through here, so the finalize request goes out whichever way
// the dialog closes. If no preview was asked for, it carries an empty file name.
void CReportDesigner::done(int result)
{
    // A preview still printing ends before its control goes.
    Notify(kFinalizePreview, m_previewFile);
    QDialog::done(result);
}

// --- The engine ---

CTemplateReportEngine::CTemplateReportEngine() = default;
CTemplateReportEngine::~CTemplateReportEngine() = default;

// Builds a template of at most six columns for a table. The standard columns keep the order of
// kStandard, whatever the order of the table's keys. A table with all seven gets the first six and
// loses "lgHeader_BestTm"; one with none of them gets its own first six keys, each 100 wide.
std::vector<uint8_t> CTemplateReportEngine::NewProjectFor(const SReportTable& table)
{
    // The standard result columns first, when the table has them; else its first six.
    static const std::vector<SDefaultColumn> kStandard = {
        {"lgHeader_Pos", "", 40, 2},    {"lgHeader_No", "", 50, 2},       {"lgHeader_Name", "", 230, 0},
        {"lgHeader_Laps", "", 50, 2},   {"lgHeader_TotalTm", "", 110, 2}, {"lgHeader_Diff", "", 100, 2},
        {"lgHeader_BestTm", "", 110, 2}};
    SDefaultTemplate t;
    t.title = "Results";
    t.viewName = table.viewName;
    t.runAndDate = false;
    for (const SDefaultColumn& column : kStandard)
        if (std::find(table.keys.begin(), table.keys.end(), column.key) != table.keys.end() && t.columns.size() < 6)
            t.columns.push_back(column);
    if (t.columns.empty())
        for (size_t i = 0; i < table.keys.size() && i < 6; ++i)
            t.columns.push_back({table.keys[i], "", 100, 0});
    return MakeDefaultTemplate(t);
}

// Makes a view from plain texts by writing a layout and rows into buffers and letting the view
// read them back through its own serialisation. The order and types of the writes therefore have
// to match what SerializeLayout and SerializeRows read. The holder is attached before any data is
// loaded.
std::unique_ptr<CTTView> CTemplateReportEngine::MakeTextView(const SReportTable& table, CTTViewObserver& holder)
{
    auto view = std::make_unique<CTTView>(table.viewName, 0, true, 0, false, CParameters());
    holder.AttachView(view.get());
    CTTBuffer layout(256);
    layout.Write(static_cast<uint32_t>(0));
    layout.Write(static_cast<uint32_t>(table.keys.size()));
    for (size_t i = 0; i < table.keys.size(); ++i) {
        // The column's id is its position, and its caption is the key. The type is string
        // throughout, because the provider's fields are kept as text.
        CTTColumn column(static_cast<uint32_t>(i), 0, kCellString, table.keys[i], "", 100, 0, 0);
        column.Serialize(layout, false);
    }
    // Rewound so that the view reads from the first value written; the rows buffer below needs the
    // same.
    layout.SetPosition(0);
    view->SerializeLayout(layout, true);
    CTTBuffer rows(1024);
    rows.Write(static_cast<uint32_t>(table.rows.size()));
    for (size_t r = 0; r < table.rows.size(); ++r) {
        // Row ids count from 1.
        CTTViewRow row(static_cast<uint32_t>(r + 1), false);
        for (size_t i = 0; i < table.keys.size(); ++i) {
            auto cell = std::make_unique<CTTStringCell>();
            // Each row gets exactly one cell per key. With five keys and three texts, the last two
            // cells are empty; texts beyond the number of keys are left out.
            cell->SetText(i < table.rows[r].size() ? table.rows[r][i] : std::string());
            row.AddCell(std::move(cell));
        }
        row.Serialize(rows, false);
    }
    rows.SetPosition(0);
    view->SerializeRows(rows, true);
    return view;
}

// Returns a shared copy and releases the lock on the way out, so the caller works on the record
// without holding m_lock. An unknown job gives null.
std::shared_ptr<CTemplateReportEngine::SJob> CTemplateReportEngine::Find(int32_t job) const
{
    const std::lock_guard<std::mutex> lock(m_lock);
    const auto found = m_jobs.find(job);
    return found != m_jobs.end() ? found->second : nullptr;
}

// Common path of the simple setters: looks the job up, applies the change and returns 0, or
// LL_ERR_NOT_OFFERED for an unknown job. The change runs outside the lock. Holding m_lock across
// the provider's callbacks would deadlock, because they come back through Find and the mutex is
// not recursive.
int32_t CTemplateReportEngine::OnJob(int32_t job, const std::function<void(SJob&)>& change)
{
    const std::shared_ptr<SJob> record = Find(job);
    if (record == nullptr)
        return LL_ERR_NOT_OFFERED;
    change(*record);
    return 0;
}

size_t CTemplateReportEngine::GetJobCount() const
{
    const std::lock_guard<std::mutex> lock(m_lock);
    return m_jobs.size();
}

int32_t CTemplateReportEngine::LlJobOpen(int32_t)
{
    const std::lock_guard<std::mutex> lock(m_lock);
    // Numbers count up, so the next job does not get the number of one just closed.
    const int32_t job = m_next++;
    m_jobs.emplace(job, std::make_shared<SJob>());
    return job;
}

// Removes the job from the map only; a call that already holds the record finishes with it. An
// unknown number is ignored.
void CTemplateReportEngine::LlJobClose(int32_t job)
{
    const std::lock_guard<std::mutex> lock(m_lock);
    m_jobs.erase(job);
}

// Values are kept as given, and a later one replaces an earlier one. Collect and LlDefineLayoutW
// read the provider pointer and the callback parameter from here, so the provider has to stay
// alive as long as the job may collect.
int32_t CTemplateReportEngine::LlSetOption(int32_t job, int32_t option, intptr_t value)
{
    return OnJob(job, [&](SJob& record) { record.options[option] = value; });
}

int32_t CTemplateReportEngine::LlSelectFileDlgTitleExW(int32_t job, QWidget* parent, const std::u16string& title,
                                                       int32_t, std::u16string& path, int32_t bufferUnits, const void*)
{
    if (Find(job) == nullptr)
        return LL_ERR_NOT_OFFERED;
    // Off the window thread no dialog can be shown, so the proposed path stands and the call
    // reports success.
    if (!OnWindowThread())
        return 0;
    const QString proposed = QString::fromStdU16String(path);
    QFileDialog dialog(parent, QString::fromStdU16String(title), QFileInfo(proposed).absolutePath());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // AnyFile allows a name that does not exist yet, which is how a new project is chosen.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("Report projects (*.lst)"));
    if (!QFileInfo(proposed).isDir())
        dialog.selectFile(proposed);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return LL_ERR_USER_ABORTED;
    std::u16string chosen = dialog.selectedFiles().front().toStdU16String();
    // The limit counts the terminating zero: with 260 units, a path of 300 is cut to 259. A limit
    // of 0 or less means no cut.
    if (bufferUnits > 0 && chosen.size() >= static_cast<size_t>(bufferUnits))
        chosen.resize(static_cast<size_t>(bufferUnits) - 1);
    path = chosen;
    return 0;
}

// Starts the definitions over, the tables included, so LlDbAddTableExW has to be called after
// this.
int32_t CTemplateReportEngine::LlDefineVariableStart(int32_t job)
{
    return OnJob(job, [&](SJob& record) {
        record.variables.clear();
        record.tables.clear();
    });
}

int32_t CTemplateReportEngine::LlDefineFieldStart(int32_t job)
{
    return OnJob(job, [&](SJob& record) { record.row.clear(); });
}

int32_t CTemplateReportEngine::LlSetNotificationCallback(int32_t job, LlNotificationCallback callback)
{
    return OnJob(job, [&](SJob& record) { record.callback = callback; });
}

// Pulls all tables of the job out of the provider. DefineRow answers by calling LlDefineFieldExtW
// on this same job, which fills job.row; takeRow then moves those fields into the table. Without a
// provider the result is empty, and a table that cannot be opened is skipped.
SReportData CTemplateReportEngine::Collect(SJob& job)
{
    SReportData data;
    const auto found = job.options.find(LL_OPTION_ILLDATAPROVIDER);
    auto* provider = found != job.options.end() ? reinterpret_cast<PrintViewConnection*>(found->second) : nullptr;
    if (provider == nullptr)
        return data;
    for (const std::u16string& name : job.tables) {
        PrintViewConnection* node = nullptr;
        if (provider->OpenTable(name, &node) != S_OK || node == nullptr)
            continue;
        SReportTable table;
        // A table added as "Results" becomes "lgView_Results", the name that templates bind to and
        // that Show looks for in a new project.
        table.viewName = "lgView_" + Narrowed(name);
        int32_t count = 0;
        node->GetRowCount(&count);
        const auto takeRow = [&](bool keep) {
            // Emptied before each row, or the fields of the previous row would be collected again.
            job.row.clear();
            node->DefineRow(1, nullptr);
            // The first row read sets the column keys for the whole table; later rows add only
            // their texts.
            if (table.keys.empty())
                for (const auto& field : job.row)
                    table.keys.push_back(ColumnKeyOf(field.first));
            if (!keep)
                return;
            std::vector<std::string> texts;
            for (const auto& field : job.row)
                texts.push_back(field.second);
            table.rows.push_back(std::move(texts));
        };
        // The provider is asked for a row without MoveNext, just to learn the field names, so an
        // empty table still gets its columns. The count starts at 0, so a count the provider does
        // not fill in ends here too.
        if (count == 0)
            takeRow(false);  // the fields of a table without rows
        while (count > 0 && node->MoveNext() == S_OK)
            takeRow(true);
        // Gives back the node received from OpenTable once its rows are copied; the collected data
        // holds no pointer into it.
        node->Release();
        data.tables.push_back(std::move(table));
    }
    job.row.clear();
    return data;
}

// Runs the designer modally and returns 0 however it was closed. The data is collected once,
// before the dialog opens, so later changes in the provider do not show in it. The local shared
// pointer keeps the job's record alive while exec runs its own event loop.
int32_t CTemplateReportEngine::LlDefineLayoutW(int32_t job, QWidget* parent, const std::u16string& title, int32_t,
                                               const std::u16string& project)
{
    const std::shared_ptr<SJob> record = Find(job);
    if (record == nullptr || !OnWindowThread())
        return LL_ERR_NOT_OFFERED;
    auto data = std::make_shared<SReportData>(Collect(*record));
    data->project = ReadProject(project);
    const auto user = record->options.find(LL_OPTION_CALLBACKPARAMETER);
    // Without a callback parameter among the options, the host's callback receives 0 as its user
    // value.
    CReportDesigner designer(QString::fromStdU16String(title), project, std::move(data), record->callback,
                             user != record->options.end() ? user->second : 0, parent);
    designer.exec();
    return 0;
}

int32_t CTemplateReportEngine::LlAssociatePreviewControl(int32_t job, QWidget* preview, int32_t)
{
    return OnJob(job, [&](SJob& record) { record.preview = preview; });
}

// Reads the project into the job, so LlPrint does not need the file again. It also resets the
// abort flag and page count, which lets the same job print more than once.
int32_t CTemplateReportEngine::LlPrintWithBoxStartW(int32_t job, int32_t, const std::u16string& project,
                                                    int32_t options, int32_t, QWidget*, const std::u16string&)
{
    const std::shared_ptr<SJob> record = Find(job);
    if (record == nullptr || (options & kPreviewOption) == 0)
        return LL_ERR_NOT_OFFERED;
    record->project = ReadProject(project);
    record->printing = true;
    record->aborted = false;
    record->pages = 0;
    return 0;
}

// The first call collects everything and posts it; further calls return 0 because the page count
// is already set. The abort flag is checked on entry only, so an abort during Collect takes effect
// with the next call.
int32_t CTemplateReportEngine::LlPrint(int32_t job)
{
    const std::shared_ptr<SJob> record = Find(job);
    if (record == nullptr || !record->printing)
        return LL_ERR_NOT_OFFERED;
    if (record->aborted)
        return LL_ERR_USER_ABORTED;
    if (record->pages > 0)
        return 0;
    auto data = std::make_shared<SReportData>(Collect(*record));
    data->project = record->project;
    record->pages = 1;
    // Without an associated control the data is dropped, yet the job still counts one page. The
    // lambda shares ownership of the data, so it outlives this call until the control has taken
    // it. A widget that is not a CReportSurface ignores it.
    if (QWidget* preview = record->preview) {
        // The control lays the pages out on its own thread; a control gone by then drops the call.
        std::shared_ptr<const SReportData> shown = std::move(data);
        QMetaObject::invokeMethod(
            preview,
            [preview, shown] {
                if (auto* surface = dynamic_cast<CReportSurface*>(preview))
                    surface->Show(shown);
            },
            Qt::QueuedConnection);
    }
    return 0;
}

int32_t CTemplateReportEngine::LlPrintGetOption(int32_t job, int32_t index)
{
    const std::shared_ptr<SJob> record = Find(job);
    if (record == nullptr)
        return LL_ERR_NOT_OFFERED;
    // Last page and current page are the same number: 0 before LlPrint and 1 after it.
    if (index == LL_PRNOPT_LASTPAGE || index == LL_PRNOPT_PAGEINDEX)
        return record->pages;
    return LL_ERR_NOT_OFFERED;
}

// Only raises the flag; data already posted to the preview control is still shown.
int32_t CTemplateReportEngine::LlPrintAbort(int32_t job)
{
    return OnJob(job, [&](SJob& record) { record.aborted = true; });
}

// After this LlPrint is refused until LlPrintWithBoxStartW starts the job again. The page count
// stays readable.
int32_t CTemplateReportEngine::LlPrintEnd(int32_t job, int32_t)
{
    return OnJob(job, [&](SJob& record) { record.printing = false; });
}

// Tables are collected in the order they are added. A name added twice is collected twice, and
// binding by name then finds the first.
int32_t CTemplateReportEngine::LlDbAddTableExW(int32_t job, const std::u16string& table, const std::u16string&, int32_t)
{
    return OnJob(job, [&](SJob& record) { record.tables.push_back(table); });
}

int32_t CTemplateReportEngine::LlDefineVariableExtW(int32_t job, const std::u16string& name,
                                                    const std::u16string& contents, int32_t, const void*)
{
    // Defining a name again replaces its contents, unlike the fields below, which are appended.
    return OnJob(job, [&](SJob& record) { record.variables[name] = contents; });
}

// Called by the provider from within DefineRow while Collect reads a row. The order of the calls
// becomes the order of the columns, so each row of a table has to define its fields in the same
// order as the first.
int32_t CTemplateReportEngine::LlDefineFieldExtW(int32_t job, const std::u16string& name,
                                                 const std::u16string& contents, int32_t, const void*)
{
    return OnJob(job, [&](SJob& record) { record.row.emplace_back(Narrowed(name), Narrowed(contents)); });
}

}  // namespace ravelo
