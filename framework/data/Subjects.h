/*
 * Links subjects and observers in typed pairs and carries change messages from one to the other.
 * Two templates hold the whole mechanism: CSubjectCore keeps the observer list and walks it,
 * CObserverCore keeps the opposite list, and each befriends the other so that one call can change
 * both. The concrete classes only fix the types of a pair and the arguments of its message. They
 * form two families: plain pairs link directly, while the later ones go through a virtual
 * AddObserver and RemoveObserver. Walks in progress hang in a chain on the subject, which every
 * removal and the subject's destruction consult.
 */
#pragma once

// Subject/observer pairs of the data model: one pair per kind of change.
//
// A subject keeps its observers in attachment order, an observer keeps the
// subjects it is attached to; attaching and detaching update both lists, and
// the destruction of either side detaches it from the other. Everything here
// is single-threaded: both sides live on the thread of the module that owns
// them.
//
// Notifications are safe against changes made from inside an observer's
// Update: an observer that detaches itself or another observer, attaches a
// new one, starts a nested notification or even destroys the subject does not
// make the walk skip anyone or step past the list. Every observer that is
// attached when the walk starts and still attached when its turn comes is
// called exactly once.
//
// Action codes: 0 everything reloaded, 1 added, 2 modified, 3 deleted.

#include <cstdint>
#include <string>

#include "framework/kernel/ObjectVector.h"

namespace ravelo {

// Only pointers to these types appear below, so declarations are enough and this header pulls in
// none of their definitions. Code that looks inside an announced item has to include the header of
// that type itself.
class CBaseTrack;
class CBaseEvent;
class CBaseRun;
class CBaseMerge;
class CBasePassing;
class CBaseTxTranslation;
class CBaseChampionship;
class CBaseNotification;
class CBaseTimeline;
class CBaseSection;
class CBaseTrackRecord;
class CBaseRange;

// Place of one running notification. A removal from the observer list moves
// every running walk so that the observer behind the removed one is next.
struct CNotifyWalk {
    // Index of the observer to call next, already one past the observer being called. With A, B, C
    // in the list and B being called it is 2; if B or A is removed now, C moves to index 1 and
    // next follows it down to 1.
    int next = 0;
    // Set by the subject's destruction. From then on the walk may use only this record, which
    // lives on the stack of Walk and so outlives the subject.
    bool subjectGone = false;
    // The walk that was already running when this one began, null for the outermost.
    CNotifyWalk* outer = nullptr;
};

// Declared ahead because CSubjectCore names this template in its link functions and in its friend
// declaration.
template <class TSubject, class TObserver>
class CObserverCore;

// Subject side of a pair: the observer list and the safe walk over it.
template <class TSubject, class TObserver>
class CSubjectCore {
public:
    int GetObserverCount() const { return m_observers.GetCount(); }
    // Find yields a position, so 0 is a hit; only a negative result means that the observer is not
    // attached.
    bool HasObserver(TObserver* observer) const { return m_observers.Find(observer) >= 0; }
    // The observer at a position in attachment order, null past the end.
    TObserver* GetObserverAt(int index)
    {
        // The negative case must be caught before the cast, which would turn -1 into the largest
        // unsigned value.
        return index < 0 ? nullptr : m_observers.GetAt(static_cast<unsigned>(index));
    }

protected:
    CSubjectCore() = default;
    // A copy of an entity is a new subject: nobody observes it yet.
    CSubjectCore(const CSubjectCore&) {}
    // The target keeps its own observers and takes none from the source. Assigning new contents to
    // an entity therefore leaves those who watch it attached, and it does not notify them.
    CSubjectCore& operator=(const CSubjectCore&) { return *this; }
    // Unlinks nothing by itself. The destructor of each subject class has to run
    // DetachAllObservers, or the observers would keep a pointer to a dead subject. Being protected
    // and not virtual, it also prevents deletion through a pointer to the core.
    ~CSubjectCore() = default;

    // Both lists, each only when not yet there.
    void LinkBoth(TSubject* self, TObserver* observer)
    {
        // Checked here because the last line reaches into the observer; a null observer leaves
        // both lists as they were.
        if (observer == nullptr)
            return;
        // Attaching twice keeps the one entry, so a single detach undoes any number of attaches.
        // An observer that is new joins behind the others, where a walk still in progress will
        // reach it too.
        m_observers.Add(observer, true);
        observer->CObserverCore<TSubject, TObserver>::m_subjects.Add(self, true);
    }

    void UnlinkBoth(TSubject* self, TObserver* observer)
    {
        if (observer == nullptr)
            return;
        // Goes through EraseObserver and not straight to the list, because walks in progress have
        // to be corrected along with the removal. Removing the entry alone would make them skip
        // the observer that moved into the gap.
        EraseObserver(observer);
        observer->CObserverCore<TSubject, TObserver>::m_subjects.Remove(self);
    }

