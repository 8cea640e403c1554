#pragma once
// The diagnostics page's list of a run's passings: a virtual list of the data store's passings
// (not owned) with flag names and cell colours, optionally limited to a set of transponders
// (flag passings always stay). Its pop-up menu deletes, undeletes, invalidates and validates the
// selected passings as one commit; the rows change when the store's notification arrives.
// GUI thread.

#include <cstdint>
#include <set>
#include <vector>

#include "console/controls/ImageList.h"
#include "console/controls/ZTLListCtrl.h"
#include "framework/kernel/ObjectVector.h"

namespace ravelo {

class CBaseEvent;
class CBasePassing;
class CBaseTrack;
class CRMComm;
class CRun;
class CZTLMenu;

class CPassingListCtrl : public CZTLListCtrl {
public:
    explicit CPassingListCtrl(QWidget* parent = nullptr);
    ~CPassingListCtrl() override;

    void Init(CRMComm* comm);
    void SetEventTrack(CBaseEvent* event);
    // A different run clears the filter. Without a run: every passing of the data store.
    void SetRun(CRun* run);
    void SetTransponderFilter(const std::vector<uint32_t>& transponders);
    // Newly added passings, unfiltered; the list follows them only when it showed its end.
    void AppendPassings(CObjectVector<CBasePassing>* added);
    void Clear();
    void OnCommand(unsigned command);

    // The pop-up menu of a row, as the right click shows it.
    void BuildContextMenu(CZTLMenu& menu, int row) const;

    CRun* GetRun() const { return m_run; }
    const std::vector<CBasePassing*>& GetRows() const { return m_rows; }
    const std::set<uint32_t>& GetFilter() const { return m_filter; }

    int GetDispInfo(LVITEMW* item) const override;
    int OnCustomDrawSubItem(NMLVCUSTOMDRAW* draw) const override;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    const CBasePassing* RowPassing(int row) const;

    CRMComm* m_comm = nullptr;
    CRun* m_run = nullptr;
    CBaseTrack* m_track = nullptr;
    CImageList m_images;
    std::vector<CBasePassing*> m_rows;  // not owned: the data store's
    std::set<uint32_t> m_filter;        // empty: every passing
};

}  // namespace ravelo
