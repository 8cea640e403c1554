/*
 * Keeps one print template in memory, as a list of objects and a list of screens, and moves it
 * between template documents, the designer window, a printer and a PDF file. Loading the main
 * template replaces everything and requests its header and footer documents; when these arrive,
 * their objects join the same list and are told apart by origin, which is also how saving splits
 * them again. Printing and PDF export lay out the objects, add the screens they need and draw each
 * in turn through m_current. m_current points into m_screens without owning anything, so it has to
 * be reset whenever its screen is destroyed.
 */
#include "Libraries/Printing/Workspace.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>

#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

#include "Libraries/Printing/Lapchart.h"
#include "Libraries/Printing/Line.h"
#include "Libraries/Printing/MainWnd.h"
#include "Libraries/Printing/ManagerDialog.h"
#include "Libraries/Printing/Picture.h"
#include "Libraries/Printing/PrintingDialog.h"
#include "Libraries/Printing/StartingGrid.h"
#include "Libraries/Printing/Table.h"
#include "Libraries/Printing/Text.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/DC.h"
#include "console/controls/FileDialog.h"
#include "console/controls/Profile.h"
#include "framework/kernel/DebugPrint.h"
#include "framework/kernel/FileHelpers.h"
#include "framework/kernel/Package.h"
#include "framework/kernel/TTBuffer.h"
#include "framework/kernel/TextConversion.h"
#include "framework/views/TTView.h"
#include "platform/MessageBox.h"