    // Calls call(observer) for every observer in list order. Returns false
    // when the subject was destroyed during the walk; the caller must then not
    // touch the subject any more.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
// The walk record is unlinked by the guard (or abandoned with the subject).
#pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif
    // The record is hooked into m_walks before the first call, so that EraseObserver and
    // DetachAllObservers can reach it from inside a call. The count and the observer are read
    // afresh at every step, since any call may change the list.
    template <class F>
    bool Walk(F&& call)
    {
        CNotifyWalk walk;
        // Nested notifications stack up: the new record points to the one that was innermost and
        // takes its place as head of the chain.
        walk.outer = m_walks;
        m_walks = &walk;
        // Unhooks the record on every way out, including an exception thrown by an observer.
        // Otherwise m_walks would point into a stack frame that no longer exists, and the next
        // removal would write there.
        struct Guard {
            CSubjectCore* owner;
            CNotifyWalk* walk;
            ~Guard()
            {
                // After the subject's destruction owner points to freed memory, and the chain was
                // already dropped there, so nothing is left to unhook.
                if (!walk->subjectGone)
                    owner->PopWalk(walk);
            }
        } guard{this, &walk};
        // The flag has to be tested first: once the subject is gone, even asking m_observers for
        // its count would touch destroyed memory.
        while (!walk.subjectGone && walk.next < m_observers.GetCount()) {
            TObserver* observer = m_observers.GetAt(static_cast<unsigned>(walk.next));
            m_cursor = walk.next;
            // Must come before the call. If A at index 0 detaches itself, EraseObserver sees 0 < 1
            // and sets next back to 0, where B now stands. With the step after the call, 0 < 0
            // would fail, next would then become 1 and B would be missed.
            ++walk.next;
            if (observer != nullptr)
                call(observer);
        }
        // Reads the local record only, so the answer is valid even when this object no longer
        // exists.
        return !walk.subjectGone;
    }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

    // Destructor walk: each observer in list order loses this subject from
    // its list and hears SubjectGone; the observers are not deleted.
    void DetachAllObservers(TSubject* self)
    {
        // All nested walks are marked, not just the innermost, because each of them returns into
        // its own loop on this subject once the calls unwind.
        for (CNotifyWalk* walk = m_walks; walk != nullptr; walk = walk->outer)
            walk->subjectGone = true;
        // The marked walks will not come back to unhook themselves, so the chain is dropped here.
        // Removals triggered from SubjectGone below then find no walk to correct.
        m_walks = nullptr;
        // Takes the front entry until none is left, without an index, because SubjectGone may
        // destroy or detach further observers and so shorten the list meanwhile.
        while (m_observers.GetCount() > 0) {
            TObserver* observer = m_observers.GetAt(0);
            // Removed before SubjectGone is called, so that an observer which detaches or deletes
            // itself there finds itself already off the list. RemoveObserver is not called, so an
            // override that releases data after the last observer does not run on this path.
            m_observers.Remove(observer);
            if (observer == nullptr)
                continue;
            observer->CObserverCore<TSubject, TObserver>::m_subjects.Remove(self);
            // Both sides are unlinked by now. The observer may use the pointer to recognise the
            // subject, but must not attach to it again: that would refill the list and keep this
            // loop going. It may delete itself, since it is not used afterwards.
            observer->SubjectGone(self);
        }
        m_observers.Clear();
        m_cursor = -1;
    }

    // Its order is the order of notification. Uniqueness matters for removal as well:
    // EraseObserver looks up one position and corrects the walks for that one only.
    CObjectVector<TObserver> m_observers;  // not owned, no duplicates
    int m_cursor = -1;                     // observer being notified

private:
    void EraseObserver(TObserver* observer)
    {
        // The position has to be taken before the removal, since afterwards nothing tells which
        // walks were already past it.
        const int index = m_observers.Find(observer);
        if (index < 0)
            return;
        m_observers.Remove(observer);
        for (CNotifyWalk* walk = m_walks; walk != nullptr; walk = walk->outer) {
            // Walks that have passed the removed position step back by one; the others need no
            // change. With A, B, C, an outer walk at next 2 and a nested one at next 1, removing B
            // (index 1) gives 1 and 1: both call C next. Removing C changes neither, and C is
            // simply not reached.
            if (index < walk->next)
                --walk->next;
        }
    }

    void PopWalk(CNotifyWalk* walk)
    {
        // Walks end in reverse order of their start; unlink this one wherever
        // it stands so that an exception cannot leave a dangling record.
        CNotifyWalk** link = &m_walks;
        // Follows the addresses of the links and not the records, so that unhooking the head,
        // which changes m_walks itself, needs no case of its own. A record that is not in the
        // chain leaves everything unchanged.
        while (*link != nullptr && *link != walk)
            link = &(*link)->outer;
        if (*link == walk)
            *link = walk->outer;
    }

    // Innermost walk in progress, null when no notification is running. The records belong to the
    // stack frames of Walk. Copying a subject does not copy this, so a copy made during a
    // notification starts without walks.
    CNotifyWalk* m_walks = nullptr;

    // The observer side calls the private EraseObserver when it is destroyed.
    friend class CObserverCore<TSubject, TObserver>;
};

// Observer side of a pair: the list of subjects it is attached to.
template <class TSubject, class TObserver>
class CObserverCore {
public:
    int GetSubjectCount() const { return m_subjects.GetCount(); }
    bool IsAttachedTo(TSubject* subject) const { return m_subjects.Find(subject) >= 0; }

protected:
    CObserverCore() = default;
    // A copied observer is attached to nothing. Copying the list would name subjects that do not
    // know the copy, and they would not clear it when they go; whoever copies an observer has to
    // attach it anew.
    CObserverCore(const CObserverCore&) {}
    // Keeps the attachments of the target, which the subjects still have in their lists; taking
    // over those of the source would break the match between the two sides.
    CObserverCore& operator=(const CObserverCore&) { return *this; }
    // As on the subject side, no unlinking happens here: the destructor of the observer class has
    // to run UnlinkAllSubjects or DetachAllSubjects, or subjects would go on calling a dead
    // object.
    ~CObserverCore() = default;

