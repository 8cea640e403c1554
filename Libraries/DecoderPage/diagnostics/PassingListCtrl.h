#pragma once
// The diagnostics page's list of a run's passings: a virtual list of the data store's passings
// (not owned) with flag names and cell colours, optionally limited to a set of transponders
// (flag passings always stay). Its pop-up menu deletes, undeletes, invalidates and validates the
// selected passings as one commit; the rows change when the store's notification arrives.
// GUI thread.

#include <cstdint>
#include <set>
#include <vector>

#include "Libraries/DecoderPage/diagnostics/DecoderLog.h"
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

    // Command 34004: the passings of a decoder message log, its decoders mapped to timelines by a
    // table file, into the running run; both files are chosen in open-file dialogs. What the log
    // gave (nothing without a running run or when a dialog was cancelled).
    SDecoderLogResult ImportDecoderLog();
    // Asks for the table file, starting in the data folder, and reads it into map; not opened
    // when the dialog was cancelled or the file could not be read (that is said).
    SDecoderLogResult ReadDecoderTimelineMap(DecoderTimelineMap& map);

    // The pop-up menu of a row, as the right click shows it, with the decoder-log import last (its
    // only entry beside no row).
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
    CBaseTrack* Track() const;
    // An existing file chosen with the filter, or empty.
    std::string ChooseLogFile(const char* filter, const std::string& folder);
    void SayNotOpened(const std::string& path);

    CRMComm* m_comm = nullptr;
    CRun* m_run = nullptr;
    // The event's track by id: a reload of the store deletes the track the list was given.
    static constexpr uint32_t kNoTrack = 0xFFFFFFFF;
    uint32_t m_trackId = kNoTrack;
    CImageList m_images;
    std::vector<CBasePassing*> m_rows;  // not owned: the data store's
    std::set<uint32_t> m_filter;        // empty: every passing
};

}  // namespace ravelo
