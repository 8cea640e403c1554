/*
 * Cuts the class pictures out of a wider bitmap strip and turns single ones into icons.
 */
#include "console/widgets/ClassImages.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>

#include "console/controls/Colors.h"
#include "console/controls/ImageList.h"
#include "console/resources/Resources.h"

namespace ravelo {

bool LoadClassImages(CImageList& images)
{
    constexpr int kClassPictures = 8;
    const QImage strip = LoadResourceImage(EResourceKind::kBitmap, 10088);
    // A null image has width 0 and ends here too.
    if (strip.width() < kClassPictures * 16)
        return false;
    // Counted from the right edge: a strip 192 wide is copied from x = 64.
    return images.Create(strip.copy(strip.width() - kClassPictures * 16, 0, kClassPictures * 16, strip.height()), 16,
                         RGB(255, 0, 255));
}

QIcon ClassIcon(const CImageList& images, int index)
{
    if (index < 0 || index >= images.GetImageCount())
        return QIcon();
    return QIcon(QPixmap::fromImage(images.GetImage(index)));
}

}  // namespace ravelo
