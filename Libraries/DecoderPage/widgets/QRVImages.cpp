/*
 * Turns a decoder type into a picture index and paints that picture, with an optional overlay, on
 * a device context. Draw checks the index and fills the table before DrawOne, which indexes it
 * unchecked. GetImageIndex needs no loaded picture.
 */
#include "Libraries/DecoderPage/widgets/QRVImages.h"

#include "console/controls/DC.h"
#include "console/controls/ZTLPng.h"
#include "framework/kernel/DebugPrint.h"

namespace ravelo {

CQRVImages::CQRVImages() = default;
CQRVImages::~CQRVImages() = default;

CQRVImages& CQRVImages::Shared()
{
    static CQRVImages images;
    return images;
}

int CQRVImages::GetImageIndex(uint32_t type, bool active)
{
    // Higher bits are dropped: 0x117 is handled as 23 and gives 25 when active, 6 when not.
    // Results must stay below kImageCount, as GetImageResourceId indexes with them unchecked.
    switch (type & 0xFF) {
    case 1:
    case 2:
    case 3:
    case 5:
    case 8:
    case 9:
        return active ? 1 : 2;
    case 4:
    case 6:
        return active ? 3 : 4;
    case 23:
        return active ? 25 : 6;
    case 32:
        return 0;
    case 38:
        return active ? 37 : 38;
    case 240:
        return 29;
    default:
        return active ? 5 : 6;
    }
}

unsigned CQRVImages::GetImageResourceId(uint32_t type, bool active)
{
    return kResourceIds[static_cast<size_t>(GetImageIndex(type, active))];
}

void CQRVImages::Load()
{
    m_images.clear();
    for (unsigned id : kResourceIds) {
        auto png = std::make_unique<CZTLPng>();
        png->LoadFromResource(id);  // a missing one stays empty
        // Pushed even when empty, so that position n keeps matching entry n of kResourceIds.
        m_images.push_back(std::move(png));
    }
    m_loaded = true;
    ++m_loadCount;
}

void CQRVImages::DrawOne(CDC* dc, int x, int y, int index, double scale)
{
    CZTLPng& png = *m_images[static_cast<size_t>(index)];
    if (png.IsEmpty())
        return;
    if (scale == 1.0)
        png.Draw(dc, x, y);
    else
        png.Draw(dc, x, y, static_cast<int>(png.m_nWidth * scale), static_cast<int>(png.m_nHeight * scale));
}

void CQRVImages::Draw(CDC* dc, int x, int y, int index, int overlay, double scale)
{
    if (index < 0 || index >= kImageCount) {
        DebugPrint("Error: request to show a non existent image!\r\n");
        return;
    }
    if (!m_loaded)
        Load();
    DrawOne(dc, x, y, index, scale);
    // Drawn second to lie over the picture, at the same corner and scale: overlay 3 takes image 9.
    if (overlay > 0)
        DrawOne(dc, x, y, overlay >= 5 ? 27 : 6 + overlay, scale);
}

}  // namespace ravelo
