// The championship upload against a Python HTTPS stand-in of the results service on 127.0.0.1:
// two championships sent one after the other with the ten fields in order and the published page
// opened (through a recording opener); the account stored on a real RaveloServer with the password
// sealed, an old plain password upgraded and another user's key reading it as empty; and the
// refusals: a wrong password, an account of no organisation, a reply naming another championship,
// a page address on another host, a failed transfer and a service address that is not https.

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QUrlQuery>

#include "Libraries/Online/OnlineLanguageTexts.h"
#include "Libraries/Online/QueltoConnection.h"
#include "Libraries/ResultPage/championship/Championship.h"
#include "Libraries/ResultPage/championship/ChampionshipList.h"
#include "Libraries/ResultPage/dialogs/UploadChampionshipDialog.h"
#include "Libraries/SetupPage/SetupPageTexts.h"
#include "console/controls/Profile.h"
#include "console/shell/ConsoleLanguageTexts.h"
#include "framework/data/BaseChampionship.h"
#include "framework/kernel/XmlDocument.h"
#include "platform/UserSecret.h"
#include "tests/online/OnlineTestService.h"
#include "tests/resultpage/ChampionshipPeer.h"
#include "tests/resultpage/EnglishTexts.h"
#include "tests/support/EnvironmentGuard.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/ServerProcess.h"
#include "tests/views/ClientConsole.h"

namespace ravelo::test {
namespace {

using Championship::CChampionship;
using Championship::CChampionshipList;
using D = CUploadChampionshipDialog;

constexpr uint16_t kConsoleModule = 0x38;

// Two championships with a round each, as the console's list holds them.
struct TwoChampionships {
    // Both championships enter through Notice with action 1, the path a later change in a test
    // takes too, so the list is filled the same way from the start.
    TwoChampionships()
    {
        // The ampersand in "Cup & Co" has to survive the XML written by Notice and the form
        // encoding of the upload; the first test compares the name it gets back at the service.
        const struct {
            uint32_t entity;
            const char* id;
            const char* name;
        } made[] = {{20, "1105124301", "Cup & Co"}, {21, "1105124302", "Trophy"}};
        for (const auto& m : made)
            Notice(1, m.entity, m.id, m.name);
    }
    // The server's notice of a championship: 1 read (anew: a new object), 3 deleted.
    void Notice(int action, uint32_t entityId, const char* id, const char* name)
    {
        // The championship is built here only to be written out as XML. The list receives that
        // text inside a local entity, not this object, and a deletion runs the same steps with an
        // empty id and name.
        CChampionship c(nullptr, nullptr, 0, -1);
        c.id = id;
        c.name = name;
        c.season = "2025";
        c.AddRound()->name = "Spring";
        CXmlDocument document;
        c.WriteXml(document);
        CBaseChampionship entity;
        // Two ids are in play: the entity id (20) finds the championship in the list and in the
        // dialog's rows, while the text id ("1105124301") is what the service receives.
        entity.m_id = entityId;
        entity.m_definition = document.GetDocumentText();
        list.Update(action, &entity, 0, 0);
    }
    // The result of FindById is dereferenced directly, so ask only for an entity the list still
    // holds, not for one after its action 3 notice.
    CChampionship& Get(uint32_t entity) { return *list.FindById(static_cast<int32_t>(entity)); }
    CChampionshipList list;
};

// One service is shared by all tests of the suite, and its records of requests and opened pages
// keep growing. Each test therefore remembers where the records stood at its start and looks only
// at what came after.
class ChampionshipUploadTest : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        QtTestApp();
        RegisterLanguageTable(ConsoleLanguageTable());  // "lgLabel_Password"
        // The sign-in's texts, which the console registers with these tables.
        RegisterLanguageTable(OnlineLanguageTable());
        // These tables are registered ahead of UseEnglishTexts, whose first call creates and
        // initialises the languages object; later calls merely point g_pLanguages at that same
        // object.
        RegisterLanguageTable(SetupPageLanguageTable());
        UseEnglishTexts();
        s_service = std::make_unique<OnlineTestService>();
    }
    static void TearDownTestSuite() { s_service.reset(); }

protected:
    void SetUp() override
    {
        ASSERT_TRUE(service.Ready());
        // Settings, profile and scripted replies are reset because the service outlives the test.
        // The two starting points are taken afterwards, and the service address is written before
        // any dialog can sign in.
        service.WriteSettings({});
        service.ClearProfile();
        ASSERT_TRUE(service.ClearScript());
        mark = service.Mark();
        opened = service.Opened().size();
        AppProfile().WriteProfileString(CQueltoConnection::kProfileSection, "ServerName", service.Base());
    }
    std::vector<SRecordedRequest> Seen() { return service.Since(mark); }
    // The addresses this test opened, a line each.
    std::string Opened() const { return service.Opened().substr(opened); }
    // The dialog on the list, rows ticked by entity id.
    std::unique_ptr<D> Open(CRMComm* comm, TwoChampionships& two, std::vector<uint32_t> ticked)
    {
        // The dialog is given the address of the list, so the TwoChampionships must outlive it;
        // the tests declare it before the dialog. Entity 20 must be in the list at this point, and
        // comm may be null when no server takes part.
        auto dialog = std::make_unique<D>();
        dialog->SetContext(comm, &two.list, &two.Get(20), true);
        dialog->Create();
        dialog->show();
        auto* list = dialog->GetDlgItem<QTreeWidget>(D::kList);
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            // The entity id is kept in the first column's user data, so ticking does not depend on
            // the order of the rows.
            const auto id = static_cast<uint32_t>(list->topLevelItem(i)->data(0, Qt::UserRole).toInt());
            const bool tick = std::find(ticked.begin(), ticked.end(), id) != ticked.end();
            // Rows that are not named are unticked explicitly, which overrides whatever the dialog
            // ticked by itself; an empty vector leaves nothing ticked.
            list->topLevelItem(i)->setCheckState(0, tick ? Qt::Checked : Qt::Unchecked);
        }
        return dialog;
    }
    static std::string Status(D& d)
    {
        // Reading the Qt property "text" spares the helper the control's concrete class. A widget
        // without that property would give an empty string rather than an error.
        return d.GetDlgItem<QWidget>(D::kStatus)->property("text").toString().toStdString();
    }
    static std::string RowStatus(D& d, int row)
    {
        return d.GetDlgItem<QTreeWidget>(D::kList)->topLevelItem(row)->text(2).toStdString();
    }
    static bool OkEnabled(D& d) { return d.GetDlgItem<QPushButton>(IDOK)->isEnabled(); }

    TempFolder folder;
    // Must stay below folder, since members are initialised in declaration order and this one uses
    // its path. The password's key follows this directory: the first test changes the variable and
    // the stored password can no longer be read.
    EnvironmentGuard config{"XDG_CONFIG_HOME", folder.File("operator")};
    static inline std::unique_ptr<OnlineTestService> s_service;
    // Bound when the fixture is constructed, which gtest does after SetUpTestSuite has created the
    // service; it is released only after the last fixture is gone.
    OnlineTestService& service = *s_service;
    size_t mark = 0;
    size_t opened = 0;
};

