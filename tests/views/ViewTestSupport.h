#pragma once
// Support for the view tests: the golden files of make_golden_views.py, an
// observer that records what it is told, and writers of view message
// payloads built from a column list and rows given as texts.

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "framework/kernel/TTBuffer.h"
#include "framework/views/TTColumn.h"
#include "framework/views/TTView.h"
#include "framework/views/TTViewCell.h"
#include "framework/views/TTViewObserver.h"
#include "framework/views/TTViewRow.h"

namespace ravelo::test {

inline std::vector<uint8_t> ReadViewGolden(const std::string& name)
{
    std::ifstream in(std::string(RAVELO_SOURCE_DIR) + "/tests/data/golden/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::vector<uint8_t> WrittenBytes(const CTTBuffer& buffer)
{
    return std::vector<uint8_t>(buffer.GetData(), buffer.GetData() + buffer.GetLength());
}

// A buffer holding the bytes, positioned at the start.
struct SBytes {
    explicit SBytes(const std::vector<uint8_t>& bytes) : buffer(64)
    {
        buffer.WriteRaw(bytes.data(), static_cast<uint32_t>(bytes.size()));
        buffer.Rewind();
    }
    CTTBuffer buffer;
};

// A row's label in the recordings: its id, "blank" for a separator's empty
// line, "head<group>" for a group header.
inline std::string RowLabel(const CTTViewRow& row)
{
    if (row.GetId() != CTTViewRow::kNoId)
        return std::to_string(row.GetId());
    if (row.GetGroup() == CTTViewRow::kNoGroup)
        return "blank";
    return "head" + std::to_string(static_cast<int32_t>(row.GetGroup()));
}

template <class Rows>
std::string RowLabels(const Rows& rows)
{
    std::string out;
    for (const auto& row : rows)
        out += (out.empty() ? "" : " ") + RowLabel(*row);
    return out;
}

inline std::string OrderedLabels(const CTTView& view) { return RowLabels(view.GetOrderedRows()); }

// Records every call as a line, with the changed and removed rows of updates.
class CRecordingObserver : public CTTViewObserver {
public:
    void OnViewOpened(CTTView& view) override { m_calls.push_back("opened " + std::to_string(view.GetColumnCount())); }
    void OnViewChanging(int code, CTTView&) override { m_calls.push_back("changing " + std::to_string(code)); }
    void OnViewUpdate(int code, CTTView& view) override
    {
        m_calls.push_back("update " + std::to_string(code) + " changed=[" + RowLabels(view.GetChangedRows()) +
                          "] removed=[" + RowLabels(view.GetRemovedRows()) + "]");
    }
    void OnViewDeleted(CTTView& view) override { m_calls.push_back("deleted " + std::to_string(view.GetId())); }

    // The calls since the last take, one per line.
    std::string TakeCalls()
    {
        std::string out;
        for (const std::string& call : m_calls)
            out += call + "\n";
        m_calls.clear();
        return out;
    }

private:
    std::vector<std::string> m_calls;
};

struct SColumnDef {
    std::string key;
    uint8_t type;
    std::string caption = "";
};

// A row given by texts, one per column. Value fields are read from the texts:
// numbers for the numeric and time kinds, comma-separated numbers for a
// transponder cell.
struct SRowDef {
    uint32_t id;
    uint32_t group;
    std::vector<std::string> texts;
    uint16_t position = 0;  // the row's position in the view's order
};

using InfoTexts = std::map<int32_t, std::string>;

// Writes view message payloads (after the view id) for one column list.
class CViewWriter {
public:
    explicit CViewWriter(std::vector<SColumnDef> columns) : m_columns(std::move(columns)) {}

    std::vector<uint8_t> Layout() const
    {
        CTTBuffer buffer(256);
        buffer.Write(uint32_t{0}).Write(static_cast<uint32_t>(m_columns.size()));
        for (size_t i = 0; i < m_columns.size(); ++i) {
            const SColumnDef& def = m_columns[i];
            CTTColumn column(static_cast<uint32_t>(i), CTTColumn::kNoGroup, def.type, def.key,
                             def.caption.empty() ? def.key : def.caption, 50, 0, 0);
            column.Serialize(buffer, false);
        }
        return WrittenBytes(buffer);
    }

    // Information texts, a count and the rows: the payload of the whole view
    // and of the three row messages.
    std::vector<uint8_t> Rows(const InfoTexts& info, const std::vector<SRowDef>& rows) const
    {
        CTTBuffer buffer(1024);
        buffer.Write(static_cast<uint32_t>(info.size()));
        for (const auto& [key, text] : info)
            buffer.Write(key).WriteText(text).WriteText(text);
        buffer.Write(static_cast<uint32_t>(rows.size()));
        for (const SRowDef& def : rows)
            WriteRow(buffer, def);
        return WrittenBytes(buffer);
    }

    void WriteRow(CTTBuffer& buffer, const SRowDef& def) const
    {
        CTTViewRow row(def.id, false);
        row.SetGroup(def.group);
        row.SetFlags(def.position);
        CTTBuffer cells(256);
        for (size_t i = 0; i < m_columns.size(); ++i) {
            auto cell = CreateViewCell(m_columns[i].type);
            Fill(*cell, i < def.texts.size() ? def.texts[i] : std::string());
            cell->Serialize(cells, false);
            row.AddCell(std::move(cell));
        }
        row.SetRawLength(cells.GetLength());
        row.Serialize(buffer, false);
    }

    // Applies a message to the view.
    void ApplyLayout(CTTView& view) const
    {
        Apply(Layout(), [&](CTTBuffer& b) { view.SerializeLayout(b, true); });
    }
    void ApplyWhole(CTTView& view, const InfoTexts& info, const std::vector<SRowDef>& rows) const
    {
        Apply(Rows(info, rows), [&](CTTBuffer& b) { view.Serialize(b, true); });
    }
    void ApplyAdded(CTTView& view, const InfoTexts& info, const std::vector<SRowDef>& rows) const
    {
        Apply(Rows(info, rows), [&](CTTBuffer& b) { view.ApplyAddedRows(b); });
    }
    void ApplyChanged(CTTView& view, const InfoTexts& info, const std::vector<SRowDef>& rows) const
    {
        Apply(Rows(info, rows), [&](CTTBuffer& b) { view.ApplyChangedRows(b); });
    }
    void ApplyRemoved(CTTView& view, const InfoTexts& info, const std::vector<SRowDef>& rows) const
    {
        Apply(Rows(info, rows), [&](CTTBuffer& b) { view.ApplyRemovedRows(b); });
    }

private:
    template <class F>
    static void Apply(const std::vector<uint8_t>& bytes, F&& apply)
    {
        SBytes message(bytes);
        apply(message.buffer);
    }

    static void Fill(CTTViewCell& cell, const std::string& text)
    {
        cell.SetText(text);
        const char* s = text.c_str();
        switch (cell.GetType()) {
        case kCellDWord:
            static_cast<CTTDWordCell&>(cell).SetValue(static_cast<uint32_t>(std::strtoul(s, nullptr, 10)));
            break;
        case kCellDate:
            static_cast<CTTDateCell&>(cell).SetValue(static_cast<uint32_t>(std::strtoul(s, nullptr, 10)));
            break;
        case kCellDateTime:
            static_cast<CTTDateTimeCell&>(cell).SetValue(static_cast<uint32_t>(std::strtoul(s, nullptr, 10)));
            break;
        case kCellInteger:
            static_cast<CTTIntegerCell&>(cell).SetValue(static_cast<int32_t>(std::strtol(s, nullptr, 10)));
            break;
        case kCellMDouble:
            static_cast<CTTMDoubleCell&>(cell).SetValue(std::strtod(s, nullptr));
            break;
        case kCellZTLTime:
            static_cast<CTTZTLTimeCell&>(cell).SetValue(std::strtoll(s, nullptr, 10));
            break;
        case kCellZTLDiff:
            static_cast<CTTZTLDiffCell&>(cell).SetValue(std::strtoll(s, nullptr, 10));
            break;
        case kCellRunningTime:
            // Stopped, so that the text stays as given.
            static_cast<CTTRunningTimeCell&>(cell).SetClock(std::strtoll(s, nullptr, 10), CTTViewCell::kNoTime, true,
                                                            true, 3);
            break;
        case kCellTransponder: {
            // "values|text" gives a cell whose text is not its values, as the server's translated or coded
            // transponders are.
            const size_t bar = text.find('|');
            if (bar != std::string::npos)
                cell.SetText(text.substr(bar + 1));
            std::vector<uint32_t> values;
            std::stringstream list(text.substr(0, bar));
            std::string item;
            while (std::getline(list, item, ','))
                values.push_back(static_cast<uint32_t>(std::strtoul(item.c_str(), nullptr, 10)));
            static_cast<CTTTransponderCell&>(cell).SetTransponders(std::move(values));
            break;
        }
        default:
            break;
        }
    }

    std::vector<SColumnDef> m_columns;
};

}  // namespace ravelo::test