namespace ravelo {

namespace {

// The smallest object (type code and base record) and screen record: a count above what the
// remaining bytes could hold is refused before anything is made.
constexpr uint32_t kMinObjectBytes = 24;
constexpr uint32_t kMinScreenBytes = 21;

// The case of the extension does not matter. The lambda takes an unsigned char because tolower is
// undefined for negative values, which bytes above 127 would give.
bool EndsWithPmt(const std::string& name)
{
    if (name.size() < 4)
        return false;
    std::string end = name.substr(name.size() - 4);
    std::transform(end.begin(), end.end(), end.begin(), [](unsigned char c) { return std::tolower(c); });
    return end == ".pmt";
}

}  // namespace

CWorkspace::CWorkspace(CBaseModule* mainModule, CWFComm* fileClient, CRMComm* rmComm, CMainWnd* window)
    : m_mainModule(mainModule), m_fileClient(fileClient), m_rmComm(rmComm), m_window(window)
{
    m_ownFont.lfFaceName = u"Tahoma";
    m_ownFont.lfHeight = -13;
    m_ownFont.lfWeight = FW_NORMAL;
    // The two dialogs exist only when there is a window, so code using them tests the pointers
    // first.
    if (m_window != nullptr) {
        m_printingDialog = std::make_unique<CPrintingDialog>(m_window);
        m_printingDialog->Create();
        m_managerDialog = std::make_unique<CManagerDialog>(m_window, m_window);
        m_managerDialog->Create();
    }
}

CWorkspace::~CWorkspace()
{
    // Cleared before the screens go, so it does not point to a destroyed one.
    m_current = nullptr;
    m_screens.clear();
    m_objects.clear();
}

// Type code -1 is read as a text. An unknown code gives null, which LoadTemplate treats as a
// failed read. The new object belongs to the caller and is not yet in any list.
std::unique_ptr<CDrawObject> CWorkspace::CreateObject(int32_t typeCode, uint32_t origin, CBaseModule* mainModule,
                                                      CWFComm* fileClient, CRMComm* rmComm, CMainWnd* window,
                                                      const std::string& pictureFolder)
{
    switch (typeCode == -1 ? CDrawObject::kText : typeCode) {
    case CDrawObject::kText:
        return std::make_unique<CText>(rmComm, window, origin);
    case CDrawObject::kTable:
        return std::make_unique<CTable>(mainModule, rmComm, window, CDrawObject::kTable, origin);
    case CDrawObject::kPicture: {
        auto picture = std::make_unique<CPicture>(fileClient, rmComm, window, origin);
        picture->SetFolder(pictureFolder);
        return picture;
    }
    case CDrawObject::kLine:
        return std::make_unique<CLine>(rmComm, window, origin);
    case CDrawObject::kLapChart:
        return std::make_unique<CLapchart>(rmComm, window, origin);
    case CDrawObject::kStartingGrid:
        return std::make_unique<CStartingGrid>(rmComm, window, origin);
    default:
        return nullptr;
    }
}

// Accepts names such as /Print/Cup.pmt, with either kind of slash, and refuses Print/Cup.pmt (no
// leading slash), /Print/../Cup.pmt and /Print//Cup.pmt. The folder has to be spelled exactly
// Print. The length test comes first so that the comparison of six characters from position 1 lies
// within the name.
bool CWorkspace::IsSafeLinkedName(const std::string& name)
{
    if (name.size() < 7 || (name[0] != '\\' && name[0] != '/'))
        return false;
    if (name.compare(1, 6, "Print\\") != 0 && name.compare(1, 6, "Print/") != 0)
        return false;
    if (name.find(':') != std::string::npos || !EndsWithPmt(name))
        return false;
    size_t start = 1;
    for (;;) {
        const size_t end = name.find_first_of("\\/", start);
        const std::string part = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Walks the parts between slashes: for /Print/Cup.pmt these are Print and Cup.pmt. The
        // last part cannot be empty, because the name is known to end in .pmt.
        if (part == ".." || (part.empty() && end != std::string::npos))
            return false;
        if (end == std::string::npos)
            return true;
        start = end + 1;
    }
}

// Only stores the names; the documents are not requested and the names are not checked until
// saving.
void CWorkspace::SetLinkedNames(const std::string& header, const std::string& footer)
{
    m_headerName = header;
    m_footerName = footer;
}

void CWorkspace::EditHeaderFooter()
{
    if (!m_managerDialog)
        return;
    m_managerDialog->SetHeaderName(m_headerName);
    m_managerDialog->SetFooterName(m_footerName);
    m_managerDialog->show();
    m_managerDialog->raise();
}

void CWorkspace::Redraw()
{
    if (m_window != nullptr)
        m_window->update();
}

// Has to run while the old objects and m_templateName are still in place: the empty name makes
// SaveTemplate write under the current one.
void CWorkspace::OfferSave()
{
    if (m_window == nullptr || !m_window->IsModified() || m_objects.empty())
        return;
    if (platform::ShowMessageBox(m_window, TranslateKey("lgMsgGeneral_Save_Template_Modification"), "", MB_YESNO) ==
        IDYES)
        SaveTemplate(std::string());
}

// The selection is cleared first, as it may refer to objects about to be destroyed. No screen is
// left afterwards, so callers have to add or load one before they use m_screens.front().
void CWorkspace::DeleteAll()
{
    if (m_window != nullptr)
        m_window->ClearSelection();
    m_current = nullptr;
    m_screens.clear();
    m_objects.clear();
}

// m_loading owns the document while the request is under way; OnDocumentLoaded takes it out again
// and lowers the count.
void CWorkspace::RequestLinked(const std::string& name)
{
    auto document = std::make_unique<CPrintDocument>();
    document->Init(m_fileClient, m_rmComm, this);
    document->Load(name);
    m_loading.push_back(std::move(document));
    ++m_pendingLoads;
}

// Reads the fields in the order WriteTemplate writes them, with version tests for those older
// formats lack. A linked document (asMain false) contributes only its objects: its names, page
// size and screens are still read, because the buffer has to advance past them, and then dropped.
// A false result does not undo anything: with asMain the former template is already gone.
bool CWorkspace::LoadTemplate(CPrintDocument& document, bool asMain)
{
    CTTBuffer& buffer = document.GetBuffer();
    buffer.Rewind();
    // A failure flag left from earlier use would make the first check below fail.
    buffer.ClearReadFailed();
    if (asMain) {
        // Before DeleteAll and before the name changes, so the former template is saved whole and
        // under its own name.
        OfferSave();
        DeleteAll();
        m_templateName = document.GetName();
    }
    uint32_t version = 0;
    buffer.Read(version);
    if (version < 18) {
        m_headerName.clear();
        m_footerName.clear();
    } else {
        std::string header;
        std::string footer;
        buffer.ReadShortString(header).ReadShortString(footer);
        if (asMain) {
            m_pendingLoads = 0;
            // Names with the folder Documents are turned into the form IsSafeLinkedName expects:
            // /Documents/Cup.pmt becomes /Print/Cup.pmt.
            ReplaceAll(header, "Documents", "Print");
            ReplaceAll(footer, "Documents", "Print");
            m_headerName = header;
            m_footerName = footer;
        }
    }
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t landscape = 0;
    // The initial values stand in for formats without these fields: portrait below version 12 and
    // A4 below 17.
    uint16_t paper = PageSetup::kA4;
    buffer.Read(width).Read(height);
    if (version >= 12)
        buffer.Read(landscape);
    if (version >= 17)
        buffer.Read(paper);
    if (buffer.IsReadFailed())
        return false;
    float sx = 0;
    float sy = 0;
    if (asMain) {
        m_pageSetup.SetOrientationAndPaper(landscape != 0 ? SPrinterSettings::kLandscape : SPrinterSettings::kPortrait,
                                           paper);
        // The relative difference between the page and the stored size: a template 200 wide on a
        // page of 210 gives (210 - 200) / 200 = 0.05, and equal sizes give 0. A stored size of 0
        // is skipped to avoid the division and leaves the factor at 0.
        if (width != 0)
            sx = (static_cast<float>(m_pageSetup.GetWidth()) - static_cast<float>(width)) / static_cast<float>(width);
        if (height != 0)
            sy =
                (static_cast<float>(m_pageSetup.GetHeight()) - static_cast<float>(height)) / static_cast<float>(height);
        m_lastScaleX = sx;
        m_lastScaleY = sy;
    }
    if (version >= 9) {
        // Version 9 stores three values and version 10 a fourth, so the preset 0 remains for
        // version 9. Below 9 the workspace keeps the values it has.
        int32_t values[4] = {-1, -1, -1, 0};
        buffer.Read(values[0]).Read(values[1]).Read(values[2]);
        if (version >= 10)
            buffer.Read(values[3]);
        if (asMain)
            std::copy(std::begin(values), std::end(values), m_sourceValues);
        if (buffer.IsReadFailed())
            return false;
    }
    if (asMain) {
        for (std::string* name : {&m_footerName, &m_headerName}) {
            if (name->empty())
                continue;
            // Whatever stands before the slash in front of Print is cut off: in C:/x/Print/Cup.pmt
            // the word starts at 5, so the name becomes /Print/Cup.pmt. A name that begins with
            // Print has no character in front of it and is dropped.
            const size_t at = name->find("Print");
            if (at == std::string::npos || at == 0) {
                DebugPrint("Print template: the linked template \"%s\" is ignored\n", name->c_str());
                name->clear();
                continue;
            }
            *name = name->substr(at - 1);
            if (!IsSafeLinkedName(*name)) {
                DebugPrint("Print template: the linked template \"%s\" lies outside the print folder and is ignored\n",
                           name->c_str());
                name->clear();
                continue;
            }
            // The shortened name is both requested and kept in the member, because the document is
            // later recognised as header or footer by comparing its name with these members.
            RequestLinked(*name);
        }
    }
    if (version >= 11) {
        uint32_t origin = CDrawObject::kTemplateOrigin;
        if (!asMain)
            origin = document.GetName() == m_headerName   ? CDrawObject::kHeaderOrigin
                     : document.GetName() == m_footerName ? CDrawObject::kFooterOrigin
                                                          : CDrawObject::kTemplateOrigin;
        // Without any linked name the objects are marked as header objects. WriteTemplate changes
        // them to kTemplateOrigin before it counts, otherwise they would be missing from the main
        // document.
        if (m_headerName.empty() && m_footerName.empty())
            origin = CDrawObject::kHeaderOrigin;
        uint32_t count = 0;
        buffer.Read(count);
        // Dividing the remaining bytes instead of multiplying the count rules out an overflow.
        // With 240 bytes left, 240 / 24 = 10 objects are possible and a count of 11 is refused.
        if (buffer.IsReadFailed() || count > buffer.GetRemaining() / kMinObjectBytes)
            return false;
        for (uint32_t i = 0; i < count; ++i) {
            int32_t typeCode = 0;
            buffer.Read(typeCode);
            std::unique_ptr<CDrawObject> object =
                CreateObject(typeCode, origin, m_mainModule, m_fileClient, m_rmComm, m_window, m_pictureFolder);
            // After an unknown type code the length of the record is not known, so reading cannot
            // go on with the next object.
            if (buffer.IsReadFailed() || object == nullptr)
                return false;
            // The controls are children of the designer window: none without one.
            if (m_window != nullptr) {
                object->SetFrameBitmaps(&m_window->GetFrameBitmaps());
                object->CreateControls();
            }
            if (!object->Serialize(buffer, version, false))
                return false;
            object->SetOwnerLink(0);
            object->UpdateBounds();
            CDrawObject* placed = object.get();
            // Put in front because WriteTemplate walks the list backwards: a list A, B, C is
            // written as C, B, A, and inserting each at the front restores A, B, C.
            m_objects.insert(m_objects.begin(), std::move(object));
            if (auto* table = dynamic_cast<CTable*>(placed))
                table->FillColumnList();
        }
    }
    uint32_t screens = 0;
    buffer.Read(screens);
    if (buffer.IsReadFailed() || screens > buffer.GetRemaining() / kMinScreenBytes)
        return false;
    for (uint32_t i = 0; i < screens; ++i) {
        auto screen = std::make_unique<CResultScreen>(m_mainModule, m_fileClient, m_rmComm, m_window);
        screen->m_pictureFolder = m_pictureFolder;
        std::copy(std::begin(m_sourceValues), std::end(m_sourceValues), screen->m_sourceValues);
        screen->SetWorkspace(this);
        // Only a provisional number counted from 0; Renumber sets the final one counted from 1.
        screen->m_number = static_cast<int32_t>(i);
        if (!screen->Serialize(buffer, version, false))
            return false;
        // Inserted in front for the same reason as the objects. A screen of a linked document is
        // destroyed at the end of this pass, after its bytes have been read.
        if (asMain)
            m_screens.insert(m_screens.begin(), std::move(screen));
    }
    // Continuations whose master went with a screen that was not kept.
    std::erase_if(m_objects, [](const auto& o) {
        const auto* table = dynamic_cast<const CTable*>(o.get());
        return table != nullptr && table->IsOrphan();
    });
    // Scaling waits until everything is read, so each object and screen is scaled once.
    if (asMain) {
        for (auto& object : m_objects)
            object->ScalePosition(sx, sy);
        for (auto& screen : m_screens)
            screen->Rescale(sx, sy);
        // A template stored without screens gets an empty one, which is what makes front() below
        // valid.
        if (m_screens.empty())
            AddScreen();
        Renumber();
        m_current = m_screens.front().get();
        Redraw();
        if (m_window != nullptr) {
            // Comes last, so a freshly loaded template does not count as modified.
            m_window->SetModified(false);
            m_window->setWindowTitle(QString::fromStdString(document.GetName()));
        }
    }
    return true;
}

// Called for each requested header or footer document. Its objects join those already loaded,
// after which the parameters, and the own font if it is in use, are applied again to the whole
// list so that the newcomers get them too.
void CWorkspace::OnDocumentLoaded(CPrintDocument* document)
{
    std::unique_ptr<CPrintDocument> owned;
    const auto found =
        std::find_if(m_loading.begin(), m_loading.end(), [document](const auto& d) { return d.get() == document; });
    if (found != m_loading.end()) {
        // Keeps the document alive until the method ends; erasing the list entry alone would
        // destroy it before LoadTemplate reads it.
        owned = std::move(*found);
        m_loading.erase(found);
    }
    --m_pendingLoads;
    LoadTemplate(*document, false);
    ApplyParameters();
    if (m_useOwnFont != 0)
        ApplyFont(m_ownFont);
    Redraw();
}

// Writes what LoadTemplate reads for kFormatVersion, so a change to the fields or their order has
// to be made in both. origin selects which objects go into this document. With linkedNames false
// the two names are written empty rather than left out, since the reader expects them.
void CWorkspace::WriteTemplate(CTTBuffer& buffer, uint32_t origin, bool linkedNames)
{
    // Without linked templates every object belongs to the template itself.
    if (linkedNames && m_headerName.empty() && m_footerName.empty())
        for (auto& object : m_objects)
            object->SetOrigin(CDrawObject::kTemplateOrigin);
    buffer.Write(kFormatVersion);
    buffer.WriteShortString(linkedNames ? m_headerName : std::string());
    buffer.WriteShortString(linkedNames ? m_footerName : std::string());
    buffer.Write(static_cast<uint32_t>(m_pageSetup.GetWidth())).Write(static_cast<uint32_t>(m_pageSetup.GetHeight()));
    buffer.Write(static_cast<uint32_t>(m_pageSetup.IsLandscape() ? 1 : 0)).Write(m_pageSetup.GetPaper());
    for (int32_t value : m_sourceValues)
        buffer.Write(value);
    uint32_t count = 0;
    // The same condition as in the loop that writes the objects; if the two differ, the stored
    // count is wrong and the reader takes the following bytes for something else. Generated
    // objects are left out.
    for (const auto& object : m_objects)
        if (object->GetOrigin() == origin && !object->IsGenerated())
            ++count;
    buffer.Write(count);
    // Backwards, to match the insertion at the front in LoadTemplate.
    for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it)
        if ((*it)->GetOrigin() == origin && !(*it)->IsGenerated())
            (*it)->Serialize(buffer, kFormatVersion, true);
    uint32_t screens = 0;
    // Screens without objects of their own are not stored. The count and the loop below have to
    // use the same test.
    for (const auto& screen : m_screens)
        if (screen->HasOwnObjects())
            ++screens;
    buffer.Write(screens);
    for (auto it = m_screens.rbegin(); it != m_screens.rend(); ++it)
        if ((*it)->HasOwnObjects())
            (*it)->Serialize(buffer, kFormatVersion, true);
}

