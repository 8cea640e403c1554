/*
 * Keeps a model of one run and turns it into result-manager messages, which leave through the
 * m_deliver callback. Answer works through the client's recorded requests, and OpenView remembers
 * the rows it sent for each view; SendChanges builds the rows anew from the model and sends only
 * the differences from that memory. A test may change cars or info directly and then call
 * SendChanges, or use Passing and Remove, which call it themselves. Lap rows take no part in the
 * comparison: AddLap and ChangeLap send theirs at once.
 */
#pragma once
// A scripted result manager (module 5) for the feed writers: it answers the
// view subscriptions and lap-view openings that a result-manager client
// sends with layouts and rows written here from a small model of one run
// (cars, a run-information row, lap rows), and after each change of the
// model sends what changed: lap rows first, then the added, changed and
// removed rows of every open view, as the result manager does.
//
// Thread: the test thread, with the client it feeds.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "framework/kernel/Message.h"
#include "framework/kernel/Parameters.h"
#include "framework/views/RMLapViewRow.h"
#include "framework/views/RMMessages.h"
#include "tests/feeds/LapRowServerBody.h"
#include "tests/support/BoundModule.h"
#include "tests/views/ViewTestSupport.h"

namespace ravelo::test {

// The largest int64_t, so a car without a time sorts behind the others in Rows with no special
// case; sums have to test for it first, as CountLap does.
constexpr int64_t kNoValue = 0x7FFFFFFFFFFFFFFF;

struct SScriptCar {
    uint32_t id = 0;
    std::string number, firstName, lastName, name, className, transponders, additional0, additional1;
    int laps = 0;
    int64_t total = kNoValue, lastTime = kNoValue, best = kNoValue;
    int bestLap = 65535;
    double lastSpeed = 0, bestSpeed = 0;
    int hidden = 0;
};

struct SScriptRunInfo {
    int lapsToGo = 20;
    int64_t timeToGo = kNoValue, timeOfDay = 0, elapsed = 0;
    int flag = 1, special = 0;
    std::string run = "Final", track = "Ring";
    std::string length = "2.3";
};

struct SScriptLap {
    uint32_t key = 0;
    uint32_t competitor = 0xFFFFFFFF;
    uint32_t kind = CRMLapViewRow::kKindTransponder;
    uint32_t special = 0;  // bits 19 to 21
    uint16_t laps = 0;
    int64_t lapTime = kNoValue, passingTime = 0, elapsed = kNoValue;
    int32_t correction = 0;
};

class CScriptedResults {
public:
    using Deliver = std::function<void(uint16_t, const std::function<void(CMessage&)>&)>;

    // The callback must run the fill function before it returns, because the fills capture locals
    // by reference. The recorder is held by reference and must outlive this object.
    CScriptedResults(Deliver deliver, const SentMessages& sent, uint32_t runId)
        : m_deliver(std::move(deliver)), m_sent(sent), m_runId(runId)
    {
    }

    // Ties in Rows keep the order of this list. Adding or removing a car can invalidate the
    // references that Car and CountLap return.
    std::vector<SScriptCar> cars;
    SScriptRunInfo info;

    // The id must belong to a car in the list: the result of the search is used as it is.
    SScriptCar& Car(uint32_t id)
    {
        return *std::find_if(cars.begin(), cars.end(), [&](const SScriptCar& c) { return c.id == id; });
    }

    // Answers the subscriptions and lap-view openings sent since the last call.
    void Answer()
    {
        // A copy of the list, so requests the client sends while being answered wait for the next
        // call.
        const std::vector<CMessage*> sent = m_sent.Messages();
        for (; m_answered < sent.size(); ++m_answered) {
            const CMessage& m = *sent[m_answered];
            if (m.GetType() == RM_VIEW_SUBSCRIBE)
                OpenView(m);
            else if (m.GetType() == RM_LAPVIEW_ALL_ROWS)
                SendAllLaps();
        }
    }

    // What changed in the model since the last call, view by view.
    void SendChanges()
    {
        for (auto& [id, view] : m_views)
            SendViewChanges(view);
    }

