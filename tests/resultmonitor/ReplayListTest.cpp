// The replay list's cells: texts and colours by passing kind, flag code and transponder, the
// later colour rules over the earlier ones.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Libraries/DecoderPage/diagnostics/DiagnosticsTexts.h"
#include "Libraries/ResultMonitor/replay/ReplayListCtrl.h"
#include "framework/data/BasePassing.h"

namespace ravelo::test {
namespace {

// A flag keeps its code in m_calculatedBits, the field that holds other marks for a crossing. Hits
// and decoder id are set all the same, so the empty cells expected in columns 4 and 12 come from
// the kind and not from missing data.
CBasePassing Flag(uint32_t code)
{
    CBasePassing p(7);
    p.m_bits = CBasePassing::kKindFlag;
    p.m_calculatedBits = code;
    p.m_hits = 3;
    p.m_decoderId = 0x123456;
    return p;
}

// Any kind but a flag. The fixed values reappear in the cells: id 8 in column 0, 12 hits in column
// 4, and decoder id 0x123456 as the closing 12-34-56 of column 12.
CBasePassing Crossing(uint8_t kind, uint32_t transponder, uint32_t calculated = 0)
{
    CBasePassing p(8);
    p.m_bits = kind;
    p.m_transponder = transponder;
    p.m_calculatedBits = calculated;
    p.m_hits = 12;
    p.m_decoderId = 0x123456;
    return p;
}

TEST(ReplayListTest, CellTextsByKind)
{
    const struct {
        CBasePassing passing;
        int column;
        std::string text;
    } cases[] = {
        {Crossing(CBasePassing::kKindTransponder, 0xFFFFFFFFu), 2, "Unassigned"},
        {Crossing(CBasePassing::kKindTransponder, 1001), 1, "??"},  // no track
        {Crossing(CBasePassing::kKindTransponder, 1001), 4, "12"},
        {Crossing(CBasePassing::kKindTransponder, 1001), 12, "02-7A-3C-12-34-56"},
        {Crossing(CBasePassing::kKindTransponder, 1001), 0, "8"},
        {Flag(1), 2, DiagnosticsText("lgLabel_Green_Flag")},
        {Flag(5), 2, ""},
        {Flag(8), 2, DiagnosticsText("lglabel_White_Flag")},
        {Flag(24), 2, DiagnosticsText("lgLabel_Extra_Flag")},
        {Flag(32), 2, ""},  // a special flag past the extra flag has no name
        {Flag(1), 1, ""},
        {Flag(1), 4, ""},
        {Flag(1), 12, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetReplayCellText(c.passing, nullptr, c.column), c.text)
            << "column " << c.column << " calculated " << c.passing.m_calculatedBits;
}

// Column 0 is grey for a crossing, even for a photocell whose other cells are yellow, but a
// coloured flag paints over that grey. A calculated value of 1 turns the background of column 2
// red, while the two special transponders change only its text colour. Flag 32 has no colour of
// its own and stays black on white.
TEST(ReplayListTest, CellColoursByKindFlagAndTransponder)
{
    constexpr COLORREF kWhite = RGB(255, 255, 255);
    constexpr COLORREF kBlack = RGB(0, 0, 0);
    const struct {
        CBasePassing passing;
        int column;
        COLORREF background;
        COLORREF text;
    } cases[] = {
        {Crossing(CBasePassing::kKindTransponder, 1001), 0, RGB(240, 240, 240), kBlack},
        {Crossing(CBasePassing::kKindTransponder, 1001), 3, kWhite, kBlack},
        {Crossing(CBasePassing::kKindPhotocell1, 1001), 3, RGB(255, 255, 0), RGB(128, 128, 128)},
        {Crossing(CBasePassing::kKindPhotocell3, 1001), 0, RGB(240, 240, 240), kBlack},
        {Crossing(CBasePassing::kKindTransponder, 1001, 1), 2, RGB(222, 50, 50), kBlack},
        {Crossing(CBasePassing::kKindTransponder, 0x6000000), 2, kWhite, RGB(23, 145, 217)},
        {Crossing(CBasePassing::kKindTransponder, 0xFFFFFFFFu), 2, kWhite, RGB(23, 145, 217)},
        {Flag(0), 3, RGB(128, 39, 197), kWhite},
        {Flag(0), 0, RGB(128, 39, 197), kWhite},
        {Flag(8), 3, RGB(230, 230, 230), kBlack},
        {Flag(16), 3, kBlack, kWhite},
        {Flag(24), 3, RGB(128, 128, 128), kWhite},
        {Flag(1), 3, RGB(84, 177, 39), kBlack},
        {Flag(4), 0, RGB(222, 50, 50), kBlack},
        {Flag(32), 3, kWhite, kBlack},
    };
    for (const auto& c : cases) {
        const SCellColors colours = GetReplayCellColors(c.passing, nullptr, c.column);
        // Background and text are checked apart, so a failure tells which of the two rules went
        // wrong.
        EXPECT_EQ(colours.background, c.background) << "column " << c.column << " kind " << int(c.passing.m_bits)
                                                    << " calculated " << c.passing.m_calculatedBits;
        EXPECT_EQ(colours.text, c.text) << "column " << c.column << " calculated " << c.passing.m_calculatedBits;
    }
}

}  // namespace
}  // namespace ravelo::test
