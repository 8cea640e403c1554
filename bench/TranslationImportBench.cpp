// The club transponder import: a 10,000-line text file onto the translation change set, checked
// against the store and the file's earlier lines, until its commit has sent every addition  -
// beside parsing the same lines alone (split at line feeds and tabs, the transponder numbers read).
//
//   TranslationImportBench [--rounds N]

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/ConsoleDataFeed.h"
#include "console/widgets/ImportTxTranslations.h"
#include "framework/kernel/DebugPrint.h"
#include "framework/kernel/IdentifierTexts.h"
#include "framework/views/RMComm.h"
#include "tests/support/BoundModule.h"
#include "tests/support/KernelTestHost.h"

namespace ravelo::test {
namespace {

using bench::CReport;
using bench::EBetter;
using bench::NowNs;

constexpr int kLines = 10000;

std::string MakeFile()
{
    std::string text;
    for (int i = 0; i < kLines; ++i)
        text += std::to_string(10000 + i) + "\t" + std::to_string(20000 + i * 3) + "\r\n";
    return text;
}

// The baseline: the same split and number reading, nothing checked or kept but a sum.
uint64_t ParseOnly(const std::string& text)
{
    uint64_t sum = 0;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string_view line = std::string_view(text).substr(start, end - start);
        const size_t tab = line.find('\t');
        if (tab != std::string_view::npos) {
            const std::string_view rest = line.substr(tab + 1);
            const std::string number(rest.substr(0, rest.find('\r')));
            sum += ParseTransponderNumber(number.c_str()) + line.substr(0, tab).size();
        }
        start = end + 1;
    }
    return sum;
}

void ImportRound(CReport& report, CRMComm& comm, SentMessages& sent, const std::string& text)
{
    constexpr int kRepeats = 5;
    int64_t spent = 0;
    for (int i = 0; i < kRepeats; ++i) {
        sent.Clear();
        const int64_t start = NowNs();
        const bool rejected = ImportTxTranslations(text, comm);
        comm.Commit(0, 0);
        spent += NowNs() - start;
        if (rejected || sent.Messages().size() != static_cast<size_t>(kLines)) {
            std::fprintf(stderr, "%zu additions sent, rejected %d\n", sent.Messages().size(), rejected ? 1 : 0);
            std::abort();
        }
    }
    int64_t plain = 0;
    uint64_t sum = 0;
    for (int i = 0; i < kRepeats; ++i) {
        const int64_t start = NowNs();
        sum += ParseOnly(text);
        plain += NowNs() - start;
    }
    if (sum == 0)
        std::abort();
    report.Add("import of 10,000 translation lines, to its commit", "ms", EBetter::kLower,
               "the 10,000 lines parsed alone", spent / 1e6 / kRepeats, plain / 1e6 / kRepeats);
}

}  // namespace
}  // namespace ravelo::test

int main(int argc, char** argv)
{
    const ravelo::bench::SArguments arguments(argc, argv);
    ravelo::SetDebugPrintConsole(false);
    ravelo::test::TestEnvironment environment;
    ravelo::test::OwnerModule module;
    ravelo::test::SentMessages sent;
    sent.Bind(module, 0x38, 77, ravelo::test::kTestComputer);
    ravelo::CRMComm comm(&module, 1);
    ravelo::bench::LoadFullSet(comm, 2);
    const std::string text = ravelo::test::MakeFile();
    ravelo::bench::CReport report("The club transponder import");
    for (int r = 0; r < arguments.rounds; ++r)
        ravelo::test::ImportRound(report, comm, sent, text);
    report.Print();
    return 0;
}
