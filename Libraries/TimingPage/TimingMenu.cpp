/*
 * Appends text, picture and separator entries to a context menu, taking the pictures from one
 * image that is loaded on first use and then shared.
 */
#include "Libraries/TimingPage/TimingMenu.h"

#include <QImage>

#include "console/controls/ZTLMenu.h"
#include "console/resources/Resources.h"

namespace ravelo {

const QImage& TimingMenuPictures()
{
    static const QImage pictures = LoadResourceImage(EResourceKind::kBitmap, 14523);
    return pictures;
}

void AppendTimingMenuItem(CZTLMenu& menu, unsigned flags, unsigned command, const std::string& text, int picture)
{
    // If the image could not be loaded, the entry still appears, as plain text.
    if (picture >= 0 && !TimingMenuPictures().isNull())
        menu.AppendImageItem(flags, command, text.c_str(), &TimingMenuPictures(), picture);
    else
        menu.AppendItem(flags, command, text.c_str());
}

void AppendTimingMenuSeparator(CZTLMenu& menu) { menu.AppendItem(MF_SEPARATOR, 0, nullptr); }

}  // namespace ravelo