// An empty name saves under the current name, and only if the window reports changes; a given name
// is taken over and saved in any case. The template becomes up to three documents, one per origin,
// and the pictures follow.
void CWorkspace::SaveTemplate(const std::string& name)
{
    if (name.empty() && (m_window == nullptr || !m_window->IsModified()))
        return;
    if (!name.empty())
        m_templateName = name;
    {
        CPrintDocument document;
        document.Init(m_fileClient, m_rmComm, nullptr);
        // Written before the linked documents: when no names are linked, this call moves every
        // object to kTemplateOrigin, so the two calls below find none of their own.
        WriteTemplate(document.GetBuffer(), CDrawObject::kTemplateOrigin, true);
        document.Save(m_templateName);
    }
    SaveLinkedTemplate(CDrawObject::kHeaderOrigin, m_headerName);
    SaveLinkedTemplate(CDrawObject::kFooterOrigin, m_footerName);
    SendPictures();
    if (m_window != nullptr)
        m_window->SetModified(false);
}

// Pictures can be in the shared list as well as on single screens, so both places are searched.
void CWorkspace::SendPictures()
{
    const auto send = [this](const DrawObjectList& objects) {
        for (const auto& object : objects)
            if (auto* picture = dynamic_cast<CPicture*>(object.get()))
                picture->SendToServer(m_fileClient);
    };
    send(m_objects);
    for (const auto& screen : m_screens)
        send(screen->GetOwnObjects());
}

