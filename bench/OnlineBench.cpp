// The console's online services: a form of 10,000 fields encoded beside QUrl's percent encoding,
// a 60-competitor race document beside the JSON of its three views alone, and a loopback HTTPS
// POST of 100 KB through the client beside a bare QNetworkAccessManager post to the same
// Python HTTPS stand-in (tests/online).

#include <algorithm>
#include <chrono>
#include <vector>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <benchmark/benchmark.h>

#include "Libraries/Online/HttpForm.h"
#include "Libraries/Online/HttpRequest.h"
#include "Libraries/Online/HttpTransport.h"
#include "Libraries/Online/VeloridgeFeed.h"
#include "framework/kernel/Parameters.h"
#include "framework/kernel/TTBuffer.h"
#include "framework/views/TTColumn.h"
#include "framework/views/TTView.h"
#include "framework/views/TTViewCell.h"
#include "framework/views/TTViewObserver.h"
#include "tests/online/OnlineTestService.h"

namespace ravelo {
namespace {

// Three pairs of benchmarks, each an online operation and then its baseline, with the inputs of
// the encoding and document pairs prepared outside the loop. The POST pair shares one local
// service and one body, times each exchange by hand into a vector and gives that to Percentiles
// for the p50 and p99 counters. Both POST functions call OnlineTestApp before Service, as Qt
// networking needs an application object and its event loop.
constexpr int kFields = 10000;

std::string FieldValue(int i)
{
    // For i = 8 the value ends in ~1 and holds spaces, an ampersand, a tilde and a two-byte UTF-8
    // letter, so the encoders meet both plain and escaped bytes. The literal is split after \x9F
    // because the e that follows would otherwise be read as another hex digit.
    return "Driver " + std::to_string(i) +
           " & Stra\xC3\x9F"
           "e ~" +
           std::to_string(i % 7);
}

void BM_FormEncode(benchmark::State& state)
{
    CHttpForm form;
    for (int i = 0; i < kFields; ++i)
        form.AddField(("f" + std::to_string(i)).c_str(), FieldValue(i));
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string encoded = form.Encode();
        bytes = encoded.size();
        benchmark::DoNotOptimize(encoded.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_FormEncode)->Unit(benchmark::kMicrosecond);

void BM_FormEncodeBaselineQUrl(benchmark::State& state)
{
    // Held as QByteArray from the start, so the conversion from std::string is not timed.
    std::vector<std::pair<QByteArray, QByteArray>> fields;
    for (int i = 0; i < kFields; ++i)
        fields.emplace_back(QByteArray::fromStdString("f" + std::to_string(i)),
                            QByteArray::fromStdString(FieldValue(i)));
    size_t bytes = 0;
    for (auto _ : state) {
        QByteArray encoded;
        for (const auto& [name, value] : fields) {
            if (!encoded.isEmpty())
                encoded += '&';
            // Names go in unescaped: f0 to f9999 hold only letters and digits, which percent
            // encoding leaves alone.
            encoded += name;
            encoded += '=';
            // The asterisk is given as an exclusion and stays as it is. Decoding the value to
            // QString is part of the measured time.
            encoded += QUrl::toPercentEncoding(QString::fromUtf8(value), "*");
        }
        bytes = static_cast<size_t>(encoded.size());
        benchmark::DoNotOptimize(encoded.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_FormEncodeBaselineQUrl)->Unit(benchmark::kMicrosecond);

class CNoObserver : public CTTViewObserver {
public:
    void OnViewUpdate(int, CTTView&) override {}
};

// A view of rows x columns text cells, as the result manager fills it.
std::unique_ptr<CTTView> FilledView(const char* name, int rows, int columns, CTTViewObserver& observer)
{
    auto view = std::make_unique<CTTView>(name, 0, false, 0, false, CParameters());
    observer.AttachView(view.get());
    CTTBuffer layout(4096);
    layout.Write(uint32_t{0}).Write(static_cast<uint32_t>(columns));
    for (int c = 0; c < columns; ++c) {
        const std::string key = "lgHeader_Column" + std::to_string(c);
        CTTColumn(static_cast<uint32_t>(c), 255, kCellString, key, key, 60, 0, 0).Serialize(layout, false);
    }
    layout.Rewind();
    // The flag true reads from the buffer, where false above wrote to it. The columns are loaded
    // before the rows that fill them.
    view->SerializeLayout(layout, true);
    CTTBuffer whole(1 << 20);
    whole.Write(uint32_t{0}).Write(static_cast<uint32_t>(rows));
    for (int r = 0; r < rows; ++r) {
        // A row's cells go into a buffer of their own first, because their byte length stands
        // ahead of them in the stream.
        CTTBuffer cells(2048);
        // In row 12, column 1 holds the number 12 in double quotes, which JSON has to escape, and
        // the other columns hold 1:22.456. A zero byte follows each text.
        for (int c = 0; c < columns; ++c)
            cells.WriteText(c == 1 ? "Driver \"" + std::to_string(r) + "\"" : "1:2" + std::to_string(r % 10) + ".456")
                .Write(uint8_t{0});
        whole.Write(static_cast<uint32_t>(r)).Write(uint32_t{0}).Write(uint16_t{0}).Write(cells.GetLength());
        whole.WriteRaw(cells.GetData(), cells.GetLength());
    }
    whole.Rewind();
    view->Serialize(whole, true);
    return view;
}

struct SRaceViews {
    // Declared first, so that it is built before the views that are attached to it and destroyed
    // after them.
    CNoObserver observer;
    std::unique_ptr<CTTView> runInfo = FilledView("lgView_RunInfo", 1, 50, observer);
    std::unique_ptr<CTTView> results = FilledView("lgView_Results", 60, 30, observer);
    std::unique_ptr<CTTView> byClass = FilledView("lgView_Results", 60, 30, observer);
};

void BM_RaceDocument(benchmark::State& state)
{
    SRaceViews views;
    CVeloridgeFeed feed(nullptr, nullptr);
    std::string document;
    document.reserve(1 << 20);
    for (auto _ : state) {
        // The three ToJson calls run anew in each pass, as in the baseline, so the cost beyond it
        // is the metadata and the joining.
        CVeloridgeFeed::ComposeRaceDocument(document, feed.BuildMetadata("Race"), views.runInfo->ToJson(),
                                            views.results->ToJson(), views.byClass->ToJson());
        benchmark::DoNotOptimize(document.data());
    }
    state.counters["document_bytes"] = static_cast<double>(document.size());
}
BENCHMARK(BM_RaceDocument)->Unit(benchmark::kMicrosecond);

void BM_RaceDocumentBaselineViewJson(benchmark::State& state)
{
    SRaceViews views;
    for (auto _ : state) {
        std::string a = views.runInfo->ToJson();
        std::string b = views.results->ToJson();
        std::string c = views.byClass->ToJson();
        benchmark::DoNotOptimize(a.data());
        benchmark::DoNotOptimize(b.data());
        benchmark::DoNotOptimize(c.data());
    }
}
BENCHMARK(BM_RaceDocumentBaselineViewJson)->Unit(benchmark::kMicrosecond);

// --- Loopback HTTPS POST ----------------------------------------------------------------------

test::OnlineTestService& Service()
{
    // Created on first use and never deleted: both POST benchmarks share it, and no destructor
    // runs at exit.
    static test::OnlineTestService* service = new test::OnlineTestService();
    return *service;
}

const std::string& Body()
{
    static const std::string body(100 * 1024, 'x');
    return body;
}

void Percentiles(benchmark::State& state, std::vector<double>& micros)
{
    std::sort(micros.begin(), micros.end());
    if (micros.empty())
        return;
    // With 200 samples the indices are 100 and 198, the 101st and 199th smallest times.
    state.counters["p50_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
}

class CDoneStatus : public CHttpConnStatus {
public:
    void OnStatus(int32_t) override {}
    void OnProgress(uint32_t, uint32_t) override {}
    // 0 means still waiting, 1 success and -1 failure; the wait in BM_HttpsPost ends at any value
    // but 0.
    void OnDownloadComplete(int32_t success) override { m_done = success != 0 ? 1 : -1; }
    void OnDownloadStarted() override {}
    void OnSecurityProblem(uint32_t) override {}
    int m_done = 0;
};

void BM_HttpsPost(benchmark::State& state)
{
    test::OnlineTestApp();
    const std::string url = Service().Base() + "/bench";
    CHttpRequest request;
    std::vector<double> micros;
    for (auto _ : state) {
        CHttpForm form;
        form.m_raw = 1;
        form.AddField("", Body());
        // A new status for each pass starts at 0. Send gets its address, so it has to live until
        // the completion call has arrived.
        CDoneStatus status;
        // The clock starts after the form is filled: the percentiles cover sending and waiting,
        // while the benchmark's own time includes the form.
        const auto start = std::chrono::steady_clock::now();
        request.Send(&status, url, &form, 1, "Apikey:K\r");
        test::PumpUntil([&] { return status.m_done != 0; });
        micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        if (status.m_done != 1)
            state.SkipWithError("post failed");
    }
    Percentiles(state, micros);
}
// The fixed count gives the percentiles 200 samples in every run, not a number that varies with
// speed.
BENCHMARK(BM_HttpsPost)->Unit(benchmark::kMicrosecond)->Iterations(200);

void BM_HttpsPostBaselineBareManager(benchmark::State& state)
{
    test::OnlineTestApp();
    // One manager serves all passes, so Qt can keep the connection open between posts.
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(QString::fromStdString(Service().Base() + "/bench")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    request.setSslConfiguration(HttpSslConfiguration());
    const QByteArray body = QByteArray::fromStdString(Body());
    std::vector<double> micros;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        QNetworkReply* reply = manager.post(request, body);
        test::PumpUntil([&] { return reply->isFinished(); });
        micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        if (reply->error() != QNetworkReply::NoError)
            state.SkipWithError("post failed");
        reply->readAll();
        // The caller owns the reply. It is deleted after its time is taken and after pumping has
        // returned, so not from within one of its own signals.
        delete reply;
    }
    Percentiles(state, micros);
}
BENCHMARK(BM_HttpsPostBaselineBareManager)->Unit(benchmark::kMicrosecond)->Iterations(200);

}  // namespace
}  // namespace ravelo

BENCHMARK_MAIN();
