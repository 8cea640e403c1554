/*
 * Keeps the two lists of plain pointers that tie observers to subjects in step: linking and
 * unlinking edit both sides, so neither list holds a partner that does not list it back. Both
 * destructors go through the same unlinking.
 */
#include "Libraries/DistributionPage/DatafeedSubject.h"

#include <algorithm>

namespace ravelo {

namespace {

template <class T>
void Erase(std::vector<T*>& list, const T* item)
{
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

template <class T>
void AddOnce(std::vector<T*>& list, T* item)
{
    if (std::find(list.begin(), list.end(), item) == list.end())
        list.push_back(item);
}

}  // namespace

void LinkObserver(CDatafeedObserver* observer, CDatafeedSubject* subject)
{
    if (observer == nullptr || subject == nullptr)
        return;
    AddOnce(observer->m_subjects, subject);
    AddOnce(subject->m_observers, observer);
}

void UnlinkObserver(CDatafeedObserver* observer, CDatafeedSubject* subject)
{
    if (observer == nullptr || subject == nullptr)
        return;
    Erase(observer->m_subjects, subject);
    Erase(subject->m_observers, observer);
}

CDatafeedObserver::~CDatafeedObserver()
{
    while (!m_subjects.empty())
        UnlinkObserver(this, m_subjects.back());
}

CDatafeedSubject::~CDatafeedSubject()
{
    // Takes the last observer afresh on each pass, because OnSubjectGone may unlink or destroy
    // other observers and an iterator would not survive that.
    while (!m_observers.empty()) {
        CDatafeedObserver* observer = m_observers.back();
        UnlinkObserver(observer, this);
        observer->OnSubjectGone(this);
    }
}

bool CDatafeedSubject::IsLinked(const CDatafeedObserver* observer) const
{
    return std::find(m_observers.begin(), m_observers.end(), observer) != m_observers.end();
}

}  // namespace ravelo
