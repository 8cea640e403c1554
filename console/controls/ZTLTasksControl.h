#pragma once
// The side bar of clickable tasks beside a page's lists: titled groups of task rows (an optional
// 16 x 16 icon and a text). Releasing the mouse on an enabled task posts the task's command id to
// the owner (OnCommand, queued, as a menu item or button would); the owner enables and disables
// tasks as its selection changes. The bar paints on a pre-rendered white background with a frame
// and a picture at its bottom edge, and scrolls vertically when its groups do not fit.
// GUI thread only.

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>

#include "console/controls/Colors.h"
#include "console/controls/ImageList.h"
#include "console/controls/ZTLPng.h"

class QScrollBar;

namespace ravelo {

struct CTaskItem {
    unsigned m_nState = 0;  // bit 0: hot
    std::string m_strText;
    int m_nImage = -1;
    int m_nCommand = 0;
    QRect m_rcText;
    bool m_bBold = false;
    bool m_bEnabled = true;
};

struct CTaskGroup {
    const CImageList* m_pImageList = nullptr;
    QString m_strCaption;
    int m_nHeight = 27;
    std::vector<std::unique_ptr<CTaskItem>> m_tasks;
};

// A page's group of tasks as the page lists them: language keys, command ids, icons of the image
// list and the state at creation.
struct STaskEntry {
    const char* caption;
    int command;
    int image;
    bool enabled;
};
struct STaskGroupEntry {
    const char* caption;
    std::initializer_list<STaskEntry> tasks;
};

class CZTLTasksControl : public QWidget {
public:
    CZTLTasksControl();
    ~CZTLTasksControl() override;

    bool Create(const QRect& rect, QWidget* parent, unsigned id);
    void Setup(const CImageList* imageList, COLORREF colour, unsigned pictureId);
    bool SetImageList(const CImageList* imageList);
    void SetPicture(unsigned pictureId);
    int AddGroup(const std::string& caption);
    // The group and its tasks, their keys translated; the group's index.
    int AddGroup(const STaskGroupEntry& group);
    // -1 for a group index that does not exist.
    int AddTask(int group, const std::string& text, int command, int image, bool bold, bool enabled);
    bool EnableTask(int command, bool enabled);
    bool EnableTaskAt(int group, int task, bool enabled);
    bool SetTask(int group, int task, const std::string& text, int image, bool bold);
    bool SetTaskByCommand(int command, const std::string& text, int image, bool bold);
    void SetTaskImage(int group, int task, int image, bool bold);
    bool RemoveTask(int command);

    // Row height: the menu height x 105 / 80.
    static int RowHeight();
    const std::vector<std::unique_ptr<CTaskGroup>>& GetGroups() const { return m_groups; }
    const CTaskItem* GetHotTask() const { return m_pHotTask; }
    QScrollBar* GetScrollBar() const { return m_scrollBar; }
    // Repaints since construction (tests see whether a change repainted).
    int GetRepaintRequests() const { return m_repaints; }
    // The owner's command handler: gets the task's command id after the click was handled.
    std::function<void(int)> OnCommand;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void RebuildBackground(int width, int height);
    void Repaint();
    void Recalculate(CTaskGroup& group);
    CTaskItem* TaskAt(int group, int task) const;
    CTaskItem* HitTest(QPoint point) const;
    int ScrollPosition() const;
    void OnVScroll(int action);

    std::vector<std::unique_ptr<CTaskGroup>> m_groups;
    const CImageList* m_pImageList = nullptr;
    CTaskItem* m_pHotTask = nullptr;
    COLORREF m_crSetupColour = 0;
    std::unique_ptr<QImage> m_pBackground;
    std::unique_ptr<CZTLPng> m_pPicture;
    QScrollBar* m_scrollBar;
    int m_backgroundTimer = 0;
    int m_repaints = 0;
};

}  // namespace ravelo
