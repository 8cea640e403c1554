// Result-table views: applying changed-rows messages (0x8026) to a 300-row
// grouped, filtered view sorted by a string column, and writing the JSON
// fragment of 300 rows x 25 columns. Each beside a baseline doing the same
// work by the simplest direct means: plain structs and std::sort for the
// messages, one string built and then cleaned of the prefix words for JSON.

#include <benchmark/benchmark.h>

#include <strings.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "framework/kernel/Parameters.h"
#include "framework/kernel/TTBuffer.h"
#include "framework/kernel/TextConversion.h"
#include "framework/views/TTView.h"
#include "framework/views/TTViewObserver.h"

namespace {

using namespace ravelo;

constexpr int kRows = 300;
// Name multiplies the version by 104729 in plain int. With versions up to 10000 the sum stays near
// 1.05 billion; beyond about 20000 messages it would overflow.
constexpr int kMessages = 10000;
constexpr int kChangedPerMessage = 10;
constexpr int kGroups = 5;

// Column types of the updated view: position, number, name, class, laps, best lap, gap.
const uint8_t kTypes[] = {kCellInteger, kCellString,  kCellString, kCellString,
                          kCellInteger, kCellZTLTime, kCellZTLDiff};
// In the order of kTypes, one key for each type. SetSortColumn and SetFilter below name their
// columns by these keys.
const char* const kKeys[] = {"lgHeader_Pos",  "lgHeader_No",      "lgHeader_Name", "lgHeader_Class",
                             "lgHeader_Laps", "lgHeader_BestLap", "lgHeader_Gap"};
// The size in bytes is also the number of columns because each type is one byte; a wider element
// type would break this.
constexpr int kColumns = sizeof kTypes;
constexpr int kNameColumn = 2;
constexpr int kClassColumn = 3;

// 997 is prime, so the 300 rows start with different names. Each further version moves a name by
// 44 places modulo 997: row 1 is "Driver 940" at version 0, "Driver 984" at version 1 and "Driver
// 31" at version 2. A changed row therefore usually gets a new place in the sorted list.
std::string Name(int row, int version) { return "Driver " + std::to_string((row * 7919 + version * 104729) % 997); }

// Every fifth class is hidden by the filter.
std::string ClassOf(int row) { return row % 5 == 0 ? "Guest" : "Pro"; }

// Appends one cell in the form the cell class itself writes. Number cells need both the text and
// the value set, since both go into the message; the two time columns get only a text and keep the
// value CreateViewCell gave them.
void WriteCell(CTTBuffer& buffer, uint8_t type, int row, int column, int version)
{
    auto cell = CreateViewCell(type);
    switch (column) {
    case 0:
        cell->SetText(std::to_string(row + 1));
        // The cast holds only as long as kTypes has kCellInteger for this column; the same goes
        // for column 4.
        static_cast<CTTIntegerCell&>(*cell).SetValue(row + 1);
        break;
    case 1:
        cell->SetText(std::to_string(100 + row));
        break;
    case kNameColumn:
        cell->SetText(Name(row, version));
        break;
    case kClassColumn:
        cell->SetText(ClassOf(row));
        break;
    case 4:
        cell->SetText(std::to_string(version));
        static_cast<CTTIntegerCell&>(*cell).SetValue(version);
        break;
    default:
        cell->SetText("1:23.456");
        break;
    }
    cell->Serialize(buffer, false);
}

// A row is its id, group, 16-bit flags, the length of its cells in bytes, then the cells. Ids and
// groups count from 1: row 7 has id 8 and group 3.
void WriteRow(CTTBuffer& buffer, int row, int version)
{
    // The length stands in front of the cells, so they are written to a buffer of their own first.
    CTTBuffer cells(256);
    for (int c = 0; c < kColumns; ++c)
        WriteCell(cells, kTypes[c], row, c, version);
    buffer.Write(static_cast<uint32_t>(row + 1)).Write(static_cast<uint32_t>(1 + row % kGroups));
    buffer.Write(uint16_t{0}).Write(cells.GetLength()).WriteRaw(cells.GetData(), cells.GetLength());
}

// The list of groups that opens every whole and changed-rows message: a count, then for each group
// its key and two texts. The keys 1 to 5 are the group numbers WriteRow gives out.
void WriteInfo(CTTBuffer& buffer)
{
    buffer.Write(uint32_t{kGroups});
    for (int g = 1; g <= kGroups; ++g) {
        const std::string text = "Class " + std::to_string(g);
        buffer.Write(int32_t{g}).WriteText(text).WriteText(text);
    }
}

std::vector<uint8_t> Bytes(const CTTBuffer& buffer)
{
    return std::vector<uint8_t>(buffer.GetData(), buffer.GetData() + buffer.GetLength());
}

struct SMessages {
    std::vector<uint8_t> layout;
    std::vector<uint8_t> whole;
    std::vector<std::vector<uint8_t>> changed;
};

// Built once, at the first call, and then shared by both changed-rows benchmarks. Both call it
// ahead of their loops, so the building is in neither's time.
const SMessages& Messages()
{
    // clang-format off
    static const SMessages messages = [] {
        SMessages m;
        CTTBuffer layout(1024);
        layout.Write(uint32_t{0}).Write(static_cast<uint32_t>(kColumns));
        for (int c = 0; c < kColumns; ++c)
            CTTColumn(static_cast<uint32_t>(c), 255, kTypes[c], kKeys[c], kKeys[c], 60, 0, 0).Serialize(layout, false);
        m.layout = Bytes(layout);
        CTTBuffer whole(65536);
        WriteInfo(whole);
        whole.Write(static_cast<uint32_t>(kRows));
        for (int r = 0; r < kRows; ++r)
            WriteRow(whole, r, 0);
        m.whole = Bytes(whole);
        // Row numbers start 31 further on with each message and step by 29 within it: message 10
        // changes rows 10, 39, 68 and so on. Nine steps make 261, less than 300, so no row comes
        // twice in a message. Versions start at 1, as the whole view was written with version 0.
        for (int i = 0; i < kMessages; ++i) {
            CTTBuffer message(4096);
            WriteInfo(message);
            message.Write(static_cast<uint32_t>(kChangedPerMessage));
            for (int k = 0; k < kChangedPerMessage; ++k)
                WriteRow(message, (i * 31 + k * 29) % kRows, i + 1);
            m.changed.push_back(Bytes(message));
        }
        return m;
    }();
    // clang-format on
    return messages;
}

// Copies the bytes into a fresh buffer and rewinds it, as reading has to start at the front. The
// copy is part of the measured time; the baseline makes the same one for each message.
void Apply(const std::vector<uint8_t>& bytes, void (*apply)(CTTView&, CTTBuffer&), CTTView& view)
{
    CTTBuffer buffer(64);
    buffer.WriteRaw(bytes.data(), static_cast<uint32_t>(bytes.size()));
    buffer.Rewind();
    apply(view, buffer);
}

// Gives the view a listener, so that an update includes telling an observer and handing out the
// changed rows.
class CCountingObserver : public CTTViewObserver {
public:
    void OnViewUpdate(int code, CTTView& view) override { m_rows += view.GetChangedRows().size(); }
    size_t m_rows = 0;
};

// Times the messages of one iteration, apart from the setting up around them.
class CMessageTimer {
public:
    void Start() { m_start = std::chrono::steady_clock::now(); }
    void Stop()
    {
        m_micros += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - m_start).count();
        // Counts a full set, so Start and Stop must enclose one complete pass over the changed
        // messages.
        m_messages += kMessages;
    }
    // Needs at least one Stop before it, as both counters divide by the sums. 20000 messages in
    // 50000 microseconds give 400000 updates per second and 2.5 microseconds per message.
    void Report(benchmark::State& state) const
    {
        state.counters["updates_per_s"] = m_messages / (m_micros / 1e6);
        state.counters["us_per_message"] = m_micros / m_messages;
    }

private:
    std::chrono::steady_clock::time_point m_start;
    double m_micros = 0;
    double m_messages = 0;
};

