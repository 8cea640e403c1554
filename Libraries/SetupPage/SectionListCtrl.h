#pragma once
// The report list of a track's sections: names, entry and exit timelines, length in the track's
// small unit, stop time-out, speed trap, type and order, kept in order as the data store reports
// changes. Its context menu adds, edits, deletes and prints sections; the edits go through the
// section editor and the data store. GUI thread only.

#include <vector>

#include <QDialog>
#include <QPointer>

#include "console/controls/ZTLListCtrl.h"

namespace ravelo {

class CBaseSection;
class CData;
class CTrack;
class CZTLMenu;

class CSectionListCtrl : public CZTLListCtrl {
public:
    enum ECommand : unsigned {
        kAddSection = 34000,
        kEditSection = 34001,
        kDeleteSection = 34002,
        kPrintSections = 34003,
    };

    explicit CSectionListCtrl(QWidget* parent = nullptr);

    // Defines the columns.
    void SetContext(CData* data);
    // Fills the list from the track's sections in stored order; none empties it. An open section
    // editor of another track (or of a track gone) is cancelled.
    void SetTrack(CTrack* track);
    void OnSectionAdded(CBaseSection* section);
    void OnSectionChanged(CBaseSection* section);
    void OnSectionRemoved(CBaseSection* section);
    void Clear();

    int GetSectionCount() const { return static_cast<int>(m_sections.size()); }
    CBaseSection* GetSectionAt(int row) const;
    std::string GetCellText(int row, int column) const;
    // The context menu of the row (-1: none under the cursor).
    void BuildContextMenu(CZTLMenu& menu, int row) const;
    // A menu command on the selected row.
    void OnCommand(unsigned command);
    // The unique id a new section takes: one above the largest listed while that fits, else the
    // lowest free from 1; -1 when all 255 are used (the add is refused).
    int GetNewUniqueId() const;

    int GetDispInfo(LVITEMW* item) const override;
    int OnCustomDrawSubItem(NMLVCUSTOMDRAW* draw) const override;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void Refresh();

    CData* m_pData = nullptr;
    CTrack* m_pTrack = nullptr;
    double m_factor = 100000.0;
    std::vector<CBaseSection*> m_sections;
    // The section editor while open, and the section it edits (compared only): both end with the
    // section or the track.
    QPointer<QDialog> m_editor;
    const CBaseSection* m_edited = nullptr;
};

}  // namespace ravelo
