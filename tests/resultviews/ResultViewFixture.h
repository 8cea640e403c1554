#pragma once
// The result manager of ResultManagerFixture with views opened by clients, and a fixture store of
// its own on top of the golden data set: objects added as the data manager adds them, and the
// competitors and announcements that the data manager answers when module 5 loads an event's or
// a run's children. A client's copy of a view follows every view message sent to it, each checked
// against the layout.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/data/BaseAnnouncement.h"
#include "framework/data/BaseCompetitor.h"
#include "framework/data/BaseMerge.h"
#include "framework/data/BaseMergeRow.h"
#include "framework/data/BaseTxTranslation.h"
#include "framework/data/DataMessages.h"
#include "framework/kernel/Parameters.h"
#include "server/views/BaseView.h"
#include "server/views/ViewGenerator.h"
#include "tests/results/ResultManagerFixture.h"
#include "tests/resultviews/ViewCheck.h"

namespace ravelo::test {

// A client's copy of one view and the column types of its layout.
struct SViewCopy {
    CClientViewCopy copy;
    std::vector<uint8_t> types;
    uint32_t key = 0;

    std::string Text(uint32_t row, const std::string& column) const { return copy.Text(row, column); }
    int Attribute(uint32_t row, const std::string& column) const
    {
        const CTTViewCell* cell = copy.Cell(row, column);
        return cell != nullptr ? cell->GetAttribute() : -1;
    }
    int Rows() const { return copy.view.GetRowCount(); }
    bool Has(uint32_t row) const { return copy.view.FindRow(row) != nullptr; }
};

class ResultViewFixture : public ResultManagerFixture {
public:
    ResultViewFixture()
    {
        Subscribe(kClientA, 1);
        answer = [this](CMessage& request) { return Children(request); };
        Clear();
    }
    // The views go while the recorder of sent messages is still there: their observers release
    // the children they hold, which tells the data manager.
    ~ResultViewFixture() override { Generator().DeleteAllViews(); }

    // --- The fixture store -------------------------------------------------------------

    void AddObject(uint16_t type, CTTObject& object) { Deliver(FromDataManager(type, Raw(Serialized(object)))); }
    static CParameters Params(std::initializer_list<std::pair<const char*, std::string>> entries)
    {
        CParameters p;
        for (const auto& [key, value] : entries)
            p.SetString(key, value);
        return p;
    }
    static std::string IdText(uint32_t id) { return std::to_string(id); }

    static CBaseCompetitor Competitor(uint32_t id, const std::string& number, const std::string& cls,
                                      const std::string& last, const std::string& registration = {})
    {
        CBaseCompetitor c;
        c.m_id = id;
        c.m_number = number;
        c.m_class = cls;
        c.m_firstName = "F" + number;
        c.m_lastName = last;
        c.m_registration = registration;
        c.UpdateName();
        return c;
    }
    static void WriteCompetitors(CMessage& m, const std::vector<CBaseCompetitor>& list)
    {
        m.Write(static_cast<uint32_t>(list.size()));
        for (CBaseCompetitor c : list)
            c.Serialize(m, false);
    }
    using MergeRowList = std::vector<std::shared_ptr<CBaseMergeRow>>;
    static void WriteMergeRows(CMessage& m, const MergeRowList& rows)
    {
        m.Write(static_cast<uint32_t>(rows.size()));
        for (const auto& row : rows)
            row->Serialize(m, false);
    }
    // 83 and 84 of the data manager for the merge's rows; 85 with their row ids.
    void SendMergeRows(uint16_t type, uint32_t merge, const MergeRowList& rows)
    {
        Deliver(FromDataManager(type, [&](CMessage& m) {
            m.Write(merge);
            if (type != MERGE_ROWS_DELETE) {
                WriteMergeRows(m, rows);
                return;
            }
            m.Write(static_cast<uint32_t>(rows.size()));
            for (const auto& row : rows)
                m.Write(row->m_rowId);
        }));
    }
    // 98 and 99 of the data manager for the owner's competitors.
    void SendCompetitors(uint16_t type, uint32_t owner, const std::vector<CBaseCompetitor>& list)
    {
        Deliver(FromDataManager(type, [&](CMessage& m) {
            m.Write(owner);
            WriteCompetitors(m, list);
        }));
    }
    void DeleteCompetitors(uint32_t owner, const std::vector<uint32_t>& ids)
    {
        Deliver(FromDataManager(COMPETITOR_DELETE, [&](CMessage& m) {
            m.Write(owner).Write(static_cast<uint32_t>(ids.size()));
            for (uint32_t id : ids)
                m.Write(id);
        }));
    }
    void SendAnnouncement(uint16_t type, uint32_t owner, CBaseAnnouncement a)
    {
        Deliver(FromDataManager(type, [&](CMessage& m) {
            m.Write(owner);
            if (type == ANNOUNCEMENT_DELETE)
                m.Write(a.m_id);
            else
                a.Serialize(m, false);
        }));
    }

