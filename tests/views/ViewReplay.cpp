// Feeds a replay file (tests/views/replay/make_view_replays.py) into views of
// a view list with a recording observer, and writes after every step the
// observer's calls, the ordered rows, ToJson and ToXml as a transcript.
//
//   ViewReplay <replay> [--expected <file>] [--write <file>] [--texts <folder>]
//
// --expected compares the transcript with a file and exits 1 at the first
// difference; --write writes it; --texts writes every JSON text into
// <folder>/NNN.json and every XML text into <folder>/NNN.xml, for the checks
// with Python's json and xmllint. Texts longer than 4 KiB are shown in the
// transcript by their length and CRC-32, shorter ones with their line breaks
// written as \n and \r.

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "framework/kernel/Parameters.h"
#include "framework/kernel/TTBuffer.h"
#include "framework/views/TTViewList.h"
#include "tests/views/ViewTestSupport.h"

namespace {

using namespace ravelo;

// The limit belongs to the short form: a text of exactly 4096 bytes is still written out, and one
// of 4097 is shown by length and CRC. Changing it changes the transcripts and so the expected
// files.
constexpr size_t kShownText = 4096;

// The numbers stand in the replay files, so they have to agree with the script that writes them.
// The small ones are actions of the program itself; those from 0x8021 on carry a payload that the
// view reads.
enum EStep : uint16_t {
    kStepOpen = 1,
    kStepSort = 2,
    kStepFilter = 3,
    kStepClose = 4,
    kLayout = 0x8021,
    kWholeView = 0x8024,
    kAddedRows = 0x8025,
    kChangedRows = 0x8026,
    kRemovedRows = 0x8027,
};

// The text on one line: line breaks are shown as \n and \r.
std::string Shown(const std::string& text)
{
    if (text.size() <= kShownText) {
        std::string line;
        for (char c : text)
            line += c == '\n' ? "\\n" : (c == '\r' ? "\\r" : std::string(1, c));
        return line;
    }
    const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size()));
    // Room enough: at most 20 digits for the length, 14 characters between, 8 hex digits and the
    // terminating zero make 43.
    char line[64];
    std::snprintf(line, sizeof line, "%zu bytes, crc32 %08lx", text.size(), static_cast<unsigned long>(crc));
    return line;
}

// Plays the steps one after the other on one list and one observer. Both last for the whole
// replay, so a step works on the views as the earlier steps left them, and the order in the file
// matters.
class CReplay {
public:
    explicit CReplay(std::string textsFolder) : m_textsFolder(std::move(textsFolder)) {}

