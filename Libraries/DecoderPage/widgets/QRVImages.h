#pragma once
// The one table of decoder pictures every decoder widget draws from: 42 PNG resources, loaded on
// the first Draw, chosen by decoder type and active state, with small state overlays.
// GUI thread.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace ravelo {

class CDC;
class CZTLPng;

class CQRVImages {
public:
    static constexpr int kImageCount = 42;
    static constexpr std::array<unsigned, kImageCount> kResourceIds = {
        16508, 16509, 16510, 16511, 16512, 16513, 16514, 16515, 16516, 16517, 16518, 16520, 16521, 16522,
        16524, 16523, 16525, 16526, 16527, 16528, 16529, 16532, 16531, 16530, 16533, 16602, 16604, 16608,
        16616, 16606, 16507, 16626, 16623, 16619, 16629, 16540, 16607, 16609, 16611, 16655, 16617, 16658};

    CQRVImages();
    ~CQRVImages();
    CQRVImages(const CQRVImages&) = delete;
    CQRVImages& operator=(const CQRVImages&) = delete;

    // The shared table of the process.
    static CQRVImages& Shared();

    // Image index at (x, y), at its own size for scale 1, else scaled; with an overlay state of 1
    // to 4 the overlay 6 + state on top, 27 for 5 and more. An index of 42 or more only logs.
    void Draw(CDC* dc, int x, int y, int index, int overlay, double scale);
    // The index by the low byte of the decoder type and the active state.
    static int GetImageIndex(uint32_t type, bool active);
    static unsigned GetImageResourceId(uint32_t type, bool active);

    bool IsLoaded() const { return m_loaded; }
    // How often the pictures were loaded (once at most).
    int GetLoadCount() const { return m_loadCount; }

private:
    void Load();
    void DrawOne(CDC* dc, int x, int y, int index, double scale);

    std::vector<std::unique_ptr<CZTLPng>> m_images;
    bool m_loaded = false;
    int m_loadCount = 0;
};

}  // namespace ravelo