    // The children module 5 asks for: what the store holds for the event, run or merge.
    CMessage* Children(CMessage& request)
    {
        uint32_t id = 0;
        request.Read(id);
        auto* reply = new CMessage(request.GetType(), request);
        reply->Write(id);
        if (request.GetType() == MERGE_SUBSCRIBE) {
            WriteMergeRows(*reply, mergeRows[id]);
            reply->Write(static_cast<uint32_t>(0));
            return reply;
        }
        WriteCompetitors(*reply, competitors[id]);
        if (request.GetType() == RUN_SUBSCRIBE) {
            reply->Write(static_cast<uint32_t>(announcements[id].size()));
            for (CBaseAnnouncement a : announcements[id])
                a.Serialize(*reply, false);
        }
        return reply;
    }

    // --- Views -------------------------------------------------------------------------

    CViewGenerator& Generator() { return *m_manager.GetViewGenerator(); }
    // The view last opened.
    CBaseView& LastView() { return *Generator().GetViews().back(); }

    static std::function<void(CMessage&)> ViewKey(const std::string& name, uint32_t key, const CParameters& parameters)
    {
        return [=](CMessage& m) {
            m.WriteText(name).Write(key);
            parameters.Write(m);
        };
    }
    // Opens the view for client A; the copy holds its layout and first rows.
    std::unique_ptr<SViewCopy> Open(const std::string& name, const CParameters& parameters, uint32_t key = 1)
    {
        Clear();
        Deliver(FromClient(kClientA, kViewLayout, ViewKey(name, key, parameters)));
        auto view = std::make_unique<SViewCopy>();
        view->key = key;
        const std::vector<uint16_t> types = Follow(*view);
        EXPECT_EQ(types, (std::vector<uint16_t>{kViewLayout, kViewAllRows})) << name;
        return view;
    }
    // Every view message to client A since the last Clear, applied to the copy after the layout
    // self-check; their types. Clears.
    std::vector<uint16_t> Follow(SViewCopy& view)
    {
        std::vector<uint16_t> types;
        for (CMessage* m : SentTo(kClientA)) {
            if (m->GetType() < kViewLayout || m->GetType() > kViewRowsRemoved)
                continue;
            m->Rewind();
            uint32_t key = 0;
            m->Read(key);
            m->Rewind();
            EXPECT_EQ(key, view.key);
            if (m->GetType() == kViewLayout)
                view.types = LayoutTypes(*m);
            else
                ExpectRowsWalkLayout(*m, view.types);
            EXPECT_TRUE(view.copy.Apply(*m)) << m->GetType();
            types.push_back(m->GetType());
        }
        Clear();
        return types;
    }
    // The ids of the rows of the last row message of the type to client A.
    std::vector<uint32_t> RowIds(uint16_t type)
    {
        std::vector<uint32_t> ids;
        for (CMessage* m : SentTo(kClientA))
            if (m->GetType() == type)
                ids = RowIdsOf(*m);
        return ids;
    }

    std::map<uint32_t, std::vector<CBaseCompetitor>> competitors;
    std::map<uint32_t, std::vector<CBaseAnnouncement>> announcements;
    // The stored rows of each merge, as the data manager answers its subscription.
    std::map<uint32_t, MergeRowList> mergeRows;
};

}  // namespace ravelo::test

// The run with live results that the result-view tests build on.
#include "tests/resultviews/ResultRunFixture.h"
