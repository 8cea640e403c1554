#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "framework/data/Subjects.h"
#include "server/views/BaseView.h"
#include "server/views/BaseViewRow.h"
#include "server/views/RowChanges.h"

namespace ravelo {

class CPracticeRow;
class CPracticeTable;

// The practice table that a practice view shows: the view generator hands its table over before
// the view is built. Null without one (the views then keep their columns and have no rows).
class CPracticeTableClient {
public:
    virtual ~CPracticeTableClient() = default;
    void SetPracticeTable(CPracticeTable* table) { m_table = table; }
    CPracticeTable* GetPracticeTable() const { return m_table; }

protected:
    CPracticeTable* m_table = nullptr;  // the result manager's
};

// One transponder of the practice table. The row keeps the transponder number only and looks
// the practice row up at every fill, so a row the table has dropped is never read.
class CPracticeViewRow : public CBaseViewRow {
public:
    CPracticeViewRow(uint32_t transponder, const CPracticeTable& table) : CBaseViewRow(transponder), m_table(table) {}
    // Nothing while the table has no row of the transponder.
    void FillCells(CBaseDataCommInterface& data) override;

private:
    const CPracticeTable& m_table;
};

// "lgView_Practice": one row per transponder of the practice table, in the table's order, with
// its laps, the last three lap times and the difference to the personal best (attribute 5 and
// negative when the last lap improved it). Table updates go out as removed, added and changed
// rows.
//
// Thread: the result manager's module thread only.
class CPracticeView : public CBaseView, public CPracticeObserver, public CPracticeTableClient {
public:
    using CBaseView::CBaseView;
    ~CPracticeView() override;
    bool Build() override;
    void Update(int action, CPracticeSubject* subject, int value1, int value2) override;
    void SubjectGone(CPracticeSubject* subject) override;

private:
    SRowChanges m_changes;
};

// A slot of the top view: the practice row it shows, by transponder number, or none.
class CPracticeTopViewRow : public CBaseViewRow {
public:
    CPracticeTopViewRow(uint32_t slot, const CPracticeTable& table) : CBaseViewRow(slot), m_table(table) {}
    // Empty cells (transponder 0, no times) while the slot shows nothing.
    void FillCells(CBaseDataCommInterface& data) override;

    bool IsShowing() const { return m_shown; }
    uint32_t GetShown() const { return m_transponder; }
    void Show(uint32_t transponder)
    {
        m_shown = true;
        m_transponder = transponder;
    }
    void ShowNothing() { m_shown = false; }
    // The shown practice row, or null.
    const CPracticeRow* GetPracticeRow() const;

private:
    const CPracticeTable& m_table;
    bool m_shown = false;
    uint32_t m_transponder = 0;
};

// "lgView_PracticeTop": a fixed number of slots ("rowcount", 1 to 100, else 10) showing the
// transponders that passed most recently. A new transponder takes the first free slot, else the
// slot whose transponder passed longest ago; slot ids never change, so updates are changed rows
// only.
//
// Thread: the result manager's module thread only.
class CPracticeTopView : public CBaseView, public CPracticeObserver, public CPracticeTableClient {
public:
    static constexpr uint32_t kDefaultSlots = 10;
    static constexpr uint32_t kMaxSlots = 100;

    using CBaseView::CBaseView;
    ~CPracticeTopView() override;
    bool Build() override;
    void Update(int action, CPracticeSubject* subject, int value1, int value2) override;
    void SubjectGone(CPracticeSubject* subject) override;
    void UpdateSlots(int action);
    uint32_t GetSlotCount() const { return m_slotCount; }

private:
    CPracticeTopViewRow* Slot(uint32_t slot) const;
    CPracticeTopViewRow* ChooseSlot();
    void Touch(CPracticeTopViewRow* slot);

    uint32_t m_slotCount = kDefaultSlots;
    std::map<uint32_t, uint32_t> m_slots;  // transponder -> slot showing it
    std::vector<const CBaseViewRow*> m_touched;
};

// The one row of the info view: a running clock, the table's last passing, best time and who
// set it.
class CPracticeInfoViewRow : public CBaseViewRow {
public:
    explicit CPracticeInfoViewRow(const CPracticeTable& table) : CBaseViewRow(0), m_table(table) {}
    void FillCells(CBaseDataCommInterface& data) override;

private:
    const CPracticeTable& m_table;
};

// "lgView_PracticeInfo": the clock with the practice table's last passing and best lap. It is
// sent as changed at every table update and once per second of the clock.
//
// Thread: the result manager's module thread only.
class CPracticeInfoView : public CBaseView,
                          public CPracticeObserver,
                          public CTimerObserver,
                          public CPracticeTableClient {
public:
    using CBaseView::CBaseView;
    ~CPracticeInfoView() override;
    bool Build() override;
    void Update(int action, CPracticeSubject* subject, int value1, int value2) override;
    void Update(CTimerSubject* subject) override;
    void SubjectGone(CPracticeSubject* subject) override;

private:
    void Refresh();

    int64_t m_lastSecond = 0;
};

}  // namespace ravelo
