/*
 * Puts a page's window inside its container and passes the page's selections to the host. A page
 * is constructed without parent or host: CreatePage supplies the first, SetHost the second, and
 * until then NotifyHost and NotifyHostRun do nothing.
 */
#include "console/shell/FrameLibraryPage.h"

#include <QApplication>

#include "console/controls/ZTLMenu.h"
#include "console/shell/ConsoleWindow.h"

namespace ravelo {

IConsoleWindow*& ConsoleMainWindow()
{
    static IConsoleWindow* window = nullptr;
    return window;
}

CFrameLibraryPage::CFrameLibraryPage() : CZTLDialog(0, nullptr) {}

CFrameLibraryPage::~CFrameLibraryPage() = default;

bool CFrameLibraryPage::CreatePage(QWidget* container)
{
    // GetDialogId is pure virtual, so the constructor could not ask for it; the id is set here,
    // before Create runs.
    SetTemplateId(static_cast<unsigned>(GetDialogId()));
    // No border, no client edge: a child of the container.
    setParent(container, Qt::Widget);
    // A dialog's face, not the grey of the frame's class behind it.
    QPalette face = palette();
    face.setColor(QPalette::Window, QApplication::palette().color(QPalette::Window));
    setPalette(face);
    setAutoFillBackground(true);
    return Create();
}

void CFrameLibraryPage::SetHost(CBaseModule* module, CSelectionCallback* callback)
{
    m_pModule = module;
    m_pHost = callback;
    // Called last, so an override already finds the new module and callback in place.
    OnHostSet();
}

void CFrameLibraryPage::NotifyHost(CBaseEvent* event)
{
    if (m_pHost != nullptr)
        m_pHost->SelectEvent(event);
}

void CFrameLibraryPage::NotifyHostRun(CBaseRun* run)
{
    if (m_pHost != nullptr)
        m_pHost->SelectRun(run);
}

int CFrameLibraryPage::FindMenuItem(const CZTLMenu* menu, const std::string& text)
{
    if (menu == nullptr)
        return -1;
    // Only the menu's captions are cut, so a wanted text longer than 1023 characters never
    // matches.
    const QString wanted = QString::fromUtf8(text.c_str());
    for (int i = 0; i < menu->GetMenuItemCount(); ++i) {
        QString caption;
        // The platform read captions into 1024 characters.
        if (menu->GetItemText(static_cast<unsigned>(i), caption, MF_BYPOSITION) && caption.left(1023) == wanted)
            return i;
    }
    return -1;
}

}  // namespace ravelo
