// The console's HTTP client against the Python stand-in of the online services: the form's
// encoding, the choice of method, the headers, redirects, cookies, HTTP errors, certificate
// problems, the reply's framing and a request destroyed while its transfer runs.

#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Libraries/Online/HttpForm.h"
#include "Libraries/Online/HttpRequest.h"
#include "framework/kernel/Package.h"
#include "framework/kernel/ProductPackage.h"
#include "tests/online/OnlineTestService.h"
#include "tests/support/GlobalGuards.h"
#include "tests/support/HostileClients.h"

namespace ravelo {
namespace {

using test::OnlineTestService;
using test::PumpFor;
using test::PumpUntil;
using test::RecordingStatus;
using test::SRecordedRequest;

// Letters, digits and the characters ".", "-", "_" and "*" pass through as they are, while
// everything else in a value becomes a percent escape with upper-case digits. That holds for a
// space (%20, not "+"), for "~" (%7E) and for each byte of a UTF-8 sequence. Names get no
// escaping, so "a name" keeps its space.
TEST(HttpForm, EncodesValuesWithItsOwnSetAndNamesUnchanged)
{
    struct SCase {
        const char* name;
        const char* value;
        const char* encoded;
    } cases[] = {
        {"v", "a b&c", "v=a%20b%26c"},
        {"v", "x~y", "v=x%7Ey"},
        {"v",
         "Stra\xC3\x9F"
         "e",
         "v=Stra%C3%9Fe"},
        {"v", "A.b-c_d*1", "v=A.b-c_d*1"},
        {"a name", "1", "a name=1"},
        {"v", "+/=?", "v=%2B%2F%3D%3F"},
        {"v", "", "v="},
    };
    for (const SCase& c : cases) {
        // A new form for each row, because fields add up and a second one would bring an "&" into
        // the text.
        CHttpForm form;
        ASSERT_EQ(form.AddField(c.name, c.value), 1);
        EXPECT_EQ(form.Encode(), c.encoded) << c.value;
        // The encoded length counts the terminating zero, so it is the size of buffer a caller
        // needs: "v=a%20b%26c" has 11 characters and gives 12.
        EXPECT_EQ(form.GetEncodedLength(), std::strlen(c.encoded) + 1) << c.value;
    }
    CHttpForm two;
    two.AddField("a", "1");
    // The overload for numbers writes the decimal text, and "&" stands between fields only, with
    // none at the end.
    two.AddField("b", 2);
    EXPECT_EQ(two.Encode(), "a=1&b=2");
    // A form without fields still needs the one byte of the terminating zero.
    EXPECT_EQ(CHttpForm().GetEncodedLength(), 1u);
}

TEST(HttpForm, RefusesThe10001stFieldAndNullTexts)
{
    CHttpForm form;
    // Fills the form to exactly its limit with the values 0 to kMaxFields - 1, each of which has
    // to be accepted.
    for (int i = 0; i < CHttpForm::kMaxFields; ++i)
        ASSERT_EQ(form.AddField("f", i), 1);
    // A refused field returns 0 and leaves the form as it was, which the count and the encoded
    // text below confirm.
    EXPECT_EQ(form.AddField("f", "more"), 0);
    EXPECT_EQ(form.AddField(nullptr, "x"), 0);
    EXPECT_EQ(form.GetFieldCount(), CHttpForm::kMaxFields);
    const std::string encoded = form.Encode();
    EXPECT_EQ(encoded.size() + 1, form.GetEncodedLength());
    // The values start at 0, so the ten thousandth field holds 9999. Finding it at the very end
    // shows that the refused "more" left no trace in the text.
    EXPECT_EQ(encoded.substr(encoded.size() - 7), "&f=9999");
    form.Clear();
    EXPECT_EQ(form.GetFieldCount(), 0);
}

TEST(HttpForm, RawFormIsTheBareDocumentAndATooSmallBufferGivesNoHalfEscape)
{
    CHttpForm raw;
    // With m_raw at 1, Encode gives the value alone, without a name, an "=" or any escapes, so
    // that a JSON document reaches the service byte for byte.
    raw.m_raw = 1;
    raw.AddField("", "{\"a\":\"b c\"}");
    EXPECT_EQ(raw.Encode(), "{\"a\":\"b c\"}");

    CHttpForm form;
    form.AddField("v", "a b");
    // The full text "v=a%20b" needs 8 bytes with its zero. Five bytes would hold "v=a%" and the
    // zero, which ends in the middle of an escape. Encode has to leave an empty string instead of
    // such a prefix.
    char buffer[5];
    form.Encode(buffer, sizeof buffer);  // "v=a%" would split the escape
    EXPECT_STREQ(buffer, "");
}

using HttpClient = test::ServiceFixture;

// The deciding length is that of the whole address a GET would use: the URL, the "?" and the
// encoded form. With the post argument at 0 the client chooses for itself, and one character more
// moves the form from the query into the body.
TEST_F(HttpClient, ChoosesGetUpTo2083CharactersAndPostFrom2084)
{
    const std::string base = m_service.Base() + "/echo";
    for (const size_t total : {size_t(2083), size_t(2084)}) {
        // URL of 2000 characters; "?" and the form make up the rest.
        const std::string url = base + "/" + std::string(2000 - base.size() - 1, 'p');
        ASSERT_EQ(url.size(), 2000u);
        CHttpForm form;
        // Takes off the 2000 characters of the URL, one for the "?" and two for "v=". That leaves
        // 80 times "x" for a total of 2083 and 81 for 2084. An "x" is never escaped, so the
        // encoded form has the same length.
        form.AddField("v", std::string(total - 2000 - 1 - 2, 'x'));
        // Guards the arithmetic of the test itself: if the lengths were off, the checks below
        // would pass or fail for the wrong reason.
        ASSERT_EQ(url.size() + 1 + form.Encode().size(), total);
        CHttpRequest request;
        RecordingStatus status;
        ASSERT_TRUE(Transfer(request, status, url, &form, 0));
        const SRecordedRequest seen = Last();
        if (total == 2083) {
            EXPECT_EQ(seen.m_method, "GET");
            // The recorded path includes the query but not the scheme and host, so the length of
            // the base address is added to get the full 2083.
            EXPECT_EQ(seen.m_path.size() + m_service.Base().size(), 2083u);
            EXPECT_TRUE(seen.m_body.empty());
        } else {
            EXPECT_EQ(seen.m_method, "POST");
            // In the POST case the form travels in the body exactly as Encode writes it.
            EXPECT_EQ(seen.m_body, form.Encode());
            EXPECT_EQ(seen.Header("Content-Type"), "application/x-www-form-urlencoded");
        }
    }
}

// The same extra header is handed over in each case, but it is expected to arrive only together
// with a body and its Content-Type. A GET, and a POST without a form, go out with neither. A form
// sent by GET adds its "?" even when it has no fields, hence "/echo?".
TEST_F(HttpClient, BuildsTheQueryAndHeadersOfEachKindOfRequest)
{
    struct SCase {
        const char* label;
        std::string url;
        bool withForm;
        int raw;
        int post;
        const char* method;
        const char* path;
        const char* contentType;  // null: none sent
        const char* body;
    } cases[] = {
        {"empty form by GET", m_service.Base() + "/echo", true, 0, 0, "GET", "/echo?", nullptr, ""},
        {"URL with a query", m_service.Base() + "/echo?a=1", true, 0, 0, "GET", "/echo?a=1?v=a%20b", nullptr, ""},
        {"POST without form", m_service.Base() + "/echo", false, 0, 1, "POST", "/echo", nullptr, ""},
        {"GET without form", m_service.Base() + "/echo", false, 0, 0, "GET", "/echo", nullptr, ""},
        {"raw JSON", m_service.Base() + "/feed", true, 1, 1, "POST", "/feed", "application/json",
         "{\"rows\":[\"a b\"]}"},
    };
    for (const SCase& c : cases) {
        CHttpForm form;
        form.m_raw = c.raw;
        // The label decides what the form holds: the raw case gets the JSON text, the case "empty
        // form by GET" stays without fields, and the other one gets a value whose space must show
        // up as %20. Renaming that label would change the test.
        if (c.withForm && c.raw == 1)
            form.AddField("", "{\"rows\":[\"a b\"]}");
        else if (c.withForm && std::string(c.label) != "empty form by GET")
            form.AddField("v", "a b");
        CHttpRequest request;
        RecordingStatus status;
        // The extra headers are one text in which a carriage return ends each "Name:value" line.
        // No space follows the colon here, and the service still has to see the plain value "K3y".
        ASSERT_TRUE(Transfer(request, status, c.url, c.withForm ? &form : nullptr, c.post, "Apikey:K3y\r")) << c.label;
        const SRecordedRequest seen = Last();
        EXPECT_EQ(seen.m_method, c.method) << c.label;
        EXPECT_EQ(seen.m_path, c.path) << c.label;
        EXPECT_EQ(seen.m_body, c.body) << c.label;
        // A null contentType stands for a header that must be absent, which is not the same as one
        // that is present and empty.
        if (c.contentType != nullptr) {
            EXPECT_EQ(seen.Header("Content-Type"), c.contentType) << c.label;
            EXPECT_EQ(seen.Header("Apikey"), "K3y") << c.label;
        } else {
            EXPECT_FALSE(seen.HasHeader("Content-Type")) << c.label;
            EXPECT_FALSE(seen.HasHeader("Apikey")) << c.label;
        }
        // The client takes its User-Agent from the installed package: the product name, a space
        // and the version text.
        EXPECT_EQ(seen.Header("User-Agent"), m_package.GetProductName() + " " + m_package.GetVersionText());
    }
}

TEST_F(HttpClient, ReportsTheCourseOfATransferAndKeepsTheReply)
{
    ASSERT_TRUE(m_service.Reply("/text", 200, "text/plain", "[General]\nLoggedIn=1\n"));
    CHttpRequest request;
    RecordingStatus status;
    ASSERT_TRUE(Transfer(request, status, m_service.Base() + "/text", nullptr, 0));
    const std::vector<std::string>& e = status.m_events;
    // Makes sure that the index from the end used below stays inside the list.
    ASSERT_GE(e.size(), 5u);
    EXPECT_EQ(e.front(), "started");
    // The codes in the middle are checked for presence only, as their number and order may vary.
    // Fixed are the first event and the last two: status 100 directly before "complete 1".
    EXPECT_TRUE(status.Has("status 1"));
    EXPECT_TRUE(status.Has("status 11"));
    EXPECT_TRUE(status.Has("status 4"));
    EXPECT_EQ(e[e.size() - 2], "status 100");
    EXPECT_EQ(e.back(), "complete 1");
    EXPECT_GT(status.m_progress, 0);
    ASSERT_NE(request.GetReply(), nullptr);
    EXPECT_STREQ(request.GetReply(), "[General]\nLoggedIn=1\n");
    // The length leaves out the terminating zero: 9 characters for "[General]", 10 for
    // "LoggedIn=1" and two line feeds make 21.
    EXPECT_EQ(request.GetReplyLength(), 21u);
    EXPECT_EQ(request.GetHeaders().at("Content-Type"), "text/plain");
    // at() throws for a missing key, so this also requires that the map has an entry for a header
    // that has no value here.
    EXPECT_EQ(request.GetHeaders().at("Content-Disposition"), "");
    // Once the transfer is over the request must hold no reference any more, while during one the
    // count is above 0.
    EXPECT_EQ(request.GetRefCount(), 0);
}

// An HTTP error ends with status 101 and "complete 0" where a success gives 100 and 1. The body is
// kept all the same, because the service puts the reason of the failure in it.
TEST_F(HttpClient, AServerErrorIsAFailureWithItsTextReadable)
{
    CHttpRequest request;
    RecordingStatus status;
    ASSERT_TRUE(Transfer(request, status, m_service.Base() + "/error500", nullptr, 0));
    EXPECT_EQ(status.m_events[status.m_events.size() - 2], "status 101");
    EXPECT_EQ(status.m_events.back(), "complete 0");
    ASSERT_NE(request.GetReply(), nullptr);
    EXPECT_STREQ(request.GetReply(), "[General]\nFailure=internal\n");
}

TEST_F(HttpClient, APostThatIsRedirectedIsRepeatedAsAGetWithoutBody)
{
    CHttpForm form;
    form.AddField("v", "1");
    CHttpRequest request;
    RecordingStatus status;
    ASSERT_TRUE(Transfer(request, status, m_service.Base() + "/redirect", &form, 1));
    // Both hops reach the service, so the record holds the original POST first and the repeated
    // request second.
    ASSERT_EQ(Seen().size(), 2u);
    EXPECT_EQ(Seen()[0].m_method, "POST");
    EXPECT_EQ(Seen()[0].m_body, "v=1");
    EXPECT_EQ(Seen()[1].m_method, "GET");
    EXPECT_EQ(Seen()[1].m_path, "/echo");
    EXPECT_EQ(Seen()[1].m_body, "");
    // With the body gone, the header that described it must go too.
    EXPECT_FALSE(Seen()[1].HasHeader("Content-Type"));
    // Status 3 is how the owner learns of the redirect. The transfer still completes only once,
    // with the reply of the final address.
    EXPECT_TRUE(status.Has("status 3"));
    EXPECT_EQ(status.m_events.back(), "complete 1");
    EXPECT_STREQ(request.GetReply(), "OK");
}

// These two codes forbid a change of method, so unlike the plain redirect above the second request
// must again be a POST with the same body. The extra header goes along because the target is on
// the same host.
TEST_F(HttpClient, APostRedirectedWith307Or308IsRepeatedWithItsBodyAndHeaders)
{
    for (const char* code : {"307", "308"}) {
        // Moves the start of what Seen() returns to this pass. Without it the second pass would
        // also find the two requests of the first and count four.
        m_mark = m_service.Mark();
        CHttpForm form;
        form.AddField("v", "1");
        CHttpRequest request;
        RecordingStatus status;
        ASSERT_TRUE(Transfer(request, status, m_service.Base() + "/redirect?code=" + code, &form, 1, "Apikey:k3y\r"));
        ASSERT_EQ(Seen().size(), 2u) << code;
        EXPECT_EQ(Seen()[1].m_method, "POST") << code;
        EXPECT_EQ(Seen()[1].m_path, "/echo") << code;
        EXPECT_EQ(Seen()[1].m_body, "v=1") << code;
        EXPECT_EQ(Seen()[1].Header("Apikey"), "k3y") << code << ": the same host";
        EXPECT_EQ(status.m_events.back(), "complete 1") << code;
    }
}

// The two directions are treated differently. Going from HTTPS to HTTP reports 12040 and ends the
// transfer as a failure, before the plain server gets anything. Going from HTTP to HTTPS reports
// 12039 and carries on to success.
TEST_F(HttpClient, RedirectsBetweenSchemesReportTheirCodeAndHttpsToHttpStops)
{
    {
        CHttpRequest request;
        RecordingStatus status;
        ASSERT_TRUE(Transfer(request, status, m_service.Base() + "/to-http", nullptr, 0));
        EXPECT_TRUE(status.Has("security 12040"));
        EXPECT_EQ(status.m_events.back(), "complete 0");
        // The first request, to the TLS server, is in the record, so the list is not empty; it
        // just must not contain the plain server.
        for (const SRecordedRequest& seen : Seen())
            EXPECT_NE(seen.m_server, "http") << "the plain server was reached";
    }
    {
        CHttpRequest request;
        RecordingStatus status;
        ASSERT_TRUE(Transfer(request, status, m_service.Base("http") + "/to-https", nullptr, 0));
        EXPECT_TRUE(status.Has("security 12039"));
        EXPECT_EQ(status.m_events.back(), "complete 1");
        // The last request must have arrived at the TLS server, which shows that the redirect was
        // followed after its code was reported.
        EXPECT_EQ(Seen().back().m_server, "good");
    }
}

// The form carries a password on purpose. The connection must fail while it is being set up, so
// that no part of the request leaves the client.
TEST_F(HttpClient, CertificateProblemsEndTheTransferBeforeAnythingIsSent)
{
    struct SCase {
        const char* server;
        const char* code;
    } cases[] = {{"expired", "security 12037"}, {"wrongname", "security 12038"}, {"stranger", "security 12045"}};
    // Each server has another fault in its certificate and must give its own code. After it comes
    // the usual end of a failure: status 101, then "complete 0".
    for (const SCase& c : cases) {
        CHttpForm form;
        form.AddField("loginPass", "secret");
        CHttpRequest request;
        RecordingStatus status;
        ASSERT_TRUE(Transfer(request, status, m_service.Base(c.server) + "/upload/login.jsp", &form, 1)) << c.server;
        const std::vector<std::string>& e = status.m_events;
        EXPECT_TRUE(status.Has(c.code)) << c.server;
        EXPECT_EQ(e[e.size() - 2], "status 101") << c.server;
        EXPECT_EQ(e.back(), "complete 0") << c.server;
    }
    // Gives a request that went out late the time to be recorded, as the check for an empty list
    // would otherwise prove little.
    PumpFor(std::chrono::milliseconds(100));
    // The text after << is evaluated only when the check fails, that is when the list has an
    // element, so front() is not called on an empty one.
    EXPECT_TRUE(Seen().empty()) << "a request reached " << Seen().front().m_server;
}

// Both transfers run on one request object. The login's reply sets the session cookie, and the
// second address answers with the cookie it received, so the reply text shows what was sent.
TEST_F(HttpClient, TheCookieOfTheLoginGoesWithTheNextRequest)
{
    CHttpForm login;
    login.AddField("loginName", "organiser");
    login.AddField("loginPass", "secret");
    CHttpRequest request;
    RecordingStatus first;
    ASSERT_TRUE(Transfer(request, first, m_service.Base() + "/upload/login.jsp", &login, 1));
    RecordingStatus second;
    ASSERT_TRUE(Transfer(request, second, m_service.Base() + "/cookie", nullptr, 0));
    EXPECT_STREQ(request.GetReply(), "[Upload]\nCookie=session=s3ss10n\n");
}

TEST_F(HttpClient, ARequestDestroyedMidTransferTellsNobody)
{
    // The service holds back its answer to this address, which keeps the transfer open until
    // Release() below.
    ASSERT_TRUE(m_service.Stall("/slow", 1));
    RecordingStatus status;
    auto request = std::make_unique<CHttpRequest>();
    ASSERT_GE(request->Send(&status, m_service.Base() + "/slow", nullptr, 0, ""), 0);
    // Waits until the service has the request, so that the object is destroyed while the transfer
    // really runs and not before it began.
    ASSERT_TRUE(PumpUntil([&] { return !Seen().empty(); }));
    EXPECT_GT(request->GetRefCount(), 0);
    // Events up to this point are legitimate; only the number after the destruction counts.
    const size_t before = status.m_events.size();
    request.reset();
    // Now the held answer is let go and events are handled for 300 ms. If something of the
    // transfer still pointed to the status object, it would report here.
    ASSERT_TRUE(m_service.Release());
    PumpFor(std::chrono::milliseconds(300));
    EXPECT_EQ(status.m_events.size(), before);
    EXPECT_EQ(status.m_completions, 0);
}

// The reply text takes pieces up to its limit and the terminating zero; a piece past it, also
// one whose length does not fit in 32 bits, is refused whole and the text stays as it was.
TEST(HttpReply, AppendsUpToItsLimitAndRefusesAPiecePastItWhole)
{
    // The limits are, in this order, the longest reply in bytes, the longest time without data and
    // the longest time for the whole read, both in milliseconds. Only the 16 bytes matter here, as
    // nothing is transferred.
    CHttpRequest request(SHttpLimits{16, 1000, 1000});
    const char text[] = "0123456789abcdefXYZ";
    EXPECT_EQ(request.AppendReply(nullptr, 1), HttpResult::kInvalidArgument);
    EXPECT_EQ(request.AppendReply(text, 10), HttpResult::kOk);
    // 10 and 6 bytes fill the limit of 16 exactly, and the terminating zero does not count towards
    // it. The next single byte is therefore refused.
    EXPECT_EQ(request.AppendReply(text + 10, 6), HttpResult::kOk);
    EXPECT_EQ(request.AppendReply(text + 16, 1), HttpResult::kOutOfMemory);
    // The text has nowhere near that many bytes, so the length has to be refused before anything
    // is read from it.
    EXPECT_EQ(request.AppendReply(text, (1ull << 32) + 1), HttpResult::kOutOfMemory);
    EXPECT_EQ(request.GetReplyLength(), 16u);
    EXPECT_STREQ(request.GetReply(), "0123456789abcdef");

    CHttpRequest wide;
    // Cut to 32 bits this length would be 3, which fits easily under the default limits and would
    // be accepted. The refusal shows that the full 64 bits are compared, and the null reply that
    // nothing was stored.
    EXPECT_EQ(wide.AppendReply(text, (1ull << 32) + 3), HttpResult::kOutOfMemory);
    EXPECT_EQ(wide.GetReply(), nullptr);
}

// A reply is read up to its request's limits: one longer than the limit (announced or not) is
// cut off, one that sends nothing for the idle time or does not end within the read time is given
// up; each ends as a failure that names its reason, and the process's peak stays near the limit.
TEST_F(HttpClient, ARepliesLimitsEndItAsAFailureWithTheReasonAndABoundedPeak)
{
    constexpr uint64_t kLimit = 8u << 20;
    struct SCase {
        const char* path;
        SHttpLimits limits;
        bool success;
        const char* reason;  // part of the failure's text
    };
    // The sizes stand on both sides of the limit: 8388608 bytes are still taken and 8388609 are
    // not. Of the time limits just one is short in "/silent" (500 ms without data) and in
    // "/trickle" (1500 ms in all), so each row can fail for one reason only. The trickle sends
    // often enough to keep the idle limit from ending it.
    const SCase cases[] = {
        {"/sized?bytes=6000000", {kLimit, 5000, 60000}, true, ""},
        {"/sized?bytes=8388608", {kLimit, 5000, 60000}, true, ""},
        {"/sized?bytes=8388609", {kLimit, 5000, 60000}, false, "announces 8388609 bytes, more than the 8388608"},
        {"/announced?bytes=300000000", {kLimit, 5000, 60000}, false, "announces 300000000 bytes"},
        {"/endless", {kLimit, 5000, 60000}, false, "longer than the 8388608 bytes"},
        {"/silent", {kLimit, 500, 60000}, false, "No data for 500 ms"},
        {"/trickle?ms=100", {kLimit, 5000, 1500}, false, "not over within 1500 ms"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.path);
        // The peak from here on.
        std::ofstream("/proc/self/clear_refs") << "5";
        // Writing 5 to clear_refs has just set the kernel's peak value for the process back to the
        // present use. The difference below is therefore the growth of this case, not the peak of
        // an earlier one.
        const int64_t before = test::ResidentMiB(::getpid());
        CHttpRequest request(c.limits);
        RecordingStatus status;
        ASSERT_TRUE(Transfer(request, status, m_service.Base() + c.path, nullptr, 0));
        EXPECT_EQ(status.m_events.back(), c.success ? "complete 1" : "complete 0");
        EXPECT_EQ(status.m_completions, 1);
        EXPECT_LE(request.GetReplyLength(), kLimit);
        if (c.success) {
            EXPECT_EQ(request.GetLimitFailure(), "");
            // The prefix "/sized?bytes=" has 13 characters, so the rest of the path is the size
            // asked for. A row that expects success has to use this form of path.
            EXPECT_EQ(std::to_string(request.GetReplyLength()), std::string(c.path).substr(13));
        } else {
            EXPECT_NE(request.GetLimitFailure().find(c.reason), std::string::npos) << request.GetLimitFailure();
        }
        // Allowance() takes MiB, here 8. Since the base is measured per case, a reply of 300000000
        // bytes or one without end must not make the process grow with it.
        EXPECT_LE(test::PeakResidentMiB(::getpid()) - before, test::Allowance(static_cast<int64_t>(kLimit >> 20)));
        EXPECT_EQ(request.GetRefCount(), 0);
    }
}

// A reply counts only when its framing finished: a chunked body with a broken chunk-size line or
// chunk end, one the connection ends inside, or a body shorter than its Content-Length fails,
// over TLS and over plain HTTP alike; well-framed bodies of each kind arrive whole.
TEST_F(HttpClient, AReplyWhoseFramingDidNotFinishIsAFailure)
{
    // The head stops before the blank line, so that each row can add its own framing header. The
    // row that reads until the connection ends adds nothing but the blank line.
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n";
    const std::string chunked = head + "Transfer-Encoding: chunked\r\n\r\n";
    struct SCase {
        const char* label;
        std::string reply;
        const char* text;  // null: a failure
    };
    // Chunk sizes are hexadecimal: "A " with its trailing space means 10 bytes, and an extension
    // after ";" is skipped. The size "ff" promises 255 bytes where only 12 follow, so the
    // connection ends inside the chunk. The rows with null text must fail even where "hello" has
    // already arrived in full.
    const SCase cases[] = {
        {"chunks, an extension and a trailer", chunked + "5;name=v\r\nhello\r\n6\r\n world\r\n0\r\nX-T: 1\r\n\r\n",
         "hello world"},
        {"upper-case size", chunked + "A \r\n0123456789\r\n0\r\n\r\n", "0123456789"},
        {"Content-Length", head + "Content-Length: 5\r\n\r\nhello", "hello"},
        {"until the connection ends", head + "\r\nhello world", "hello world"},
        {"\"zz\" as the size", chunked + "5\r\nhello\r\nzz\r\nworld\r\n0\r\n\r\n", nullptr},
        {"\"zz\" as the first size", chunked + "zz\r\nhello\r\n0\r\n\r\n", nullptr},
        {"no CRLF after the size", chunked + "5hello\r\n0\r\n\r\n", nullptr},
        {"a bare LF after the size", chunked + "5\nhello\r\n0\r\n\r\n", nullptr},
        {"no CRLF after the data", chunked + "5\r\nhelloX0\r\n\r\n", nullptr},
        {"a size past the data", chunked + "ff\r\nhello\r\n0\r\n\r\n", nullptr},
        {"closed inside a chunk", chunked + "a\r\nhello", nullptr},
        {"closed before the last chunk", chunked + "5\r\nhello\r\n", nullptr},
        {"closed inside the trailers", chunked + "5\r\nhello\r\n0\r\nX-T: 1\r\n", nullptr},
        {"shorter than its Content-Length", head + "Content-Length: 10\r\n\r\nhello", nullptr},
        {"a Content-Length not a number", head + "Content-Length: 5x\r\n\r\nhello", nullptr},
    };
    // Runs the whole table over TLS and over plain HTTP, as the end of a connection reaches the
    // client in different ways on the two.
    for (const char* server : {"good", "http"}) {
        for (const SCase& c : cases) {
            SCOPED_TRACE(std::string(server) + ": " + c.label);
            // Sets the exact bytes the service will send, with no framing of its own, which is
            // what makes malformed replies possible.
            ASSERT_TRUE(m_service.Raw("/framed", c.reply));
            CHttpRequest request;
            RecordingStatus status;
            ASSERT_TRUE(Transfer(request, status, m_service.Base(server) + "/framed", nullptr, 0));
            const std::vector<std::string>& e = status.m_events;
            EXPECT_EQ(status.m_completions, 1);
            if (c.text != nullptr) {
                EXPECT_EQ(e[e.size() - 2], "status 100");
                EXPECT_EQ(e.back(), "complete 1");
                ASSERT_NE(request.GetReply(), nullptr);
                EXPECT_STREQ(request.GetReply(), c.text);
            } else {
                EXPECT_EQ(e[e.size() - 2], "status 101");
                EXPECT_EQ(e.back(), "complete 0");
            }
        }
    }
    // A compressed body is inflated, as the request says it takes one.
    CHttpRequest request;
    RecordingStatus status;
    ASSERT_TRUE(Transfer(request, status, m_service.Base() + "/gzip", nullptr, 0));
    EXPECT_EQ(status.m_events.back(), "complete 1");
    // The client announces the encodings it can undo. The service may then compress, and the
    // caller gets the inflated text.
    EXPECT_EQ(Last().Header("Accept-Encoding"), "gzip, deflate");
    ASSERT_NE(request.GetReply(), nullptr);
    EXPECT_STREQ(request.GetReply(), "hello gzip");
}

// A connection whose reply ended by its framing serves the next request to the same address; one
// that the server closes instead of answering is replaced once, the request sent again on a new
// connection.
TEST_F(HttpClient, AKeptConnectionServesTheNextRequestAndOneClosedUnansweredIsReplaced)
{
    for (const char* server : {"good", "http"}) {
        SCOPED_TRACE(server);
        // The count of three below is per server, so the record has to start afresh for each.
        m_mark = m_service.Mark();
        CHttpForm form;
        form.AddField("v", "1");
        CHttpRequest request;
        RecordingStatus first;
        ASSERT_TRUE(Transfer(request, first, m_service.Base(server) + "/echo", nullptr, 0));
        EXPECT_EQ(first.m_events.back(), "complete 1");
        RecordingStatus second;
        // The same request object is used again, so that its kept connection from the first
        // transfer can serve this one.
        ASSERT_TRUE(Transfer(request, second, m_service.Base(server) + "/drop-kept", &form, 1));
        EXPECT_EQ(second.m_events.back(), "complete 1");
        EXPECT_STREQ(request.GetReply(), "fresh");
        // The three are "/echo", then "/drop-kept" on the kept connection, which the server closes
        // without an answer, then "/drop-kept" again on a new one. A client that opened a new
        // connection at once would leave only two.
        ASSERT_EQ(Seen().size(), 3u) << "the second request did not go on the kept connection";
        // Both attempts must carry the full form: the repeat may not lose the body that the first
        // one already sent. The owner notices nothing of it and sees one success.
        for (size_t i : {1u, 2u}) {
            EXPECT_EQ(Seen()[i].m_path, "/drop-kept");
            EXPECT_EQ(Seen()[i].m_body, "v=1");
        }
    }
}

TEST_F(HttpClient, RefusesAnAddressItCannotFetch)
{
    for (const char* url : {"file:///etc/passwd", "no url", "ftp://127.0.0.1/x"}) {
        CHttpRequest request;
        RecordingStatus status;
        // A negative result means that no transfer was begun. The owner has heard "started" by
        // then, but gets neither a status nor a completion, so a caller must go by the result and
        // not wait for an end.
        EXPECT_LT(request.Send(&status, url, nullptr, 0, ""), 0) << url;
        PumpFor(std::chrono::milliseconds(20));
        // Compares the whole list, so that a further event of any kind also fails the test.
        EXPECT_EQ(status.m_events, std::vector<std::string>{"started"}) << url;
    }
}

}  // namespace
}  // namespace ravelo
