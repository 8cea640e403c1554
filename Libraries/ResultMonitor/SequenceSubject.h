/*
 * Builds two observer links on the shared core templates. A subject and an observer are joined in
 * both directions by LinkBoth, and Notify walks the joined observers and calls Update on them with
 * the same action and pane. Both destructors undo the links from their own side, so subject and
 * observer need no fixed order of destruction. The print-template classes repeat the pattern
 * without a Notify.
 */
#pragma once
// What a result sequence tells the designer's pane list: a pane added (action 1, after it is in
// the list and renumbered) or about to be removed (action 3). The print-template pair has the
// same shape; nothing in the program notifies it.
//
// Thread: the GUI thread.

#include "framework/data/Subjects.h"

namespace ravelo {

class CResultPane;

class CSequenceObserver;
class CSequenceSubject : public CSubjectCore<CSequenceSubject, CSequenceObserver> {
public:
    static constexpr int kPaneAdded = 1;
    static constexpr int kPaneRemoving = 3;

    CSequenceSubject() = default;
    // Links are made with the object's own address, so a copy would carry links its partners know
    // nothing of. Copying is therefore ruled out on both sides.
    CSequenceSubject(const CSequenceSubject&) = delete;
    CSequenceSubject& operator=(const CSequenceSubject&) = delete;
    virtual ~CSequenceSubject() { DetachAllObservers(this); }
    void AddObserver(CSequenceObserver* observer) { LinkBoth(this, observer); }
    void RemoveObserver(CSequenceObserver* observer) { UnlinkBoth(this, observer); }
    void Notify(int action, CResultPane* pane);
};

class CSequenceObserver : public CObserverCore<CSequenceSubject, CSequenceObserver> {
public:
    CSequenceObserver() = default;
    CSequenceObserver(const CSequenceObserver&) = delete;
    CSequenceObserver& operator=(const CSequenceObserver&) = delete;
    // By the time this runs, the derived part is already destroyed, so a call arriving now would
    // reach the empty Update and SubjectGone here, not the overrides.
    virtual ~CSequenceObserver() { UnlinkAllSubjects(this); }
    virtual void Update(int action, CResultPane* pane) {}
    virtual void SubjectGone(CSequenceSubject* subject) {}
};

// Defined below the observer class because the lambda calls Update, which needs the complete type.
inline void CSequenceSubject::Notify(int action, CResultPane* pane)
{
    Walk([&](CSequenceObserver* observer) { observer->Update(action, pane); });
}

class CPrintTemplateObserver;
class CPrintTemplateSubject : public CSubjectCore<CPrintTemplateSubject, CPrintTemplateObserver> {
public:
    CPrintTemplateSubject() = default;
    CPrintTemplateSubject(const CPrintTemplateSubject&) = delete;
    CPrintTemplateSubject& operator=(const CPrintTemplateSubject&) = delete;
    virtual ~CPrintTemplateSubject() { DetachAllObservers(this); }
    void AddObserver(CPrintTemplateObserver* observer) { LinkBoth(this, observer); }
    void RemoveObserver(CPrintTemplateObserver* observer) { UnlinkBoth(this, observer); }
};

class CPrintTemplateObserver : public CObserverCore<CPrintTemplateSubject, CPrintTemplateObserver> {
public:
    CPrintTemplateObserver() = default;
    CPrintTemplateObserver(const CPrintTemplateObserver&) = delete;
    CPrintTemplateObserver& operator=(const CPrintTemplateObserver&) = delete;
    virtual ~CPrintTemplateObserver() { UnlinkAllSubjects(this); }
    virtual void Update(int action, CResultPane* pane) {}
    virtual void SubjectGone(CPrintTemplateSubject* subject) {}
};

// A null on either side makes this and UnlinkObserver do nothing, so callers may pass pointers
// that are not set.
inline void LinkObserver(CSequenceObserver* observer, CSequenceSubject* subject)
{
    if (observer != nullptr && subject != nullptr)
        subject->AddObserver(observer);
}
inline void UnlinkObserver(CSequenceObserver* observer, CSequenceSubject* subject)
{
    if (observer != nullptr && subject != nullptr)
        subject->RemoveObserver(observer);
}

}  // namespace ravelo