    // False when the file cannot be read or a step is malformed.
    bool Run(const std::vector<uint8_t>& bytes, std::ostream& out)
    {
        CTTBuffer file(64);
        file.WriteRaw(bytes.data(), static_cast<uint32_t>(bytes.size()));
        file.Rewind();
        for (int number = 1; file.GetRemaining() > 0; ++number) {
            uint16_t kind = 0;
            uint32_t length = 0;
            file.Read(kind).Read(length);
            // Each step starts with a kind of 2 bytes and a length of 4. The length is checked
            // against what is left before it is used, so a file that ends inside a header or a
            // payload stops here.
            if (file.IsReadFailed() || file.GetRemaining() < length) {
                out << "step " << number << ": cut short\n";
                return false;
            }
            // The step gets a buffer of its own, so a view that reads too far fails at the end of
            // its payload and cannot run into the next step.
            CTTBuffer payload(64);
            payload.WriteRaw(file.GetData() + file.GetPosition(), length);
            payload.Rewind();
            // With no target this just moves the position past the payload, to the next step's
            // header.
            file.ReadRaw(nullptr, length);
            if (!Apply(number, kind, payload, out))
                return false;
        }
        return true;
    }

private:
    bool Apply(int number, uint16_t kind, CTTBuffer& payload, std::ostream& out)
    {
        // Opening is handled apart because its payload has no view id; the payloads of all other
        // steps begin with one.
        if (kind == kStepOpen) {
            std::string name;
            uint8_t isPrivate = 0;
            uint32_t grouping = 0;
            CParameters parameters;
            payload.ReadText(name).Read(isPrivate).Read(grouping);
            parameters.Serialize(payload, true);
            // This may return a view opened earlier when the request fits one, and the transcript
            // then shows the same id again. Ids run from 0 in the order of creation, which lets a
            // replay name its views in advance.
            CTTView* view = m_list.GetView(name, isPrivate != 0, parameters, grouping);
            m_observer.AttachView(view);
            out << "== " << number << " open " << name << (isPrivate ? " private" : "") << " grouping " << grouping
                << ": view " << view->GetId() << "\n";
            Report(*view, out);
            return true;
        }
        uint32_t id = 0;
        payload.Read(id);
        CTTView* view = m_list.FindView(id);
        // A step for an unknown id ends the replay, since Run stops as soon as Apply returns
        // false.
        if (view == nullptr) {
            out << "== " << number << ": no view " << id << "\n";
            return false;
        }
        // The line is left open here, and each case below completes it before it calls the view.
        out << "== " << number << " ";
        switch (kind) {
        case kStepSort: {
            std::string key;
            uint8_t ascending = 0;
            payload.ReadText(key).Read(ascending);
            out << "sort " << key << (ascending ? " ascending" : " descending") << "\n";
            view->SetSortColumn(key, ascending != 0);
            break;
        }
        case kStepFilter: {
            uint32_t mode = 0;
            uint8_t partial = 0;
            uint32_t count = 0;
            payload.Read(mode).Read(partial).Read(count);
            std::vector<std::string> keys, values;
            // The loop also ends at the first failed read, so a count far larger than the payload
            // costs one empty pair and not billions of them.
            for (uint32_t i = 0; i < count && !payload.IsReadFailed(); ++i) {
                keys.emplace_back();
                values.emplace_back();
                payload.ReadText(keys.back()).ReadText(values.back());
            }
            out << "filter mode " << mode << (partial ? " partial" : "");
            for (size_t i = 0; i < keys.size(); ++i)
                out << " " << keys[i] << "=" << values[i];
            out << "\n";
            view->SetFilter(keys, values, static_cast<int>(mode), partial != 0);
            break;
        }
        case kStepClose:
            out << "close\n";
            // Detaching leaves the view in the list, so the report after the switch can still use
            // it.
            m_observer.DetachView(view);
            break;
        case kLayout:
            out << "0x8021 layout\n";
            // True means reading: the view takes its layout from the payload.
            view->SerializeLayout(payload, true);
            break;
        case kWholeView:
            out << "0x8024 whole view\n";
            view->Serialize(payload, true);
            break;
        case kAddedRows:
            out << "0x8025 added rows\n";
            view->ApplyAddedRows(payload);
            break;
        case kChangedRows:
            out << "0x8026 changed rows\n";
            view->ApplyChangedRows(payload);
            break;
        case kRemovedRows:
            out << "0x8027 removed rows\n";
            view->ApplyRemovedRows(payload);
            break;
        default:
            out << "unknown step " << kind << "\n";
            return false;
        }
        // Messages a view ignores stay unread; one read in step leaves nothing.
        if (payload.IsReadFailed())
            out << "read failed\n";
        else if (payload.GetRemaining() != 0)
            out << "left unread: " << payload.GetRemaining() << " bytes\n";
        Report(*view, out);
        return true;
    }

