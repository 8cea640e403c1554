/*
 * Supplies display texts for decoder labels and timeline types, with built-in English as the
 * fallback. A timeline code is first mapped to a label key, the key is then looked up through
 * TranslateDataText, and kDecoderTexts is searched only when that gives no translation. The wide
 * overload converts the same result and fits it into the caller's buffer.
 */
#include "framework/views/DecoderLanguageTexts.h"

#include <string_view>

#include "framework/data/BaseTimeline.h"
#include "framework/data/DataLanguageTexts.h"
#include "framework/kernel/TextConversion.h"

namespace ravelo {

namespace {

// clang-format off
constexpr LanguageText kDecoderTexts[] = {
    // Loop-trigger boxes.
    {"lgLabel_LoopTrigger", "Loop trigger"},
    {"lgLabel_Strength", "Strength"},
    {"lgLabel_Temperature", "Temperature"},

    // Timeline types.
    {"lgLabel_TimelineStartFinish", "Start/Finish"},
    {"lgLabel_TimelineStartFinishSpeed", "Start/Finish speed"},
    {"lgLabel_TimelinePitStartFinish", "Pit Start/Finish"},
    {"lgLabel_TimelinePitIn", "Pit in"},
    {"lgLabel_TimelinePitOut", "Pit out"},
    {"lgLabel_TimelineIntermediate1", "Intermediate 1"},
    {"lgLabel_TimelineIntermediate2", "Intermediate 2"},
    {"lgLabel_TimelineIntermediate3", "Intermediate 3"},
    {"lgLabel_TimelineIntermediateSpeed1", "Intermediate speed 1"},
    {"lgLabel_TimelineIntermediateSpeed2", "Intermediate speed 2"},
    {"lgLabel_TimelineIntermediateSpeed3", "Intermediate speed 3"},
};
// clang-format on

struct STimelineLabel {
    uint32_t code;
    const char* key;
};

// clang-format off
constexpr STimelineLabel kTimelineLabels[] = {
    {kTimelineStartFinish, "lgLabel_TimelineStartFinish"},
    {kTimelineStartFinishSpeed, "lgLabel_TimelineStartFinishSpeed"},
    {kTimelinePitStartFinish, "lgLabel_TimelinePitStartFinish"},
    {kTimelinePitIn, "lgLabel_TimelinePitIn"},
    {kTimelinePitOut, "lgLabel_TimelinePitOut"},
    {kTimelineIntermediate1, "lgLabel_TimelineIntermediate1"},
    {kTimelineIntermediate2, "lgLabel_TimelineIntermediate2"},
    {kTimelineIntermediate3, "lgLabel_TimelineIntermediate3"},
    {kTimelineIntermediateSpeed1, "lgLabel_TimelineIntermediateSpeed1"},
    {kTimelineIntermediateSpeed2, "lgLabel_TimelineIntermediateSpeed2"},
    {kTimelineIntermediateSpeed3, "lgLabel_TimelineIntermediateSpeed3"},
};
// clang-format on

}  // namespace

LanguageTable DecoderLanguageTable() { return MakeLanguageTable("decoders", kDecoderTexts); }

std::string TranslateDecoderText(const char* key)
{
    std::string text = TranslateDataText(key);
    // A result equal to the key means that no translation was found. The comparison is by content,
    // as text is a std::string.
    if (text != key)
        return text;
    for (const LanguageText& pair : kDecoderTexts) {
        // The string_view makes this compare characters; two plain pointers would compare
        // addresses.
        if (std::string_view(pair.key) == key)
            return pair.text;
    }
    // A key unknown to both sources comes back as it is, so the label shows the key and not an
    // empty text.
    return text;
}

std::string GetTimelineTypeText(uint32_t code)
{
    for (const STimelineLabel& label : kTimelineLabels) {
        if (label.code == code)
            return TranslateDecoderText(label.key);
    }
    // A code without a label gives an empty text, which the wide overload turns into a lone
    // terminator.
    return {};
}

char16_t* GetTimelineTypeText(uint32_t code, char16_t* buffer, size_t size)
{
    // With no room even for a terminator, nothing is written; size - 1 below would also wrap
    // around.
    if (size == 0)
        return buffer;
    const std::u16string text = Utf8StringToWide(GetTimelineTypeText(code));
    // The size counts char16_t units including the terminator: with size 6, "Pit out" has 7 units,
    // n becomes 5 and the buffer gets "Pit o".
    size_t n = text.size() < size - 1 ? text.size() : size - 1;
    // A high surrogate without its partner would end the text.
    if (n < text.size() && n > 0 && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF)
        --n;
    text.copy(buffer, n);
    // Needed because std::u16string::copy adds no terminator; n is at most size - 1, so the index
    // stays inside the buffer.
    buffer[n] = u'\0';
    return buffer;
}

}  // namespace ravelo
