#pragma once
// One laid-out line of the text layout: its text and its integer advances in device pixels.

#include <cstdint>
#include <string>
#include <vector>

namespace ravelo {

class CTLTextLine {
public:
    // Cuts trailing tabs, line feeds and carriage returns (spaces stay) and rounds the double
    // advances once, carrying the rounding error along the line, so that its width never drifts
    // from their sum by more than one pixel.
    CTLTextLine(const std::u16string& text, const std::vector<double>& advances);
    virtual ~CTLTextLine() = default;

    const std::u16string& GetText() const { return m_text; }
    const std::vector<int32_t>& GetAdvances() const { return m_advances; }
    int32_t GetWidth() const { return m_width; }

private:
    std::u16string m_text;
    std::vector<int32_t> m_advances;
    int32_t m_width = 0;
};

}  // namespace ravelo