// The form's field names in the order sent.
std::vector<std::string> FieldNames(const std::string& body)
{
    // queryItems keeps the order and any repeated names, so comparing the whole vector catches a
    // missing, doubled or misplaced field alike.
    std::vector<std::string> names;
    for (const auto& [name, value] : QUrlQuery(QString::fromStdString(body)).queryItems())
        names.push_back(name.toStdString());
    return names;
}

std::string Field(const std::string& body, const char* name)
{
    QString text = QString::fromStdString(body);
    // QUrlQuery does not read a plus as a space, so this is done by hand, and before decoding: a
    // literal plus travels as %2B and must not be touched. "Cup+%26+Co" becomes "Cup %26 Co" and
    // then "Cup & Co".
    text.replace('+', ' ');
    return QUrlQuery(text).queryItemValue(name, QUrl::FullyDecoded).toStdString();
}

TEST_F(ChampionshipUploadTest, TwoChampionshipsGoOneAfterTheOtherAndThePasswordIsStoredSealed)
{
    // The dialog finds its page opener through PATH, so with this in place a page address lands in
    // the service's record.
    EnvironmentGuard path("PATH", service.RecordingOpener());
    ServerEnvironment environment;
    std::unique_ptr<ChildProgram> server;
    ASSERT_EQ(StartServerListening(environment, server, "server"), ServerStart::kListening) << server->Err();
    // The console connects once and needs the kernel port to accept connections, so that is tried
    // first.
    ASSERT_TRUE(WaitUntil([&] { return CanConnect(environment.kernelPort); }, kProgramWait)) << server->Err();
    {
        // The block makes the dialogs, the list and the console go away, in that order, before the
        // server is told to end.
        SClientConsole console(kConsoleModule, &ChampionshipClient::Make, 1);
        console.kernel.Kernel().OpenConnection(Loopback(), environment.kernelPort);
        ASSERT_TRUE(console.kernel.WaitFor("ready", kProgramWait));
        CRMComm* comm = ChampionshipClient::First()->Comm();
        // Two loops have to advance together: the console's kernel host, which talks to the
        // server, and Qt's events, which drive the dialog. The condition is tested after both had
        // a turn.
        const auto serve = [&](const std::function<bool()>& done) {
            return console.kernel.Host().RunUntil(
                [&] {
                    QCoreApplication::processEvents();
                    return done();
                },
                kProgramWait);
        };
        // An account stored in clear by an older console.
        comm->SetParameter("QueltoU", "organiser");
        comm->SetParameter("QueltoP", "secret");
        // Waits until the clear password can be read back, because the dialog opened next fills
        // its password field from it.
        ASSERT_TRUE(serve([&] { return comm->GetParameter("QueltoP") == "secret"; }));

        TwoChampionships two;
        auto dialog = Open(comm, two, {20, 21});
        EXPECT_EQ(dialog->GetDlgItem<QLineEdit>(D::kPassword)->text(), "secret");
        EXPECT_EQ(dialog->GetDlgItem<QLineEdit>(D::kPassword)->echoMode(), QLineEdit::Password);
        EXPECT_FALSE(SaveScreenshot(*dialog, "championship_upload_dialog").empty());
        dialog->OnOK();
        ASSERT_TRUE(serve([&] { return !dialog->isVisible(); }));
        // A completed upload closes with IDCANCEL, so the result alone does not tell success; the
        // row texts do.
        EXPECT_EQ(dialog->result(), IDCANCEL);
        EXPECT_EQ(RowStatus(*dialog, 0), "Done");
        EXPECT_EQ(RowStatus(*dialog, 1), "Done");

        const std::vector<SRecordedRequest> seen = Seen();
        // One sign-in and two uploads: the second championship goes out on the same sign-in,
        // otherwise there would be four requests.
        ASSERT_EQ(seen.size(), 3u);
        EXPECT_EQ(seen[0].m_path, "/upload/login.jsp");
        const std::vector<std::string> fields = {"encoding", "appname", "version", "id",        "name",
                                                 "season",   "xml",     "html",    "backupxml", "showties"};
        const char* const ids[] = {"1105124301", "1105124302"};
        // Starts at 1 because request 0 is the sign-in, hence ids[i - 1].
        for (size_t i = 1; i < 3; ++i) {
            EXPECT_EQ(seen[i].m_path, "/servlet/championshipUpload");
            EXPECT_EQ(FieldNames(seen[i].m_body), fields);
            EXPECT_EQ(Field(seen[i].m_body, "id"), ids[i - 1]);
            EXPECT_EQ(Field(seen[i].m_body, "showties"), "1");
            EXPECT_EQ(Field(seen[i].m_body, "version"), "5.15.1");
            EXPECT_EQ(Field(seen[i].m_body, "html").find("action="), std::string::npos);
            EXPECT_NE(Field(seen[i].m_body, "backupxml").find("<round name=\"Spring\""), std::string::npos);
        }
        EXPECT_EQ(Field(seen[1].m_body, "name"), "Cup & Co");
        EXPECT_TRUE(PumpUntil([&] { return !Opened().empty(); }));
        // Comparing the whole record shows that one page was opened for the two uploads, that of
        // the championship sent last.
        EXPECT_EQ(Opened(), service.Base() + "/championships/1105124302.html\n");

        // Sealed at the sign-in; the same user reads it again, another user's key reads nothing.
        ASSERT_TRUE(serve([&] { return platform::IsProtectedUserSecret(comm->GetParameter("QueltoP")); }));
        const std::string stored = comm->GetParameter("QueltoP");
        EXPECT_EQ(stored.find("secret"), std::string::npos);
        EXPECT_EQ(platform::UnprotectUserSecret(stored), "secret");
        // Nothing is ticked, as this dialog serves just to show what it reads back from the stored
        // account.
        auto again = Open(comm, two, {});
        EXPECT_EQ(again->GetDlgItem<QLineEdit>(D::kPassword)->text(), "secret");
        // Has to be set before the next dialog is created, since that is when the password field
        // is filled. The user name is stored in clear and still appears.
        EnvironmentGuard other("XDG_CONFIG_HOME", folder.File("someone else"));
        auto theirs = Open(comm, two, {});
        EXPECT_EQ(theirs->GetDlgItem<QLineEdit>(D::kPassword)->text(), "");
        EXPECT_EQ(theirs->GetDlgItem<QLineEdit>(D::kUserName)->text(), "organiser");
    }
    ASSERT_TRUE(server->Signal(SIGTERM));
    ASSERT_EQ(server->WaitExit(kProgramWait), 0) << server->Err();
    // Read after the server has exited, so the file is in its final state. The parameter name and
    // the "protected:" mark must be there, the clear password nowhere in the file.
    const std::string settings = ReadWholeFile(environment.DataFolder() + "Data/Settings.data");
    EXPECT_NE(settings.find("QueltoP"), std::string::npos);
    EXPECT_NE(settings.find("protected:"), std::string::npos);
    EXPECT_EQ(settings.find("secret"), std::string::npos);
}

