/*
 * Turns fractional advances into whole pixels, carrying the rounding error from character to
 * character so that the line's width stays close to the measured one.
 */
#include "Libraries/Printing/TLTextLine.h"

namespace ravelo {

CTLTextLine::CTLTextLine(const std::u16string& text, const std::vector<double>& advances) : m_text(text)
{
    while (!m_text.empty() && (m_text.back() == u'\t' || m_text.back() == u'\n' || m_text.back() == u'\r'))
        m_text.pop_back();
    double error = 0;
    for (size_t i = 0; i < m_text.size(); ++i) {
        int32_t c = 0;
        if (i < advances.size()) {
            const double d = advances[i];
            c = static_cast<int32_t>(d);
            if (d - c >= 0.5)
                ++c;
            error += d - c;
        }
        // Advances of 6.4, 6.4 and 6.4 give 6, 6 and 7: the error grows to 1.2 at the third, which
        // takes the extra pixel and leaves 0.2.
        if (error >= 1) {
            ++c;
            error -= 1;
        } else if (error <= -1) {
            --c;
            error += 1;
        }
        if (i + 1 == advances.size()) {
            if (error <= -0.5)
                --c;
            else if (error >= 0.5)
                ++c;
        }
        m_advances.push_back(c);
        m_width += c;
    }
}

}  // namespace ravelo
