#pragma once
// The "color" control: a rectangle filled in its begin colour. Not offered by the pane's
// factory; a background holds one as its colour layer. "type" and "end_color" are kept and
// saved but change nothing drawn.
//
// Thread: the GUI thread.

#include <cstdint>
#include <string>

#include "Libraries/ResultMonitor/ResultControl.h"

namespace ravelo {

class CResultColor : public CResultControl {
public:
    CResultColor(CResultTheme* theme, CRMComm* comm, QObject* window);

    void Serialize(CXmlDocument& document, bool load) override;
    void AddPropertyPages(std::vector<EResultPage>& pages) override { pages.push_back(EResultPage::kColorStyle); }
    std::string GetElementName() const override { return "color"; }
    void Draw(CDC* dc, const QRect& rect) override;
    bool HasContent() const override { return true; }

    int32_t m_nType = 0;
    std::string m_beginColor;
    std::string m_endColor;
};

}  // namespace ravelo
