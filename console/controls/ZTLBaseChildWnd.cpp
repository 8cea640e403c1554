/*
 * Gives a module's window its grey look, icon and caption, and keeps its position and show state
 * in the profile. Create sets the window up and adds it to the area, if there is one. The move and
 * resize handlers then feed KeepNormalRect, which remembers the last geometry outside the
 * maximised, minimised and full-screen states. SavePlacement writes what GetWindowPlacement
 * reports, and LoadPlacement hands the stored values to SetWindowPlacement. The section has to be
 * set before loading or saving, or both work on "Undefined".
 */
#include "console/controls/ZTLBaseChildWnd.h"

#include <QMdiArea>

#include "console/controls/Profile.h"
#include "console/resources/Resources.h"

namespace ravelo {

CZTLBaseChildWnd::CZTLBaseChildWnd() { PreCreateWindow(); }

CZTLBaseChildWnd::~CZTLBaseChildWnd() = default;

void CZTLBaseChildWnd::PreCreateWindow()
{
    setWindowFlags(Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint);
    setWindowTitle(QStringLiteral("Unknown module"));
}

bool CZTLBaseChildWnd::Create(const std::string& title, const QRect& rect, QMdiArea* parentFrame)
{
    setCursor(Qt::ArrowCursor);
    setAutoFillBackground(true);
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor(128, 128, 128));
    setPalette(grey);
    QImage icon = LoadResourceImage(EResourceKind::kIcon, 100);
    if (icon.isNull())
        icon = LoadResourceImage(EResourceKind::kIcon, 101);
    if (!icon.isNull())
        setWindowIcon(QIcon(QPixmap::fromImage(icon)));
    setWindowTitle(QString::fromStdString(title));
    // Adding comes before setGeometry because the area takes the window over as its child and may
    // place it; the requested rectangle then has the last word.
    if (parentFrame != nullptr)
        parentFrame->addSubWindow(this);
    if (rect.isValid() && !rect.isEmpty())
        setGeometry(rect);
    // A hidden window gets its move and resize events only when it is shown, so the rectangle is
    // recorded here by hand.
    KeepNormalRect();
    return true;
}

void CZTLBaseChildWnd::KeepNormalRect()
{
    if (!(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)))
        m_normalRect = geometry();
}

void CZTLBaseChildWnd::moveEvent(QMoveEvent* event)
{
    QMdiSubWindow::moveEvent(event);
    KeepNormalRect();
}

void CZTLBaseChildWnd::resizeEvent(QResizeEvent* event)
{
    QMdiSubWindow::resizeEvent(event);
    KeepNormalRect();
}

SWindowPlacement CZTLBaseChildWnd::GetWindowPlacement() const
{
    SWindowPlacement placement;
    // Minimised is tested first because Qt can hold both state bits at once; a hidden window
    // counts as SW_HIDE only when neither bit is set.
    if (windowState() & Qt::WindowMinimized)
        placement.showCmd = SW_SHOWMINIMIZED;
    else if (windowState() & Qt::WindowMaximized)
        placement.showCmd = SW_SHOWMAXIMIZED;
    else if (isHidden())
        placement.showCmd = SW_HIDE;
    placement.normalPosition = m_normalRect.isValid() ? m_normalRect : geometry();
    return placement;
}

void CZTLBaseChildWnd::SetWindowPlacement(const SWindowPlacement& placement)
{
    // Order matters: restore first, so that the rectangle lands on the normal state, and apply the
    // show command last, so that it starts from that rectangle.
    showNormal();
    if (placement.normalPosition.isValid())
        setGeometry(placement.normalPosition);
    m_normalRect = placement.normalPosition;
    ApplyShowCmd(placement.showCmd);
}

void CZTLBaseChildWnd::ApplyShowCmd(int showCmd)
{
    switch (showCmd) {
    case SW_HIDE:
        hide();
        break;
    case SW_SHOWMINIMIZED:
        showMinimized();
        break;
    case SW_SHOWMAXIMIZED:
        showMaximized();
        break;
    default:
        showNormal();
        break;
    }
}

int CZTLBaseChildWnd::LoadPlacement()
{
    CProfile& profile = AppProfile();
    const std::string& s = m_strSection;
    SWindowPlacement placement;
    // -1 doubles as the mark for a missing entry, so a stored "Flags" of -1 also counts as no
    // placement.
    placement.flags = profile.GetProfileInt(s, "Flags", -1);
    if (placement.flags == -1)
        return -1;
    placement.showCmd = profile.GetProfileInt(s, "ShowCmd", 0);
    placement.minPosition = {profile.GetProfileInt(s, "MinPosition_x", 0),
                             profile.GetProfileInt(s, "MinPosition_y", 0)};
    placement.maxPosition = {profile.GetProfileInt(s, "MaxPosition_x", 0),
                             profile.GetProfileInt(s, "MaxPosition_y", 0)};
    const int top = profile.GetProfileInt(s, "NormalPosition_top", 0);
    const int bottom = profile.GetProfileInt(s, "NormalPosition_bottom", 0);
    const int left = profile.GetProfileInt(s, "NormalPosition_left", 0);
    const int right = profile.GetProfileInt(s, "NormalPosition_right", 0);
    // Right and bottom are stored one past the last pixel: left 10 and right 310 give width 300,
    // while QRect::right() would say 309. If the edges are missing they read 0 and give an invalid
    // rectangle, which SetWindowPlacement does not apply as geometry.
    placement.normalPosition = QRect(QPoint(left, top), QSize(right - left, bottom - top));
    SetWindowPlacement(placement);
    return 0;
}

void CZTLBaseChildWnd::SavePlacement()
{
    const SWindowPlacement p = GetWindowPlacement();
    CProfile& profile = AppProfile();
    const std::string& s = m_strSection;
    profile.WriteProfileInt(s, "Flags", p.flags);
    profile.WriteProfileInt(s, "ShowCmd", p.showCmd);
    profile.WriteProfileInt(s, "MinPosition_x", p.minPosition.x());
    profile.WriteProfileInt(s, "MinPosition_y", p.minPosition.y());
    profile.WriteProfileInt(s, "MaxPosition_x", p.maxPosition.x());
    profile.WriteProfileInt(s, "MaxPosition_y", p.maxPosition.y());
    profile.WriteProfileInt(s, "NormalPosition_top", p.normalPosition.top());
    profile.WriteProfileInt(s, "NormalPosition_bottom", p.normalPosition.top() + p.normalPosition.height());
    profile.WriteProfileInt(s, "NormalPosition_left", p.normalPosition.left());
    profile.WriteProfileInt(s, "NormalPosition_right", p.normalPosition.left() + p.normalPosition.width());
}

void CZTLBaseChildWnd::ActivateFrame(int showCmd)
{
    // LoadPlacement has already shown the window as stored, so the command is read back from its
    // state; the caller's showCmd counts only when nothing was stored.
    if (LoadPlacement() != -1)
        showCmd = GetWindowPlacement().showCmd;
    ApplyShowCmd(showCmd);
    if (QMdiArea* area = mdiArea())
        area->setActiveSubWindow(this);
    else
        activateWindow();
}

}  // namespace ravelo
