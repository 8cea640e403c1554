#pragma once

#include "framework/data/BaseEvent.h"
#include "framework/data/ObjectMessages.h"

namespace ravelo {

class CBaseModule;
class CCompetitorContainer;
class CData;
class CMessage;
class CModifyCompetitor;
class CTTBuffer;

// The event of a data store: it follows the data module's messages about the
// event, holds the event's competitors while somebody observes them (51 on
// the first observer, 52 after the last) and commits their change set. The
// hooks are empty here; a program's own event class fills them.
//
// Used only on the thread of the module that owns the data store.
class Cevent : public CBaseEvent {
public:
    Cevent(CBaseModule* module, CData* data);
    // Deletes the competitor container; sends nothing.
    ~Cevent() override;

    // The rest of an add message (49) or of the full data set (3) after the
    // id; for 49 the events subject of the store hears action 1 and the
    // result is true.
    bool ReadAdded(CMessage& message);
    // Every other message for the event, its id already read: 50 the event
    // itself; 51 and 98 to 100 go to the competitor container, when held.
    void HandleMessage(CMessage& message);

    // The first observer subscribes; an observer that comes while the
    // competitors are held is told at once (action 0, values -1 and
    // 0x7FFFFFFF). After the last one the subscription ends.
    void AddObserver(CCompetitorsObserver* observer) override;
    void RemoveObserver(CCompetitorsObserver* observer) override;

    // Change copies on the competitor container; null (nothing) without one
    // or for an id it does not hold.
    CModifyCompetitor* NewCompetitor();
    CModifyCompetitor* ModifyCompetitor(unsigned id);
    void DeleteCompetitor(unsigned id);
    // Sends the competitor change set with the event id as owner.
    void Commit(int ctx1, int ctx2);

    CCompetitorContainer* GetCompetitors() const;

    // For the server's own event class: the container without a
    // subscription (the one held, or a new one), a message for it, its
    // competitors as a counted list in id order (count 0 without one) and
    // the commit of its change set alone.
    CCompetitorContainer* CreateCompetitorContainer();
    void HandleCompetitorMessage(CMessage& message);
    void WriteCompetitors(CTTBuffer& buffer) const;
    void CommitCompetitors(int ctx1, int ctx2);

    // The container's calls: the hook, then the observers (actions 1, 2, 3).
    void CompetitorsAdded(int ctx1, int ctx2) override;
    void CompetitorsModified(int ctx1, int ctx2) override;
    void CompetitorsDeleted(int ctx1, int ctx2) override;

protected:
    virtual void OnAdded(int ctx1, int ctx2) {}
    virtual void OnBeforeModify() {}
    virtual void OnModified(int ctx1, int ctx2) {}
    virtual void OnCompetitorsAdded(int ctx1, int ctx2) {}
    virtual void OnCompetitorsModified(int ctx1, int ctx2) {}
    virtual void OnCompetitorsDeleted(int ctx1, int ctx2) {}
    // Runs after every observer change.
    virtual void UpdateSubscription();

    CBaseModule* m_module;  // not owned
    CData* m_data;          // not owned

private:
    void ReadModified(CMessage& message);

    CDeferredDelete m_release;
};

}  // namespace ravelo