void BM_ViewChangedRows(benchmark::State& state)
{
    const SMessages& m = Messages();
    CMessageTimer timer;
    for (auto _ : state) {
        state.PauseTiming();
        // A new view for each iteration, so that every pass begins from the version 0 rows and not
        // from the last pass's result.
        CTTView view("lgView_Results", 0, true, 1, false, CParameters());
        CCountingObserver observer;
        observer.AttachView(&view);
        Apply(
            m.layout, [](CTTView& v, CTTBuffer& b) { v.SerializeLayout(b, true); }, view);
        Apply(
            m.whole, [](CTTView& v, CTTBuffer& b) { v.Serialize(b, true); }, view);
        view.SetSortColumn("lgHeader_Name", true);
        // Hides rows 0, 5, 10 and so on. These are exactly the rows WriteRow puts into group 1, so
        // 60 rows and one whole group drop out and 240 rows stay.
        view.SetFilter({"lgHeader_Class"}, {"Guest"}, CTTView::kFilterNoneEqual, false);
        state.ResumeTiming();
        timer.Start();
        for (const auto& message : m.changed)
            Apply(
                message, [](CTTView& v, CTTBuffer& b) { v.ApplyChangedRows(b); }, view);
        timer.Stop();
        benchmark::DoNotOptimize(observer.m_rows);
        state.PauseTiming();
        observer.DetachView(&view);
        // The library's clock must be running at the end of the pass, because the next one begins
        // by pausing it.
        state.ResumeTiming();
    }
    timer.Report(state);
}
BENCHMARK(BM_ViewChangedRows)->Unit(benchmark::kMillisecond);