TEST_F(ChampionshipUploadTest, RefusalsLeaveTheDialogOpen)
{
    EnvironmentGuard path("PATH", service.RecordingOpener());
    // The last two cases differ in what follows. A reply with status 200 that names championship
    // 999 instead of 1105124301 stops the dialog and leaves OK disabled; status 500 with the right
    // id leaves OK enabled for another try.
    const struct {
        const char* what;
        const char* password;
        const char* loginReply;   // scripted, or the service's own answer
        int uploadStatus;         // 0: the service's own answer
        const char* uploadReply;  // "%s": the id sent
        const char* status;
        const char* row;
        bool okEnabled;
        bool stopped;
    } cases[] = {
        {"wrong password", "wrong", nullptr, 0, nullptr, "Invalid Password specified", "", true, false},
        {"no organisation", "secret", "[General]\nLoggedIn=0\nFailure=NOTANORGANIZATION\n", 0, nullptr,
         "You are logged in as a Racer and can therefore not upload results. If you would like to upload results, "
         "please log in as a Race Organization.",
         "", true, false},
        {"another championship", "secret", nullptr, 200, "[general]\nchampionship=999\nurl=/c.html\n", "",
         "Uploading data", false, true},
        {"failed transfer", "secret", nullptr, 500, "[general]\nchampionship=1105124301\n", "", "Uploading data", true,
         false},
    };
    for (const auto& c : cases) {
        // Keeps a reply scripted for an earlier case from answering this one.
        ASSERT_TRUE(service.ClearScript());
        if (c.loginReply != nullptr) {
            ASSERT_TRUE(service.Reply("/upload/login.jsp", 200, "text/plain", c.loginReply));
        }
        if (c.uploadStatus != 0) {
            ASSERT_TRUE(service.Reply("/servlet/championshipUpload", c.uploadStatus, "text/plain", c.uploadReply));
        }
        const size_t before = service.Mark();
        TwoChampionships two;
        auto dialog = Open(nullptr, two, {20});
        dialog->GetDlgItem<QLineEdit>(D::kUserName)->setText("organiser");
        dialog->GetDlgItem<QLineEdit>(D::kPassword)->setText(c.password);
        dialog->OnOK();
        // Cases with a scripted upload get past the sign-in and make two requests; the other two
        // end at the sign-in with one.
        const size_t requests = c.uploadStatus != 0 ? 2 : 1;
        ASSERT_TRUE(service.WaitRequests(before + requests)) << c.what;
        // All four values are awaited together, because a request arriving at the service does not
        // mean that the dialog has handled the reply yet.
        ASSERT_TRUE(PumpUntil([&] {
            return OkEnabled(*dialog) == c.okEnabled && Status(*dialog) == c.status && RowStatus(*dialog, 0) == c.row &&
                   dialog->IsStopped() == c.stopped;
        })) << c.what
            << ": " << Status(*dialog) << " / " << RowStatus(*dialog, 0);
        EXPECT_TRUE(dialog->isVisible()) << c.what;
        EXPECT_EQ(dialog->GetDlgItem<QTreeWidget>(D::kList)->topLevelItem(0)->checkState(0), Qt::Unchecked) << c.what;
        if (c.stopped) {
            // OnOK is called directly, so the disabled button does not stand in the way; the short
            // pump gives an unwanted request time to arrive before the count is compared.
            dialog->OnOK();
            PumpFor(std::chrono::milliseconds(50));
            EXPECT_EQ(service.Mark(), before + requests) << "stopped: OK sends nothing";
        }
    }
    // Covers all the cases above, including the reply for championship 999, which did carry a page
    // address.
    EXPECT_EQ(Opened(), "");

    // A service address that is not https: the password is not sent.
    AppProfile().WriteProfileString(CQueltoConnection::kProfileSection, "ServerName", service.Base("http"));
    const size_t before = service.Mark();
    TwoChampionships two;
    auto dialog = Open(nullptr, two, {20});
    dialog->GetDlgItem<QLineEdit>(D::kPassword)->setText("secret");
    dialog->OnOK();
    // Checked without pumping events first: the refusal is made inside OnOK itself, before any
    // request.
    EXPECT_EQ(Status(*dialog), "The service address is not https: the password is not sent.");
    EXPECT_TRUE(OkEnabled(*dialog));
    PumpFor(std::chrono::milliseconds(50));
    EXPECT_EQ(service.Mark(), before);
    EXPECT_FALSE(SaveScreenshot(*dialog, "championship_upload_dialog_refused").empty());

    // Nothing ticked closes at once, without signing in.
    auto none = Open(nullptr, two, {});
    none->OnOK();
    // Here the result is IDOK, unlike the IDCANCEL after a finished upload.
    EXPECT_EQ(none->result(), IDOK);
}