    // Destructor walk for the pairs with plain add and remove.
    void UnlinkAllSubjects(TObserver* self)
    {
        // An observer may be destroyed from inside its own Update: EraseObserver corrects the walk
        // that is calling it, and Walk does not use the observer after the call.
        while (m_subjects.GetCount() > 0) {
            TSubject* subject = m_subjects.GetAt(0);
            // Already off this side, so the subject has only its own list left to change;
            // EraseObserver does not touch m_subjects.
            m_subjects.Remove(subject);
            if (subject != nullptr)
                subject->CSubjectCore<TSubject, TObserver>::EraseObserver(self);
        }
        m_subjects.Clear();
        m_cursor = -1;
    }

    // Destructor walk for the pairs whose subject may override
    // RemoveObserver: the override runs for every subject.
    void DetachAllSubjects(TObserver* self)
    {
        while (m_subjects.GetCount() > 0) {
            TSubject* subject = m_subjects.GetAt(0);
            // Taken out before the override runs, so the loop advances even if the override does
            // not pass the call on to the base version. When it does, UnlinkBoth still clears the
            // subject's side through EraseObserver.
            m_subjects.Remove(subject);
            // The observer is already inside its destructor here, so an override of RemoveObserver
            // must not call its Update: the derived part is gone, and in some pairs Update is pure
            // at this level.
            if (subject != nullptr)
                subject->RemoveObserver(self);
        }
        m_subjects.Clear();
        m_cursor = -1;
    }

    // Mirror of the subject's list: a subject stands here exactly while this observer stands in
    // its list, except for the moments inside the link and unlink functions.
    CObjectVector<TSubject> m_subjects;  // not owned, no duplicates
    int m_cursor = -1;

