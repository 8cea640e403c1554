#pragma once
// The report rows of the decoder lists until they derive from the console's CZTLListCtrl: a
// header of captions, rows of cells with a 16 x 16 picture in front, multiple selection, the
// right click, double click and the start of a drag. Cell texts, pictures and colours come from
// the derived list by row and column key. GUI thread.

#include <set>
#include <string>
#include <vector>

#include <QAbstractScrollArea>
#include <QImage>

#include "Libraries/DecoderPage/widgets/DecoderRules.h"

namespace ravelo {

class CDecoderReportList : public QAbstractScrollArea {
public:
    static constexpr int kHeaderHeight = 22;
    static constexpr int kRowHeight = 20;

    struct SColumn {
        int key;
        std::string caption;  // translated
        int width;
        int align;  // 0 left, 1 right
    };

    explicit CDecoderReportList(QWidget* parent = nullptr);

    void SetColumns(std::vector<SColumn> columns);
    const std::vector<SColumn>& GetColumns() const { return m_columns; }
    // The strip of 16 x 16 (or 24 x 24) pictures on magenta that cell images index.
    void SetImageStrip(const QImage& strip, int size);
    // Tells the list how many rows there are; the selection keeps the rows that remain.
    void SetItemCount(int count);
    int GetItemCount() const { return m_count; }
    void RedrawItems() { viewport()->update(); }

    std::vector<int> GetSelectedRows() const { return {m_selected.begin(), m_selected.end()}; }
    void SetSelectedRows(const std::vector<int>& rows);
    int GetRowAt(const QPoint& point) const;  // viewport coordinates; -1 outside the rows
    QRect GetCellRect(int row, int key) const;

protected:
    virtual SDecoderCell GetDispInfo(int row, int key) = 0;
    virtual SCellColors OnCustomDrawSubItem(int row, int key) = 0;
    virtual bool IsBoldCell(int /*row*/) { return false; }
    virtual void OnRClick(const QPoint& /*global*/) {}
    virtual void OnDblClk(int /*row*/) {}
    virtual void OnBeginDrag(int /*row*/) {}
    // The info tip of a row; empty shows none.
    virtual std::string GetRowTip(int /*row*/) { return {}; }
    bool viewportEvent(QEvent* event) override;

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void UpdateScrollRange();

    std::vector<SColumn> m_columns;
    std::vector<QImage> m_images;
    int m_imageSize = 16;
    int m_count = 0;
    std::set<int> m_selected;
    QPoint m_pressAt;
    int m_pressRow = -1;
};

}  // namespace ravelo
