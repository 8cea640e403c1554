/*
 * Draws status pictures by index from one shared set and works out which index fits a run or a
 * merge. The first DrawImage with a valid index fills the set from the resources; GetPicture and
 * IsLoaded only look at it and load nothing. Run indices fall in 0..8 and 18..26 and merge indices
 * in 15..17, so the two do not overlap.
 */
#include "console/widgets/RMCommImages.h"

#include "framework/data/BaseMerge.h"
#include "framework/data/BaseRun.h"
#include "framework/kernel/DebugPrint.h"

namespace ravelo {

const unsigned CRMCommImages::kResourceIds[kImageCount] = {
    18013, 18015, 18014, 18016, 18009, 18017, 18010, 18012, 18011, 18020, 18019,
    18021, 18018, 18022, 18023, 18024, 18025, 18026, 18027, 18029, 18028, 18030,
    18032, 18031, 18033, 18035, 18034, 18038, 18036, 18037, 18039, 18040, 18041,
};

CRMCommImages::SSet& CRMCommImages::Set()
{
    static SSet set;
    return set;
}

void CRMCommImages::DrawImage(CDC* dc, int x, int y, int index)
{
    if (index < 0 || index >= kImageCount) {
        DebugPrint("Error: request to show a non existent image!\r\n");
        return;
    }
    SSet& set = Set();
    if (!set.loaded) {
        // Pictures are appended in table order, so the place in the vector is the picture index.
        for (unsigned id : kResourceIds) {
            auto picture = std::make_unique<CZTLPng>();
            picture->LoadFromResource(id);
            set.pictures.push_back(std::move(picture));
        }
        set.loaded = true;
    }
    set.pictures[static_cast<size_t>(index)]->Draw(dc, x, y, -1, -1);
}

int CRMCommImages::GetRunImageIndex(const CBaseRun& run)
{
    // A running race (type 2) with named blocks gives 6 + 18 + 1 = 25.
    int index = run.GetType() == 1 ? 3 : run.GetType() == 2 ? 6 : 0;
    if (!run.GetNamedBlocks().empty())
        index += 18;
    if ((run.GetFlags() & CBaseRun::kFlagActive) != 0)
        index += 1;
    else if ((run.GetFlags() & CBaseRun::kFlagHasResults) != 0)
        index += 2;
    return index;
}

int CRMCommImages::GetMergeImageIndex(const CBaseMerge& merge)
{
    if (merge.m_option != 0 || (merge.m_flags & 2) != 0)
        return 16;
    return (merge.m_flags & 4) != 0 ? 17 : 15;
}

bool CRMCommImages::IsLoaded() { return Set().loaded; }

const CZTLPng* CRMCommImages::GetPicture(int index)
{
    const SSet& set = Set();
    if (!set.loaded || index < 0 || index >= kImageCount)
        return nullptr;
    return set.pictures[static_cast<size_t>(index)].get();
}

}  // namespace ravelo
