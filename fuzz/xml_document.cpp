// XML files as CXmlDocument loads them, then navigated and edited as the
// programs do (paths, attributes, content, new elements and nodes), saved,
// and loaded again: what is saved reads back as the document's text.

#include <fuzzer/FuzzedDataProvider.h>

#include <string>

#include "framework/kernel/XmlDocument.h"
#include "fuzz/FuzzSupport.h"

using namespace ravelo;

namespace {

// A UTF-16 text of the input, without the NUL that no file can carry.
std::u16string Text(FuzzedDataProvider& input, size_t most)
{
    std::u16string text;
    const size_t length = input.ConsumeIntegralInRange<size_t>(0, most);
    for (size_t i = 0; i < length && input.remaining_bytes() > 0; ++i) {
        const auto unit = input.ConsumeIntegral<char16_t>();
        if (unit != 0)
            text.push_back(unit);
    }
    return text;
}

void Navigate(FuzzedDataProvider& input, CXmlDocument& doc)
{
    for (int step = 0; step < 24 && input.remaining_bytes() > 0; ++step) {
        switch (input.ConsumeIntegralInRange<int>(0, 10)) {
        case 0:
            doc.FindElement(Text(input, 24).c_str());
            break;
        case 1:
            doc.EnterElement();
            break;
        case 2:
            doc.LeaveElement();
            break;
        case 3:
            doc.GetAttributeWide(Text(input, 8).c_str());
            break;
        case 4:
            doc.GetElementText();
            break;
        case 5:
            doc.GetNodeName();
            break;
        case 6:
            doc.InsertElement(Text(input, 8).c_str(), Text(input, 16).c_str(), input.ConsumeBool() ? 0x4000 : 0);
            break;
        case 7:
            doc.SetAttributeAt(doc.GetCurrentPosition(), Text(input, 8).c_str(), Text(input, 16).c_str(), 0);
            break;
        case 8:
            doc.SetElementText(doc.GetCurrentPosition(), Text(input, 16).c_str(), 0);
            break;
        case 9:
            doc.InsertNode(input.PickValueInArray({2, 4, 8, 16, 32, 64}), Text(input, 16).c_str(), 0);
            break;
        default:
            doc.FindElement(u"//*");
            break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const std::string file = input.ConsumeRandomLengthString(8192);
    const std::string path = fuzz::FilePath("document.xml");
    ravelo::test::WriteWholeFile(path, file);
    const std::u16string widePath(path.begin(), path.end());

    CXmlDocument doc;
    const bool loaded = doc.LoadFile(widePath.c_str());
    fuzz::Require(loaded == doc.IsValid(), "a load reports what IsValid says");
    Navigate(input, doc);
    doc.GetDocumentText();

    const std::string savedPath = fuzz::FilePath("saved.xml");
    const std::u16string wideSaved(savedPath.begin(), savedPath.end());
    if (!doc.SaveFile(wideSaved.c_str()))
        return 0;
    // Only a character no encoding can carry (a lone surrogate) may be lost.
    if (doc.GetReport().find(u"(chars lost in conversion!)") != std::u16string::npos)
        return 0;
    CXmlDocument again;
    again.LoadFile(wideSaved.c_str());
    const std::u16string& text = doc.GetText();
    fuzz::Require(again.GetText() == text || again.GetText() == CXmlDocument::WithUtf8Declaration(text),
                  "a saved document reads back as its text");
    return 0;
}
