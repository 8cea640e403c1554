#pragma once
// Checks of what the result views send, written apart from the view code: a walk of a row's
// cell bytes along the layout's column types, the reading of layouts and row messages, and a
// small data store for the row tests.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/data/BaseDataCommInterface.h"
#include "framework/data/BaseField.h"
#include "framework/data/BaseTxTranslation.h"
#include "framework/kernel/Message.h"
#include "framework/kernel/TTBuffer.h"
#include "framework/views/TTView.h"
#include "framework/views/TTViewObserver.h"

namespace ravelo::test {

// The column types of a layout message body (client key first).
inline std::vector<uint8_t> LayoutTypes(CTTBuffer& layout)
{
    layout.Rewind();
    uint32_t key = 0;
    uint32_t groups = 0;
    layout.Read(key).Read(groups);
    for (uint32_t i = 0; i < groups && !layout.IsReadFailed(); ++i) {
        uint8_t id = 0;
        std::string groupKey;
        layout.Read(id).ReadText(groupKey);
    }
    uint32_t columns = 0;
    layout.Read(columns);
    std::vector<uint8_t> types;
    for (uint32_t i = 0; i < columns && !layout.IsReadFailed(); ++i) {
        uint32_t id = 0;
        uint8_t group = 0;
        uint8_t type = 0;
        std::string caption;
        std::string columnKey;
        uint32_t width = 0;
        uint8_t alignment = 0;
        uint8_t options = 0;
        layout.Read(id).Read(group).Read(type).ReadText(caption).ReadText(columnKey);
        layout.Read(width).Read(alignment).Read(options);
        types.push_back(type);
    }
    EXPECT_FALSE(layout.IsReadFailed()) << "layout cut short";
    EXPECT_EQ(layout.GetRemaining(), 0u) << "bytes left after the layout";
    layout.Rewind();
    return types;
}

// Reads one cell of the type; false for an unknown type or a cell cut short.
inline bool SkipCell(CTTBuffer& cells, uint8_t type)
{
    uint32_t u32 = 0;
    int64_t i64 = 0;
    uint8_t u8 = 0;
    std::string text;
    switch (type) {
    case 0:
    case 1:
    case 7:
    case 8:
        cells.Read(u32).Read(u8).ReadText(text);
        break;
    case 2:
    case 4:
    case 6:
        cells.Read(i64).Read(u8).ReadText(text);
        break;
    case 3:
        cells.ReadText(text).Read(u8);
        break;
    case 5:
        cells.Read(i64).Read(i64).Read(u8).Read(u8).Read(u8).Read(u8).ReadText(text);
        break;
    case 9: {
        cells.Read(u32).Read(u8);
        const uint32_t count = u32;
        for (uint32_t i = 0; i < count && !cells.IsReadFailed(); ++i)
            cells.Read(u32);
        cells.ReadText(text);
        break;
    }
    default:
        return false;
    }
    return !cells.IsReadFailed();
}

// A row message (client key first) read up to its rows: each info text pair goes to info; the
// number of rows.
template <typename OnInfo>
uint32_t ReadToRows(CTTBuffer& rowsMessage, OnInfo info)
{
    rowsMessage.Rewind();
    uint32_t key = 0;
    uint32_t infoCount = 0;
    rowsMessage.Read(key).Read(infoCount);
    for (uint32_t i = 0; i < infoCount && !rowsMessage.IsReadFailed(); ++i) {
        int32_t infoKey = 0;
        std::string first;
        std::string second;
        rowsMessage.Read(infoKey).ReadText(first).ReadText(second);
        info(infoKey, first, second);
    }
    uint32_t rows = 0;
    rowsMessage.Read(rows);
    return rows;
}

// One row's head; its cells' bytes follow.
struct SRowHead {
    uint32_t id = 0;
    uint32_t value = 0;
    uint16_t position = 0;
    uint32_t length = 0;
};

inline SRowHead ReadRowHead(CTTBuffer& rowsMessage)
{
    SRowHead head;
    rowsMessage.Read(head.id).Read(head.value).Read(head.position).Read(head.length);
    return head;
}

// The self-check of every view test: each row of a row message (client key first) holds exactly
// one cell per column of the layout, of the column's type, and the message has no byte left
// over. Returns the number of rows.
inline uint32_t ExpectRowsWalkLayout(CTTBuffer& rowsMessage, const std::vector<uint8_t>& types)
{
    const uint32_t rows =
        ReadToRows(rowsMessage, [](int32_t infoKey, const std::string& first, const std::string& second) {
            EXPECT_EQ(first, second) << "info text " << infoKey << " is not written twice";
        });
    for (uint32_t r = 0; r < rows && !rowsMessage.IsReadFailed(); ++r) {
        const SRowHead head = ReadRowHead(rowsMessage);
        std::vector<char> bytes(head.length);
        rowsMessage.ReadRaw(bytes.data(), head.length);
        CTTBuffer cells(head.length + 1);
        cells.WriteRaw(bytes.data(), head.length);
        cells.Rewind();
        for (size_t c = 0; c < types.size(); ++c)
            EXPECT_TRUE(SkipCell(cells, types[c])) << "row " << head.id << " column " << c << " type " << int(types[c]);
        EXPECT_EQ(cells.GetRemaining(), 0u) << "row " << head.id << " has bytes beyond its cells";
    }
    EXPECT_FALSE(rowsMessage.IsReadFailed()) << "row message cut short";
    EXPECT_EQ(rowsMessage.GetRemaining(), 0u) << "bytes left after the rows";
    rowsMessage.Rewind();
    return rows;
}

// The row ids of a row message (client key first), in sending order; rewound afterwards.
inline std::vector<uint32_t> RowIdsOf(CTTBuffer& rowsMessage)
{
    const uint32_t rows = ReadToRows(rowsMessage, [](int32_t, const std::string&, const std::string&) {});
    std::vector<uint32_t> ids;
    for (uint32_t r = 0; r < rows && !rowsMessage.IsReadFailed(); ++r) {
        const SRowHead head = ReadRowHead(rowsMessage);
        rowsMessage.SetPosition(rowsMessage.GetPosition() + head.length);
        ids.push_back(head.id);
    }
    rowsMessage.Rewind();
    return ids;
}

// A console's copy of a view, fed the server's messages as CRMComm feeds it: the body after the
// client key goes to the view.
class CClientViewCopy : public CTTViewObserver {
public:
    CClientViewCopy() : view("copy", 1, false, 0, false, CParameters()) { view.AddObserver(this); }
    ~CClientViewCopy() override { view.RemoveObserver(this); }
    void OnViewUpdate(int, CTTView&) override { ++updates; }

