#pragma once
// The extended combo box: items with a text, an image and a selected image from the box's image
// list, an indent (10 pixels a step) and a data value, and a drop-down list that can be wider
// than the box. GUI thread only.
#include <cstdint>

#include "console/controls/UTF8Controls.h"

namespace ravelo {

class CImageList;

class CUTF8ComboBoxEx : public CUTF8ComboBox {
public:
    static constexpr int kIndentWidth = 10;

    explicit CUTF8ComboBoxEx(QWidget* parent = nullptr);

    // index -1: at the end; image -1: none. The new index.
    int InsertItemUTF8(int index, const char* text, int image, int selectedImage, int indent, int64_t data);
    // Not owned; null: no images.
    void SetImageList(const CImageList* images);
    const CImageList* GetImageList() const { return m_images; }
    int GetItemImage(int index) const;
    int GetItemSelectedImage(int index) const;
    int GetItemIndent(int index) const;
    // The drop-down list's width in pixels, never below the box's own.
    void SetDroppedWidth(int width);
    int GetDroppedWidth() const { return m_droppedWidth; }

    void showPopup() override;

private:
    const CImageList* m_images = nullptr;
    int m_droppedWidth = 0;
};

}  // namespace ravelo
