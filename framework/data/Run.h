#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/data/BaseRun.h"
#include "framework/data/ModifyRange.h"
#include "framework/data/ModifyVector.h"
#include "framework/data/ObjectMessages.h"

namespace ravelo {

class CAnnouncementContainer;
class CBaseModule;
class CCompetitorContainer;
class CData;
class CMessage;
class CModifyAnnouncement;
class CModifyCompetitor;
class CModifyPassing;
class CPassingList;
class CTTBuffer;

// The run of a data store: it follows the data module's messages about the
// run, keeps its ranges, holds its competitors and announcements while
// somebody observes either (73 on the first observer, 74 after the last),
// loads its passings on request (112) until they are released (115), and
// commits the change sets of its passings, ranges, announcements and
// competitors. The hooks are empty here; a program's own run class fills
// them.
//
// Used only on the thread of the module that owns the data store.
class CRun : public CBaseRun {
public:
    CRun(CBaseModule* module, CData* data);
    // Deletes the containers and empties the passing list (the store hears
    // that the run's passings were cleared); sends nothing.
    ~CRun() override;

    // The rest of an add message (65) or of the full data set (3) after the
    // id: the passings subject takes the run id and the UTC bit, event and
    // track are looked up. For 65 the runs subject of the store hears
    // action 1 and the result is true.
    bool ReadAdded(CMessage& message);
    // Message 66: the run itself; the started and active bits take effect.
    void ReadModified(CMessage& message);
    // Replaces the ranges with a counted list; nobody is told.
    void ReadRanges(CTTBuffer& buffer);
    // Event and track looked up again by the event id.
    void ResolveOwners();
    // Every other message for the run, its id already read (ranges 67 to 69,
    // announcements 70 to 72, the subscription answer 73, passings 112 to
    // 114; any other type goes to the competitor container).
    void HandleMessage(CMessage& message);

    // Observers of either subject subscribe the run; an observer that comes
    // while its subject's container is held is told at once (action 0,
    // values -1 and 0x7FFFFFFF).
    void AddObserver(CCompetitorsObserver* observer) override;
    void RemoveObserver(CCompetitorsObserver* observer) override;
    void AddObserver(CAnnouncementsObserver* observer) override;
    void RemoveObserver(CAnnouncementsObserver* observer) override;
    using CPassingsSubject::AddObserver;
    using CPassingsSubject::RemoveObserver;
    using CRangesSubject::AddObserver;
    using CRangesSubject::RemoveObserver;
    using CResultsSubject::AddObserver;
    using CResultsSubject::RemoveObserver;

    // Change copies. Competitors and announcements: null (nothing) without
    // their container or for an id it does not hold. ModifyPassing: null for
    // a passing the list does not hold; ModifyRange: null for a range that
    // is not the run's.
    CModifyCompetitor* NewCompetitor();
    CModifyCompetitor* ModifyCompetitor(unsigned id);
    void DeleteCompetitor(unsigned id);
    CModifyAnnouncement* NewAnnouncement();
    CModifyAnnouncement* ModifyAnnouncement(unsigned id);
    void DeleteAnnouncement(unsigned id);
    CModifyPassing* NewPassing();
    CModifyPassing* ModifyPassing(unsigned id);
    CModifyRange* ModifyRange(CBaseRange* range);
    // A range added to the run at the commit (67).
    CModifyRange* NewRange();
    // Sends 69 at once for a range of the run; the range stays until the
    // data module's 69 comes back.
    void DeleteRange(CBaseRange* range);
    // Passings (113, 114, context 0), ranges (67, 68), announcements (70 to
    // 72) and competitors (98 to 100), the run id as owner.
    void Commit(int ctx1, int ctx2);

    // 112 unless already asked; an answer replaces the passings held.
    void RequestPassings();
    // Empties the passings and sends 115, when they were asked for or held.
    void ReleasePassings();
    bool ArePassingsLoaded() const { return m_passingsLoaded != 0; }
    bool ArePassingsRequested() const { return m_passingsRequested != 0; }