    // Applies a layout or row message (types 0x8021, 0x8024 to 0x8027); false when bytes are
    // left over or the read failed.
    bool Apply(CMessage& message)
    {
        message.Rewind();
        uint32_t key = 0;
        message.Read(key);
        switch (message.GetType()) {
        case 0x8021:
            view.SerializeLayout(message, true);
            break;
        case 0x8024:
            view.Serialize(message, true);
            break;
        case 0x8025:
            view.ApplyAddedRows(message);
            break;
        case 0x8026:
            view.ApplyChangedRows(message);
            break;
        default:
            view.ApplyRemovedRows(message);
            break;
        }
        const bool whole = !message.IsReadFailed() && message.GetRemaining() == 0;
        message.Rewind();
        return whole;
    }
    // The text of the row's cell in the column with the key; "<none>" without one.
    std::string Text(uint32_t rowId, const std::string& columnKey) const
    {
        const CTTViewRow* row = view.FindRow(rowId);
        const CTTViewCell* cell = row != nullptr ? view.GetCell(*row, columnKey) : nullptr;
        return cell != nullptr ? cell->GetText() : "<none>";
    }
    const CTTViewCell* Cell(uint32_t rowId, const std::string& columnKey) const
    {
        const CTTViewRow* row = view.FindRow(rowId);
        return row != nullptr ? view.GetCell(*row, columnKey) : nullptr;
    }
    // The column keys in layout order.
    std::vector<std::string> ColumnKeys() const
    {
        std::vector<std::string> keys;
        for (int i = 0; i < view.GetColumnCount(); ++i)
            keys.push_back(view.GetColumn(i)->GetKey());
        return keys;
    }
    // The row ids in the order the rows came.
    std::vector<uint32_t> RowIds() const
    {
        std::vector<uint32_t> ids;
        for (const CTTViewRow* row : view.GetOrderedRows())
            ids.push_back(row->GetId());
        return ids;
    }
    // Every cell text of the row in column order; empty without the row.
    std::vector<std::string> RowTexts(uint32_t rowId) const
    {
        std::vector<std::string> texts;
        if (const CTTViewRow* row = view.FindRow(rowId))
            for (int i = 0; i < row->GetCellCount(); ++i)
                texts.push_back(row->GetCell(i)->GetText());
        return texts;
    }