// The baseline: rows as plain structs of texts and values, read field by
// field, then the list sorted again with std::sort, the filter applied to the
// changed rows and the group headers placed.
struct SPlainRow {
    uint32_t id = 0;
    uint32_t group = 0;
    // Filled for number and time columns only; the entries of string columns stay 0.
    int64_t values[kColumns] = {};
    std::string texts[kColumns];
    bool shown = true;
};

// Reads what follows the id, which the caller has already taken to find the row. The order must
// match WriteRow and the cells' own Serialize: one field read wrongly puts everything after it in
// the message out of step.
void ReadPlainRow(CTTBuffer& buffer, SPlainRow& row)
{
    uint16_t flags = 0;
    uint32_t length = 0;
    buffer.Read(row.group).Read(flags).Read(length);
    for (int c = 0; c < kColumns; ++c) {
        uint8_t attribute = 0;
        // String cells have the text first and then the attribute; the other types have value,
        // attribute, text.
        if (kTypes[c] == kCellString) {
            buffer.ReadText(row.texts[c]).Read(attribute);
            continue;
        }
        if (kTypes[c] == kCellInteger) {
            // Integer cells hold 32 bits in the message and time cells 64, so the value is read
            // into a variable of its own size and then widened.
            int32_t value = 0;
            buffer.Read(value);
            row.values[c] = value;
        } else {
            buffer.Read(row.values[c]);
        }
        buffer.Read(attribute).ReadText(row.texts[c]);
    }
}

void BM_ViewChangedRowsBaseline(benchmark::State& state)
{
    const SMessages& m = Messages();
    CMessageTimer timer;
    for (auto _ : state) {
        state.PauseTiming();
        std::map<uint32_t, SPlainRow> rows;
        std::map<int32_t, std::string> info;
        {
            CTTBuffer whole(64);
            whole.WriteRaw(m.whole.data(), static_cast<uint32_t>(m.whole.size()));
            whole.Rewind();
            uint32_t count = 0;
            whole.Read(count);
            for (uint32_t i = 0; i < count; ++i) {
                int32_t key = 0;
                std::string text;
                // The second text of the group is read only to get past it.
                whole.Read(key).ReadText(text).ReadText(nullptr, 0);
                info[key] = text;
            }
            whole.Read(count);
            for (uint32_t i = 0; i < count; ++i) {
                uint32_t id = 0;
                whole.Read(id);
                rows[id].id = id;
                ReadPlainRow(whole, rows[id]);
            }
        }
        // Kept across messages, so that their memory is reused instead of allocated each time.
        std::vector<SPlainRow*> ordered;
        std::vector<const SPlainRow*> shown;
        size_t changedCount = 0;
        state.ResumeTiming();
        timer.Start();
        for (const auto& bytes : m.changed) {
            CTTBuffer message(64);
            message.WriteRaw(bytes.data(), static_cast<uint32_t>(bytes.size()));
            message.Rewind();
            uint32_t count = 0;
            message.Read(count);
            // Each message brings the complete list of groups, so nothing of the old one is kept.
            info.clear();
            for (uint32_t i = 0; i < count; ++i) {
                int32_t key = 0;
                std::string text;
                message.Read(key).ReadText(text).ReadText(nullptr, 0);
                info[key] = std::move(text);
            }
            message.Read(count);
            for (uint32_t i = 0; i < count; ++i) {
                uint32_t id = 0;
                message.Read(id);
                SPlainRow& row = rows[id];
                ReadPlainRow(message, row);
                row.shown = row.texts[kClassColumn] != "Guest";
                ++changedCount;
            }
            // All 300 rows are collected and sorted anew for ten changed ones. The pointers stay
            // good because a map does not move its entries.
            ordered.clear();
            for (auto& entry : rows)
                ordered.push_back(&entry.second);
            // Compares as text without regard to case, so "Driver 100" comes before "Driver 9".
            // Rows with equal names end up in no particular order.
            std::sort(ordered.begin(), ordered.end(), [](const SPlainRow* a, const SPlainRow* b) {
                return strcasecmp(a->texts[kNameColumn].c_str(), b->texts[kNameColumn].c_str()) < 0;
            });
            shown.clear();
            // No group has this number, so the first shown row always counts as a change of group.
            uint32_t previous = 0xFFFFFFFF;
            for (const SPlainRow* row : ordered) {
                if (!row->shown)
                    continue;
                // A header, two null entries, goes in wherever the group differs from that of the
                // shown row before. Groups 2, 2, 3 give seven entries: header, two rows, header,
                // one row. As the list is sorted by name, one group can get several headers.
                if (row->group != previous && info.count(static_cast<int32_t>(row->group)) != 0) {
                    shown.push_back(nullptr);
                    shown.push_back(nullptr);
                }
                previous = row->group;
                shown.push_back(row);
            }
        }
        timer.Stop();
        benchmark::DoNotOptimize(changedCount);
        benchmark::DoNotOptimize(shown.data());
    }
    timer.Report(state);
}
BENCHMARK(BM_ViewChangedRowsBaseline)->Unit(benchmark::kMillisecond);

