/*
 * Keeps the objects of one page, stores and loads them, and paints them together with those of the
 * workspace. Both lists run from the top-most object to the bottom one, so painting goes through
 * them backwards while First and Next walk them forwards. Own objects always lie above the
 * workspace's, since Draw paints the workspace list first. The screen owns only its own list;
 * workspace, window and clients are plain pointers that must outlive their use here. SetWorkspace
 * has to come before page size, bands or shared objects mean anything.
 */
#include "Libraries/Printing/ResultScreen.h"

#include <algorithm>
#include <cstdio>

#include <QPainter>
#include <QPen>

#include "Libraries/Printing/MainWnd.h"
#include "Libraries/Printing/Table.h"
#include "Libraries/Printing/Workspace.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/DC.h"
#include "framework/kernel/TTBuffer.h"

namespace ravelo {

namespace {

// The fewest bytes one stored object is taken to need. It bounds the count read from a stream:
// with 100 bytes left, 4 objects are accepted and 5 are refused.
constexpr uint32_t kMinObjectBytes = 24;

}  // namespace

CResultScreen::CResultScreen(CBaseModule* mainModule, CWFComm* fileClient, CRMComm* rmComm, CMainWnd* window)
    : m_mainModule(mainModule), m_fileClient(fileClient), m_rmComm(rmComm), m_window(window)
{
    m_font.lfFaceName = u"Arial";
    m_font.lfHeight = -11;  // 8 points at 96 dpi
    m_font.lfWeight = FW_NORMAL;
    ComputeBands();
}

CResultScreen::~CResultScreen() = default;

void CResultScreen::SetWorkspace(CWorkspace* workspace)
{
    m_workspace = workspace;
    ComputeBands();
}

DrawObjectList* CResultScreen::WorkspaceObjects() const
{
    return m_workspace != nullptr ? &m_workspace->GetObjects() : nullptr;
}

// Uses the same filter as storing, so false means that a stored record would hold no objects.
bool CResultScreen::HasOwnObjects() const
{
    return std::any_of(m_ownObjects.begin(), m_ownObjects.end(), [](const auto& o) { return !o->IsGenerated(); });
}

// Reading and writing must keep the same field order, as the stream carries no field names. Fields
// added with version 1 or 2 are skipped for older streams and the members then keep their present
// values. The count leaves out generated objects, just as the writing loop does; otherwise the
// reader would expect objects that are not there. A failed read returns false with the screen
// already partly overwritten.
bool CResultScreen::Serialize(CTTBuffer& buffer, uint32_t version, bool storing)
{
    if (storing) {
        uint32_t count = 0;
        for (const auto& object : m_ownObjects)
            if (!object->IsGenerated())
                ++count;
        buffer.Write(m_id).WriteShortString(m_name).Write(m_colour).Write(m_showSeconds).Write(count).Write(m_extra);
        if (version >= 1)
            buffer.Write(m_enabled);
        if (version >= 2)
            buffer.Write(m_style1).Write(m_style2).Write(m_secondColour);
        // Written from the bottom object up, because reading puts each object at the front. A list
        // A, B, C is stored as C, B, A, and inserting in that order gives A, B, C again.
        for (auto it = m_ownObjects.rbegin(); it != m_ownObjects.rend(); ++it)
            if (!(*it)->IsGenerated())
                (*it)->Serialize(buffer, version, true);
        return !buffer.IsWriteFailed();
    }
    m_ownObjects.clear();
    uint32_t count = 0;
    buffer.Read(m_id).ReadShortString(m_name).Read(m_colour).Read(m_showSeconds).Read(count).Read(m_extra);
    if (version >= 1)
        buffer.Read(m_enabled);
    if (version >= 2)
        buffer.Read(m_style1).Read(m_style2).Read(m_secondColour);
    if (buffer.IsReadFailed() || count > buffer.GetRemaining() / kMinObjectBytes)
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        int32_t typeCode = 0;
        buffer.Read(typeCode);
        if (buffer.IsReadFailed())
            return false;
        std::unique_ptr<CDrawObject> object = CWorkspace::CreateObject(
            typeCode, CDrawObject::kTemplateOrigin, m_mainModule, m_fileClient, m_rmComm, m_window, m_pictureFolder);
        if (object == nullptr)
            break;  // an unknown type code ends this screen
        if (m_window != nullptr) {
            object->SetFrameBitmaps(&m_window->GetFrameBitmaps());
            object->CreateControls();
        }
        CDrawObject* placed = object.get();
        m_ownObjects.insert(m_ownObjects.begin(), std::move(object));
        if (!placed->Serialize(buffer, version, false))
            return false;
        // The column list is filled only after the table has read its own record.
        if (auto* table = dynamic_cast<CTable*>(placed))
            table->FillColumnList();
    }
    m_dragging = 0;
    return true;
}

