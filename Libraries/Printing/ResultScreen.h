#pragma once
// One page of a print template in the preview and one screen of a screen show: it shows every
// object of the workspace and objects of its own, draws the header and footer bands while the
// printout is edited, its page number ("Page 2/3") and the objects in drawing order.
//
// Threads: the window thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QRect>

#include "Libraries/Printing/DrawObject.h"
#include "console/controls/LogFont.h"

namespace ravelo {

class CBaseModule;
class CWFComm;
class CWorkspace;

// Head = top-most object.
using DrawObjectList = std::vector<std::unique_ptr<CDrawObject>>;

class CResultScreen {
public:
    CResultScreen(CBaseModule* mainModule, CWFComm* fileClient, CRMComm* rmComm, CMainWnd* window);
    virtual ~CResultScreen();
    CResultScreen(const CResultScreen&) = delete;
    CResultScreen& operator=(const CResultScreen&) = delete;

    // The workspace whose objects, page setup and screen count the screen uses.
    void SetWorkspace(CWorkspace* workspace);
    // The record; a read that the stream does not hold whole fails (false).
    bool Serialize(CTTBuffer& buffer, uint32_t version, bool storing);
    void Clear();
    void Rescale(float sx, float sy);
    void SetFont(const LOGFONTW& font);
    void AddOwnObject(std::unique_ptr<CDrawObject> object);
    // Out of the own list, else out of the workspace's; null when in neither.
    std::unique_ptr<CDrawObject> RemoveObject(CDrawObject* object);
    void BringToFront(CDrawObject* object);
    void SendToBack(CDrawObject* object);
    CDrawObject* First();
    CDrawObject* Next();
    void Draw(CDC* dc);
    void ComputeBands();

    bool HasOwnObjects() const;
    const DrawObjectList& GetOwnObjects() const { return m_ownObjects; }
    const QRect& GetHeaderBand() const { return m_headerBand; }
    const QRect& GetFooterBand() const { return m_footerBand; }
    std::string GetPageNumberText() const;

    int32_t m_id = 0;
    std::string m_name;
    int32_t m_number = 0;
    int32_t m_showSeconds = 0;
    int32_t m_enabled = 1;
    LOGFONTW m_font;
    COLORREF m_colour = 0xFF8000;
    COLORREF m_secondColour = 0;
    int32_t m_style1 = 1;
    int32_t m_style2 = 1;
    int32_t m_extra = 0;
    int32_t m_sourceValues[4] = {-1, -1, -1, 0};
    int32_t m_dragging = 0;
    int32_t m_handleGrabbed = 0;
    int32_t m_handleUnderMouse = -1;
    std::string m_pictureFolder;
    int32_t m_pageNumbersShown = 1;

private:
    DrawObjectList* WorkspaceObjects() const;
    // The list that holds the object and its place; null when none does.
    DrawObjectList* ListOf(const CDrawObject* object, size_t& index) const;

    CBaseModule* m_mainModule;
    CWFComm* m_fileClient;
    CRMComm* m_rmComm;
    CMainWnd* m_window;
    CWorkspace* m_workspace = nullptr;
    DrawObjectList m_ownObjects;
    CDrawObject* m_cursor = nullptr;
    QRect m_headerBand;
    QRect m_footerBand;
};

}  // namespace ravelo