void CWorkspace::SaveLinkedTemplate(uint32_t origin, const std::string& name)
{
    // A linked name is kept only when it is safe (LoadTemplate); one set from elsewhere is
    // checked again here, and an empty one is sent as it is.
    if (!name.empty() && !IsSafeLinkedName(name)) {
        DebugPrint("Print template: \"%s\" is not written, it lies outside the print folder\n", name.c_str());
        return;
    }
    CPrintDocument document;
    document.Init(m_fileClient, m_rmComm, nullptr);
    // No linked names are passed on, so a header or footer document does not refer to further
    // templates.
    WriteTemplate(document.GetBuffer(), origin, false);
    document.Save(name);
}

void CWorkspace::ClearTemplate()
{
    m_current = nullptr;
    if (m_window != nullptr)
        m_window->ClearSelection();
    // Needs the objects still in place, so it comes before DeleteAll.
    OfferSave();
    DeleteAll();
    AddScreen();
    m_current = m_screens.front().get();
    Redraw();
    if (m_window != nullptr)
        m_window->SetModified(false);
}

// Appends a screen that takes over the workspace's picture folder and source values. With two
// screens present the new one gets number 3, also in its name, which snprintf cuts at 127 bytes.
// m_screens owns it and the returned pointer is borrowed.
CResultScreen* CWorkspace::AddScreen()
{
    auto screen = std::make_unique<CResultScreen>(m_mainModule, m_fileClient, m_rmComm, m_window);
    const int number = static_cast<int>(m_screens.size()) + 1;
    char name[128];
    std::snprintf(name, sizeof name, "%s %d", TranslateKey("lgLabel_Screen").c_str(), number);
    screen->m_name = name;
    screen->m_number = number;
    int32_t id = 1;
    for (const auto& other : m_screens)
        id = std::max(id, other->m_id);
    screen->m_id = id;
    screen->SetWorkspace(this);
    screen->m_pictureFolder = m_pictureFolder;
    std::copy(std::begin(m_sourceValues), std::end(m_sourceValues), screen->m_sourceValues);
    m_screens.push_back(std::move(screen));
    // Only when no screen was current; otherwise the user stays on the present one.
    if (m_current == nullptr)
        m_current = m_screens.front().get();
    Redraw();
    return m_screens.back().get();
}