void CResultScreen::Clear()
{
    m_ownObjects.clear();
    // The cursor may point at an object that was just destroyed.
    m_cursor = nullptr;
    m_extra = 0;
    m_enabled = 1;
    m_style1 = 1;
    m_style2 = 1;
    m_colour = 0xFF8000;
    m_secondColour = 0;
}

// Scales only the screen's own objects. The workspace's are shown by each of its screens and would
// be scaled once per screen.
void CResultScreen::Rescale(float sx, float sy)
{
    for (auto& object : m_ownObjects)
        object->ScalePosition(sx, sy);
}

void CResultScreen::SetFont(const LOGFONTW& font)
{
    for (auto& object : m_ownObjects)
        object->SetBaseFont(font);
    // Only the face and character set are taken over, so the page number keeps its height and
    // weight whatever size the objects get.
    m_font.lfFaceName = font.lfFaceName;
    m_font.lfCharSet = font.lfCharSet;
}

void CResultScreen::AddOwnObject(std::unique_ptr<CDrawObject> object)
{
    m_ownObjects.insert(m_ownObjects.begin(), std::move(object));
}

// Compares addresses without touching the object, so null or an object that is in neither list
// just gives null. The index is written only on success.
DrawObjectList* CResultScreen::ListOf(const CDrawObject* object, size_t& index) const
{
    for (DrawObjectList* list : {const_cast<DrawObjectList*>(&m_ownObjects), WorkspaceObjects()}) {
        if (list == nullptr)
            continue;
        for (size_t i = 0; i < list->size(); ++i)
            if ((*list)[i].get() == object) {
                index = i;
                return list;
            }
    }
    return nullptr;
}

// Ownership passes to the caller, and dropping the result destroys the object. Removing the object
// under the cursor ends the walk: the following Next returns null. A loop that removes objects
// should therefore call Next before it removes the previous one.
std::unique_ptr<CDrawObject> CResultScreen::RemoveObject(CDrawObject* object)
{
    size_t index = 0;
    DrawObjectList* list = ListOf(object, index);
    if (list == nullptr)
        return nullptr;
    if (m_cursor == object)
        m_cursor = nullptr;
    std::unique_ptr<CDrawObject> taken = std::move((*list)[index]);
    list->erase(list->begin() + static_cast<std::ptrdiff_t>(index));
    return taken;
}

void CResultScreen::BringToFront(CDrawObject* object)
{
    size_t index = 0;
    // Moves one entry to the head and keeps the order of the rest: index 2 of A, B, C, D gives C,
    // A, B, D.
    if (DrawObjectList* list = ListOf(object, index))
        std::rotate(list->begin(), list->begin() + static_cast<std::ptrdiff_t>(index),
                    list->begin() + static_cast<std::ptrdiff_t>(index) + 1);
}

void CResultScreen::SendToBack(CDrawObject* object)
{
    size_t index = 0;
    // The reverse move: index 1 of A, B, C, D gives A, C, D, B. The object stays in its own list,
    // so an own object still lies above all shared ones.
    if (DrawObjectList* list = ListOf(object, index))
        std::rotate(list->begin() + static_cast<std::ptrdiff_t>(index),
                    list->begin() + static_cast<std::ptrdiff_t>(index) + 1, list->end());
}

CDrawObject* CResultScreen::First()
{
    m_cursor = nullptr;
    if (!m_ownObjects.empty())
        m_cursor = m_ownObjects.front().get();
    else if (DrawObjectList* shared = WorkspaceObjects(); shared != nullptr && !shared->empty())
        m_cursor = shared->front().get();
    return m_cursor;
}