    CTTView view;
    int updates = 0;
};

inline std::vector<uint8_t> BodyOf(const CTTBuffer& buffer)
{
    return std::vector<uint8_t>(buffer.GetData(), buffer.GetData() + buffer.GetLength());
}

// A data store of custom fields, transponder translations and number settings; no tracks,
// events, runs, merges or notifications.
class CStubStore : public CBaseDataCommInterface {
public:
    CBaseTrack* GetFirstTrack() override { return nullptr; }
    CBaseTrack* GetNextTrack() override { return nullptr; }
    CBaseTrack* GetTrack(unsigned) override { return nullptr; }
    CBaseEvent* GetFirstEvent() override { return nullptr; }
    CBaseEvent* GetNextEvent() override { return nullptr; }
    CBaseEvent* GetEvent(unsigned) override { return nullptr; }
    CBaseEvent* GetRootEvent(CBaseEvent*) override { return nullptr; }
    CBaseRun* GetFirstRun() override { return nullptr; }
    CBaseRun* GetNextRun() override { return nullptr; }
    CBaseRun* GetRun(unsigned) override { return nullptr; }
    CBaseMerge* GetFirstMerge() override { return nullptr; }
    CBaseMerge* GetNextMerge() override { return nullptr; }
    CBaseMerge* GetMerge(unsigned) override { return nullptr; }
    int GetFieldCount(unsigned type) override { return type < 4 ? static_cast<int>(fields[type].size()) : 0; }
    CBaseField* GetField(unsigned type, unsigned index) override
    {
        return type < 4 && index < fields[type].size() ? &fields[type][index] : nullptr;
    }
    CBaseTxTranslation* GetFirstTxTranslation() override { return nullptr; }
    CBaseTxTranslation* GetNextTxTranslation() override { return nullptr; }
    CBaseTxTranslation* GetTxTranslation(unsigned id) override
    {
        const auto it = translations.find(id);
        return it == translations.end() ? nullptr : &it->second;
    }
    CBaseNotification* GetFirstNotification() override { return nullptr; }
    CBaseNotification* GetNextNotification() override { return nullptr; }
    CBaseNotification* GetNotification(unsigned) override { return nullptr; }
    int64_t GetParameterInt64(const std::string& name) override
    {
        const auto it = settings.find(name);
        return it == settings.end() ? INT64_MAX : it->second;
    }

    // A field of the type with display text, key, width and alignment.
    void AddField(unsigned type, const std::string& caption, const std::string& key, uint32_t width, uint8_t alignment)
    {
        CBaseField field;
        field.m_firstText = caption;
        field.m_secondText = key;
        field.m_firstNumber = width;
        field.m_secondByte = alignment;
        fields[type].push_back(field);
    }
    void AddTranslation(uint32_t transponder, const std::string& text)
    {
        CBaseTxTranslation& t = translations[transponder];
        t.m_id = transponder;
        t.m_text = text;
    }

    std::vector<CBaseField> fields[4];
    std::map<uint32_t, CBaseTxTranslation> translations;
    std::map<std::string, int64_t> settings;
};

}  // namespace ravelo::test