    // The passing list's walk (id order, the list's cursor) and lookups.
    CBasePassing* GetFirstPassing() override;
    CBasePassing* GetNextPassing() override;
    CBasePassing* GetPassing(unsigned id) override;
    int GetPassingCount() override;
    CPassingList& GetPassingList() { return *m_passingList; }

    CCompetitorContainer* GetCompetitors() const;
    CAnnouncementContainer* GetAnnouncements() const;

    // For the server's own run class: a container without a subscription
    // (the one held, or a new one), a message for it, its children as a
    // counted list in id order (count 0 without one), the commit of the
    // competitor change set alone, and the passings of one competitor (-1:
    // all) in id order.
    CCompetitorContainer* CreateCompetitorContainer();
    CAnnouncementContainer* CreateAnnouncementContainer();
    void HandleCompetitorMessage(CMessage& message);
    void HandleAnnouncementMessage(CMessage& message);
    void WriteCompetitors(CTTBuffer& buffer) const;
    void WriteAnnouncements(CTTBuffer& buffer) const;
    void CommitCompetitors(int ctx1, int ctx2);
    void CollectPassings(uint32_t competitorId, std::vector<CBasePassing*>& out) const;

    // The containers' calls: the hook, then the observers.
    void CompetitorsAdded(int ctx1, int ctx2) override;
    void CompetitorsModified(int ctx1, int ctx2) override;
    void CompetitorsDeleted(int ctx1, int ctx2) override;
    void AnnouncementsLoaded(int ctx1, int ctx2) override;
    void AnnouncementsAdded(int ctx1, int ctx2) override;
    void AnnouncementsModified(int ctx1, int ctx2) override;
    void AnnouncementsDeleted(int ctx1, int ctx2) override;

protected:
    virtual void OnAdded(int ctx1, int ctx2) {}
    virtual void OnBeforeModify() {}
    virtual void OnModified(int ctx1, int ctx2) {}
    virtual void OnRangeAdded(CBaseRange* range, int ctx1, int ctx2) {}
    virtual void OnRangeModified(CBaseRange* range, int ctx1, int ctx2) {}
    virtual void OnRangeDeleted(CBaseRange* range, int ctx1, int ctx2) {}
    virtual void OnAnnouncementsLoaded(int ctx1, int ctx2) {}
    virtual void OnAnnouncementsAdded(int ctx1, int ctx2) {}
    virtual void OnAnnouncementsModified(int ctx1, int ctx2) {}
    virtual void OnAnnouncementsDeleted(int ctx1, int ctx2) {}
    virtual void OnCompetitorsAdded(int ctx1, int ctx2) {}
    virtual void OnCompetitorsModified(int ctx1, int ctx2) {}
    virtual void OnCompetitorsDeleted(int ctx1, int ctx2) {}
    // Runs after every observer change of either subject.
    virtual void UpdateSubscription();

    CBaseModule* m_module;  // not owned
    CData* m_data;          // not owned

private:
    // The UTC bit, the event and its root event's track.
    void TakeRunFields();
    // Empties the list and tells the store and the passings' observers (action 3, no list); the
    // loaded flag is cleared.
    void ClearPassings();
    void OnPassingsAnswer(CMessage& message);
    void ReadRangeAdded(CMessage& message);
    void ReadRangeModified(CMessage& message);
    void ReadRangeDeleted(CMessage& message);
    void CommitRanges(int ctx1, int ctx2);

    std::unique_ptr<CPassingList> m_passingList;
    uint32_t m_passingsLoaded = 0;       // the list follows 113 and 114
    uint32_t m_passingsRequested = 0;    // 112 sent, its answer awaited
    bool m_passingPartsPending = false;  // a part came, the rest is asked for
    CModifyVector<CBaseRange, CModifyRange> m_rangeChanges;
    CDeferredDelete m_release;
};

}  // namespace ravelo
