/*
 * Checks that subjects and observers keep matching lists of each other while links are made,
 * dropped or destroyed from either side, above all from inside a running Notify. The walk tests
 * link a few watchers, let one or more of them run a hook during Update, and compare the names in
 * a shared log with the order expected. Tracks watchers are linked with LinkObserver; competitor
 * watchers use AttachSubject, which goes through the owner's overridable AddObserver and
 * RemoveObserver. The last tests cover one object observing several kinds, the serials of results
 * walks and copying a subject.
 */
#include "framework/data/Subjects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ravelo::test {
namespace {

// A tracks observer that records its calls and may run a hook inside Update.
class TrackWatcher : public CTracksObserver {
public:
    // The log is borrowed and has to outlive the watcher. The watchers of a test share it, which
    // makes the call order between them visible.
    TrackWatcher(std::string name, std::vector<std::string>* log) : m_name(std::move(name)), m_log(log) {}
    void Update(int action, CBaseTrack* track, int value1, int value2) override
    {
        // Recorded before the hook runs, so calls made by a nested Notify come later in the log,
        // and a hook can read lastAction for the call in progress.
        m_log->push_back(m_name);
        lastAction = action;
        lastValues = {value1, value2};
        if (hook)
            hook();
        if (deleteSelf)
            delete this;  // the last thing it does
    }
    void SubjectGone(CTracksSubject* subject) override { gone.push_back(subject); }

    std::function<void()> hook;
    // Takes effect after the hook has returned. A hook that destroyed its own watcher would
    // destroy the std::function it is running in.
    bool deleteSelf = false;
    std::vector<CTracksSubject*> gone;
    int lastAction = -1;
    std::vector<int> lastValues;

private:
    std::string m_name;
    std::vector<std::string>* m_log;
};

// A competitors observer (overridable add/remove pair) with the same hook.
class CompetitorWatcher : public CCompetitorsObserver {
public:
    CompetitorWatcher(std::string name, std::vector<std::string>* log) : m_name(std::move(name)), m_log(log) {}
    void Update(int action, CCompetitorsSubject* subject, int value1, int value2) override
    {
        m_log->push_back(m_name);
        lastSubject = subject;
        if (hook)
            hook();
    }
    void SubjectGone(CCompetitorsSubject* subject) override { ++goneCount; }