// The server's notices come while the dialog signs in: a championship read anew is sent as it is
// then, one deleted is left out, and with none left the dialog stays open with nothing sent.
TEST_F(ChampionshipUploadTest, ChampionshipsChangedUnderTheSignInAreFoundAgainWhenTheirTurnComes)
{
    EnvironmentGuard path("PATH", service.RecordingOpener());
    // In the first case 20 is renamed and 21 deleted, so a single upload named "Cup B" is expected
    // and row 1 stays blank. In the second, 20 is read anew and then deleted along with 21, which
    // leaves nothing to send.
    const struct {
        std::vector<uint32_t> deleted;
        std::vector<std::string> sent;  // the names uploaded
    } cases[] = {
        {{21}, {"Cup B"}},
        {{20, 21}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent.size());
        const size_t before = service.Mark();
        TwoChampionships two;
        auto dialog = Open(nullptr, two, {20, 21});
        dialog->GetDlgItem<QLineEdit>(D::kUserName)->setText("organiser");
        dialog->GetDlgItem<QLineEdit>(D::kPassword)->setText("secret");
        dialog->OnOK();
        // No events are processed between OnOK and these notices, so they reach the list before
        // the dialog handles the sign-in's reply. A pointer to a championship kept from before
        // OnOK would no longer match the list.
        two.Notice(1, 20, "1105124301", "Cup B");
        for (uint32_t id : c.deleted)
            two.Notice(3, id, "", "");
        const bool ends = !c.sent.empty();
        // With something to send the dialog closes at the end; with nothing left it stays open,
        // and the enabled OK button marks the end instead.
        ASSERT_TRUE(PumpUntil([&] { return ends ? !dialog->isVisible() : OkEnabled(*dialog); }));
        // Leaves time for a surplus upload to arrive, so that it would show up in the comparison.
        PumpFor(std::chrono::milliseconds(50));
        std::vector<std::string> sent;
        for (const SRecordedRequest& request : service.Since(before))
            if (request.m_path == "/servlet/championshipUpload")
                sent.push_back(Field(request.m_body, "name"));
        EXPECT_EQ(sent, c.sent);
        EXPECT_EQ(RowStatus(*dialog, 0), ends ? "Done" : "");
        EXPECT_EQ(RowStatus(*dialog, 1), "");
    }
}

