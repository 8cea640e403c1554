#pragma once
// The "label" control: one line of text joined from fixed pieces and cells of result views,
// with an optional border, a background, a margin and an alignment. It looks at its text every
// tick while its pane is shown and asks for a repaint only when the text changed.
//
// Thread: the GUI thread.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Libraries/ResultMonitor/BaseText.h"
#include "Libraries/ResultMonitor/ResultControl.h"

namespace ravelo {

class CResultLabel : public CResultControl {
public:
    enum ETextKind : uint8_t { kFixedText = 0, kViewText = 1 };

    CResultLabel(CResultTheme* theme, CRMComm* comm, QObject* window);
    ~CResultLabel() override;

    void Serialize(CXmlDocument& document, bool load) override;
    void AddPropertyPages(std::vector<EResultPage>& pages) override;
    void AddSimplePropertyPages(std::vector<EResultPage>& pages) override;
    void OnTick() override;
    std::string GetElementName() const override { return "label"; }
    void OnHide() override { m_lastText.clear(); }
    void OnRunIdChanged(int32_t id) override;
    void OnMergeIdChanged(int32_t id) override;
    void Draw(CDC* dc, const QRect& rect) override;
    bool HasContent() const override { return !m_texts.empty(); }

    void ClearTexts() { m_texts.clear(); }
    // Kinds other than fixed and view add nothing.
    void AddText(uint8_t kind, const std::string& text, const std::string& column, int32_t row);
    std::string GetText();
    const std::vector<std::unique_ptr<CBaseText>>& GetTexts() const { return m_texts; }

    std::string m_font;
    std::string m_bgColor;
    std::string m_color;
    std::string m_borderColor;
    int32_t m_nBorderWidth = 0;
    int32_t m_nBorderMargin = 0;
    uint32_t m_nAlignment = 0;

private:
    std::string m_lastText;
    std::vector<std::unique_ptr<CBaseText>> m_texts;
};

}  // namespace ravelo
