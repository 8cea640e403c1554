#pragma once
// The registration view's header: the selected run's picture, group and run name, start time,
// type and competitor count, or the selected group's name, count and description. Blank for no
// item, a merge, or an item that no longer exists. The count is the row count of the header's own
// "lgView_Competitors" of the item, open while the item shows. Repaints when the shown item or its
// view changes.
//
// Thread: the GUI thread.
#include <cstdint>

#include <QWidget>

#include "framework/data/Subjects.h"
#include "framework/views/TTViewObserver.h"

namespace ravelo {

class CRMComm;
class CTTView;

class CRegistrationHeaderCtrl : public QWidget, public CEventsObserver, public CRunsObserver, public CTTViewObserver {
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
    void OnViewUpdate(int code, CTTView& view) override;
    void OnViewOpened(CTTView& view) override;
    void OnViewDeleted(CTTView& view) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct SPair {
        QString label;
        QString value;
    };
    // False when nothing but the white area and the border shows.
    bool Describe(QString& title, std::vector<SPair>& pairs, int& image) const;
    QString CountText() const;
    void CloseView();

    CRMComm* m_pRMComm = nullptr;
    uint32_t m_item = 0xFFFFFFFF;
    CTTView* m_pView = nullptr;  // the client's; open while an item shows
};

}  // namespace ravelo