    // A lap of a car: the model moves on, the lap row is added, the views follow.
    uint32_t Passing(uint32_t carId, int64_t lapTime, double speed)
    {
        // Counted first, because the lap row carries the lap number and total that include this
        // lap. The views come last, so the client has the lap row before the changed results.
        const SScriptCar& car = CountLap(carId, lapTime, speed);
        SScriptLap lap;
        lap.competitor = carId;
        lap.laps = static_cast<uint16_t>(car.laps);
        lap.lapTime = lapTime;
        lap.elapsed = car.total;
        const uint32_t key = AddLap(lap);
        SendChanges();
        return key;
    }

    // The lap in the model only (as when a passing gets its competitor).
    const SScriptCar& CountLap(uint32_t carId, int64_t lapTime, double speed)
    {
        SScriptCar& car = Car(carId);
        ++car.laps;
        // Adding to kNoValue would overflow, so the first lap starts from 0. A car with one lap of
        // 90 that now does 85 gets laps 2, total 175, best 85 and bestLap 2.
        car.total = (car.total == kNoValue ? 0 : car.total) + lapTime;
        car.lastTime = lapTime;
        car.lastSpeed = speed;
        // Strictly less: an equal time leaves the earlier lap as the best.
        if (car.best == kNoValue || lapTime < car.best) {
            car.best = lapTime;
            car.bestLap = car.laps;
            car.bestSpeed = speed;
        }
        return car;
    }

    uint32_t AddLap(SScriptLap lap)
    {
        // Keys count up from 100: the first lap gets key 100 and passing time 100000000, the
        // second 101 and 101000000. Neither the cars nor the open views are touched here.
        lap.key = m_nextKey++;
        lap.passingTime = 1000000 * lap.key;
        m_laps[lap.key] = lap;
        m_deliver(RM_LAPVIEW_NEW_ROW, [&](CMessage& m) {
            m.Write(m_runId).Write(lap.key);
            WriteLapBody(m, lap);
        });
        return lap.key;
    }
    // Use keys that AddLap returned; an unknown one would put an empty lap into the model, and
    // SendAllLaps would send it. Changes made through the reference reach the client with
    // ChangeLap.
    SScriptLap& Lap(uint32_t key) { return m_laps[key]; }
    void ChangeLap(uint32_t key)
    {
        m_deliver(RM_LAPVIEW_CHANGED_ROWS, [&](CMessage& m) {
            m.Write(m_runId).Write(uint32_t{1}).Write(key);
            WriteLapBody(m, m_laps[key]);
        });
    }
    // The car's laps stay in the model. Cars behind it move up, so with three cars, removing the
    // leader sends the other two as changed and then one row as removed.
    void Remove(uint32_t carId)
    {
        std::erase_if(cars, [&](const SScriptCar& c) { return c.id == carId; });
        SendChanges();
    }

    // The order must match the texts that Rows fills in for this view, value by value; the same
    // holds for the other two column lists.
    static std::vector<SColumnDef> ResultColumns()
    {
        return {{"lgHeader_Pos", kCellDWord},
                {"lgHeader_No", kCellString},
                {"lgHeader_First_Name", kCellString},
                {"lgHeader_Last_Name", kCellString},
                {"lgHeader_Name", kCellString},
                {"lgHeader_Class", kCellString},
                {"lgHeader_IsHidden", kCellDWord},
                {"lgHeader_CarAdditional0", kCellString},
                {"lgHeader_CarAdditional1", kCellString},
                {"lgHeader_Car_RegNumber", kCellString},
                {"lgHeader_Car_Transponders", kCellString},
                {"lgHeader_LastTm", kCellZTLTime},
                {"lgHeader_LastSpd", kCellMDouble},
                {"lgHeader_Laps", kCellInteger},
                {"lgHeader_TotalTm", kCellZTLTime},
                {"lgHeader_BestTm", kCellZTLTime},
                {"lgHeader_In_Lap", kCellInteger},
                {"lgHeader_BestSpd", kCellMDouble}};
    }
    static std::vector<SColumnDef> RunInfoColumns()
    {
        return {{"lgHeader_Track", kCellString},
                {"lgHeader_Length", kCellMDouble},
                {"lgHeader_Run", kCellString},
                {"lgHeader_TimeOfDay", kCellRunningTime},
                {"lgHeader_ElapsedTime", kCellRunningTime},
                {"lgHeader_LapsToGo", kCellInteger},
                {"lgHeader_TimeToGo", kCellRunningTime},
                {"lgHeader_Flag", kCellDWord},
                {"lgHeader_FlagSpecial", kCellDWord}};
    }
    static std::vector<SColumnDef> CompetitorColumns()
    {
        return {{"lgHeader_No", kCellString},
                {"lgHeader_First_Name", kCellString},
                {"lgHeader_Last_Name", kCellString},
                {"lgHeader_Name", kCellString},
                {"lgHeader_Class", kCellString}};
    }

private:
    enum EViewKind { kResults, kRunInfo, kCompetitors, kOther };
    struct SOpenView {
        uint32_t id = 0;
        EViewKind kind = kOther;
        int sortType = 0;
        std::map<uint32_t, SRowDef> sent;
    };

