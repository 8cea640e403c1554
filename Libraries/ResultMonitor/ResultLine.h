#pragma once
// The "line" control: a bar along the top edge of a wide rectangle (else the left edge) in the
// line colour, or in the theme's flag colour of the shown run, or in place of the bar the
// theme's picture of the run's flag. The run's flag comes from the shared view
// "lgView_RunInfo"; a line follows runs only.
//
// Thread: the GUI thread.

#include <cstdint>
#include <string>

#include "Libraries/ResultMonitor/ResultControl.h"
#include "framework/views/TTViewObserver.h"

namespace ravelo {

class CTTView;

class CResultLine : public CResultControl, public CTTViewObserver {
public:
    static constexpr int32_t kDefaultLineWidth = 5;

    CResultLine(CResultTheme* theme, CRMComm* comm, QObject* window);
    ~CResultLine() override;

    // A line width of 0 or less reads as kDefaultLineWidth.
    void Serialize(CXmlDocument& document, bool load) override;
    void AddPropertyPages(std::vector<EResultPage>& pages) override { pages.push_back(EResultPage::kLineStyle); }
    std::string GetElementName() const override { return "line"; }
    // With the flag picture the line has the picture's size.
    bool IsResizable() const override { return m_bUseFlagImage == 0; }
    void OnRunIdChanged(int32_t) override { OpenView(); }
    void Draw(CDC* dc, const QRect& rect) override;
    bool HasContent() const override { return true; }

    void OnViewUpdate(int, CTTView& view) override;
    void OnViewDeleted(CTTView& view) override;

    // Handles only while the bar is drawn; with the flag picture the control takes its size.
    void SetFlagOptions(bool useFlagColor, bool useFlagImage);
    // The colour text the bar is filled with: the line colour, or a flag colour's name.
    std::string GetLineColor() const;
    void OpenView();
    CTTView* GetOpenView() const { return m_pView; }

    std::string m_lineColor;
    int32_t m_nLineWidth = kDefaultLineWidth;
    int32_t m_bUseFlagColor = 0;
    int32_t m_bUseFlagImage = 0;

private:
    // The integer of the cell in the view's first row; 0 when the cell is missing.
    int32_t FirstRowInt(const char* column) const;
    bool HasRow() const;
    void SizeToFlagPicture();

    CTTView* m_pView = nullptr;
};

// The special-colour name of a flag and flag state, or the fallback.
std::string FlagColorName(int32_t flag, int32_t state, const std::string& fallback);

}  // namespace ravelo
