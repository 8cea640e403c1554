#pragma once
// The progress window of a print or PDF run: the product name in bold, "lgLabel_Printing" and a
// bar the run advances, redrawn at once since the run keeps the window thread busy.
//
// Threads: the window thread only.

#include "console/controls/ZTLDialog.h"

namespace ravelo {

class CPrintingDialog : public CZTLDialog {
public:
    static constexpr unsigned kTemplateId = 17682;
    static constexpr int kProgress = 17681;
    static constexpr int kLabel = 17685;
    static constexpr int kTitle = 17684;
    static constexpr int kPicture = 17683;

    explicit CPrintingDialog(QWidget* parent = nullptr);

    bool OnInitDialog() override;
    void SetProgressRange(int count);
    void SetProgress(int position);

private:
    void RedrawNow();
};

}  // namespace ravelo