    static std::string Time(int64_t value) { return std::to_string(value); }

    void OpenView(const CMessage& request)
    {
        CTTBuffer key(64);
        key.WriteRaw(request.GetData(), request.GetLength());
        key.Rewind();
        std::string name;
        SOpenView view;
        key.ReadText(name).Read(view.id);
        CParameters parameters;
        parameters.Serialize(key, true);
        int32_t sortType = 0;
        parameters.GetInt("SortType", sortType);
        view.sortType = sortType;
        // An unknown name becomes kOther and is still answered, with a layout of no columns and an
        // empty list of rows.
        view.kind = name == "lgView_Results"       ? kResults
                    : name == "lgView_RunInfo"     ? kRunInfo
                    : name == "lgView_Competitors" ? kCompetitors
                                                   : kOther;
        const CViewWriter writer(Columns(view.kind));
        m_deliver(RM_VIEW_SUBSCRIBE, [&](CMessage& m) {
            m.Write(view.id);
            const std::vector<uint8_t> layout = writer.Layout();
            m.WriteRaw(layout.data(), static_cast<uint32_t>(layout.size()));
        });
        const std::vector<SRowDef> rows = Rows(view);
        m_deliver(RM_VIEW_WHOLE, [&](CMessage& m) {
            m.Write(view.id);
            const std::vector<uint8_t> bytes = writer.Rows({}, rows);
            m.WriteRaw(bytes.data(), static_cast<uint32_t>(bytes.size()));
        });
        for (const SRowDef& row : rows)
            view.sent[row.id] = row;
        m_views[view.id] = view;
    }

    static std::vector<SColumnDef> Columns(EViewKind kind)
    {
        switch (kind) {
        case kResults:
            return ResultColumns();
        case kRunInfo:
            return RunInfoColumns();
        case kCompetitors:
            return CompetitorColumns();
        default:
            return {};
        }
    }

    std::vector<SRowDef> Rows(const SOpenView& view) const
    {
        std::vector<SRowDef> rows;
        if (view.kind == kRunInfo) {
            // The one row has the fixed id 0, so after opening it can only be changed, never added
            // or removed.
            rows.push_back({0,
                            0,
                            {info.track, info.length, info.run, Time(info.timeOfDay), Time(info.elapsed),
                             std::to_string(info.lapsToGo), Time(info.timeToGo), std::to_string(info.flag),
                             std::to_string(info.special)}});
            return rows;
        }
        if (view.kind != kResults && view.kind != kCompetitors)
            return rows;
        std::vector<const SScriptCar*> order;
        for (const SScriptCar& car : cars)
            order.push_back(&car);
        // SortType 1 ranks by best time; any other value by most laps, then lowest total. Cars
        // with 3 laps in 300, 3 in 290 and 2 in 180 come out as 290, 300, 180. The sort is stable
        // and works on pointers, so equal cars keep their order in cars and that list is not
        // rearranged.
        std::stable_sort(order.begin(), order.end(), [&](const SScriptCar* a, const SScriptCar* b) {
            if (view.sortType == 1)
                return a->best < b->best;
            return a->laps != b->laps ? a->laps > b->laps : a->total < b->total;
        });
        for (size_t i = 0; i < order.size(); ++i) {
            const SScriptCar& c = *order[i];
            // The position counts from 1 and is part of the row in the competitor view too, so a
            // change of rank alone makes the row count as changed there.
            SRowDef row{c.id, 0, {}, static_cast<uint16_t>(i + 1)};
            if (view.kind == kCompetitors) {
                row.texts = {c.number, c.firstName, c.lastName, c.name, c.className};
            } else {
                // One text per entry of ResultColumns. A car without laps gets an empty laps text,
                // while its unset times go out as the number kNoValue.
                row.texts = {std::to_string(i + 1),
                             c.number,
                             c.firstName,
                             c.lastName,
                             c.name,
                             c.className,
                             std::to_string(c.hidden),
                             c.additional0,
                             c.additional1,
                             "R" + c.number,
                             c.transponders,
                             Time(c.lastTime),
                             std::to_string(c.lastSpeed),
                             c.laps == 0 ? "" : std::to_string(c.laps),
                             Time(c.total),
                             Time(c.best),
                             std::to_string(c.bestLap),
                             std::to_string(c.bestSpeed)};
            }
            rows.push_back(row);
        }
        return rows;
    }