// Grows the list to the largest page count: with one screen and objects of 3 and 2 pages, the
// first object adds two screens and the second none. It does not remove any.
void CWorkspace::EnsureScreens()
{
    for (const auto& object : m_objects)
        while (GetScreenCount() < object->PageCount())
            AddScreen();
}

int CWorkspace::NeededScreens() const
{
    // Starts at 1 because a template keeps at least one screen, even without objects.
    int needed = 1;
    for (const auto& object : m_objects)
        needed = std::max(needed, object->PageCount());
    return needed;
}

// Needed after loading, which counts from 0, and after screens have been taken out, which leaves
// gaps.
void CWorkspace::Renumber()
{
    int32_t number = 1;
    for (auto& screen : m_screens)
        screen->m_number = number++;
}

void CWorkspace::TrimScreens()
{
    const int needed = NeededScreens();
    while (GetScreenCount() > needed) {
        // The selection may refer to objects on the screen about to go.
        if (m_window != nullptr)
            m_window->ClearSelection();
        if (m_screens.size() == 1) {
            m_screens.front()->Clear();
            break;
        }
        const auto current =
            std::find_if(m_screens.begin(), m_screens.end(), [this](const auto& s) { return s.get() == m_current; });
        // Takes out the current screen, or the last one if the current is not in the list.
        m_screens.erase(current != m_screens.end() ? current : m_screens.end() - 1);
        // m_current pointed to the erased screen, so it has to be moved before anything draws.
        m_current = m_screens.front().get();
        Redraw();
    }
    Renumber();
}

// Opens the views again with m_parameters. Generated objects and tables with an external view are
// passed over. The list is walked backwards, the order in which WriteTemplate stores it.
void CWorkspace::ApplyParameters()
{
    for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it) {
        auto* table = dynamic_cast<CTable*>(it->get());
        if ((*it)->IsGenerated() || (table != nullptr && table->IsExternalView()))
            continue;
        (*it)->OpenView(std::string(), m_parameters);
    }
}