// --- JSON of 300 rows x 25 columns ---------------------------------------------------

constexpr int kJsonRows = 300;
constexpr int kJsonColumns = 25;

std::string JsonKey(int c) { return "lgHeader_Column" + std::to_string(c); }

// Five kinds of text, repeated over the 25 columns. The quotes in the driver texts need escaping,
// and the team texts contain a two-byte UTF-8 character.
std::string JsonText(int r, int c)
{
    switch (c % 5) {
    case 0:
        return std::to_string(r + 1);
    case 1:
        return "Driver \"" + std::to_string(r) + "\"";
    case 2:
        return "1:2" + std::to_string(r % 10) + ".456";
    case 3:
        // The condition covers both tests: only column 3 in rows 0, 50, 100, 150, 200 and 250 gets
        // the label word. Elsewhere column 3 reads "+0.253", column 8 "+0.258".
        return c == 3 && r % 50 == 0 ? "2 lgLabel_Laps" : "+0.25" + std::to_string(c);
    default:
        return "Team \xC3\x85" + std::to_string(c);
    }
}

void BM_ToJson(benchmark::State& state)
{
    // Filled once ahead of the loop, so only ToJson is measured.
    CTTView view("lgView_Results", 0, false, 0, false, CParameters());
    CCountingObserver observer;
    observer.AttachView(&view);
    CTTBuffer layout(4096);
    layout.Write(uint32_t{0}).Write(static_cast<uint32_t>(kJsonColumns));
    for (int c = 0; c < kJsonColumns; ++c)
        CTTColumn(static_cast<uint32_t>(c), 255, kCellString, JsonKey(c), JsonKey(c), 60, 0, 0)
            .Serialize(layout, false);
    layout.Rewind();
    view.SerializeLayout(layout, true);
    CTTBuffer whole(1 << 20);
    // The leading zero is the count of groups: this view has none, and its rows all carry group 0.
    whole.Write(uint32_t{0}).Write(static_cast<uint32_t>(kJsonRows));
    for (int r = 0; r < kJsonRows; ++r) {
        CTTBuffer cells(2048);
        for (int c = 0; c < kJsonColumns; ++c)
            cells.WriteText(JsonText(r, c)).Write(uint8_t{0});
        whole.Write(static_cast<uint32_t>(r)).Write(uint32_t{0}).Write(uint16_t{0}).Write(cells.GetLength());
        whole.WriteRaw(cells.GetData(), cells.GetLength());
    }
    whole.Rewind();
    view.Serialize(whole, true);
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string json = view.ToJson();
        bytes = json.size();
        benchmark::DoNotOptimize(json.data());
    }
    // The view does not change between passes, so the size of the last fragment stands for all of
    // them.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.counters["json_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ToJson)->Unit(benchmark::kMicrosecond);

// The baseline: the fragment built as one string from the same texts, then
// the prefix words removed from the whole of it.
void BM_ToJsonBaseline(benchmark::State& state)
{
    std::vector<std::string> keys;
    std::vector<std::vector<std::string>> rows(kJsonRows);
    for (int c = 0; c < kJsonColumns; ++c)
        keys.push_back(JsonKey(c));
    for (int r = 0; r < kJsonRows; ++r)
        for (int c = 0; c < kJsonColumns; ++c)
            rows[static_cast<size_t>(r)].push_back(JsonText(r, c));
    std::string json;
    size_t bytes = 0;
    for (auto _ : state) {
        json.clear();
        // Clearing a string keeps its memory, so this allocates in the first pass only.
        json.reserve(0x100000);
        json += "\"columns\":[";
        for (size_t c = 0; c < keys.size(); ++c)
            json += (c > 0 ? ",\"" : "\"") + keys[c] + "\"";
        json += "],\"rows\":[";
        for (size_t r = 0; r < rows.size(); ++r) {
            json += r > 0 ? ",[" : "[";
            for (size_t c = 0; c < rows[r].size(); ++c)
                json += (c > 0 ? ",\"" : "\"") + EscapeJson(rows[r][c]) + "\"";
            json += "]";
        }
        json += "]";
        // Each word takes its own pass over the whole text, keys and cells alike.
        for (const char* word : {"lgHeader", "lgobsHeader", "lgLabel"})
            ReplaceAll(json, word, "");
        // ToJson returns a new string each time; the copy gives the baseline the same cost and
        // leaves the working string its memory.
        const std::string copy = json;
        bytes = copy.size();
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.counters["json_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ToJsonBaseline)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