// Looks the cursor's place up afresh on each call, so the lists may be reordered between calls.
// After the last own object it goes on with the first shared one, and after the last of those it
// returns null. There is one cursor per screen, so two walks cannot be nested.
CDrawObject* CResultScreen::Next()
{
    size_t index = 0;
    DrawObjectList* list = m_cursor != nullptr ? ListOf(m_cursor, index) : nullptr;
    m_cursor = nullptr;
    if (list == nullptr)
        return nullptr;
    if (index + 1 < list->size()) {
        m_cursor = (*list)[index + 1].get();
    } else if (list == &m_ownObjects) {
        DrawObjectList* shared = WorkspaceObjects();
        if (shared != nullptr && !shared->empty())
            m_cursor = shared->front().get();
    }
    return m_cursor;
}

void CResultScreen::ComputeBands()
{
    if (m_workspace == nullptr)
        return;
    const PageSetup& setup = m_workspace->GetPageSetup();
    const QPoint origin = setup.GetPageOrigin();
    const QSize size = setup.GetPageSize();
    // For a portrait page of 800 by 1100 at origin 0,0 the header covers y 0 to 75 and the footer
    // starts at 1030 with height 70.
    m_headerBand = QRect(origin.x(), origin.y(), size.width(), 75);
    m_footerBand = QRect(origin.x(), origin.y() + size.height() - 70, size.width(), setup.IsLandscape() ? 75 : 70);
}

std::string CResultScreen::GetPageNumberText() const
{
    char text[256];
    std::snprintf(text, sizeof text, "%s %d/%d", TranslateKey("lgLabel_Page").c_str(), m_number,
                  m_workspace != nullptr ? m_workspace->GetScreenCount() : 1);
    return text;
}

void CResultScreen::Draw(CDC* dc)
{
    // The page setup may have changed since the last paint.
    ComputeBands();
    const bool printing = IsPrinting(dc);
    if (m_window != nullptr && m_window->IsPrintoutEditing() && !printing && dc->GetPainter() != nullptr) {
        QPainter* painter = dc->GetPainter();
        painter->save();
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(Qt::black, 1, Qt::DashLine));
        // A one-pixel outline in QPainter reaches one pixel past the given width and height, hence
        // the -1 to stay inside the band.
        painter->drawRect(m_headerBand.adjusted(0, 0, -1, -1));
        painter->drawRect(m_footerBand.adjusted(0, 0, -1, -1));
        painter->restore();
    }
    if (DrawObjectList* shared = WorkspaceObjects())
        for (auto it = shared->rbegin(); it != shared->rend(); ++it)
            (*it)->Draw(dc, m_dragging != 0, m_number);
    for (auto it = m_ownObjects.rbegin(); it != m_ownObjects.rend(); ++it)
        (*it)->Draw(dc, m_dragging != 0, m_number);
    // A single page gets no number.
    if (m_pageNumbersShown == 0 || m_workspace == nullptr || m_workspace->GetScreenCount() <= 1 || m_window == nullptr)
        return;
    const PageSetup& setup = m_workspace->GetPageSetup();
    const QPoint corner = setup.GetPageOrigin() + QPoint(setup.GetPageSize().width(), setup.GetPageSize().height());
    // A box of 100 by 20 in the bottom right corner of the page, converted to printer coordinates
    // only when printing.
    QRect box = MakeRect(corner.x() - 100, corner.y() - 20, corner.x(), corner.y());
    if (printing)
        box = m_window->ToPrinterRect(box);
    const std::string text = GetPageNumberText();
    dc->SetTextColor(RGB(0, 0, 0));
    CTLTextLayout& layout = m_window->GetTextLayout();
    layout.SetLayoutFlags(CTLTextLayout::kHeightFree);
    layout.SetHorzAlign(CTLTextLayout::kRight);
    layout.SetVertAlign(CTLTextLayout::kVCentre);
    if (layout.SetFont(m_font, -m_font.lfHeight) && layout.SetText(text.c_str()))
        layout.Draw(dc, box, 1.0);
}

}  // namespace ravelo
