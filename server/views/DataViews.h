#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/data/Subjects.h"
#include "server/views/BaseView.h"
#include "server/views/BaseViewRow.h"
#include "server/views/ObjectViewRow.h"

namespace ravelo {

class CBaseEvent;
class CBaseMerge;
class CBaseRun;
class CBaseTrack;
class CBaseTxTranslation;

// One track: id, name, venue, length, miles, decimals, photocell separation and time-out, the
// has-order value, whether an active root event is on it, then the track fields.
class CTrackViewRow : public CObjectViewRow<CBaseTrack> {
public:
    explicit CTrackViewRow(CBaseTrack& track);
    void FillCells(CBaseDataCommInterface& data) override;
    bool m_active = false;
};

// One event: id, track, parent, names, date, sport, then the event fields.
class CEventViewRow : public CObjectViewRow<CBaseEvent> {
public:
    CEventViewRow(CBaseEvent& event, const CParameters& viewParameters);
    void FillCells(CBaseDataCommInterface& data) override;
};

// One run: id, event, name, state bits, type, limits, date, preamble, the names of its event and
// the event's ancestors, then the run fields.
class CRunViewRow : public CObjectViewRow<CBaseRun> {
public:
    CRunViewRow(CBaseRun& run, const CParameters& viewParameters);
    void FillCells(CBaseDataCommInterface& data) override;
};

// One merge: id, track, name.
class CMergeViewRow : public CObjectViewRow<CBaseMerge> {
public:
    explicit CMergeViewRow(CBaseMerge& merge);
    void FillCells(CBaseDataCommInterface& data) override;
};

// One transponder translation: its text, the number and the number's display text.
class CTxTranslationViewRow : public CObjectViewRow<CBaseTxTranslation> {
public:
    explicit CTxTranslationViewRow(CBaseTxTranslation& translation);
    void FillCells(CBaseDataCommInterface& data) override;
};

// The data views list the stored setup objects, one row per object under the object's id.
// Templates ("Def@ult ... Properties") and objects flagged deleted are left out when the view is
// built; later an added object adds its row (0x8025), a change refreshes it (0x8026) and a removal
// sends it once more (0x8027) before it goes. A reload of the whole kind (action 0) lists the
// store's objects anew and sends them all (0x8024).
//
// Thread: the result manager's module thread only; no locks.

// "lgView_Tracks", filter "TrackID". A track's row is marked while an active root event is on it.
class CTrackView : public CBaseView, public CTracksObserver, public CEventsObserver {
public:
    using CBaseView::CBaseView;
    bool Build() override;
    void Update(int action, CBaseTrack* track, int value1, int value2) override;
    void Update(int action, CBaseEvent* event, int value1, int value2) override;

private:
    void AddStoredRows();
    uint32_t m_filter = 0xFFFFFFFF;
};

// "lgView_Events", filters "EventID" (that event and, unless "OnlyEventRoot", its children).
class CEventView : public CBaseView, public CEventsObserver {
public:
    using CBaseView::CBaseView;
    bool Build() override;
    void Update(int action, CBaseEvent* event, int value1, int value2) override;

private:
    bool IsListed(const CBaseEvent& event) const;
    void AddStoredRows();
    uint32_t m_filter = 0xFFFFFFFF;
    int m_onlyRoot = 0;
};

// "lgView_Runs", filter "UniqueID" at the build only: runs added later are listed whatever their id.
class CRunView : public CBaseView, public CRunsObserver {
public:
    using CBaseView::CBaseView;
    bool Build() override;
    void Update(int action, CBaseRun* run, int value1, int value2) override;

private:
    void AddStoredRows();
    uint32_t m_filter = 0xFFFFFFFF;
};

// "lgView_Merges", filter "UniqueID" at the build only, as the run view.
class CMergeView : public CBaseView, public CMergesObserver {
public:
    using CBaseView::CBaseView;
    bool Build() override;
    void Update(int action, CBaseMerge* merge, int value1, int value2) override;

private:
    void AddStoredRows();
    uint32_t m_filter = 0xFFFFFFFF;
};

// "lgView_TxTranslations": every transponder translation, row id = the transponder value.
class CTxTranslationView : public CBaseView, public CTxTranslationsObserver {
public:
    using CBaseView::CBaseView;
    bool Build() override;
    void Update(int action, CBaseTxTranslation* translation, int value1, int value2) override;

private:
    void AddStoredRows();
};

// One string cell per custom field of the kind, in field order: the object's value at that index,
// empty beyond its values.
void WriteFieldValueCells(CBaseViewRow& row, CBaseDataCommInterface& data, unsigned kind,
                          const std::vector<std::string>& values);

}  // namespace ravelo