// Binds the source to tables by their view name. For lgView_TrackResult this includes generated
// tables; for the other two names only tables that are not generated are bound.
void CWorkspace::BindResultViews(CTTView* source, int)
{
    for (auto& object : m_objects) {
        auto* table = dynamic_cast<CTable*>(object.get());
        if (table == nullptr)
            continue;
        const std::string& name = table->m_viewName;
        if (name == "lgView_TrackResult" ||
            (!table->IsGenerated() && (name == "lgView_MergeResults" || name == "lgView_Competitors")))
            table->BindView(source);
    }
}

void CWorkspace::BindViewsByName(const std::function<CTTView*(const std::string&)>& find)
{
    for (auto& object : m_objects) {
        auto* table = dynamic_cast<CTable*>(object.get());
        if (table == nullptr || table->IsGenerated())
            continue;
        // When the callback returns null, the table keeps the view it has.
        if (CTTView* view = find(table->m_viewName))
            table->BindView(view);
    }
}

// Reaches only what is loaded now, which is why OnDocumentLoaded calls it again for objects that
// arrive later.
void CWorkspace::ApplyFont(const LOGFONTW& font)
{
    for (auto& object : m_objects)
        object->SetBaseFont(font);
    for (auto& screen : m_screens)
        screen->SetFont(font);
}

// Takes ownership and needs a non-null object. It goes to the front, which makes it the last one
// written by WriteTemplate.
void CWorkspace::AddObject(std::unique_ptr<CDrawObject> object)
{
    object->SetOwnerLink(0);
    m_objects.insert(m_objects.begin(), std::move(object));
}

// Hands the object back to the caller instead of destroying it, or null if it is not in the list.
// The selection in the window is not changed here.
std::unique_ptr<CDrawObject> CWorkspace::RemoveObject(CDrawObject* object)
{
    const auto found =
        std::find_if(m_objects.begin(), m_objects.end(), [object](const auto& o) { return o.get() == object; });
    if (found == m_objects.end())
        return nullptr;
    std::unique_ptr<CDrawObject> taken = std::move(*found);
    m_objects.erase(found);
    return taken;
}

void CWorkspace::RemoveObjectsOf(uint32_t origin)
{
    if (m_window != nullptr)
        m_window->ClearSelection();
    // Continuations first, so that no master outlives them by accident.
    std::erase_if(m_objects, [origin](const auto& o) { return o->GetOrigin() == origin && o->IsGenerated(); });
    std::erase_if(m_objects, [origin](const auto& o) { return o->GetOrigin() == origin; });
}

// With a single screen both this and IsLastScreen are true; without screens both are false.
bool CWorkspace::IsFirstScreen() const { return !m_screens.empty() && m_current == m_screens.front().get(); }

bool CWorkspace::IsLastScreen() const { return !m_screens.empty() && m_current == m_screens.back().get(); }

std::string CWorkspace::GetPageLabel() const
{
    // Stays 0 when no screen is current. The second of three screens is shown as 2/3 after the
    // translated word.
    int position = 0;
    for (size_t i = 0; i < m_screens.size(); ++i)
        if (m_screens[i].get() == m_current)
            position = static_cast<int>(i) + 1;
    char label[128];
    std::snprintf(label, sizeof label, "%s %d/%d", TranslateKey("lgLabel_Screen").c_str(), position, GetScreenCount());
    return label;
}

// number counts from 1. A number out of range changes nothing and returns false, so
// ShowFirstScreen and ShowLastScreen do nothing when there are no screens.
bool CWorkspace::SetCurrentScreen(int number)
{
    if (number < 1 || number > GetScreenCount())
        return false;
    m_current = m_screens[static_cast<size_t>(number - 1)].get();
    if (m_window != nullptr)
        m_window->ClearSelection();
    Redraw();
    return true;
}

void CWorkspace::ShowFirstScreen() { SetCurrentScreen(1); }

void CWorkspace::ShowLastScreen() { SetCurrentScreen(GetScreenCount()); }

void CWorkspace::ShowNextScreen()
{
    for (size_t i = 0; i + 1 < m_screens.size(); ++i)
        if (m_screens[i].get() == m_current) {
            // i counts from 0 and the number from 1, so the next screen is i + 2: from index 0 to
            // number 2. The return is needed because m_current is now the screen at i + 1, which
            // the next pass would match and move on from, up to the last one.
            SetCurrentScreen(static_cast<int>(i) + 2);
            return;
        }
}

void CWorkspace::ShowPreviousScreen()
{
    for (size_t i = 1; i < m_screens.size(); ++i)
        if (m_screens[i].get() == m_current) {
            // The index of the current screen equals the number of the one before it: from index
            // 2, the third screen, to number 2.
            SetCurrentScreen(static_cast<int>(i));
            return;
        }
}

void CWorkspace::DrawCurrentScreen(CDC* dc)
{
    if (m_current == nullptr)
        return;
    // The page goes first, so that the screen's content is painted over it.
    m_pageSetup.DrawPage(dc);
    m_current->Draw(dc);
}