    void Report(CTTView& view, std::ostream& out)
    {
        // TakeCalls hands out the calls and empties the record, so each report lists what its own
        // step caused.
        out << "calls:\n";
        std::istringstream calls(m_observer.TakeCalls());
        for (std::string line; std::getline(calls, line);)
            out << "  " << line << "\n";
        out << "ordered: " << test::OrderedLabels(view) << "\n";
        const std::string json = view.ToJson();
        const std::string xml = view.ToXml();
        out << "json: " << Shown(json) << "\n";
        out << "xml: " << Shown(xml) << "\n";
        if (!m_textsFolder.empty()) {
            char name[32];
            // Counted before use, so the first pair is 001. Each step that succeeds reports once,
            // which makes the number equal to the step's number in the transcript. The folder has
            // to exist, as ofstream creates files but no folders.
            std::snprintf(name, sizeof name, "/%03d", ++m_texts);
            std::ofstream(m_textsFolder + name + ".json", std::ios::binary) << json;
            std::ofstream(m_textsFolder + name + ".xml", std::ios::binary) << xml;
        }
    }

    // Declared before the observer and so destroyed after it: the observer leaves its views while
    // they still exist.
    CTTViewList m_list;
    test::CRecordingObserver m_observer;
    std::string m_textsFolder;
    int m_texts = 0;
};

std::string FirstDifference(const std::string& actual, const std::string& expected)
{
    std::istringstream a(actual), e(expected);
    std::string lineA, lineE;
    for (int number = 1;; ++number) {
        // Both lines are read before anything is compared, so the two texts stay in step. When one
        // ends early, its side is shown as (end).
        const bool moreA = static_cast<bool>(std::getline(a, lineA));
        const bool moreE = static_cast<bool>(std::getline(e, lineE));
        if (!moreA && !moreE)
            return {};
        if (!moreA || !moreE || lineA != lineE)
            return "line " + std::to_string(number) + "\n  expected: " + (moreE ? lineE : "(end)") +
                   "\n  actual:   " + (moreA ? lineA : "(end)") + "\n";
    }
}

std::string ReadFile(const std::string& path, bool& ok)
{
    std::ifstream in(path, std::ios::binary);
    // Taken right after opening, so ok tells a file that cannot be opened from an empty one, which
    // gives an empty string with ok true. Binary mode keeps the line breaks as they are.
    ok = static_cast<bool>(in);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// Exit code 2 stands for wrong usage or an unreadable replay, 1 for a replay that stopped early or
// a transcript that differs, and 0 for success.
int main(int argc, char** argv)
{
    if (argc < 2) {
        std::cerr << "usage: ViewReplay <replay> [--expected <file>] [--write <file>] [--texts <folder>]\n";
        return 2;
    }
    std::string expectedPath, writePath, textsFolder;
    // Options come in pairs of name and value. A pair with an unknown name is skipped, and a last
    // name without a value is not looked at.
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--expected")
            expectedPath = argv[i + 1];
        else if (option == "--write")
            writePath = argv[i + 1];
        else if (option == "--texts")
            textsFolder = argv[i + 1];
    }
    bool ok = false;
    const std::string replay = ReadFile(argv[1], ok);
    if (!ok) {
        std::cerr << "cannot read " << argv[1] << "\n";
        return 2;
    }
    std::ostringstream transcript;
    CReplay run(textsFolder);
    const bool complete = run.Run(std::vector<uint8_t>(replay.begin(), replay.end()), transcript);
    // Written before the result is checked, so the transcript up to the failing step is on disk
    // even when the replay stops early.
    if (!writePath.empty())
        std::ofstream(writePath, std::ios::binary) << transcript.str();
    if (!complete) {
        std::cerr << transcript.str();
        return 1;
    }
    if (!expectedPath.empty()) {
        const std::string expected = ReadFile(expectedPath, ok);
        // An expected file that cannot be read counts as a difference and exits with 1, so a
        // missing file cannot pass for a match.
        const std::string difference = ok ? FirstDifference(transcript.str(), expected) : "no expected file\n";
        if (!difference.empty()) {
            std::cerr << expectedPath << " differs at " << difference;
            return 1;
        }
    }
    return 0;
}
