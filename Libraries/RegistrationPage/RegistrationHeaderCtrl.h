#pragma once
// The registration view's header: the selected run's picture, group and run name, start time,
// type and competitor count, or the selected group's name, count and description. Blank for no
// item, a merge, or an item that no longer exists. Repaints when the shown item changes.
//
// Thread: the GUI thread.
#include <cstdint>

#include <QWidget>

#include "framework/data/Subjects.h"

namespace ravelo {

class CRMComm;

class CRegistrationHeaderCtrl : public QWidget, public CEventsObserver, public CRunsObserver {
public:
    static constexpr int kControlId = 11189;
    static constexpr int kHeight = 64;

    explicit CRegistrationHeaderCtrl(QWidget* parent = nullptr);
    ~CRegistrationHeaderCtrl() override;

    void SetComm(CRMComm* comm);
    void SetItem(uint32_t id);
    uint32_t GetItem() const { return m_item; }
    // The title and the label-value pairs as painted, one text per line.
    QString GetTexts() const;

    void Update(int action, CBaseEvent* event, int value1, int value2) override;
    void Update(int action, CBaseRun* run, int value1, int value2) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct SPair {
        QString label;
        QString value;
    };
    // False when nothing but the white area and the border shows.
    bool Describe(QString& title, std::vector<SPair>& pairs, int& image) const;

    CRMComm* m_pRMComm = nullptr;
    uint32_t m_item = 0xFFFFFFFF;
};

}  // namespace ravelo
