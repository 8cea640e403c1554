#pragma once
// The console's one set of 33 status pictures of runs, merges, competitors and devices (PNG
// resources 18009 to 18041), loaded on the first draw, and the rules that turn a run's or a
// merge's state into a picture index.
//
// Thread: the GUI thread only.
#include <memory>
#include <vector>

#include "console/controls/ZTLPng.h"

namespace ravelo {

class CBaseMerge;
class CBaseRun;
class CDC;

class CRMCommImages {
public:
    static constexpr int kImageCount = 33;
    // The resource of each picture, by index.
    static const unsigned kResourceIds[kImageCount];

    // Index 33 or more: one diagnostic line and nothing drawn (nothing loaded either).
    static void DrawImage(CDC* dc, int x, int y, int index);
    // 0, 3 or 6 by type (practice and unknown types, qualifying, race), 18 more with the run's
    // keyed blocks, 1 more while running, else 2 more when stopped.
    static int GetRunImageIndex(const CBaseRun& run);
    // 16 when running (or its option word is set), 17 when stopped, else 15.
    static int GetMergeImageIndex(const CBaseMerge& merge);
    static bool IsLoaded();
    // The loaded picture; null before the first draw or beyond the set.
    static const CZTLPng* GetPicture(int index);

private:
    struct SSet {
        std::vector<std::unique_ptr<CZTLPng>> pictures;
        bool loaded = false;
    };
    static SSet& Set();
};

}  // namespace ravelo