    friend class CSubjectCore<TSubject, TObserver>;
};

// ---------------------------------------------------------------------------
// Pairs with plain add and remove, linked by LinkObserver / UnlinkObserver.

class CTracksObserver;
// Passes itself and its observer type to the core, so the lists hold typed pointers and a tracks
// observer cannot be attached to another kind of subject. The other pairs are built the same way.
class CTracksSubject : public CSubjectCore<CTracksSubject, CTracksObserver> {
public:
    CTracksSubject() = default;
    CTracksSubject(const CTracksSubject&) = default;
    CTracksSubject& operator=(const CTracksSubject&) = default;
    // Runs after the destructor of a derived owner, so the owner's own members are already
    // destroyed when the observers learn of the end.
    virtual ~CTracksSubject();
    // An owner that derives from several subject classes inherits one such method from each; calls
    // on the owner itself must then name the base class or go through LinkObserver.
    void AddObserver(CTracksObserver* observer) { LinkBoth(this, observer); }
    void RemoveObserver(CTracksObserver* observer) { UnlinkBoth(this, observer); }
    void Notify(int action, CBaseTrack* track, int value1, int value2);
};
class CTracksObserver : public CObserverCore<CTracksSubject, CTracksObserver> {
public:
    CTracksObserver() = default;
    CTracksObserver(const CTracksObserver&) = default;
    CTracksObserver& operator=(const CTracksObserver&) = default;
    // The base destructor runs last. An observer whose own destructor can set off a notification
    // should detach before that, because Update would otherwise reach an object that is already
    // partly destroyed.
    virtual ~CTracksObserver();
    // No subject is passed, so an observer attached to several of these subjects cannot tell from
    // the arguments which one is speaking.
    virtual void Update(int action, CBaseTrack* track, int value1, int value2) = 0;
    // The subject type in the signature keeps these methods apart when one class observes several
    // kinds, so each can be overridden on its own. Needed only by observers that hold a pointer to
    // the subject and must clear it.
    virtual void SubjectGone(CTracksSubject* subject) {}
};

class CEventsObserver;
class CEventsSubject : public CSubjectCore<CEventsSubject, CEventsObserver> {
public:
    CEventsSubject() = default;
    CEventsSubject(const CEventsSubject&) = default;
    CEventsSubject& operator=(const CEventsSubject&) = default;
    virtual ~CEventsSubject();
    void AddObserver(CEventsObserver* observer) { LinkBoth(this, observer); }
    void RemoveObserver(CEventsObserver* observer) { UnlinkBoth(this, observer); }
    void Notify(int action, CBaseEvent* event, int value1, int value2);
};
// One object may derive from several observer classes; each brings its own subject list, and
// attaching or detaching for one kind leaves the others alone.
class CEventsObserver : public CObserverCore<CEventsSubject, CEventsObserver> {
public:
    CEventsObserver() = default;
    CEventsObserver(const CEventsObserver&) = default;
    CEventsObserver& operator=(const CEventsObserver&) = default;
    virtual ~CEventsObserver();
    virtual void Update(int action, CBaseEvent* event, int value1, int value2) = 0;
    virtual void SubjectGone(CEventsSubject* subject) {}
};

class CRunsObserver;
class CRunsSubject : public CSubjectCore<CRunsSubject, CRunsObserver> {
public:
    CRunsSubject() = default;
    CRunsSubject(const CRunsSubject&) = default;
    CRunsSubject& operator=(const CRunsSubject&) = default;
    virtual ~CRunsSubject();
    void AddObserver(CRunsObserver* observer) { LinkBoth(this, observer); }
    // Not virtual in this family, and the destruction of an observer does not come through here
    // but goes straight to EraseObserver. Work to be done for the last observer therefore belongs
    // in a pair of the second family.
    void RemoveObserver(CRunsObserver* observer) { UnlinkBoth(this, observer); }
    void Notify(int action, CBaseRun* run, int value1, int value2);
};
class CRunsObserver : public CObserverCore<CRunsSubject, CRunsObserver> {
public:
    CRunsObserver() = default;
    CRunsObserver(const CRunsObserver&) = default;
    CRunsObserver& operator=(const CRunsObserver&) = default;
    virtual ~CRunsObserver();
    virtual void Update(int action, CBaseRun* run, int value1, int value2) = 0;
    virtual void SubjectGone(CRunsSubject* subject) {}
};

class CMergesObserver;
class CMergesSubject : public CSubjectCore<CMergesSubject, CMergesObserver> {
public:
    CMergesSubject() = default;
    CMergesSubject(const CMergesSubject&) = default;
    CMergesSubject& operator=(const CMergesSubject&) = default;
    virtual ~CMergesSubject();
    void AddObserver(CMergesObserver* observer) { LinkBoth(this, observer); }
    void RemoveObserver(CMergesObserver* observer) { UnlinkBoth(this, observer); }
    void Notify(int action, CBaseMerge* merge, int value1, int value2);
};
class CMergesObserver : public CObserverCore<CMergesSubject, CMergesObserver> {
public:
    CMergesObserver() = default;
    CMergesObserver(const CMergesObserver&) = default;
    CMergesObserver& operator=(const CMergesObserver&) = default;
    virtual ~CMergesObserver();
    // Pure, so a concrete observer that gets the signature wrong stays abstract and fails to
    // compile when it is created.
    virtual void Update(int action, CBaseMerge* merge, int value1, int value2) = 0;
    virtual void SubjectGone(CMergesSubject* subject) {}
};

class CTxTranslationsObserver;
class CTxTranslationsSubject : public CSubjectCore<CTxTranslationsSubject, CTxTranslationsObserver> {
public:
    CTxTranslationsSubject() = default;
    CTxTranslationsSubject(const CTxTranslationsSubject&) = default;
    CTxTranslationsSubject& operator=(const CTxTranslationsSubject&) = default;
    virtual ~CTxTranslationsSubject();
    void AddObserver(CTxTranslationsObserver* observer) { LinkBoth(this, observer); }
    void RemoveObserver(CTxTranslationsObserver* observer) { UnlinkBoth(this, observer); }
    void Notify(int action, CBaseTxTranslation* translation, int value1, int value2);
};
class CTxTranslationsObserver : public CObserverCore<CTxTranslationsSubject, CTxTranslationsObserver> {
public:
    CTxTranslationsObserver() = default;
    CTxTranslationsObserver(const CTxTranslationsObserver&) = default;
    CTxTranslationsObserver& operator=(const CTxTranslationsObserver&) = default;
    virtual ~CTxTranslationsObserver();
    virtual void Update(int action, CBaseTxTranslation* translation, int value1, int value2) = 0;
    virtual void SubjectGone(CTxTranslationsSubject* subject) {}
};

class CChampionshipsObserver;
class CChampionshipsSubject : public CSubjectCore<CChampionshipsSubject, CChampionshipsObserver> {
public:
    CChampionshipsSubject() = default;
    CChampionshipsSubject(const CChampionshipsSubject&) = default;
    CChampionshipsSubject& operator=(const CChampionshipsSubject&) = default;
    virtual ~CChampionshipsSubject();
    void AddObserver(CChampionshipsObserver* observer) { LinkBoth(this, observer); }
    void RemoveObserver(CChampionshipsObserver* observer) { UnlinkBoth(this, observer); }
    void Notify(int action, CBaseChampionship* championship, int value1, int value2);
};
class CChampionshipsObserver : public CObserverCore<CChampionshipsSubject, CChampionshipsObserver> {
public:
    CChampionshipsObserver() = default;
    CChampionshipsObserver(const CChampionshipsObserver&) = default;
    CChampionshipsObserver& operator=(const CChampionshipsObserver&) = default;
    virtual ~CChampionshipsObserver();
    virtual void Update(int action, CBaseChampionship* championship, int value1, int value2) = 0;
    virtual void SubjectGone(CChampionshipsSubject* subject) {}
};

class CSettingObserver;
class CSettingSubject : public CSubjectCore<CSettingSubject, CSettingObserver> {
public:
    CSettingSubject() = default;
    CSettingSubject(const CSettingSubject&) = default;
    CSettingSubject& operator=(const CSettingSubject&) = default;
    virtual ~CSettingSubject();
    void AddObserver(CSettingObserver* observer) { LinkBoth(this, observer); }
    void RemoveObserver(CSettingObserver* observer) { UnlinkBoth(this, observer); }
    // With action 0 the key is empty.
    void Notify(int action, const std::string& key, int value1, int value2);
};
class CSettingObserver : public CObserverCore<CSettingSubject, CSettingObserver> {
public:
    CSettingObserver() = default;
    CSettingObserver(const CSettingObserver&) = default;
    CSettingObserver& operator=(const CSettingObserver&) = default;
    virtual ~CSettingObserver();
    virtual void Update(int action, const std::string& key, int value1, int value2) = 0;
    virtual void SubjectGone(CSettingSubject* subject) {}
};

class CTimerObserver;
class CTimerSubject : public CSubjectCore<CTimerSubject, CTimerObserver> {
public:
    CTimerSubject() = default;
    CTimerSubject(const CTimerSubject&) = default;
    CTimerSubject& operator=(const CTimerSubject&) = default;
    virtual ~CTimerSubject();
    void AddObserver(CTimerObserver* observer) { LinkBoth(this, observer); }
    void RemoveObserver(CTimerObserver* observer) { UnlinkBoth(this, observer); }
    // One timer tick; observers get only the subject.
    void Notify();
};
class CTimerObserver : public CObserverCore<CTimerSubject, CTimerObserver> {
public:
    CTimerObserver() = default;
    CTimerObserver(const CTimerObserver&) = default;
    CTimerObserver& operator=(const CTimerObserver&) = default;
    virtual ~CTimerObserver();
    // The one Update of the plain pairs without an action code. The subject is its only argument,
    // so an observer of several timers tells them apart by comparing pointers.
    virtual void Update(CTimerSubject* subject) = 0;
    virtual void SubjectGone(CTimerSubject* subject) {}
};

class CTimelinesObserver;
class CTimelinesSubject : public CSubjectCore<CTimelinesSubject, CTimelinesObserver> {
public:
    CTimelinesSubject() = default;
    CTimelinesSubject(const CTimelinesSubject&) = default;
    CTimelinesSubject& operator=(const CTimelinesSubject&) = default;
    virtual ~CTimelinesSubject();
    void AddObserver(CTimelinesObserver* observer) { LinkBoth(this, observer); }
    void RemoveObserver(CTimelinesObserver* observer) { UnlinkBoth(this, observer); }
    void Notify(int action, CBaseTimeline* timeline, int value1, int value2);
};
class CTimelinesObserver : public CObserverCore<CTimelinesSubject, CTimelinesObserver> {
public:
    CTimelinesObserver() = default;
    CTimelinesObserver(const CTimelinesObserver&) = default;
    CTimelinesObserver& operator=(const CTimelinesObserver&) = default;
    virtual ~CTimelinesObserver();
    // Unlike most plain pairs this one also hands over the subject, so that one observer can
    // follow several sources and know which of them the timeline belongs to.
    virtual void Update(int action, CBaseTimeline* timeline, int value1, int value2, CTimelinesSubject* subject) = 0;
    virtual void SubjectGone(CTimelinesSubject* subject) {}
};

class CSectionsObserver;
class CSectionsSubject : public CSubjectCore<CSectionsSubject, CSectionsObserver> {
public:
    CSectionsSubject() = default;
    CSectionsSubject(const CSectionsSubject&) = default;
    CSectionsSubject& operator=(const CSectionsSubject&) = default;
    virtual ~CSectionsSubject();
    void AddObserver(CSectionsObserver* observer) { LinkBoth(this, observer); }
    void RemoveObserver(CSectionsObserver* observer) { UnlinkBoth(this, observer); }
    void Notify(int action, CBaseSection* section, int value1, int value2);
};
class CSectionsObserver : public CObserverCore<CSectionsSubject, CSectionsObserver> {
public:
    CSectionsObserver() = default;
    CSectionsObserver(const CSectionsObserver&) = default;
    CSectionsObserver& operator=(const CSectionsObserver&) = default;
    virtual ~CSectionsObserver();
    // The subject comes last here too; an override without it would be a different function and
    // leave the observer abstract.
    virtual void Update(int action, CBaseSection* section, int value1, int value2, CSectionsSubject* subject) = 0;
    virtual void SubjectGone(CSectionsSubject* subject) {}
};

class CTrackRecordsObserver;
class CTrackRecordsSubject : public CSubjectCore<CTrackRecordsSubject, CTrackRecordsObserver> {
public:
    CTrackRecordsSubject() = default;
    CTrackRecordsSubject(const CTrackRecordsSubject&) = default;
    CTrackRecordsSubject& operator=(const CTrackRecordsSubject&) = default;
    virtual ~CTrackRecordsSubject();
    void AddObserver(CTrackRecordsObserver* observer) { LinkBoth(this, observer); }
    void RemoveObserver(CTrackRecordsObserver* observer) { UnlinkBoth(this, observer); }
    void Notify(int action, CBaseTrackRecord* record, int value1, int value2);
};
class CTrackRecordsObserver : public CObserverCore<CTrackRecordsSubject, CTrackRecordsObserver> {
public:
    CTrackRecordsObserver() = default;
    CTrackRecordsObserver(const CTrackRecordsObserver&) = default;
    CTrackRecordsObserver& operator=(const CTrackRecordsObserver&) = default;
    virtual ~CTrackRecordsObserver();
    virtual void Update(int action, CBaseTrackRecord* record, int value1, int value2) = 0;
    virtual void SubjectGone(CTrackRecordsSubject* subject) {}
};

// Passings of one run (owner id = the run id) or of the data store (-1).
class CPassingsObserver;
class CPassingsSubject : public CSubjectCore<CPassingsSubject, CPassingsObserver> {
public:
    // Any nonzero useUtc is stored as 1, so 4 and 1 give equal fields. The constructor is
    // explicit, so that a plain number is not silently taken for a subject.
    explicit CPassingsSubject(int32_t ownerId = -1, uint32_t useUtc = 0)
        : m_ownerId(ownerId), m_useUtc(useUtc ? 1u : 0u)
    {
    }
    // Copies the owner id and the UTC flag but no observers, because the core leaves its list out.
    // Assignment likewise changes both values under the observers that are already attached,
    // without telling them.
    CPassingsSubject(const CPassingsSubject&) = default;
    CPassingsSubject& operator=(const CPassingsSubject&) = default;
    virtual ~CPassingsSubject();
    void AddObserver(CPassingsObserver* observer) { LinkBoth(this, observer); }
    void RemoveObserver(CPassingsObserver* observer) { UnlinkBoth(this, observer); }
    // The list is not handed over; it is null with action 0, and with action 3 when the owner
    // emptied its whole list (the passings are freed already).
    virtual void Notify(int action, CObjectVector<CBasePassing>* passings, int value1, int value2);