    void SendViewChanges(SOpenView& view)
    {
        const std::vector<SRowDef> rows = Rows(view);
        std::vector<SRowDef> added, changed, removed;
        std::map<uint32_t, SRowDef> now;
        for (const SRowDef& row : rows) {
            now[row.id] = row;
            const auto it = view.sent.find(row.id);
            if (it == view.sent.end())
                added.push_back(row);
            else if (it->second.texts != row.texts || it->second.position != row.position)
                changed.push_back(row);
        }
        // Removed rows come from the memory, since the model no longer has them.
        for (const auto& [id, row] : view.sent)
            if (now.count(id) == 0)
                removed.push_back(row);
        // From now on the new rows are the base for comparing, so a difference is sent once.
        view.sent = now;
        const CViewWriter writer(Columns(view.kind));
        const auto send = [&](uint16_t type, const std::vector<SRowDef>& list) {
            if (list.empty())
                return;
            m_deliver(type, [&](CMessage& m) {
                m.Write(view.id);
                const std::vector<uint8_t> bytes = writer.Rows({}, list);
                m.WriteRaw(bytes.data(), static_cast<uint32_t>(bytes.size()));
            });
        };
        send(RM_VIEW_ROWS_ADDED, added);
        send(RM_VIEW_ROWS_CHANGED, changed);
        send(RM_VIEW_ROWS_REMOVED, removed);
    }

    void SendAllLaps()
    {
        m_deliver(RM_LAPVIEW_ALL_ROWS, [&](CMessage& m) {
            m.Write(m_runId).Write(static_cast<uint32_t>(m_laps.size()));
            for (const auto& [key, lap] : m_laps) {
                m.Write(key);
                WriteLapBody(m, lap);
            }
        });
    }

    static void WriteLapBody(CTTBuffer& m, const SScriptLap& lap)
    {
        SRMLapRowFields f;
        f.m_competitorId = lap.competitor;
        // Made up from the competitor: 7 gives 1007. The default 0xFFFFFFFF wraps round in 32 bits
        // and gives 999.
        f.m_transponder = 1000 + lap.competitor;
        f.m_spare = 1;
        // special has room for three bits, 19 to 21: a value of 5 sets bits 19 and 21, 0x280000. A
        // value above 7 would spill into higher bits.
        f.m_flags = (lap.kind << 2) | (lap.special << 19);
        f.m_lapCount = lap.laps;
        f.m_lapTime = lap.lapTime;
        f.m_passingTime = lap.passingTime;
        f.m_elapsedTime = lap.elapsed;
        f.m_marker = static_cast<uint32_t>(lap.correction);
        WriteLapRowServerBody(m, f);
    }

    Deliver m_deliver;
    const SentMessages& m_sent;
    uint32_t m_runId;
    // Counts the requests already seen, answered or not; the recorder's list may grow but must not
    // be shortened.
    size_t m_answered = 0;
    uint32_t m_nextKey = 100;
    std::map<uint32_t, SOpenView> m_views;
    std::map<uint32_t, SScriptLap> m_laps;
};

}  // namespace ravelo::test
