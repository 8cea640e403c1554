#pragma once
// The console's tree of the event data: tracks, events nested in events (groups), runs and merges,
// labelled and pictured from the entities' state and kept current from the four subjects without
// rebuilds; optional class groups under one run or merge from the "lgView_CompetitorClass" view;
// names edited in place go back as change sets. An item's data is the entity's owner id (bit 31 an
// event, bit 30 a run, bit 29 a merge, else a track); a class group carries the id of the run or
// merge it hangs under.
//
// Thread: the GUI thread, with the client whose data it follows.
#include <cstdint>
#include <map>
#include <string>

#include "console/controls/ImageList.h"
#include "console/controls/ZTLTreeCtrl.h"
#include "framework/data/Subjects.h"
#include "framework/views/TTViewObserver.h"

namespace ravelo {

class CBaseEvent;
class CBaseMerge;
class CBaseRun;
class CBaseTrack;
class CRMComm;

class CRMTreeCtrl : public CZTLTreeCtrl,
                    public CTracksObserver,
                    public CEventsObserver,
                    public CRunsObserver,
                    public CMergesObserver,
                    public CTTViewObserver {
public:
    static constexpr uint32_t kNone = 0xFFFFFFFF;
    static constexpr int kMaxLabelLength = 60;
    // Picture indexes in the host's strip.
    static constexpr int kTrackImage = 0;
    static constexpr int kEventImage = 2;
    static constexpr int kClassImage = 19;

    explicit CRMTreeCtrl(QWidget* parent = nullptr);
    ~CRMTreeCtrl() override;

    void SetData(CRMComm* comm) { m_pRMComm = comm; }
    // 16 x 16 pictures of the bitmap resource, magenta transparent.
    void LoadImages(unsigned bitmapId);
    void Setup(bool showTracks, bool labelEditing, int option, bool expandNewItems);
    void SetOptions(bool showMerges, bool showRuns);
    // Every item made from now on carries a check box, unticked.
    void SetCheckBoxes(bool checkBoxes) { m_bCheckBoxes = checkBoxes; }
    void Subscribe(bool allEvents);
    // One event's subtree, its direct children at the top level.
    void RebuildWithSelection(uint32_t rootEventId, bool showEvents);
    void Rebuild();
    void Clear();

    // -1 (kNone) unless the selection is of that kind; a class group counts as its run or merge.
    uint32_t GetSelectedRunId() const;
    uint32_t GetSelectedMergeId() const;
    // The selected event, or the event of the selected run or merge.
    uint32_t GetSelectedOwner() const;
    // The selected class group's class; empty for every other item.
    std::string GetSelectedClassName() const;
    QTreeWidgetItem* FindItem(uint32_t id) const;
    // An id without an item yet is remembered and taken when its item comes.
    void SelectView(uint32_t id);
    void SelectRun(uint32_t runId);
    void SelectMerge(uint32_t mergeId);
    void ShowClassGroups(uint32_t id);

    void SelectItem(QTreeWidgetItem* item);
    // The item, its subtree and their map entries.
    void DeleteItem(QTreeWidgetItem* item);
    static void SetItemData(QTreeWidgetItem* item, uint32_t data);
    static uint32_t GetItemData(const QTreeWidgetItem* item);
    // The picture index the item shows.
    static int GetItemImage(const QTreeWidgetItem* item);
    bool IsClassGroup(const QTreeWidgetItem* item) const;
    bool IsLabelEditOpen() const { return m_bEditOpen; }
    const std::string& GetTimePrefix() const { return m_timePrefix; }

    void Update(int action, CBaseTrack* track, int value1, int value2) override;
    void Update(int action, CBaseEvent* event, int value1, int value2) override;
    void Update(int action, CBaseRun* run, int value1, int value2) override;
    void Update(int action, CBaseMerge* merge, int value1, int value2) override;
    void OnViewUpdate(int code, CTTView& view) override;
    void OnViewDeleted(CTTView& view) override;

    // The label editor's side: false refuses the edit; the text the editor starts with.
    bool OnBeginLabelEdit(QTreeWidgetItem* item, QString& text);
    void OnEndLabelEdit(QTreeWidgetItem* item, const QString* text);

    // Orders two items' data as the tree sorts siblings.
    bool LessThan(uint32_t left, uint32_t right) const;

    // The merge the results console runs live; kNone for none.
    uint32_t m_liveMergeId = kNone;

protected:
    // A selection the user (or a Select call) made; not called during rebuilds and notifications.
    virtual void OnSelectionChanged() {}
    bool IsRebuilding() const { return m_bRebuilding; }
    CRMComm* GetComm() const { return m_pRMComm; }

    bool m_bRunsUnderEventParent = false;
    int m_nSetupOption = 0;
    bool m_bShowEvents = true;
    bool m_bShowRuns = true;
    bool m_bShowMerges = false;
    bool m_bAllEvents = true;
    uint32_t m_rootEvent = kNone;

private:
    class CBusy;
    class CLabelEditor;
    friend class CLabelEditor;
    void AddTrack(const CBaseTrack& track);
    void AddEvent(const CBaseEvent& event);
    // Notified: added or changed by the data (sorted, and new ones may open their parent), not
    // by a rebuild.
    void AddRun(const CBaseRun& run, bool notified);
    void AddMerge(const CBaseMerge& merge, bool notified);
    void RemoveRunOrMerge(uint32_t id);
    void RemoveEvent(uint32_t id);
    void RemoveTrack(uint32_t id);
    // Places a run's or merge's item under the parent key's item; false when it is not shown.
    bool PlaceItem(uint32_t id, uint32_t parentKey, const std::string& text, int image, bool notified);
    QTreeWidgetItem* NewItem(QTreeWidgetItem* parent, const std::string& text, int image, int selectedImage,
                             uint32_t data);
    void SetItemImages(QTreeWidgetItem* item, int image, int selectedImage);
    void SortChildren(QTreeWidgetItem* parent);
    void DeleteChildren(QTreeWidgetItem* item);
    void LeaveClassView();
    void Build(bool add);

    CRMComm* m_pRMComm = nullptr;  // not owned
    std::map<uint32_t, QTreeWidgetItem*> m_items;
    CImageList m_images;
    std::string m_timePrefix = "%H:%M - ";
    bool m_bShowTracks = true;
    bool m_bLabelEditing = false;
    bool m_bCheckBoxes = false;
    bool m_bEditOpen = false;
    bool m_bExpandNewItems = false;
    bool m_bRebuilding = false;
    uint32_t m_classNode = kNone;
    CTTView* m_pClassView = nullptr;  // owned by the client's view list
    uint32_t m_eventToReveal = kNone;
    uint32_t m_runToSelect = kNone;
    uint32_t m_mergeToSelect = kNone;
};

}  // namespace ravelo