    std::function<void()> hook;
    CCompetitorsSubject* lastSubject = nullptr;
    int goneCount = 0;

private:
    std::string m_name;
    std::vector<std::string>* m_log;
};

// An owner that reacts to its first observer and to its last one going, as
// events and runs do for their competitors.
class CountingOwner : public CCompetitorsSubject {
public:
    void AddObserver(CCompetitorsObserver* observer) override
    {
        // Asked before the base call, since afterwards the observer is listed either way. Without
        // it, attaching the sole observer a second time would find a count of 1 again and raise
        // subscribed to 2.
        const bool had = HasObserver(observer);
        CCompetitorsSubject::AddObserver(observer);
        if (!had && GetObserverCount() == 1)
            ++subscribed;
    }
    void RemoveObserver(CCompetitorsObserver* observer) override
    {
        // Tells a real removal from one that had nothing to remove: on an empty list the count is
        // 0 as well, and released would rise for an observer that was never attached.
        const bool had = HasObserver(observer);
        CCompetitorsSubject::RemoveObserver(observer);
        if (had && GetObserverCount() == 0)
            ++released;
    }
    int subscribed = 0;
    int released = 0;
};

TEST(SubjectsTest, AttachingTwiceKeepsOneEntryOnEachSide)
{
    std::vector<std::string> log;
    {
        CTracksSubject subject;
        TrackWatcher watcher("a", &log);
        LinkObserver(&watcher, &subject);
        LinkObserver(&watcher, &subject);
        subject.AddObserver(&watcher);
        EXPECT_EQ(subject.GetObserverCount(), 1);
        EXPECT_EQ(watcher.GetSubjectCount(), 1);
        subject.Notify(1, nullptr, 0, 0);
        EXPECT_EQ(log.size(), 1u);
        UnlinkObserver(&watcher, &subject);
        EXPECT_EQ(subject.GetObserverCount(), 0);
        EXPECT_EQ(watcher.GetSubjectCount(), 0);
        UnlinkObserver(&watcher, nullptr);  // ignored
    }
    {
        CountingOwner owner;
        CompetitorWatcher watcher("c", &log);
        // This route runs the owner's overrides, so two attaches and one detach have to give one
        // subscribed and one released.
        watcher.AttachSubject(&owner);
        watcher.AttachSubject(&owner);
        EXPECT_EQ(owner.GetObserverCount(), 1);
        EXPECT_EQ(watcher.GetSubjectCount(), 1);
        EXPECT_EQ(owner.subscribed, 1);
        watcher.DetachSubject(&owner);
        EXPECT_EQ(owner.GetObserverCount(), 0);
        EXPECT_EQ(watcher.GetSubjectCount(), 0);
        EXPECT_EQ(owner.released, 1);
    }
}

TEST(SubjectsTest, NotifyCallsEveryObserverInAttachOrderWithItsArguments)
{
    std::vector<std::string> log;
    CTracksSubject subject;
    subject.Notify(0, nullptr, 1, 2);  // nobody attached: nothing happens
    EXPECT_TRUE(log.empty());

    TrackWatcher a("a", &log), b("b", &log), c("c", &log);
    // Attached as b, a, c so that the expected order cannot come from the names or from the order
    // of declaration.
    LinkObserver(&b, &subject);
    LinkObserver(&a, &subject);
    LinkObserver(&c, &subject);
    subject.Notify(3, nullptr, 0x11, -7);
    EXPECT_EQ(log, (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_EQ(a.lastAction, 3);
    EXPECT_EQ(a.lastValues, (std::vector<int>{0x11, -7}));

    // Removing the middle one keeps the others in their order.
    log.clear();
    UnlinkObserver(&a, &subject);
    subject.Notify(2, nullptr, 0, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"b", "c"}));
}

TEST(SubjectsTest, EitherSideDestroyedFirstLeavesNoPointerBehind)
{
    std::vector<std::string> log;
    // Subject first: every observer hears SubjectGone once and forgets it.
    TrackWatcher a("a", &log), b("b", &log);
    auto subject = std::make_unique<CTracksSubject>();
    CTracksSubject other;
    LinkObserver(&a, subject.get());
    LinkObserver(&b, subject.get());
    LinkObserver(&a, &other);
    // Kept for comparing with gone; the address is not dereferenced after the reset.
    CTracksSubject* dead = subject.get();
    subject.reset();
    EXPECT_EQ(a.gone, (std::vector<CTracksSubject*>{dead}));
    EXPECT_EQ(b.gone, (std::vector<CTracksSubject*>{dead}));
    EXPECT_EQ(a.GetSubjectCount(), 1);
    EXPECT_TRUE(a.IsAttachedTo(&other));
    EXPECT_EQ(b.GetSubjectCount(), 0);

    // Observer first: it leaves the lists of all three subjects, and an
    // owner's RemoveObserver override runs for each.
    CountingOwner s1, s2, s3;
    auto watcher = std::make_unique<CompetitorWatcher>("w", &log);
    CompetitorWatcher stays("s", &log);
    watcher->AttachSubject(&s1);
    watcher->AttachSubject(&s2);
    watcher->AttachSubject(&s3);
    // Keeps s2 from running empty when the watcher goes. The released counts thus add up to 2,
    // from s1 and s3, although the override runs on all three.
    stays.AttachSubject(&s2);
    watcher.reset();
    EXPECT_EQ(s1.GetObserverCount(), 0);
    EXPECT_EQ(s2.GetObserverCount(), 1);
    EXPECT_EQ(s3.GetObserverCount(), 0);
    EXPECT_EQ(s1.released + s2.released + s3.released, 2);
    log.clear();
    s2.Notify(1, 0, 0);  // must not reach the destroyed observer
    EXPECT_EQ(log, (std::vector<std::string>{"s"}));
}

// Changes made from inside Update while the walk runs. Observers a, b, c and d
// are attached in that order; b's Update does the change.
struct WalkCase {
    const char* name;
    std::function<void(CTracksSubject&, std::vector<std::unique_ptr<TrackWatcher>>&)> change;
    std::vector<std::string> expected;
};

// The rule behind the cases: an observer not yet called is called once if it is still attached
// when its turn comes, and not otherwise. When b removes a, the entries behind move down one
// place, so a walk by plain index would step from b straight to d and miss c.
TEST(SubjectsTest, ObserversChangingTheListDuringNotifyAreNotSkipped)
{
    // clang-format off
    const std::vector<WalkCase> cases = {
        {"b detaches itself",
         [](CTracksSubject& s, auto& w) { UnlinkObserver(w[1].get(), &s); },
         {"a", "b", "c", "d"}},
        {"b detaches the one before it",
         [](CTracksSubject& s, auto& w) { UnlinkObserver(w[0].get(), &s); },
         {"a", "b", "c", "d"}},
        {"b detaches the one after it",
         [](CTracksSubject& s, auto& w) { UnlinkObserver(w[2].get(), &s); },
         {"a", "b", "d"}},
        {"b detaches itself and the next",
         [](CTracksSubject& s, auto& w) {
             UnlinkObserver(w[1].get(), &s);
             UnlinkObserver(w[2].get(), &s);
         },
         {"a", "b", "d"}},
        {"b detaches everyone",
         [](CTracksSubject& s, auto& w) {
             for (auto& o : w)
                 UnlinkObserver(o.get(), &s);
         },
         {"a", "b"}},
        {"b destroys a later observer",
         [](CTracksSubject&, auto& w) { w[2].reset(); },
         {"a", "b", "d"}},
        {"b destroys an earlier observer",
         [](CTracksSubject&, auto& w) { w[0].reset(); },
         {"a", "b", "c", "d"}},
        {"b deletes itself at the end of its update",
         [](CTracksSubject&, auto& w) { w[1].release()->deleteSelf = true; },
         {"a", "b", "c", "d"}},
    };
    // clang-format on

    for (const WalkCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> log;
        CTracksSubject subject;
        std::vector<std::unique_ptr<TrackWatcher>> watchers;
        for (const char* name : {"a", "b", "c", "d"}) {
            watchers.push_back(std::make_unique<TrackWatcher>(name, &log));
            LinkObserver(watchers.back().get(), &subject);
        }
        // Makes the change happen once. A second run of the last case would call release on an
        // empty pointer and dereference the null it returns.
        bool done = false;
        watchers[1]->hook = [&] {
            if (done)
                return;
            done = true;
            c.change(subject, watchers);
        };
        subject.Notify(1, nullptr, 0, 0);
        EXPECT_EQ(log, c.expected);
        // Slots are empty where a case destroyed or released the watcher. For the rest both sides
        // must agree: one subject where the subject still lists the watcher, none where it does
        // not.
        for (const auto& w : watchers) {
            if (w) {
                EXPECT_EQ(w->GetSubjectCount(), subject.HasObserver(w.get()) ? 1 : 0);
            }
        }
    }
}

TEST(SubjectsTest, ObserverAttachedDuringNotifyIsCalledOnceAtMost)
{
    std::vector<std::string> log;
    CTracksSubject subject;
    TrackWatcher a("a", &log), b("b", &log), late("late", &log);
    LinkObserver(&a, &subject);
    LinkObserver(&b, &subject);
    a.hook = [&] { LinkObserver(&late, &subject); };
    subject.Notify(1, nullptr, 0, 0);
    EXPECT_EQ(log[0], "a");
    EXPECT_EQ(log[1], "b");
    // Whether a newcomer takes part in the running walk is left open; it must not be called twice,
    // and it has to be attached when the walk ends.
    EXPECT_LE(std::count(log.begin(), log.end(), "late"), 1);
    EXPECT_EQ(subject.GetObserverCount(), 3);
}

TEST(SubjectsTest, NestedNotifyAndRemovalInsideItKeepTheOuterWalkRight)
{
    std::vector<std::string> log;
    CTracksSubject subject;
    TrackWatcher a("a", &log), b("b", &log), c("c", &log), d("d", &log);
    for (TrackWatcher* w : {&a, &b, &c, &d})
        LinkObserver(w, &subject);
    bool nested = false;
    b.hook = [&] {
        if (nested)
            return;
        // Set before the inner Notify, which calls b again; otherwise b would start walk after
        // walk without end.
        nested = true;
        subject.Notify(2, nullptr, 0, 0);  // a, b, c, d again
        // By now the inner walk has removed c, leaving a, b, d. Taking out a moves b to the front
        // while the outer walk stands on it, and d must still come next.
        UnlinkObserver(&a, &subject);
    };
    c.hook = [&] {
        // lastAction is 2 just in the inner walk, so c leaves there and the outer walk must not
        // reach it.
        if (nested && c.lastAction == 2)
            UnlinkObserver(&c, &subject);
    };
    subject.Notify(1, nullptr, 0, 0);
    // Outer: a, b, [inner: a, b, c (detaches itself), d], then c is gone, d.
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "a", "b", "c", "d", "d"}));
}