namespace {

const char kPdfSection[] = "Modules\\Printmanager\\SaveAsPDF";

// The file of the PDF printer the environment names, when it names this printer.
std::optional<std::string> PdfPrinterFile(const std::string& printerName)
{
    const std::optional<SPdfPrinter> pdf = EnvironmentPdfPrinter();
    if (!pdf || pdf->name != printerName)
        return std::nullopt;
    return pdf->file;
}
const char kPdfEntry[] = "LastPDFPath";
// 1680 layout units onto 1400 canvas units (points), 70 to the left.
constexpr double kCanvasScale = 1400.0 / 1680.0;
constexpr double kCanvasLeft = -70.0;

// QPageSize takes the upright size and the orientation turns it. A landscape page of 297 by 210 is
// therefore passed as 210 by 297 with Landscape; passing 297 by 210 would turn it twice.
QPageLayout PageLayoutOf(const PageSetup& setup)
{
    const int32_t shortSide = std::min(setup.GetWidth(), setup.GetHeight());
    const int32_t longSide = std::max(setup.GetWidth(), setup.GetHeight());
    return QPageLayout(QPageSize(QSizeF(shortSide, longSide), QPageSize::Millimeter),
                       setup.IsLandscape() ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
}

// The folder is stored as UTF-16 with the low byte first, so the bytes 41 00 (hex) give the letter
// A. A single byte left at the end is ignored. A missing entry gives an empty string, for which
// SaveAsPdf uses another folder.
std::string LastPdfFolder()
{
    std::vector<unsigned char> bytes;
    if (!AppProfile().GetProfileBinary(kPdfSection, kPdfEntry, bytes) || bytes.size() < 2)
        return {};
    std::u16string wide;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        wide.push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
    return WideStringToUtf8(wide);
}

// The counterpart of LastPdfFolder, with the same byte order and no terminating zero.
void StoreLastPdfFolder(const std::string& folder)
{
    std::vector<unsigned char> bytes;
    for (char16_t c : Utf8StringToWide(folder)) {
        bytes.push_back(static_cast<unsigned char>(c & 0xFF));
        bytes.push_back(static_cast<unsigned char>(c >> 8));
    }
    AppProfile().WriteProfileBinary(kPdfSection, kPdfEntry, bytes);
}

}  // namespace

// Chooses the output and leaves the pages to the other Print. A name that matches the PDF printer
// of the environment is written to that printer's file without asking the system for a printer;
// any other name has to be known to the system.
bool CWorkspace::Print(const std::string& printerName, const SPrinterSettings& settings)
{
    (void)settings;  // paper and orientation come from the page setup
    if (m_printingDialog)
        m_printingDialog->show();
    if (const std::optional<std::string> file = PdfPrinterFile(printerName)) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(*file));
        return Print(printer);
    }
    const QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromStdString(printerName.substr(0, 1023)));
    if (info.isNull()) {
        // The progress dialog was shown above and has to go before the message appears; on the
        // other paths the second Print hides it.
        if (m_printingDialog)
            m_printingDialog->hide();
        platform::ShowMessageBox(m_window, TranslateKey("lgMsgWarning_Printer_Not_Found"), "", MB_OK);
        return false;
    }
    QPrinter printer(info, QPrinter::HighResolution);
    return Print(printer);
}

// The objects are laid out first because their page counts, which EnsureScreens reads, can depend
// on the layout.
void CWorkspace::LayOutPages()
{
    for (const auto& object : m_objects)
        object->LayOut();
    // The template's own screens stay: only the pages the objects now ask for are added.
    EnsureScreens();
}

// Draws all screens once per copy. A negative copy count is treated as 0. Each way out hides the
// progress dialog, and those after drawing has begun also restore m_current.
bool CWorkspace::Print(QPrinter& printer)
{
    LayOutPages();
    const int copies = std::max(m_copies, 0);
    if (m_printingDialog) {
        m_printingDialog->show();
        // Read after LayOutPages, which may have added screens: 2 copies of 3 screens give a range
        // of 6.
        m_printingDialog->SetProgressRange(copies * GetScreenCount());
    }
    const auto hide = [this] {
        if (m_printingDialog)
            m_printingDialog->hide();
    };
    // Set before the painter begins, so that the first page already has this size and orientation.
    printer.setPageLayout(PageLayoutOf(m_pageSetup));
    printer.setFullPage(false);
    printer.setDocName(QString::fromStdString(m_templateName));
    QPainter painter;
    if (!painter.begin(&printer)) {
        hide();
        platform::ShowMessageBox(m_window, TranslateKey("lgMsgWarning_StartDocError"), "", MB_OK);
        return false;
    }
    const QRect printable = printer.pageRect(QPrinter::DevicePixel).toRect();
    // The scale fits the page setup's size to the printable area in device pixels, which is known
    // only once the printer has its layout.
    if (m_window != nullptr)
        m_window->ComputePrinterScale(printable.width(), printable.height(), m_pageSetup.GetPageSize());
    CUTF8DC dc(&painter);
    // The loop makes each screen current while it is drawn, so the user's screen is remembered
    // here.
    CResultScreen* current = m_current;
    int started = 0;
    for (int copy = 0; copy < copies; ++copy) {
        for (size_t index = 0; index < m_screens.size(); ++index) {
            // begin has already opened the first page, so a new one is requested only from the
            // second on, across copies as well; otherwise the output would start with a blank
            // page.
            if (started > 0 && !printer.newPage()) {
                painter.end();
                hide();
                platform::ShowMessageBox(m_window, "Could not start page", "", MB_OK);
                m_current = current;
                return false;
            }
            ++started;
            if (m_printingDialog)
                m_printingDialog->SetProgress(started);
            m_current = m_screens[index].get();
            m_current->Draw(&dc);
        }
    }
    m_current = current;
    hide();
    if (!painter.end()) {
        platform::ShowMessageBox(m_window, "End Doc Error", "", MB_OK);
        return false;
    }
    return true;
}

