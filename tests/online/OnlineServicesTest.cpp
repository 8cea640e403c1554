// The reply store, the client of the online results service and the version checks, against the
// Python stand-in of the services.

#include <algorithm>
#include <chrono>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QObject>

#include <gtest/gtest.h>

#include "Libraries/Online/QueltoConnStatus.h"
#include "Libraries/Online/QueltoConnection.h"
#include "Libraries/Online/SectionStore.h"
#include "Libraries/Online/VersionCheck.h"
#include "tests/online/OnlineTestService.h"
#include "tests/support/EnvironmentGuard.h"

namespace ravelo {
namespace {

using test::PumpFor;
using test::PumpUntil;
using test::SRecordedRequest;
using Services = test::ServiceFixture;

TEST(SectionStore, ReadsLinesAndJsonRepliesAsTheServiceWritesThem)
{
    using Expect = std::vector<std::tuple<std::string, std::string, std::optional<std::string>>>;
    // The second of the three errors has no errorHint. It is left out and the third moves up to
    // index 1, which is why the table expects an ErrorCount of 2, "Too big" as Error_1 and no
    // Error_2.
    const std::string threeErrors =
        R"({"isSuccess":false,"validationErrors":[{"errorCode":"E1","errorMessage":"No runs","errorHint":"Add one"},)"
        R"({"errorCode":"E2","errorMessage":"Bad date"},)"
        R"({"errorCode":"E3","errorMessage":"Too big","errorHint":"Split it"}]})";
    // A missing expected value means that Find must return null. The rows fix these rules: a line
    // counts only once its line feed has come, a carriage return before it is dropped, the first
    // "=" divides key from value and spaces are kept, names are case-sensitive, and an HTML tag
    // stops the reading but keeps what came before. A JSON reply is turned into entries of the
    // section "Upload".
    struct SCase {
        const char* label;
        std::string reply;
        Expect expect;
    } cases[] = {
        {"login lines", "[General]\nLoggedIn=1\n", {{"General", "LoggedIn", "1"}}},
        {"last line without LF", "[General]\nLoggedIn=1", {{"General", "LoggedIn", std::nullopt}}},
        {"upload errors",
         "[Upload]\r\nStatus=FAIL\r\nErrorCount=2\r\nError_0=e0\r\nHint_0=h0\r\nError_1=e1\r\nHint_1=h1\r\n",
         {{"Upload", "Status", "FAIL"}, {"Upload", "ErrorCount", "2"}, {"Upload", "Hint_1", "h1"}}},
        {"split at the first =",
         "[S]\nKey=a=b\n key = v\nno equals\n",
         {{"S", "Key", "a=b"}, {"S", " key ", " v"}, {"S", "no equals", std::nullopt}}},
        {"before any section", "A=1\n", {{"", "A", "1"}}},
        {"an HTML page",
         "<html><body>\n[General]\nLoggedIn=1\n</body></html>\n",
         {{"General", "LoggedIn", std::nullopt}}},
        {"HTML after lines",
         "[General]\nLoggedIn=1\n<HTML>\nX=1\n",
         {{"General", "LoggedIn", "1"}, {"General", "X", std::nullopt}}},
        {"names are exact", "[general]\nloggedin=1\n", {{"General", "LoggedIn", std::nullopt}}},
        {"JSON success",
         R"({"isSuccess":true,"eventUrl":"https://results.example/e/7"})",
         {{"Upload", "IsSuccess", "true"}, {"Upload", "EventUrl", "https://results.example/e/7"}}},
        {"JSON with two complete errors of three",
         threeErrors,
         {{"Upload", "IsSuccess", "false"},
          {"Upload", "ErrorCount", "2"},
          {"Upload", "Error_0", "No runs"},
          {"Upload", "Hint_0", "Add one"},
          {"Upload", "Error_1", "Too big"},
          {"Upload", "Hint_1", "Split it"},
          {"Upload", "Error_2", std::nullopt}}},
        {"isSuccess no boolean", "{\"isSuccess\":\"yes\"}\n", {{"Upload", "IsSuccess", std::nullopt}}},
        {"a JSON number", "42\n", {{"", "42", std::nullopt}}},
    };
    for (const SCase& c : cases) {
        // Each row needs its own store, or entries of an earlier reply could satisfy or spoil a
        // later one.
        CSectionStore store;
        store.Parse(c.reply.c_str());
        for (const auto& [section, key, value] : c.expect) {
            const CSectionStore::SEntry* entry = store.Find(section, key);
            // For a missing entry the text "(none)" is compared, so the test reports a difference
            // instead of reading through a null pointer.
            if (value)
                EXPECT_EQ(entry != nullptr ? entry->m_value : "(none)", *value) << c.label << ": " << key;
            else
                EXPECT_EQ(entry, nullptr) << c.label << ": " << key;
        }
    }
    CSectionStore store;
    store.Parse("[Upload]\nRefresh=1500\n");
    EXPECT_EQ(store.GetInt("Upload", "Refresh", 0), 1500);
    // The default comes back for a key that the reply does not have, here -1, which cannot be
    // mistaken for a real progress value.
    EXPECT_EQ(store.GetInt("Upload", "Progress", -1), -1);
    // A second parse into the same store replaces the value of a key that comes again: 500 is read
    // back and not the earlier 1500.
    store.Parse("[Upload]\nRefresh=500\n");
    EXPECT_EQ(store.GetString("Upload", "Refresh", ""), "500");
}

// The seconds the parse of the text takes, the least of three.
double ParseSeconds(const std::string& text)
{
    // A start value larger than any real measurement, so that the first run replaces it.
    double least = 1e9;
    // Other work on the machine can only make a run longer, so the shortest one is closest to the
    // true cost. A new store each time keeps the runs equal.
    for (int i = 0; i < 3; ++i) {
        CSectionStore store;
        const auto start = std::chrono::steady_clock::now();
        store.Parse(text.c_str());
        least = std::min(least, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return least;
}

// Replies as long as the service may send take about the time of a plain reply of their size: one
// 16 MiB line, and 1 MiB of distinct keys of which the first ten thousand are taken.
TEST(SectionStore, LongLinesAndManyKeysParseInTimeLinearInTheirSize)
{
    std::string plainLines;
    // Adds lines of 100 bytes until 16 MiB are reached. They hold no "=" and so serve as the cheap
    // text against which the others are measured.
    while (plainLines.size() < (16u << 20))
        plainLines += std::string(99, 'p') + "\n";
    const std::string oneLine = std::string(16u << 20, 'o') + "\n";
    std::string manyKeys = "[Upload]\n";
    // Each key is new, at about 15 bytes a line, so 1 MiB holds some 70,000 of them, far more than
    // the store accepts from one reply.
    for (int i = 0; manyKeys.size() < (1u << 20); ++i)
        manyKeys += "Key" + std::to_string(i) + "=value\n";
    const std::string plainKeys = plainLines.substr(0, manyKeys.size());

    // The members are references, so the strings above have to outlive the loop; they do, as
    // locals of the test.
    struct SCase {
        const char* what;
        const std::string& text;
        const std::string& plain;
    };
    for (const SCase& c :
         {SCase{"one 16 MiB line", oneLine, plainLines}, SCase{"1 MiB of keys", manyKeys, plainKeys}}) {
        // Comparing with a plain text of the same size takes the speed of the machine out of the
        // result. A factor below 5 leaves room for noise, while a parser that went over the line
        // or the keys again and again would exceed it by far at these sizes.
        const double ratio = ParseSeconds(c.text) / ParseSeconds(c.plain);
        std::cout << c.what << ": parse time " << ratio << " times a plain reply of its size\n";
        EXPECT_LT(ratio, 5.0) << c.what;
    }
    CSectionStore store;
    store.Parse(manyKeys.c_str());
    // The keys count from 0, so Key9999 is the ten thousandth and the last one taken. Further keys
    // are dropped without harming those already stored.
    EXPECT_EQ(store.GetString("Upload", "Key9999", ""), "value");
    EXPECT_EQ(store.Find("Upload", "Key10000"), nullptr) << "past the keys one reply gives";
}

// Stands in for the window that owns a connection. It keeps the status codes and completions in
// order for the tests to inspect, and ignores the progress.
class RecordingUser : public CQueltoConnStatus {
public:
    void OnStatus(int32_t code) override { m_statuses.push_back(code); }
    void OnProgress(uint32_t, uint32_t) override {}
    void OnDownloadComplete(int32_t success) override { m_completions.push_back(success); }
    void OnDownloadStarted() override { ++m_started; }
    // The count is the total since the object was made, as the list is never emptied. A test
    // therefore waits for 1, then 2, then 3, and not for 1 each time. The result is false if the
    // completions do not come in time.
    bool Wait(size_t count)
    {
        return PumpUntil([&] { return m_completions.size() >= count; });
    }
    std::vector<int32_t> m_statuses;
    std::vector<int32_t> m_completions;
    int m_started = 0;
};

TEST_F(Services, TheServiceClientLogsInAndKeepsItsSessionOverTls)
{
    AppProfile().WriteProfileString(CQueltoConnection::kProfileSection, "ServerName", m_service.Base());
    RecordingUser user;
    // The connection keeps reporting to the user object. Declared after it, it is destroyed first,
    // so the user is still there for as long as the connection lives.
    CQueltoConnection connection(&user);
    // A true result says only that the login was sent. Whether it succeeded is known after the
    // completion, from IsLoggedIn().
    ASSERT_TRUE(connection.Login("organiser", "secret"));
    ASSERT_TRUE(user.Wait(1));
    EXPECT_EQ(user.m_completions.back(), 1);
    EXPECT_EQ(connection.IsLoggedIn(), 1);
    EXPECT_EQ(user.m_started, 1);
    EXPECT_EQ(user.m_statuses.back(), 100);
    // Lists the codes that a login without trouble may report. A redirect (3), a failure (101) or
    // a security code among them would fail the test.
    for (const int32_t code : user.m_statuses)
        EXPECT_TRUE(code == 1 || code == 2 || code == 4 || code == 11 || code == 100) << code;
    const std::vector<SRecordedRequest> login = Seen();
    ASSERT_EQ(login.size(), 1u);
    EXPECT_EQ(login[0].m_path, "/upload/login.jsp");
    EXPECT_EQ(login[0].m_method, "POST");
    EXPECT_EQ(login[0].m_body, "loginName=organiser&loginPass=secret");

    // A bare name is completed with the server's address, whereas the full address in the next
    // Send is used as it is. The cookie comes back in the reply, so the session of the login was
    // sent along.
    ASSERT_GE(connection.Send("cookie", nullptr, 1), 0);
    ASSERT_TRUE(user.Wait(2));
    EXPECT_EQ(connection.GetValue("Upload", "Cookie"), "session=s3ss10n");
    ASSERT_GE(connection.Send(m_service.Base() + "/direct", nullptr, 1), 0);
    ASSERT_TRUE(user.Wait(3));
    EXPECT_EQ(Seen().back().m_path, "/direct");
}

// Guards against an old success being taken for the result of a later request. Three answers
// follow one another here: a finished upload, a failed query of the same page, and two logins that
// do not succeed.
TEST_F(Services, ARequestNeverReadsTheStaleAnswerOfAnEarlierOne)
{
    AppProfile().WriteProfileString(CQueltoConnection::kProfileSection, "ServerName", m_service.Base());
    RecordingUser user;
    CQueltoConnection connection(&user);
    ASSERT_TRUE(connection.Login("organiser", "secret"));
    ASSERT_TRUE(user.Wait(1));
    ASSERT_TRUE(m_service.Reply("/upload/uploadProgress2.jsp", 200, "text/plain",
                                "[Upload]\nProgress=100\nFinished=1\nEventURL=https://results.example/e/1\n"));
    ASSERT_GE(connection.Send("upload/uploadProgress2.jsp", nullptr, 1), 0);
    ASSERT_TRUE(user.Wait(2));
    EXPECT_EQ(connection.GetValue("Upload", "Finished"), "1");

    // The error reply says Finished=1 as well. Neither this text nor the value of the earlier
    // success may be readable afterwards, as a caller would then believe that the upload was done.
    ASSERT_TRUE(m_service.Reply("/upload/uploadProgress2.jsp", 500, "text/plain", "[Upload]\nFinished=1\n"));
    ASSERT_GE(connection.Send("upload/uploadProgress2.jsp", nullptr, 1), 0);
    ASSERT_TRUE(user.Wait(3));
    EXPECT_EQ(user.m_completions.back(), 0);
    EXPECT_EQ(connection.GetValue("Upload", "Finished"), "");
    EXPECT_EQ(connection.GetValue("Upload", "EventURL"), "");
    // Sending a request clears the answers in "Upload" but not the state of the login, so a failed
    // query does not log the user out.
    EXPECT_EQ(connection.IsLoggedIn(), 1) << "the login's answer stays";

    // A completed transfer is not yet a login: the service answers, and its reply says why the
    // password was refused.
    ASSERT_TRUE(connection.Login("organiser", "wrong"));
    ASSERT_TRUE(user.Wait(4));
    EXPECT_EQ(connection.IsLoggedIn(), 0);
    EXPECT_EQ(connection.GetFailure(), "WRONGPASSWORD");
    // A page in HTML with status 200, such as a proxy or a server under maintenance sends, holds
    // no entries. It has to count as not logged in, and the reason WRONGPASSWORD from the attempt
    // before must be gone.
    ASSERT_TRUE(m_service.Reply("/upload/login.jsp", 200, "text/html", "<html><body>Down</body></html>\n"));
    ASSERT_TRUE(connection.Login("organiser", "secret"));
    ASSERT_TRUE(user.Wait(5));
    EXPECT_EQ(connection.IsLoggedIn(), 0);
    EXPECT_EQ(connection.GetFailure(), "") << "a failure of an earlier login is no answer to this one";
}

// Login has to check the scheme before it sends anything. For plain HTTP and for FTP it returns
// false, and the user object does not even hear of a start.
TEST_F(Services, ThePasswordGoesOnlyToAnHttpsServiceAddress)
{
    struct SCase {
        std::string serverName;
        bool sent;
    } cases[] = {{m_service.Base("http"), false}, {"ftp://127.0.0.1:1", false}, {"", true}};
    m_service.WriteSettings({"ServiceHost=" + m_service.Host()});
    for (const SCase& c : cases) {
        // An empty name in the table stands for the address of the TLS service, which is known
        // only at run time.
        if (!c.serverName.empty())
            AppProfile().WriteProfileString(CQueltoConnection::kProfileSection, "ServerName", c.serverName);
        else
            AppProfile().WriteProfileString(CQueltoConnection::kProfileSection, "ServerName", m_service.Base());
        RecordingUser user;
        CQueltoConnection connection(&user);
        EXPECT_EQ(connection.Login("organiser", "secret"), c.sent) << c.serverName;
        if (c.sent)
            EXPECT_TRUE(user.Wait(1));
        else
            PumpFor(std::chrono::milliseconds(50));
        // The user object is new in each pass, so the count is 0 or 1 and not a running total.
        EXPECT_EQ(user.m_started, c.sent ? 1 : 0) << c.serverName;
    }
    for (const SRecordedRequest& seen : Seen())
        EXPECT_EQ(seen.m_server, "good");
    // Over all three passes just one request may arrive, the login to the TLS server; the plain
    // server must have seen nothing.
    EXPECT_EQ(Seen().size(), 1u);
}

// With no ServerName in the profile, the connection builds its address from the ServiceHost of the
// installation's settings. The setting names the host alone, and GetServerName() has to give the
// full base address.
TEST_F(Services, WithoutProfileValuesTheLoginGoesToTheInstallationsServiceHost)
{
    m_service.WriteSettings({"ServiceHost=" + m_service.Host()});
    RecordingUser user;
    CQueltoConnection connection(&user);
    EXPECT_EQ(connection.GetServerName(), m_service.Base());
    ASSERT_TRUE(connection.Login("organiser", "secret"));
    ASSERT_TRUE(user.Wait(1));
    ASSERT_EQ(Seen().size(), 1u);
    EXPECT_EQ(Seen()[0].m_path, "/upload/login.jsp");
    EXPECT_EQ(connection.IsLoggedIn(), 1);
}

TEST(VersionCheck, ComparesVersionsComponentByComponent)
{
    // Components are compared as numbers, so 5.9 is older than 5.15 although its text sorts later.
    // Missing components count as 0, which makes 5.15 equal to 5.15.0 and an empty version equal
    // to "0". The first difference decides: 10.0 is newer than 9.99.99.
    struct SCase {
        const char* a;
        const char* b;
        int result;
    } cases[] = {{"5.15", "5.15.0", 0}, {"5.15.1", "5.15", 1}, {"5.9", "5.15", -1},
                 {"5.16", "5.15.1", 1}, {"", "0", 0},          {"10.0", "9.99.99", 1}};
    for (const SCase& c : cases) {
        EXPECT_EQ(CompareVersions(c.a, c.b), c.result) << c.a << " vs " << c.b;
        // Swapping the two versions must turn the sign around, and equal ones stay at 0.
        EXPECT_EQ(CompareVersions(c.b, c.a), -c.result) << c.b << " vs " << c.a;
    }
}

// The owner window of a check: the notices it receives, as (state, kind).
class NoticeOwner : public QObject {
public:
    bool event(QEvent* e) override
    {
        // Other events go on to QObject. The check of the type is also what makes the cast below
        // valid, as the event's class cannot be told otherwise.
        if (e->type() != static_cast<QEvent::Type>(CVersionCheckNotice::kType))
            return QObject::event(e);
        const auto* notice = static_cast<CVersionCheckNotice*>(e);
        m_notices.emplace_back(notice->m_state, notice->m_kind);
        // True tells Qt that the notice has been dealt with.
        return true;
    }
    std::vector<std::pair<int, int>> m_notices;
};

// Adds to the service fixture the settings that the version checks read. N6Edition0 and N6Edition1
// tie an edition's number to the last part of its path, so edition 0 asks for
// "/version/N6Server/lite" and edition 1 for "/version/N6Server/pro".
class VersionChecks : public test::ServiceFixture {
public:
    void SetUp() override
    {
        // The base goes first, because the settings contain the host of the service that it
        // provides.
        test::ServiceFixture::SetUp();
        m_service.WriteSettings(
            {"VersionHost=" + m_service.Host(), "N6Product=N6Server", "N6Edition0=lite", "N6Edition1=pro"});
    }
    std::string RecordingOpener() { return m_service.RecordingOpener(); }
    std::string Opened() const { return m_service.Opened(); }
};

TEST_F(VersionChecks, TheConsolesCheckEndsInTheStateOfItsReply)
{
    // The last column is the final state: 2 for no newer version, 3 for a newer one and 1 for a
    // check that failed. A newer number with an empty link also ends in 1, as there would be
    // nothing to download, and so does an HTTP error whose body looks perfectly good.
    struct SCase {
        const char* label;
        int status;
        const char* type;
        const char* body;
        int state;
    } cases[] = {
        {"same version", 200, "application/json", R"({"number":"5.15.1","url":"https://dl.example/r.exe"})", 2},
        {"newer version", 200, "application/json", R"({"number":"5.16","url":"https://dl.example/r.exe"})", 3},
        {"empty url", 200, "application/json", R"({"number":"5.16","url":""})", 1},
        {"HTML page", 200, "text/html", "<html><body>Not found</body></html>", 1},
        {"server error", 500, "application/json", R"({"number":"5.16","url":"https://dl.example/r.exe"})", 1},
        {"no object", 200, "application/json", "[1,2]", 1},
    };
    for (const SCase& c : cases) {
        ASSERT_TRUE(m_service.Reply("/version/Ravelo/windows", c.status, c.type, c.body));
        NoticeOwner owner;
        CVersionCheck check(&owner);
        ASSERT_EQ(check.CheckForUpdate("Ravelo", "5.15.1", 0, 0), 1) << c.label;
        ASSERT_TRUE(PumpUntil([&] { return owner.m_notices.size() >= 2; })) << c.label;
        // The owner gets exactly two notices, state 4 when the check begins and then the result.
        // The second number is the beta flag of the call, here 0.
        EXPECT_EQ(owner.m_notices, (std::vector<std::pair<int, int>>{{4, 0}, {c.state, 0}})) << c.label;
        EXPECT_EQ(check.GetState(), c.state) << c.label;
        if (c.state == 3) {
            EXPECT_EQ(check.GetLatestVersion(), "5.16");
            EXPECT_EQ(check.GetStatusText(3), "A new version of Ravelo (5.16) is available.");
        }
    }
    EXPECT_EQ(Seen().back().m_path, "/version/Ravelo/windows");
    EXPECT_EQ(Seen().back().m_method, "GET");
}

TEST_F(VersionChecks, TheBetaLineHasItsOwnPathAndASecondCheckWaits)
{
    ASSERT_TRUE(m_service.Reply("/version/RaveloBeta/windows", 200, "application/json",
                                R"({"number":"5.15.1","url":"https://dl.example/b.exe"})"));
    // Holds the reply back, so that the first check is certain to be still running when the second
    // is asked for.
    ASSERT_TRUE(m_service.Stall("/version/RaveloBeta/windows", 1));
    NoticeOwner owner;
    CVersionCheck check(&owner);
    ASSERT_EQ(check.CheckForUpdate("Ravelo", "5.15.1", 0, 1), 1);
    // The second call may come only after the request has arrived; otherwise it would not be clear
    // what it met.
    ASSERT_TRUE(PumpUntil([&] { return !Seen().empty(); }));
    // While one check runs, another is refused with 0. It sends neither a request nor a notice, as
    // the two notices and the single request below show.
    EXPECT_EQ(check.CheckForUpdate("Ravelo", "5.15.1", 0, 1), 0);
    ASSERT_TRUE(m_service.Release());
    ASSERT_TRUE(PumpUntil([&] { return owner.m_notices.size() >= 2; }));
    // The beta flag selects the path with "RaveloBeta" and comes back as the second number of each
    // notice.
    EXPECT_EQ(owner.m_notices, (std::vector<std::pair<int, int>>{{4, 1}, {2, 1}}));
    EXPECT_EQ(Seen().size(), 1u);
    EXPECT_EQ(Seen()[0].m_path, "/version/RaveloBeta/windows");
}

TEST_F(VersionChecks, StartDownloadOpensOnlyAnHttpsLink)
{
    // With this PATH an opened link goes to a recorder, whose text Opened() returns, and no
    // browser starts during the test.
    test::EnvironmentGuard path("PATH", RecordingOpener());
    // For an HTTPS link StartDownload gives 1 and state 5, and the space in the address arrives
    // unchanged. For any other scheme in the table it gives 0 and state 1, and nothing is opened.
    struct SCase {
        const char* url;
        int result;
        int state;
        const char* opened;
    } cases[] = {
        {"https://dl.example/Ravelo Setup.exe", 1, 5, "https://dl.example/Ravelo Setup.exe\n"},
        {"file:///bin/sh", 0, 1, ""},
        {"http://dl.example/r.exe", 0, 1, ""},
    };
    for (const SCase& c : cases) {
        // Removes the record of the case before, which would otherwise be read as that of this
        // one. It is no error if there is none yet.
        std::filesystem::remove(m_service.Folder() + "/opened.txt");
        ASSERT_TRUE(m_service.Reply("/version/Ravelo/windows", 200, "application/json",
                                    std::string(R"({"number":"5.16","url":")") + c.url + "\"}"));
        NoticeOwner owner;
        CVersionCheck check(&owner);
        ASSERT_EQ(check.CheckForUpdate("Ravelo", "5.15.1", 0, 0), 1);
        // State 3 is reached for all three links: the check itself reports the newer version, and
        // the scheme is judged only by StartDownload.
        ASSERT_TRUE(PumpUntil([&] { return check.GetState() == 3; })) << c.url;
        EXPECT_EQ(check.StartDownload(), c.result) << c.url;
        EXPECT_EQ(check.GetState(), c.state) << c.url;
        if (c.result == 1) {
            // The opener is a separate process, so its record may appear a little after
            // StartDownload has returned.
            EXPECT_TRUE(PumpUntil([&] { return Opened() == c.opened; })) << Opened();
            EXPECT_EQ(check.CheckForUpdate("Ravelo", "5.15.1", 0, 0), 0) << "a started download is final";
        } else {
            // Absence can only be shown by waiting: an opener started against the rule would have
            // written its record within this time.
            PumpFor(std::chrono::milliseconds(200));
            EXPECT_EQ(Opened(), "") << c.url;
        }
        // The owner must hear of the new state too, not only a caller who asks GetState().
        EXPECT_TRUE(PumpUntil([&] { return !owner.m_notices.empty() && owner.m_notices.back().first == c.state; }));
    }
    NoticeOwner owner;
    CVersionCheck idle(&owner);
    // Without a check before it there is no link, so the download is refused.
    EXPECT_EQ(idle.StartDownload(), 0);
}

TEST_F(VersionChecks, TheN6CheckAsksOncePerEditionAndAnswersFromItsCache)
{
    ASSERT_TRUE(m_service.Reply("/version/N6Server/lite", 200, "application/json",
                                R"({"number":"2.1","url":"https://dl.example/n6"})"));
    std::vector<std::pair<int, int>> calls;
    // The callback writes into the vector above, which therefore has to be declared before the
    // check and outlive it.
    VersionCheckN6 check([&](int32_t state, int32_t edition) { calls.emplace_back(state, edition); });
    ASSERT_TRUE(check.CheckForUpdate("2.0", 0));
    ASSERT_TRUE(PumpUntil([&] { return calls.size() >= 2; }));
    EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{4, 0}, {3, 0}}));
    EXPECT_EQ(check.GetLatestVersion(0), "2.1");
    // An edition that has not been asked for has an empty version; the result of edition 0 does
    // not leak into it.
    EXPECT_EQ(check.GetLatestVersion(1), "");

    calls.clear();
    EXPECT_TRUE(check.CheckForUpdate("2.0", 0));
    // The result is there without any event being handled in between, so the callback runs inside
    // CheckForUpdate itself. State 4 is missing because no request begins.
    EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{3, 0}}));
    calls.clear();
    // The cache keeps the version found, 2.1, and not the verdict. Compared with 2.1 there is
    // nothing newer, so the call returns true and the callback stays silent.
    EXPECT_TRUE(check.CheckForUpdate("2.1", 0));
    EXPECT_TRUE(calls.empty());
    // Leaves time for a request sent by mistake to arrive before the record is counted.
    PumpFor(std::chrono::milliseconds(100));
    EXPECT_EQ(Seen().size(), 1u) << "no second request for a known edition";

    // The cache is kept per edition, so edition 1 needs a request of its own and reports state 4
    // again. It then ends in state 1, although edition 0 has a good result.
    ASSERT_TRUE(check.CheckForUpdate("3.0", 1));
    ASSERT_TRUE(PumpUntil([&] { return calls.size() >= 2; }));
    EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{4, 1}, {1, 1}})) << "the pro edition has no reply";
    EXPECT_EQ(Seen().back().m_path, "/version/N6Server/pro");
}

}  // namespace
}  // namespace ravelo