TEST(SubjectsTest, SubjectDestroyedByAnObserverEndsTheWalkSafely)
{
    std::vector<std::string> log;
    auto owner = std::make_unique<CountingOwner>();
    CompetitorWatcher a("a", &log), b("b", &log), c("c", &log);
    a.AttachSubject(owner.get());
    b.AttachSubject(owner.get());
    c.AttachSubject(owner.get());
    // Destroys the subject while its Notify is on the stack. The walk has to notice and stop, so c
    // is not called, but all three observers still hear SubjectGone and drop the link.
    b.hook = [&] { owner.reset(); };
    CCompetitorsSubject* raw = owner.get();
    raw->Notify(1, 0, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(a.goneCount + b.goneCount + c.goneCount, 3);
    EXPECT_EQ(a.GetSubjectCount() + b.GetSubjectCount() + c.GetSubjectCount(), 0);
}

TEST(SubjectsTest, DetachingThroughTheOwnerOverrideDuringNotify)
{
    std::vector<std::string> log;
    CountingOwner owner;
    CompetitorWatcher a("a", &log), b("b", &log), c("c", &log);
    a.AttachSubject(&owner);
    b.AttachSubject(&owner);
    c.AttachSubject(&owner);
    // Each observer leaves during its own call, so the list shrinks from 3 to 2, 1 and 0 under the
    // walk. The third removal is the one that empties it, which is why released ends at 1.
    a.hook = [&] { a.DetachSubject(&owner); };
    b.hook = [&] { b.DetachSubject(&owner); };
    c.hook = [&] { c.DetachSubject(&owner); };
    owner.Notify(0, 5, 6);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(a.lastSubject, &owner);
    EXPECT_EQ(owner.GetObserverCount(), 0);
    EXPECT_EQ(owner.released, 1);
}

// A class may observe several kinds of change and several subjects of one kind.
class MultiWatcher : public CTimelinesObserver, public CSettingObserver, public CResultsObserver {
public:
    void Update(int action, CBaseTimeline*, int, int, CTimelinesSubject* subject) override
    {
        calls.push_back("timeline " + std::to_string(action));
        timelineSubject = subject;
    }
    void Update(int action, const std::string& key, int, int) override { calls.push_back("setting " + key); }
    void OnLapsChanged(int action, CResultsSubject*, int, int) override
    {
        calls.push_back("laps " + std::to_string(action));
    }
    std::vector<std::string> calls;
    CTimelinesSubject* timelineSubject = nullptr;
};

TEST(SubjectsTest, OneObserverOfSeveralKinds)
{
    CTimelinesSubject timelines1, timelines2;
    CSettingSubject settings;
    CResultsSubject results;
    MultiWatcher watcher;
    LinkObserver(&watcher, &timelines1);
    LinkObserver(&watcher, &timelines2);
    LinkObserver(&watcher, &settings);
    watcher.AttachSubject(&results);
    timelines2.Notify(3, nullptr, 0, 0);
    settings.Notify(1, "maxpriority", 0, 0);
    results.NotifyResultsChanged(1, 0, 0);  // not overridden: nothing
    results.NotifyLapsChanged(0, 0, 0);
    EXPECT_EQ(watcher.calls, (std::vector<std::string>{"timeline 3", "setting maxpriority", "laps 0"}));
    EXPECT_EQ(watcher.timelineSubject, &timelines2);
    // Each observer base has its own GetSubjectCount, so the name has to be qualified. The
    // settings and results subjects are not in this count.
    EXPECT_EQ(watcher.CTimelinesObserver::GetSubjectCount(), 2);
}

// Records the results walk each call sees and may notify another subject from inside.
class WalkWatcher : public CResultsObserver {
public:
    void OnResultsChanged(int, CResultsSubject*, int, int) override
    {
        seen.push_back(CResultsSubject::GetResultsWalk());
        if (nested != nullptr) {
            CResultsSubject* inner = nested;
            // Cleared before the inner call so that the nested walk is started once, by the next
            // call this watcher gets.
            nested = nullptr;
            inner->NotifyResultsChanged(2, 0, 0);
        }
    }
    std::vector<uint64_t> seen;
    CResultsSubject* nested = nullptr;
};

// Observers of one walk see one serial; the next walk, a walk nested in it and the rest of the
// outer walk after it each see a new one; outside any walk it is 0.
TEST(SubjectsTest, EachResultsWalkAndWhatFollowsANestedOneHaveTheirOwnSerial)
{
    CResultsSubject outer, inner;
    WalkWatcher first, second, third, nestedWatcher;
    for (WalkWatcher* w : {&first, &second, &third})
        w->AttachSubject(&outer);
    nestedWatcher.AttachSubject(&inner);
    EXPECT_EQ(CResultsSubject::GetResultsWalk(), 0u);
    outer.NotifyResultsChanged(2, 0, 0);
    // In the walk that follows, first and second see one serial, nestedWatcher another, and third,
    // called after the nested walk has ended, yet another. The walk above, without nesting, gives
    // all three watchers the same.
    second.nested = &inner;
    outer.NotifyResultsChanged(2, 0, 0);
    EXPECT_EQ(CResultsSubject::GetResultsWalk(), 0u);

    ASSERT_EQ(first.seen.size(), 2u);
    ASSERT_EQ(second.seen.size(), 2u);
    ASSERT_EQ(third.seen.size(), 2u);
    ASSERT_EQ(nestedWatcher.seen.size(), 1u);
    const uint64_t walk1 = first.seen[0], walk2 = first.seen[1];
    EXPECT_NE(walk1, 0u);
    EXPECT_EQ(second.seen[0], walk1);
    EXPECT_EQ(third.seen[0], walk1);
    EXPECT_NE(walk2, walk1);
    EXPECT_EQ(second.seen[1], walk2);
    const uint64_t nestedWalk = nestedWatcher.seen[0], after = third.seen[1];
    const std::vector<uint64_t> serials = {walk1, walk2, nestedWalk, after};
    for (size_t i = 0; i < serials.size(); ++i)
        for (size_t j = i + 1; j < serials.size(); ++j)
            EXPECT_NE(serials[i], serials[j]) << i << " " << j;
}

TEST(SubjectsTest, CopiedSubjectStartsWithoutObservers)
{
    std::vector<std::string> log;
    CPassingsSubject store;
    EXPECT_EQ(store.GetOwnerId(), -1);
    EXPECT_FALSE(store.GetUseUtc());
    // The id and the UTC setting given here are what the copy is expected to take over.
    CPassingsSubject run(0x40000001, 1);
    struct Watcher : CPassingsObserver {
        int calls = 0;
        void Update(int, CObjectVector<CBasePassing>*, int, int) override { ++calls; }
    } watcher;
    LinkObserver(&watcher, &run);
    // An entry copied along would be one-sided: the watcher was not linked to the copy and could
    // not take itself out of its list.
    CPassingsSubject copy(run);
    EXPECT_EQ(copy.GetOwnerId(), 0x40000001);
    EXPECT_TRUE(copy.GetUseUtc());
    EXPECT_EQ(copy.GetObserverCount(), 0);
    copy.Notify(1, nullptr, 0, 0);
    EXPECT_EQ(watcher.calls, 0);
    run.Notify(1, nullptr, 0, 0);
    EXPECT_EQ(watcher.calls, 1);
}

}  // namespace
}  // namespace ravelo::test