TEST_F(ChampionshipUploadTest, OnlyAPageOnTheServiceOpens)
{
    const std::string base = "https://results.example:8443";
    const struct {
        const char* url;
        std::string opened;
    } cases[] = {
        {"/championships/7.html", base + "/championships/7.html"},
        {"@127.0.0.2/c.html", ""},
        {":8443@evil.example/c.html", ""},
        {".evil.example/c.html", ""},
        {"", base},
    };
    for (const auto& c : cases)
        EXPECT_EQ(D::PageAddress(base, c.url), c.opened) << c.url;
    EXPECT_EQ(D::PageAddress("not a url", "/x"), "");

    // The "@" address of a real reply is not opened.
    EnvironmentGuard path("PATH", service.RecordingOpener());
    // The reply names the championship that was sent, so the upload counts as done and the dialog
    // closes; just the page is held back.
    ASSERT_TRUE(service.Reply("/servlet/championshipUpload", 200, "text/plain",
                              "[general]\nchampionship=1105124301\nurl=@127.0.0.2/c.html\n"));
    TwoChampionships two;
    auto dialog = Open(nullptr, two, {20});
    dialog->GetDlgItem<QLineEdit>(D::kPassword)->setText("secret");
    dialog->OnOK();
    ASSERT_TRUE(PumpUntil([&] { return !dialog->isVisible(); }));
    // The opener records on its own time, so an empty record means something only after a pause.
    PumpFor(std::chrono::milliseconds(100));
    EXPECT_EQ(Opened(), "");
}

}  // namespace
}  // namespace ravelo::test
