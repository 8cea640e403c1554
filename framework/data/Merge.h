#pragma once

#include <cstdint>

#include "framework/data/BaseMerge.h"
#include "framework/data/ModifyMergeRow.h"
#include "framework/data/ObjectMessages.h"
#include "framework/kernel/ObjectVector.h"

namespace ravelo {

class CAnnouncementContainer;
class CBaseModule;
class CData;
class CMessage;
class CModifyAnnouncement;
class CTTBuffer;

// The merge of a data store: it follows the data module's messages about the
// merge, holds its rows and announcements while somebody observes either (86
// on the first observer, 87 after the last) and commits their change sets.
// The hooks are empty here; a program's own merge class fills them.
//
// Used only on the thread of the module that owns the data store.
class CMerge : public CBaseMerge {
public:
    CMerge(CBaseModule* module, CData* data);
    // Deletes the announcement container, the rows and the pending row
    // copies; sends nothing.
    ~CMerge() override;

    // The rest of an add message (81) or of the full data set (3) after the
    // id; for 81 the merges subject of the store hears action 1 and the
    // result is true.
    bool ReadAdded(CMessage& message);
    // Event and track looked up again by the event id.
    void ResolveOwners();
    // Every other message for the merge, its id already read: 82 the merge
    // itself, 83 to 86 rows (only while subscribed), 70 to 72 announcements.
    void HandleMessage(CMessage& message);

    // Observers of either subject subscribe the merge; a late observer is
    // not told of what is held.
    void AddObserver(CMergeRowsObserver* observer) override;
    void RemoveObserver(CMergeRowsObserver* observer) override;
    void AddObserver(CAnnouncementsObserver* observer) override;
    void RemoveObserver(CAnnouncementsObserver* observer) override;

    // Change copies of held rows (null, nothing, for an id not held) and of
    // announcements (null, nothing, without a container or for an id it
    // does not hold).
    CModifyMergeRow* ModifyRow(unsigned rowId);
    void DeleteRow(unsigned rowId);
    CModifyAnnouncement* NewAnnouncement();
    CModifyAnnouncement* ModifyAnnouncement(unsigned id);
    void DeleteAnnouncement(unsigned id);
    // Announcements (70 to 72) first, then one 83, 84 and 85 for each
    // non-empty row list, all with the two values as context.
    void Commit(int ctx1, int ctx2);
    // Deletes every row.
    void ClearRows();

    // Rows in arrival order.
    int GetRowCount() const { return m_rows.GetCount(); }
    CBaseMergeRow* GetFirstRow() { return m_rows.GetFirst(); }
    CBaseMergeRow* GetNextRow() { return m_rows.GetNext(); }
    // The rows of the message being told to the observers.
    CObjectVector<CBaseMergeRow>& GetChangedRows() { return m_changedRows; }
    CObjectVector<CBaseMergeRow>& GetDeletedRows() { return m_deletedRows; }
    CAnnouncementContainer* GetAnnouncements() const;
    bool IsSubscribed() const { return m_announcements != nullptr; }

    // For the server's own merge class: the container without a
    // subscription (the one held, or a new one), a message for it, and the
    // rows (u32 count, each row in id order) and announcements as counted
    // lists.
    CAnnouncementContainer* CreateAnnouncementContainer();
    void HandleAnnouncementMessage(CMessage& message);
    void WriteRows(CTTBuffer& buffer) const;
    void WriteAnnouncements(CTTBuffer& buffer) const;

    // The container's calls: the hook, then the observers. The full list
    // arrives silently.
    void AnnouncementsAdded(int ctx1, int ctx2) override;
    void AnnouncementsModified(int ctx1, int ctx2) override;
    void AnnouncementsDeleted(int ctx1, int ctx2) override;

protected:
    virtual void OnAdded(int ctx1, int ctx2) {}
    virtual void OnBeforeModify() {}
    virtual void OnModified(int ctx1, int ctx2) {}
    virtual void OnRowsAdded(int ctx1, int ctx2) {}
    virtual void OnRowsModified(int ctx1, int ctx2) {}
    virtual void OnRowsDeleted(int ctx1, int ctx2) {}
    virtual void OnAnnouncementsAdded(int ctx1, int ctx2) {}
    virtual void OnAnnouncementsModified(int ctx1, int ctx2) {}
    virtual void OnAnnouncementsDeleted(int ctx1, int ctx2) {}
    // Runs after every observer change of either subject.
    virtual void UpdateSubscription();

    CBaseModule* m_module;                          // not owned
    CData* m_data;                                  // not owned
    CObjectVector<CModifyMergeRow> m_rowsToAdd;     // owning
    CObjectVector<CModifyMergeRow> m_rowsToModify;  // owning
    CObjectVector<CModifyMergeRow> m_rowsToDelete;  // owning

private:
    void ReadModified(CMessage& message);
    // Reads count rows into the held row of each id or a new one; the rows
    // go on the changed list when asked. False when the message broke off.
    bool ReadRows(CMessage& message, bool listChanged);
    void ReadRowsAdded(CMessage& message);
    void ReadRowsModified(CMessage& message);
    void ReadRowsDeleted(CMessage& message);
    void SendRows(uint16_t type, CObjectVector<CModifyMergeRow>& rows, int ctx1, int ctx2);
    // A copy of the held row on the list (which owns it), or null.
    CModifyMergeRow* CopyRow(unsigned rowId, CObjectVector<CModifyMergeRow>& list);

    CDeferredDelete m_release;
};

}  // namespace ravelo