// Draws each screen once, without regard to the copy count, into a temporary file supplied by
// ReplaceFileAtomically. The callback reports 0 for success and EIO for any failure, which decides
// whether the error message is shown.
bool CWorkspace::WritePdf(const std::string& path)
{
    LayOutPages();
    if (m_printingDialog) {
        m_printingDialog->show();
        m_printingDialog->SetProgressRange(GetScreenCount());
    }
    const int error = ReplaceFileAtomically(path, 0644, [this](const std::string& temporaryPath) {
        QPdfWriter writer(QString::fromStdString(temporaryPath));
        // One device unit is one point, as on the canvas.
        writer.setResolution(72);
        writer.setPageLayout(PageLayoutOf(m_pageSetup));
        if (g_pPackage != nullptr)
            writer.setCreator(QString::fromStdString(g_pPackage->GetProductName()));
        QPainter painter;
        if (!painter.begin(&writer))
            return EIO;
        // The objects map layout units through the printer scale after taking off the page
        // origin; shifting by what that takes off gives the canvas mapping exactly.
        if (m_window != nullptr)
            m_window->ComputePrinterScale(1400, 1400, QSize(1680, 1680));
        const QPoint origin = m_pageSetup.GetPageOrigin();
        // With a page origin at x = 120 the shift is 120 * 1400 / 1680 - 70 = 30 points. The
        // vertical shift has no such offset.
        painter.translate(origin.x() * kCanvasScale + kCanvasLeft, origin.y() * kCanvasScale);
        CUTF8DC dc(&painter);
        CResultScreen* current = m_current;
        int page = 0;
        for (size_t index = 0; index < m_screens.size(); ++index) {
            // A failed page break ends the loop early, which leaves page below the screen count
            // and makes the result an error.
            if (page > 0 && !writer.newPage())
                break;
            ++page;
            if (m_printingDialog)
                m_printingDialog->SetProgress(page);
            m_current = m_screens[index].get();
            m_current->Draw(&dc);
        }
        m_current = current;
        const bool complete = page == GetScreenCount();
        // end is called first and in any case, so the painter is finished even when pages are
        // missing.
        return painter.end() && complete ? 0 : EIO;
    });
    if (m_printingDialog)
        m_printingDialog->hide();
    if (error != 0) {
        platform::ShowMessageBox(m_window, "The PDF file \"" + path + "\" could not be written", "error", MB_OK);
        return false;
    }
    return true;
}

// Starts in the folder used last, or in one supplied by the package if none is stored. An empty
// defaultFileName is replaced by the template name of the print job. Cancelling the dialog returns
// false and stores nothing.
bool CWorkspace::SaveAsPdf(const std::string& defaultFileName)
{
    std::string folder = LastPdfFolder();
    if (folder.empty() && g_pPackage != nullptr)
        folder = g_pPackage->GetFolder(2);
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    CFileDialog dialog(false, folder + (defaultFileName.empty() ? m_printJob.templateName : defaultFileName),
                       OFN_OVERWRITEPROMPT | OFN_CREATEPROMPT | OFN_PATHMUSTEXIST,
                       TranslateKey("lgLabel_PDF_Files").substr(0, 511) + " (*.pdf)|*.pdf||", m_window);
    dialog.m_strTitle = TranslateKey("lgTitle_Save_PDF_File").substr(0, 511);
    if (dialog.DoModal() != IDOK)
        return false;
    std::string path = dialog.GetPathName();
    // A name typed without the extension gets it: results becomes results.pdf.
    if (path.find(".pdf") == std::string::npos)
        path += ".pdf";
    const size_t cut = path.rfind('/');
    // Stored before the file is written, so the folder is remembered even if writing fails. The
    // final slash is kept.
    if (cut != std::string::npos)
        StoreLastPdfFolder(path.substr(0, cut + 1));
    return WritePdf(path);
}

}  // namespace ravelo
