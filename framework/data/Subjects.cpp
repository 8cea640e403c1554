/*
 * Connects observers with the subjects they watch, tells them about changes, and cuts the
 * connection from whichever side is destroyed first. The plain pairs are joined through the free
 * LinkObserver and UnlinkObserver functions. In the other pairs the observer has AttachSubject and
 * DetachSubject and records its subjects itself, and the subject may override adding and removing.
 * Notifications of both kinds go through Walk, which hands the action and the two values on
 * unchanged. Results walks are also numbered per thread, so that an observer can tell one from
 * another.
 */
#include "framework/data/Subjects.h"

namespace ravelo {

// Plain pairs: destructors and notifications.

CTracksSubject::~CTracksSubject() { DetachAllObservers(this); }
// Without this the subject would keep a pointer to a destroyed observer and call it at the next
// Notify.
CTracksObserver::~CTracksObserver() { UnlinkAllSubjects(this); }
void CTracksSubject::Notify(int action, CBaseTrack* track, int value1, int value2)
{
    // The lambda holds references to the arguments of this call, so it must not be kept beyond it.
    // The same goes for the other walks.
    Walk([&](CTracksObserver* o) { o->Update(action, track, value1, value2); });
}

CEventsSubject::~CEventsSubject() { DetachAllObservers(this); }
CEventsObserver::~CEventsObserver() { UnlinkAllSubjects(this); }
void CEventsSubject::Notify(int action, CBaseEvent* event, int value1, int value2)
{
    Walk([&](CEventsObserver* o) { o->Update(action, event, value1, value2); });
}

CRunsSubject::~CRunsSubject() { DetachAllObservers(this); }
CRunsObserver::~CRunsObserver() { UnlinkAllSubjects(this); }
void CRunsSubject::Notify(int action, CBaseRun* run, int value1, int value2)
{
    // CRun::ReadAdded sends action 1 here, while CRun::ReadModified picks the action from the
    // deleted state before and after the change.
    Walk([&](CRunsObserver* o) { o->Update(action, run, value1, value2); });
}

CMergesSubject::~CMergesSubject() { DetachAllObservers(this); }
CMergesObserver::~CMergesObserver() { UnlinkAllSubjects(this); }
void CMergesSubject::Notify(int action, CBaseMerge* merge, int value1, int value2)
{
    Walk([&](CMergesObserver* o) { o->Update(action, merge, value1, value2); });
}

CTxTranslationsSubject::~CTxTranslationsSubject() { DetachAllObservers(this); }
CTxTranslationsObserver::~CTxTranslationsObserver() { UnlinkAllSubjects(this); }
void CTxTranslationsSubject::Notify(int action, CBaseTxTranslation* translation, int value1, int value2)
{
    Walk([&](CTxTranslationsObserver* o) { o->Update(action, translation, value1, value2); });
}

CChampionshipsSubject::~CChampionshipsSubject() { DetachAllObservers(this); }
CChampionshipsObserver::~CChampionshipsObserver() { UnlinkAllSubjects(this); }
void CChampionshipsSubject::Notify(int action, CBaseChampionship* championship, int value1, int value2)
{
    Walk([&](CChampionshipsObserver* o) { o->Update(action, championship, value1, value2); });
}

CSettingSubject::~CSettingSubject() { DetachAllObservers(this); }
CSettingObserver::~CSettingObserver() { UnlinkAllSubjects(this); }
void CSettingSubject::Notify(int action, const std::string& key, int value1, int value2)
{
    // The key may live in the store's parameter set, which an observer could
    // change; every observer gets the text as it was when the walk began.
    const std::string copy = key;
    // The observers share this one local string, which ends with the call; whoever needs the key
    // later has to copy it.
    Walk([&](CSettingObserver* o) { o->Update(action, copy, value1, value2); });
}

CTimerSubject::~CTimerSubject() { DetachAllObservers(this); }
CTimerObserver::~CTimerObserver() { UnlinkAllSubjects(this); }
void CTimerSubject::Notify()
{
    // There is no action or value to pass. The observer gets the subject instead, so one that
    // watches several timers knows which one fired.
    Walk([this](CTimerObserver* o) { o->Update(this); });
}

CTimelinesSubject::~CTimelinesSubject() { DetachAllObservers(this); }
CTimelinesObserver::~CTimelinesObserver() { UnlinkAllSubjects(this); }
void CTimelinesSubject::Notify(int action, CBaseTimeline* timeline, int value1, int value2)
{
    // The subject goes along as the last argument, so an observer linked to several of them can
    // tell where the timeline belongs.
    Walk([&](CTimelinesObserver* o) { o->Update(action, timeline, value1, value2, this); });
}

CSectionsSubject::~CSectionsSubject() { DetachAllObservers(this); }
CSectionsObserver::~CSectionsObserver() { UnlinkAllSubjects(this); }
void CSectionsSubject::Notify(int action, CBaseSection* section, int value1, int value2)
{
    Walk([&](CSectionsObserver* o) { o->Update(action, section, value1, value2, this); });
}

CTrackRecordsSubject::~CTrackRecordsSubject() { DetachAllObservers(this); }
CTrackRecordsObserver::~CTrackRecordsObserver() { UnlinkAllSubjects(this); }
void CTrackRecordsSubject::Notify(int action, CBaseTrackRecord* record, int value1, int value2)
{
    Walk([&](CTrackRecordsObserver* o) { o->Update(action, record, value1, value2); });
}

CPassingsSubject::~CPassingsSubject() { DetachAllObservers(this); }
CPassingsObserver::~CPassingsObserver() { UnlinkAllSubjects(this); }
// The list may be null: CRun::ClearPassings sends action 3 without one, meaning that all passings
// are gone. Observers have to check before walking it.
void CPassingsSubject::Notify(int action, CObjectVector<CBasePassing>* passings, int value1, int value2)
{
    Walk([&](CPassingsObserver* o) { o->Update(action, passings, value1, value2); });
}

// Free link helpers.

namespace {

// Null on either side makes this do nothing, so callers can link before both ends exist. It calls
// the subject's AddObserver directly and keeps no record of its own.
template <class O, class S>
void Link(O* observer, S* subject)
{
    if (observer != nullptr && subject != nullptr)
        subject->AddObserver(observer);
}

// Accepts null in the same way, so an end that was not set needs no test by the caller.
template <class O, class S>
void Unlink(O* observer, S* subject)
{
    if (observer != nullptr && subject != nullptr)
        subject->RemoveObserver(observer);
}

}  // namespace

// One overload for each plain pair, chosen by the static types. An object that is an observer of
// two kinds, given with a subject of the same two kinds, matches two overloads and has to be cast
// to the pair that is meant.
void LinkObserver(CTracksObserver* o, CTracksSubject* s) { Link(o, s); }
void LinkObserver(CEventsObserver* o, CEventsSubject* s) { Link(o, s); }
void LinkObserver(CRunsObserver* o, CRunsSubject* s) { Link(o, s); }
void LinkObserver(CMergesObserver* o, CMergesSubject* s) { Link(o, s); }
void LinkObserver(CTxTranslationsObserver* o, CTxTranslationsSubject* s) { Link(o, s); }
void LinkObserver(CChampionshipsObserver* o, CChampionshipsSubject* s) { Link(o, s); }
void LinkObserver(CSettingObserver* o, CSettingSubject* s) { Link(o, s); }
void LinkObserver(CTimerObserver* o, CTimerSubject* s) { Link(o, s); }
void LinkObserver(CTimelinesObserver* o, CTimelinesSubject* s) { Link(o, s); }
void LinkObserver(CSectionsObserver* o, CSectionsSubject* s) { Link(o, s); }
void LinkObserver(CTrackRecordsObserver* o, CTrackRecordsSubject* s) { Link(o, s); }
void LinkObserver(CPassingsObserver* o, CPassingsSubject* s) { Link(o, s); }

// These must cover the same pairs as the link overloads above; a new plain pair needs a line in
// both groups.
void UnlinkObserver(CTracksObserver* o, CTracksSubject* s) { Unlink(o, s); }
void UnlinkObserver(CEventsObserver* o, CEventsSubject* s) { Unlink(o, s); }
void UnlinkObserver(CRunsObserver* o, CRunsSubject* s) { Unlink(o, s); }
void UnlinkObserver(CMergesObserver* o, CMergesSubject* s) { Unlink(o, s); }
void UnlinkObserver(CTxTranslationsObserver* o, CTxTranslationsSubject* s) { Unlink(o, s); }
void UnlinkObserver(CChampionshipsObserver* o, CChampionshipsSubject* s) { Unlink(o, s); }
void UnlinkObserver(CSettingObserver* o, CSettingSubject* s) { Unlink(o, s); }
void UnlinkObserver(CTimerObserver* o, CTimerSubject* s) { Unlink(o, s); }
void UnlinkObserver(CTimelinesObserver* o, CTimelinesSubject* s) { Unlink(o, s); }
void UnlinkObserver(CSectionsObserver* o, CSectionsSubject* s) { Unlink(o, s); }
void UnlinkObserver(CTrackRecordsObserver* o, CTrackRecordsSubject* s) { Unlink(o, s); }
void UnlinkObserver(CPassingsObserver* o, CPassingsSubject* s) { Unlink(o, s); }

// Pairs with overridable add and remove.

#define RAVELO_ATTACH_OPS(Observer, Subject)       \
    void Observer::AttachSubject(Subject* subject) \
    {                                              \
        if (subject == nullptr)                    \
            return;                                \
        m_subjects.Add(subject, true);             \
        subject->AddObserver(this);                \
    }                                              \
    void Observer::DetachSubject(Subject* subject) \
    {                                              \
        if (subject == nullptr)                    \
            return;                                \
        m_subjects.Remove(subject);                \
        subject->RemoveObserver(this);             \
    }

// Each line defines AttachSubject and DetachSubject for one observer class. Attaching records the
// subject before AddObserver runs, because that call can come straight back: CRun::AddObserver may
// call Update at once, and the observer then already lists the subject. Detaching drops the record
// first and then calls RemoveObserver, which in CRun can end the subscription.
RAVELO_ATTACH_OPS(CCompetitorsObserver, CCompetitorsSubject)
RAVELO_ATTACH_OPS(CNotificationsObserver, CNotificationsSubject)
RAVELO_ATTACH_OPS(CMergeRowsObserver, CMergeRowsSubject)
RAVELO_ATTACH_OPS(CRangesObserver, CRangesSubject)
RAVELO_ATTACH_OPS(CAnnouncementsObserver, CAnnouncementsSubject)
RAVELO_ATTACH_OPS(CResultsObserver, CResultsSubject)
RAVELO_ATTACH_OPS(CPracticeObserver, CPracticeSubject)

#undef RAVELO_ATTACH_OPS

CCompetitorsSubject::~CCompetitorsSubject() { DetachAllObservers(this); }
// Observers with AttachSubject use DetachAllSubjects, not the UnlinkAllSubjects of the plain
// pairs; a new pair has to take the helper of its own group.
CCompetitorsObserver::~CCompetitorsObserver() { DetachAllSubjects(this); }
void CCompetitorsSubject::Notify(int action, int value1, int value2)
{
    // Passes the subject and no single competitor, so the observer has to ask the subject for what
    // changed.
    Walk([&](CCompetitorsObserver* o) { o->Update(action, this, value1, value2); });
}

CNotificationsSubject::~CNotificationsSubject() { DetachAllObservers(this); }
CNotificationsObserver::~CNotificationsObserver() { DetachAllSubjects(this); }
void CNotificationsSubject::Notify(int action, CBaseNotification* notification, int value1, int value2)
{
    Walk([&](CNotificationsObserver* o) { o->Update(action, notification, value1, value2); });
}

CMergeRowsSubject::~CMergeRowsSubject() { DetachAllObservers(this); }
CMergeRowsObserver::~CMergeRowsObserver() { DetachAllSubjects(this); }
void CMergeRowsSubject::Notify(int action, int value1, int value2)
{
    Walk([&](CMergeRowsObserver* o) { o->Update(action, this, value1, value2); });
}

CRangesSubject::~CRangesSubject() { DetachAllObservers(this); }
CRangesObserver::~CRangesObserver() { DetachAllSubjects(this); }
void CRangesSubject::Notify(int action, CBaseRange* range, int value1, int value2)
{
    // For action 3 from CRun the range is freed soon after the walk, so an observer has to let go
    // of its pointer during this call.
    Walk([&](CRangesObserver* o) { o->Update(action, range, value1, value2); });
}

CAnnouncementsSubject::~CAnnouncementsSubject() { DetachAllObservers(this); }
CAnnouncementsObserver::~CAnnouncementsObserver() { DetachAllSubjects(this); }
void CAnnouncementsSubject::Notify(int action, int value1, int value2)
{
    Walk([&](CAnnouncementsObserver* o) { o->Update(action, this, value1, value2); });
}

CResultsSubject::~CResultsSubject() { DetachAllObservers(this); }
CResultsObserver::~CResultsObserver() { DetachAllSubjects(this); }
namespace {
// The first counter is the last number given out, the second the number of the walk now running, 0
// outside one. Being thread_local they need no lock, but numbers from different threads cannot be
// compared.
thread_local uint64_t t_resultsWalks = 0;
thread_local uint64_t t_resultsWalk = 0;
}  // namespace

// Two calls on one thread that return the same number other than 0 fell within the same walk, with
// no nested results walk begun or ended between them.
uint64_t CResultsSubject::GetResultsWalk() { return t_resultsWalk; }

void CResultsSubject::NotifyResultsChanged(int action, int value1, int value2)
{
    struct SWalk {
        // Initialized before the constructor body runs, so it still sees the number of the
        // enclosing walk. From a fresh thread: the outer walk gets 1, a nested one gets 2, the
        // outer goes on as 3 once the nested one ends, and 0 returns at the end. The next walk
        // gets 4. The counters are shared by all results subjects of the thread, so a nested walk
        // on another subject counts too.
        const uint64_t outer = t_resultsWalk;
        SWalk() { t_resultsWalk = ++t_resultsWalks; }
        // What the nested walk's change left is not what the outer walk began with.
        ~SWalk() { t_resultsWalk = outer == 0 ? 0 : ++t_resultsWalks; }
    } walk;
    // The named object above lives until this walk has returned, and its destructor also restores
    // the number when an observer throws.
    Walk([&](CResultsObserver* o) { o->OnResultsChanged(action, this, value1, value2); });
}
void CResultsSubject::NotifyLapsChanged(int action, int value1, int value2)
{
    // Opens no numbered walk: GetResultsWalk gives 0 during it, or the enclosing number when it is
    // sent from inside a results walk.
    Walk([&](CResultsObserver* o) { o->OnLapsChanged(action, this, value1, value2); });
}
void CResultsSubject::NotifyUnrelatedChanged(int action, int value1, int value2)
{
    Walk([&](CResultsObserver* o) { o->OnUnrelatedChanged(action, this, value1, value2); });
}
void CResultsSubject::NotifyResultsSettingsChanged(int action, int value1, int value2)
{
    // Like laps and unrelated changes, this leaves the walk number alone.
    Walk([&](CResultsObserver* o) { o->OnResultsSettingsChanged(action, this, value1, value2); });
}

CPracticeSubject::~CPracticeSubject() { DetachAllObservers(this); }
CPracticeObserver::~CPracticeObserver() { DetachAllSubjects(this); }
void CPracticeSubject::Notify(int action, int value1, int value2)
{
    // Carries the subject itself, as with competitors, since no single changed item is named.
    Walk([&](CPracticeObserver* o) { o->Update(action, this, value1, value2); });
}

}  // namespace ravelo
