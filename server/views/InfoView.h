#pragma once

#include <cstdint>

#include "framework/data/Subjects.h"
#include "server/views/BaseView.h"
#include "server/views/BaseViewRow.h"

namespace ravelo {

// The one row of the info view: the server clock's hours and minutes, a running clock with
// seconds that the client advances by itself, and the date in the user's locale.
class CInfoViewRow : public CBaseViewRow {
public:
    CInfoViewRow() : CBaseViewRow(0) {}
    void FillCells(CBaseDataCommInterface& data) override;
};

// "lgView_Info": the server's clock for the consoles. It follows the data store's timer subject
// (every 200 ms module timer step) and sends its row as changed (0x8026) once per second of the
// server clock, however often the timer steps.
//
// Thread: the result manager's module thread only.
class CInfoView : public CBaseView, public CTimerObserver {
public:
    using CBaseView::CBaseView;

    bool Build() override;
    void Update(CTimerSubject* subject) override;

private:
    int64_t m_lastSecond = 0;  // whole seconds of the server clock at the last refill
};

}  // namespace ravelo
