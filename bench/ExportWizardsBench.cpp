// The event wizards' exports and the passing-file import, each figure beside its baseline from the
// same round:
//   a 2,000-row x 15-column list written by the result export's writers as CSV, XML and HTML
//   (MB/s)  -  beside fwrite of the same bytes;
//   100,000 R5 passing records imported from a file by the passing import on its worker thread
//   (records/s)  -  beside the R5 parser alone over the same file in the same pieces.
//
//   ExportWizardsBench [--rounds N]

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <QApplication>

#include "Libraries/Wizards/ExportResult.h"
#include "Libraries/Wizards/PassingImport.h"
#include "bench/BenchSupport.h"
#include "bench/QtBench.h"
#include "console/controls/UITheme.h"
#include "console/controls/ZTLListCtrl.h"
#include "framework/data/ModifyPassing.h"
#include "framework/kernel/R5Field.h"
#include "framework/kernel/R5Record.h"
#include "tests/support/KernelTestHost.h"

namespace ravelo::test {
namespace {

using bench::CReport;
using bench::EBetter;
using bench::NowNs;

constexpr int kColumns = 15;
constexpr int kRows = 2000;
constexpr uint32_t kRecords = 100000;

// A list that stores its texts itself and hands them out through GetDispInfo on request. The texts
// lie row after row in one vector of 2,000 x 15 = 30,000 entries.
class CBenchList : public CZTLListCtrl {
public:
    CBenchList()
    {
        SetOwnerData(true);
        // Column parameters count from 1 while the texts count from 0; GetDispInfo takes the 1 off
        // again.
        for (int c = 0; c < kColumns; ++c)
            DefineColumn(c + 1, "Column " + std::to_string(c + 1), "c" + std::to_string(c), "",
                         c % 3 == 0 ? LVCFMT_RIGHT : LVCFMT_LEFT, 100, true);
        LoadColumnSettings("bench");
        // Column 1 holds a comma and quotation marks, which a CSV writer has to quote, so the
        // export cannot simply copy that text.
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c)
                m_texts.push_back(c == 1 ? QStringLiteral("Competitor %1, \"Team\"").arg(r)
                                         : QStringLiteral("%1:%2.%3").arg(r % 60).arg(c).arg(r % 1000));
        // The count is set last, so a request for a cell already finds its text.
        SetItemCount(kRows);
    }
    int GetDispInfo(LVITEMW* item) const override
    {
        // The column's parameter, not its place in the list, picks the text, so a changed column
        // order still gives the right cell. Row 2 with parameter 2 reads entry 2 * 15 + 2 - 1 =
        // 31, the competitor text of row 2.
        item->pszText = m_texts[static_cast<size_t>(item->iItem) * kColumns + GetColumnParam(item->iSubItem) - 1];
        return 1;
    }

private:
    std::vector<QString> m_texts;
};

std::string ReadAll(const std::string& path)
{
    // Binary mode keeps the byte count exact, which the rates and the size check in ImportRound
    // rely on. A file that cannot be opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void ExportRound(CReport& report, CBenchList& list, const std::string& folder)
{
    const struct {
        const char* name;
        const char* file;
        EExportWriter writer;
    } writers[] = {
        {"CSV export 2000 rows", "/export.csv", EExportWriter::kCsv},
        {"XML export 2000 rows", "/export.xml", EExportWriter::kXml},
        {"HTML export 2000 rows", "/export.html", EExportWriter::kHtml},
    };
    for (const auto& w : writers) {
        const std::string path = folder + w.file;
        int64_t start = NowNs();
        // A failed export ends the program, so no rate is ever computed from a partial file.
        if (!WriteListAs(list, w.writer, path, "", SExportHeadings{"Results", "Event Track", "Results of Event"}))
            std::abort();
        const double ours = (NowNs() - start) / 1e9;
        // Reading the file back falls outside both timed stretches; the clock is restarted after
        // it.
        const std::string bytes = ReadAll(path);
        start = NowNs();
        FILE* out = std::fopen((folder + "/plain").c_str(), "wb");
        if (out == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size())
            std::abort();
        std::fclose(out);
        const double bare = (NowNs() - start) / 1e9;
        // Megabytes are decimal: 1,500,000 bytes written in 0.01 s give 1.5 / 0.01 = 150 MB/s.
        const double megabytes = static_cast<double>(bytes.size()) / 1e6;
        report.Add(w.name, "MB/s", EBetter::kHigher, "fwrite of the same bytes", megabytes / ours, megabytes / bare);
    }
}

// The records of a decoder's passing file, framed by the R5 writer.
std::string PassingFile()
{
    // Only the framing side of the parser is used here, through BeginRecord and FinishRecord; no
    // bytes are fed in, so OnRecord has nothing to do.
    class CWriter : public CR5Parser {
    protected:
        void OnRecord(uint32_t) override {}
    } writer;
    std::string bytes;
    for (uint32_t k = 1; k <= kRecords; ++k) {
        CR5Record* record = writer.BeginRecord(CPassingImport::kPassingRecord, 0);
        record->AddField(1)->Write(k);
        record->AddField(3)->Write(1000 + k % 200);
        // The cast must come before the multiplication. For k = 100,000 the product is
        // 10,000,000,000, beyond 32 bits; unsigned 32-bit arithmetic would wrap from k = 42,950
        // on.
        record->AddField(4)->Write(static_cast<int64_t>(k) * 100000);
        record->AddField(5)->Write(static_cast<uint16_t>(90));
        record->AddField(6)->Write(static_cast<uint16_t>(20));
        record->AddField(16)->Write(static_cast<int64_t>(k) * 100000);
        record->AddField(CPassingImport::kDecoderTag)->Write(static_cast<uint32_t>(7));
        const std::vector<uint8_t> framed = writer.FinishRecord();
        bytes.append(framed.begin(), framed.end());
    }
    return bytes;
}

void ImportRound(CReport& report, const std::string& path, const std::string& bytes)
{
    // The clock starts before the import object exists, so its construction, the start of the
    // worker and the wait for its end all count.
    int64_t start = NowNs();
    CPassingImport import;
    import.SetFileList(path);
    import.StartReading();
    // Yielding rather than sleeping notices the end promptly, without rounding the time up to a
    // sleep interval. The passings are read only once the import is no longer busy.
    while (import.IsBusy())
        std::this_thread::yield();
    const double ours = (NowNs() - start) / 1e9;
    if (import.GetPassings().size() != kRecords)
        std::abort();

    class CCounter : public CR5Parser {
    public:
        size_t records = 0;

    protected:
        void OnRecord(uint32_t) override
        {
            // One call may find several records waiting, so the loop runs until PopRecord returns
            // null. A popped record belongs to the caller and is deleted here.
            while (CR5Record* record = PopRecord()) {
                ++records;
                delete record;
            }
        }
    } parser;
    // The baseline includes reading the file, since the import reads it too.
    start = NowNs();
    const std::string read = ReadAll(path);
    // The last piece is cut to the bytes that remain. A record can straddle two pieces, and the
    // count below confirms that the parser joined them all.
    for (size_t at = 0; at < read.size(); at += CPassingImport::kPieceBytes)
        parser.Feed(read.data() + at, std::min(CPassingImport::kPieceBytes, read.size() - at), 0);
    const double bare = (NowNs() - start) / 1e9;
    if (parser.records != kRecords || read.size() != bytes.size())
        std::abort();
    report.Add("import 100000 R5 passing records", "records/s", EBetter::kHigher,
               "the R5 parser alone over the same file", kRecords / ours, kRecords / bare);
}

}  // namespace
}  // namespace ravelo::test

int main(int argc, char** argv)
{
    ravelo::bench::SQtBench bench(argc, argv);
    const int rounds = bench.arguments.rounds;
    ravelo::test::TestEnvironment environment;
    ravelo::CUITheme theme;
    theme.Build();
    ravelo::test::CBenchList list;
    const std::string passings = ravelo::test::PassingFile();
    const std::string path = environment.DataFolder() + "/passings.r5";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the first round reads it.
    std::ofstream(path, std::ios::binary).write(passings.data(), static_cast<std::streamsize>(passings.size()));
    ravelo::bench::CReport report("The event wizards' exports and the passing import");
    // All rounds use the same list and the same passing file; the exported files are written again
    // each time.
    for (int r = 0; r < rounds; ++r) {
        ravelo::test::ExportRound(report, list, environment.DataFolder());
        ravelo::test::ImportRound(report, path, passings);
    }
    report.Print();
    return 0;
}
