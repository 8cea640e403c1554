#pragma once
// The data-feed proxy's notifications: CDatafeedComm is the subject, the distribution page and
// the feed dialogs observe it. Subject and observer are linked both ways (LinkObserver); either
// side's destruction unlinks the other, and an observer may leave during a notification.
//
// GUI thread: the console's main module, its pages and dialogs.

#include <vector>

namespace ravelo {

class CDatafeedSubject;

class CDatafeedObserver {
public:
    CDatafeedObserver() = default;
    // Leaves every subject.
    virtual ~CDatafeedObserver();
    CDatafeedObserver(const CDatafeedObserver&) = delete;
    CDatafeedObserver& operator=(const CDatafeedObserver&) = delete;

    // The module answered the registration; its settings are requested.
    virtual void OnDatafeedAvailable() {}
    // The module left or went down.
    virtual void OnDatafeedGone() {}
    // The multiloop default repeat rates arrived (message 547).
    virtual void OnRepeatRateDefaults() {}
    // The subject is being destroyed; it has already left this observer.
    virtual void OnSubjectGone(CDatafeedSubject* subject) {}

    const std::vector<CDatafeedSubject*>& GetSubjects() const { return m_subjects; }

private:
    friend void LinkObserver(CDatafeedObserver* observer, CDatafeedSubject* subject);
    friend void UnlinkObserver(CDatafeedObserver* observer, CDatafeedSubject* subject);
    friend class CDatafeedSubject;

    std::vector<CDatafeedSubject*> m_subjects;  // not owned
};

class CDatafeedSubject {
public:
    CDatafeedSubject() = default;
    // Tells each remaining observer OnSubjectGone after unlinking it.
    virtual ~CDatafeedSubject();
    CDatafeedSubject(const CDatafeedSubject&) = delete;
    CDatafeedSubject& operator=(const CDatafeedSubject&) = delete;

    const std::vector<CDatafeedObserver*>& GetObservers() const { return m_observers; }

protected:
    // Calls the notification on every observer linked when it starts and still linked when its
    // turn comes.
    template <class F>
    void ForEachObserver(F&& notify)
    {
        const std::vector<CDatafeedObserver*> observers = m_observers;
        for (CDatafeedObserver* observer : observers) {
            if (IsLinked(observer))
                notify(*observer);
        }
    }

private:
    friend void LinkObserver(CDatafeedObserver* observer, CDatafeedSubject* subject);
    friend void UnlinkObserver(CDatafeedObserver* observer, CDatafeedSubject* subject);
    friend class CDatafeedObserver;

    bool IsLinked(const CDatafeedObserver* observer) const;

    std::vector<CDatafeedObserver*> m_observers;  // not owned
};

// Both lists, no duplicates; nothing for null.
void LinkObserver(CDatafeedObserver* observer, CDatafeedSubject* subject);
void UnlinkObserver(CDatafeedObserver* observer, CDatafeedSubject* subject);

}  // namespace ravelo
