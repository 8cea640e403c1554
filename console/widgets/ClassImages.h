#pragma once
// The class pictures of the console's lists and trees: the last eight 16 x 16 pictures of bitmap
// 10088, by class image index 0-7 (`CRMComm::GetClassImage`). GUI thread only.

class QIcon;

namespace ravelo {

class CImageList;

// False when the bitmap holds fewer than eight pictures; the list is then left empty.
bool LoadClassImages(CImageList& images);
// The class image `index` as an icon, the same picture when selected; a null icon outside the list.
QIcon ClassIcon(const CImageList& images, int index);

}  // namespace ravelo
