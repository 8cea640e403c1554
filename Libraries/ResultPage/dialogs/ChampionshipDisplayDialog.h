#pragma once
// The standings layout and the three footer lines of one championship, or of every championship
// of the list at once. The championships change in memory; the caller stores every one that
// GetChanged names, looking each up again by its id. The dialog's own championship is found again
// in the list at OK: one deleted meanwhile is not changed.
//
// Threads: the window thread only.

#include <cstdint>
#include <vector>

#include "console/controls/ZTLDialog.h"

namespace ravelo {

class CRMComm;

namespace Championship {
class CChampionship;
class CChampionshipList;
}  // namespace Championship

class CChampionshipDisplayDialog : public CZTLDialog {
public:
    static constexpr unsigned kTemplateId = 10099;
    static constexpr int kTitle = 10046;
    static constexpr int kSubtitle = 10041;
    static constexpr int kPicture = 10047;
    static constexpr int kLayout = 10057;
    static constexpr int kFooters[3] = {10042, 10043, 10044};
    static constexpr int kApplyToAll = 10039;
    static constexpr int kFooterLimit = 100;

    explicit CChampionshipDisplayDialog(QWidget* parent = nullptr);

    void SetContext(CRMComm* comm, Championship::CChampionshipList* list, Championship::CChampionship* championship);
    // After OK: the entity ids of the championships given the new layout and footers, in the
    // list's order (the dialog's own one's id also when the list does not hold it).
    const std::vector<int32_t>& GetChanged() const { return m_changed; }

    bool OnInitDialog() override;
    void OnOK() override;

private:
    CRMComm* m_pComm = nullptr;
    Championship::CChampionshipList* m_pList = nullptr;
    // Read before the loop; at OK the list's own is found again by id (a change from the server
    // may delete it meanwhile), one the list does not hold is the caller's.
    Championship::CChampionship* m_pChampionship = nullptr;
    int32_t m_listedId = -1;
    bool m_listed = false;
    std::vector<int32_t> m_changed;
};

// The layout word of each view mode, in value order, as both dialogs list them.
extern const char* const kChampionshipLayoutKeys[3];

}  // namespace ravelo
