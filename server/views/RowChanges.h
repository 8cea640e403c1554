#pragma once

#include <memory>
#include <vector>

#include "framework/kernel/ObjectVector.h"
#include "server/views/BaseView.h"
#include "server/views/BaseViewRow.h"

namespace ravelo {

// The rows of one view update, collected while a notification is handled and then sent, each
// list that holds rows as one message of its kind (added 0x8025, changed 0x8026, removed 0x8027).
// Removed rows are out of the view already; they go with their last content and are deleted once
// sent.
//
// Thread: the thread of the view that owns it.
struct SRowChanges {
    std::vector<const CBaseViewRow*> added;
    std::vector<const CBaseViewRow*> changed;
    std::vector<std::unique_ptr<CBaseViewRow>> removed;

    // Takes the row out of the view onto the removed rows.
    void Remove(CBaseView& view, CBaseViewRow* row)
    {
        if (std::unique_ptr<CBaseViewRow> taken = view.RemoveRow(row))
            removed.push_back(std::move(taken));
    }
    // The lists in the order of the kinds given; all lists emptied afterwards.
    void Send(CBaseView& view, const int (&order)[3])
    {
        for (int kind : order) {
            if (kind == kRowsAdded)
                view.SendRowsToClients(kind, added);
            else if (kind == kRowsChanged)
                view.SendRowsToClients(kind, changed);
            else if (kind == kRowsRemoved)
                view.SendRowsToClients(kind, Removed());
        }
        Clear();
    }
    void Send(CBaseView& view) { Send(view, {kRowsAdded, kRowsChanged, kRowsRemoved}); }
    // A container's last change on the rows of its entries (row id = the entry's m_id): a removal
    // (action 3) takes the rows of the removed entries out; otherwise each added or changed entry
    // that is listed has its row refilled, or gets one from make (added to the view and filled),
    // and one no longer listed loses its row.
    template <class TRow, class TEntry, class FListed, class FMake>
    void Collect(CBaseView& view, CBaseDataCommInterface& data, int action, CObjectVector<TEntry>& changedEntries,
                 CObjectVector<TEntry>& removedEntries, FListed listed, FMake make)
    {
        CObjectVector<TEntry>& entries = action == kRowsRemoved ? removedEntries : changedEntries;
        for (int i = 0; i < entries.GetCount(); ++i) {
            TEntry* entry = entries.GetAt(static_cast<unsigned>(i));
            auto* row = static_cast<TRow*>(view.FindRow(entry->m_id));
            if (action == kRowsRemoved || !listed(*entry)) {
                if (row != nullptr)
                    Remove(view, row);
            } else if (row != nullptr) {
                row->SetObject(*entry);
                row->FillCells(data);
                changed.push_back(row);
            } else {
                row = static_cast<TRow*>(view.AddRow(make(*entry)));
                row->FillCells(data);
                added.push_back(row);
            }
        }
    }
    void Clear()
    {
        added.clear();
        changed.clear();
        removed.clear();
    }

private:
    std::vector<const CBaseViewRow*> Removed() const
    {
        std::vector<const CBaseViewRow*> rows;
        rows.reserve(removed.size());
        for (const auto& row : removed)
            rows.push_back(row.get());
        return rows;
    }
};

}  // namespace ravelo