    int32_t GetOwnerId() const { return m_ownerId; }
    // Only stores the id; observers are not notified, so a caller that changes it for an observed
    // subject has to announce the change itself.
    void SetOwnerId(int32_t ownerId) { m_ownerId = ownerId; }
    // Whether the time of day of the announced passings comes from UTC.
    bool GetUseUtc() const { return m_useUtc != 0; }
    // Keeps the field at 0 or 1 as the constructor does, and sends no notification either.
    void SetUseUtc(bool useUtc) { m_useUtc = useUtc ? 1u : 0u; }

protected:
    int32_t m_ownerId = -1;
    uint32_t m_useUtc = 0;
};
class CPassingsObserver : public CObserverCore<CPassingsSubject, CPassingsObserver> {
public:
    CPassingsObserver() = default;
    CPassingsObserver(const CPassingsObserver&) = default;
    CPassingsObserver& operator=(const CPassingsObserver&) = default;
    virtual ~CPassingsObserver();
    // Check the list for null before using it, also with action 3. It stays with the sender, so an
    // observer must neither delete it nor hold on to it after the call.
    virtual void Update(int action, CObjectVector<CBasePassing>* passings, int value1, int value2) = 0;
    virtual void SubjectGone(CPassingsSubject* subject) {}
};

// Links both ways, each side only when not yet linked; a null side is ignored.
void LinkObserver(CTracksObserver* observer, CTracksSubject* subject);
// One overload per pair, chosen by the types of both arguments. A class that observes both events
// and runs can pass itself as it is, since the subject decides. If both sides derive from several
// matching classes the call is ambiguous and one argument needs a cast.
void LinkObserver(CEventsObserver* observer, CEventsSubject* subject);
void LinkObserver(CRunsObserver* observer, CRunsSubject* subject);
void LinkObserver(CMergesObserver* observer, CMergesSubject* subject);
void LinkObserver(CTxTranslationsObserver* observer, CTxTranslationsSubject* subject);
void LinkObserver(CChampionshipsObserver* observer, CChampionshipsSubject* subject);
void LinkObserver(CSettingObserver* observer, CSettingSubject* subject);
void LinkObserver(CTimerObserver* observer, CTimerSubject* subject);
void LinkObserver(CTimelinesObserver* observer, CTimelinesSubject* subject);
void LinkObserver(CSectionsObserver* observer, CSectionsSubject* subject);
void LinkObserver(CTrackRecordsObserver* observer, CTrackRecordsSubject* subject);
void LinkObserver(CPassingsObserver* observer, CPassingsSubject* subject);

// Removes each from the other's list; a null subject is ignored.
void UnlinkObserver(CTracksObserver* observer, CTracksSubject* subject);
// May be called from inside Update, for the calling observer or for another one; one whose turn
// has not come yet is then no longer called in that walk.
void UnlinkObserver(CEventsObserver* observer, CEventsSubject* subject);
void UnlinkObserver(CRunsObserver* observer, CRunsSubject* subject);
void UnlinkObserver(CMergesObserver* observer, CMergesSubject* subject);
void UnlinkObserver(CTxTranslationsObserver* observer, CTxTranslationsSubject* subject);
void UnlinkObserver(CChampionshipsObserver* observer, CChampionshipsSubject* subject);
void UnlinkObserver(CSettingObserver* observer, CSettingSubject* subject);
void UnlinkObserver(CTimerObserver* observer, CTimerSubject* subject);
void UnlinkObserver(CTimelinesObserver* observer, CTimelinesSubject* subject);
void UnlinkObserver(CSectionsObserver* observer, CSectionsSubject* subject);
void UnlinkObserver(CTrackRecordsObserver* observer, CTrackRecordsSubject* subject);
void UnlinkObserver(CPassingsObserver* observer, CPassingsSubject* subject);

// ---------------------------------------------------------------------------
// Pairs whose subject may override AddObserver / RemoveObserver, so that an
// owner can load its data for the first observer and release it after the
// last one. Observers attach with AttachSubject and detach with
// DetachSubject; both run the owner's override.

class CCompetitorsObserver;
// An override of AddObserver sees the first observer by a count of 0 before calling the base
// version and 1 after it. Comparing both counts matters, because a null or already attached
// observer also runs the override but leaves the count unchanged.
class CCompetitorsSubject : public CSubjectCore<CCompetitorsSubject, CCompetitorsObserver> {
public:
    CCompetitorsSubject() = default;
    CCompetitorsSubject(const CCompetitorsSubject&) = default;
    CCompetitorsSubject& operator=(const CCompetitorsSubject&) = default;
    virtual ~CCompetitorsSubject();
    virtual void AddObserver(CCompetitorsObserver* observer) { LinkBoth(this, observer); }
    // An override has to call this version, or the subject keeps a pointer to an observer that has
    // left. The last one is gone when the count falls from 1 to 0 across that call; a count of 0
    // alone also holds for an observer that was never attached.
    virtual void RemoveObserver(CCompetitorsObserver* observer) { UnlinkBoth(this, observer); }
    void Notify(int action, int value1, int value2);
};
class CCompetitorsObserver : public CObserverCore<CCompetitorsSubject, CCompetitorsObserver> {
public:
    CCompetitorsObserver() = default;
    CCompetitorsObserver(const CCompetitorsObserver&) = default;
    CCompetitorsObserver& operator=(const CCompetitorsObserver&) = default;
    virtual ~CCompetitorsObserver();
    // Has an empty body, so an observer may ignore the message. The price is that a mistyped
    // signature compiles and is never called; mark overrides with override. No competitor is
    // passed, only the subject to ask.
    virtual void Update(int action, CCompetitorsSubject* subject, int value1, int value2) {}
    virtual void SubjectGone(CCompetitorsSubject* subject) {}
    void AttachSubject(CCompetitorsSubject* subject);
    void DetachSubject(CCompetitorsSubject* subject);
};

class CNotificationsObserver;
class CNotificationsSubject : public CSubjectCore<CNotificationsSubject, CNotificationsObserver> {
public:
    CNotificationsSubject() = default;
    CNotificationsSubject(const CNotificationsSubject&) = default;
    CNotificationsSubject& operator=(const CNotificationsSubject&) = default;
    virtual ~CNotificationsSubject();
    virtual void AddObserver(CNotificationsObserver* observer) { LinkBoth(this, observer); }
    virtual void RemoveObserver(CNotificationsObserver* observer) { UnlinkBoth(this, observer); }
    void Notify(int action, CBaseNotification* notification, int value1, int value2);
};
class CNotificationsObserver : public CObserverCore<CNotificationsSubject, CNotificationsObserver> {
public:
    CNotificationsObserver() = default;
    CNotificationsObserver(const CNotificationsObserver&) = default;
    CNotificationsObserver& operator=(const CNotificationsObserver&) = default;
    virtual ~CNotificationsObserver();
    // Pure, unlike the Update of the other pairs in this family: whoever observes notifications
    // has to handle them.
    virtual void Update(int action, CBaseNotification* notification, int value1, int value2) = 0;
    virtual void SubjectGone(CNotificationsSubject* subject) {}
    // Use this rather than the link functions of the core, which would bypass the owner's override
    // and leave its data unloaded.
    void AttachSubject(CNotificationsSubject* subject);
    void DetachSubject(CNotificationsSubject* subject);
};

class CMergeRowsObserver;
class CMergeRowsSubject : public CSubjectCore<CMergeRowsSubject, CMergeRowsObserver> {
public:
    CMergeRowsSubject() = default;
    CMergeRowsSubject(const CMergeRowsSubject&) = default;
    CMergeRowsSubject& operator=(const CMergeRowsSubject&) = default;
    virtual ~CMergeRowsSubject();
    virtual void AddObserver(CMergeRowsObserver* observer) { LinkBoth(this, observer); }
    virtual void RemoveObserver(CMergeRowsObserver* observer) { UnlinkBoth(this, observer); }
    void Notify(int action, int value1, int value2);
};
class CMergeRowsObserver : public CObserverCore<CMergeRowsSubject, CMergeRowsObserver> {
public:
    CMergeRowsObserver() = default;
    CMergeRowsObserver(const CMergeRowsObserver&) = default;
    CMergeRowsObserver& operator=(const CMergeRowsObserver&) = default;
    virtual ~CMergeRowsObserver();
    // The subject type is what sets this Update apart from the one for competitors, so a class
    // that observes both can override each separately.
    virtual void Update(int action, CMergeRowsSubject* subject, int value1, int value2) {}
    virtual void SubjectGone(CMergeRowsSubject* subject) {}
    void AttachSubject(CMergeRowsSubject* subject);
    void DetachSubject(CMergeRowsSubject* subject);
};

class CRangesObserver;
class CRangesSubject : public CSubjectCore<CRangesSubject, CRangesObserver> {
public:
    CRangesSubject() = default;
    CRangesSubject(const CRangesSubject&) = default;
    CRangesSubject& operator=(const CRangesSubject&) = default;
    virtual ~CRangesSubject();
    virtual void AddObserver(CRangesObserver* observer) { LinkBoth(this, observer); }
    virtual void RemoveObserver(CRangesObserver* observer) { UnlinkBoth(this, observer); }
    void Notify(int action, CBaseRange* range, int value1, int value2);
};
class CRangesObserver : public CObserverCore<CRangesSubject, CRangesObserver> {
public:
    CRangesObserver() = default;
    CRangesObserver(const CRangesObserver&) = default;
    CRangesObserver& operator=(const CRangesObserver&) = default;
    virtual ~CRangesObserver();
    // Gets the range but not the subject, so an observer of several range subjects cannot see from
    // the arguments who sent the message.
    virtual void Update(int action, CBaseRange* range, int value1, int value2) {}
    virtual void SubjectGone(CRangesSubject* subject) {}
    void AttachSubject(CRangesSubject* subject);
    void DetachSubject(CRangesSubject* subject);
};

class CAnnouncementsObserver;
class CAnnouncementsSubject : public CSubjectCore<CAnnouncementsSubject, CAnnouncementsObserver> {
public:
    CAnnouncementsSubject() = default;
    CAnnouncementsSubject(const CAnnouncementsSubject&) = default;
    CAnnouncementsSubject& operator=(const CAnnouncementsSubject&) = default;
    virtual ~CAnnouncementsSubject();
    virtual void AddObserver(CAnnouncementsObserver* observer) { LinkBoth(this, observer); }
    virtual void RemoveObserver(CAnnouncementsObserver* observer) { UnlinkBoth(this, observer); }
    void Notify(int action, int value1, int value2);
};
class CAnnouncementsObserver : public CObserverCore<CAnnouncementsSubject, CAnnouncementsObserver> {
public:
    CAnnouncementsObserver() = default;
    CAnnouncementsObserver(const CAnnouncementsObserver&) = default;
    CAnnouncementsObserver& operator=(const CAnnouncementsObserver&) = default;
    virtual ~CAnnouncementsObserver();
    virtual void Update(int action, CAnnouncementsSubject* subject, int value1, int value2) {}
    virtual void SubjectGone(CAnnouncementsSubject* subject) {}
    void AttachSubject(CAnnouncementsSubject* subject);
    void DetachSubject(CAnnouncementsSubject* subject);
};

// The results of a run, announced by its result table in the server.
class CResultsObserver;
// Four kinds of change share this one observer list, so an observer attaches once and then
// overrides only the messages it needs. The order of calls is the same for all four.
class CResultsSubject : public CSubjectCore<CResultsSubject, CResultsObserver> {
public:
    CResultsSubject() = default;
    CResultsSubject(const CResultsSubject&) = default;
    CResultsSubject& operator=(const CResultsSubject&) = default;
    virtual ~CResultsSubject();
    virtual void AddObserver(CResultsObserver* observer) { LinkBoth(this, observer); }
    virtual void RemoveObserver(CResultsObserver* observer) { UnlinkBoth(this, observer); }
    // An observer may store what it derives here under the serial from GetResultsWalk and let
    // others reuse it while the serial is the same. Nothing should be stored under 0, which stands
    // for no walk at all and not for one state of the data.
    void NotifyResultsChanged(int action, int value1, int value2);
    // The walk of NotifyResultsChanged in progress on this thread, 0 outside any: each walk has
    // a serial of its own, and a walk goes on under a new one after a walk nested in it, so that
    // what its observers make from the same serial saw the same results and data.
    static uint64_t GetResultsWalk();
    void NotifyLapsChanged(int action, int value1, int value2);
    void NotifyUnrelatedChanged(int action, int value1, int value2);
    void NotifyResultsSettingsChanged(int action, int value1, int value2);
};
class CResultsObserver : public CObserverCore<CResultsSubject, CResultsObserver> {
public:
    CResultsObserver() = default;
    CResultsObserver(const CResultsObserver&) = default;
    CResultsObserver& operator=(const CResultsObserver&) = default;
    virtual ~CResultsObserver();
    // All four handlers have empty bodies and equal parameter lists, so only the name separates
    // them. An observer that handles just one of them gets no hint from the compiler about the
    // rest.
    virtual void OnResultsChanged(int action, CResultsSubject* subject, int value1, int value2) {}
    virtual void OnLapsChanged(int action, CResultsSubject* subject, int value1, int value2) {}
    virtual void OnUnrelatedChanged(int action, CResultsSubject* subject, int value1, int value2) {}
    virtual void OnResultsSettingsChanged(int action, CResultsSubject* subject, int value1, int value2) {}
    virtual void SubjectGone(CResultsSubject* subject) {}
    void AttachSubject(CResultsSubject* subject);
    // Detaching ends all four messages at once; there is no way to give up just one of them.
    void DetachSubject(CResultsSubject* subject);
};

// The practice table of the server.
class CPracticeObserver;
class CPracticeSubject : public CSubjectCore<CPracticeSubject, CPracticeObserver> {
public:
    CPracticeSubject() = default;
    CPracticeSubject(const CPracticeSubject&) = default;
    CPracticeSubject& operator=(const CPracticeSubject&) = default;
    virtual ~CPracticeSubject();
    virtual void AddObserver(CPracticeObserver* observer) { LinkBoth(this, observer); }
    // Also reached from the destruction of an observer by way of DetachAllSubjects, so an override
    // that releases data runs even if the observer did not detach itself.
    virtual void RemoveObserver(CPracticeObserver* observer) { UnlinkBoth(this, observer); }
    void Notify(int action, int value1, int value2);
};
class CPracticeObserver : public CObserverCore<CPracticeSubject, CPracticeObserver> {
public:
    CPracticeObserver() = default;
    CPracticeObserver(const CPracticeObserver&) = default;
    CPracticeObserver& operator=(const CPracticeObserver&) = default;
    virtual ~CPracticeObserver();
    // Carries no row or item, only the subject and two numbers; anything more has to be read from
    // the subject during the call.
    virtual void Update(int action, CPracticeSubject* subject, int value1, int value2) {}
    virtual void SubjectGone(CPracticeSubject* subject) {}
    void AttachSubject(CPracticeSubject* subject);
    void DetachSubject(CPracticeSubject* subject);
};

}  // namespace ravelo
