#pragma once
// The short texts of result-monitor files: geometry expressions, the alignment keywords of
// columns and labels, and colour texts. Free functions without state.

#include <cstddef>
#include <cstdint>
#include <string>

#include "console/controls/Colors.h"

namespace ravelo {

// "right", "hcenter" or "left", then ";", then "bottom", "vcenter" or "top"; right wins over
// centre, bottom over vertical centre.
char* AlignmentToText(char* buffer, size_t size, uint32_t flags);
std::string AlignmentToText(uint32_t flags);
// Case-sensitive search for the keywords anywhere in the text; always true.
bool TextToAlignment(const std::string& text, uint32_t& flags);
// "rgb(%d, %d, %d)".
char* ColorToText(char* buffer, size_t size, COLORREF color);
std::string ColorToText(COLORREF color);
// "rgb(%d, %d, %d)" or "#%02x%02x%02x", each number cut to 8 bits; false, color unchanged, for
// any other text.
bool TextToColor(const std::string& text, COLORREF& color);
// Decimal operands and + - * / strictly left to right, blanks allowed anywhere; the first other
// character ends it, a missing operand counts 0. 32-bit arithmetic that wraps; a division by 0
// gives 0.
int32_t EvaluateExpression(const std::u16string& text);
// Theme entry names hold no blanks: the designer shows each "_" as a blank and stores each typed
// blank as "_".
std::string ShownName(std::string name);
std::string StoredName(std::string text);

}  // namespace ravelo
