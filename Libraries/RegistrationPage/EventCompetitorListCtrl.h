#pragma once
// The event search's list: the result manager's "lgView_EventCompetitors" of one event, a row per
// competitor of each of its groups and of each of their runs (a group's own competitor has run
// id 0). While the view is open the list observes those groups' and runs' competitors, so the
// client holds the competitors behind the rows. Only edit (Enter, Shift+Insert, a double click on
// a row: the first selected row) and select all act; it has no context menu, starts no drag,
// takes no drop and always shows the report. Its columns last under "EventCompetitorListCtrl".
//
// Thread: the GUI thread, with the client whose view it shows.
#include <cstdint>
#include <string>
#include <vector>

#include "Libraries/RegistrationPage/DatabaseCompetitorListCtrl.h"
#include "framework/data/Subjects.h"

namespace ravelo {

class CTTViewRow;

class CEventCompetitorListCtrl : public CDatabaseCompetitorListCtrl, public CCompetitorsObserver {
public:
    static constexpr const char* kColumnSettings = "EventCompetitorListCtrl";
    // The owners a row names.
    struct SRowIds {
        uint32_t group = 0;
        uint32_t run = 0;
        uint32_t competitor = 0;
    };

    CEventCompetitorListCtrl(uint32_t eventId, QWidget* parent = nullptr);
    ~CEventCompetitorListCtrl() override;

    uint32_t GetEventId() const { return m_eventId; }
    // Without a view row at the item, all zero.
    SRowIds RowIds(int item) const;
    // The competitor of the row's run, or of its group for run id 0; null when the client lacks it.
    const CBaseCompetitor* CompetitorOfRow(int item) const;
    // The first selected row in the competitor editor: the run's competitor or the group's.
    void EditFirstSelected();

    void SetIconView(bool) override {}
    void OpenViewWithParameters(const std::string& name, int isPrivate, const CParameters* parameters,
                                int tag) override;
    void CloseView() override;
    void OnViewOpened(CTTView& view) override;
    void OnViewDeleted(CTTView& view) override;
    int OnBeginDrag(int item) override;
    int GetDispInfo(LVITEMW* item) const override;

    void SubjectGone(CCompetitorsSubject* subject) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void NotifyRClick() override {}
    bool event(QEvent* event) override;

private:
    uint32_t Cell(const CTTViewRow& row, int column) const;
    void Observe();
    void StopObserving();

    uint32_t m_eventId;
    int m_nGroupColumn = -1;
    int m_nRunColumn = -1;
    int m_nCompetitorColumn = -1;
    // The groups and runs attached to; not owned.
    std::vector<CCompetitorsSubject*> m_observed;
};

}  // namespace ravelo
