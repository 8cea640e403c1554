// The appliance-server pane in a console on the real RaveloServer: the connect requests it builds
// (against a scripted module 3 that shows each 294), and a whole connection through the server's
// own N6 link manager to the stand-in N6 server: the state texts and colours, the disconnect
// question, and a reconnect with the password the server keeps.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Libraries/SetupPage/KORConnectionDialog.h"
#include "console/controls/Colors.h"
#include "framework/kernel/TTBuffer.h"
#include "server/connectors/DecoderRecords.h"
#include "tests/connectors/N6TestServer.h"
#include "tests/setuppage/SetupConsoleFixture.h"
#include "tests/support/Files.h"

namespace ravelo::test {
namespace {

using K = CKORConnectionDialog;

CBaseModule* MakeSetupModule() { return new SetupConsoleModule(); }

std::string StateText(K& pane) { return pane.GetDlgItem<QLabel>(K::kState)->text().toStdString(); }
COLORREF StateBackground(K& pane)
{
    const QColor c = pane.GetDlgItem<QWidget>(K::kState)->palette().color(QPalette::Window);
    return RGB(c.red(), c.green(), c.blue());
}

class KORConnectionServerTest : public SetupConsoleServerTest {
protected:
    void Type(K& pane, const std::string& server, const std::string& user, const std::string& password)
    {
        pane.GetDlgItem<QComboBox>(K::kServer)->setEditText(QString::fromStdString(server));
        pane.GetDlgItem<QLineEdit>(K::kUserName)->setText(QString::fromStdString(user));
        pane.GetDlgItem<QLineEdit>(K::kPassword)->setText(QString::fromStdString(password));
    }
    void Click(K& pane) { QTest::mouseClick(pane.GetDlgItem<QPushButton>(K::kConnect), Qt::LeftButton); }
    // The 294 module 3 got next, read as the server reads it; empty when none came.
    std::optional<SConnectRequest> ConnectRequest()
    {
        const std::string line = Got(DM_APPLIANCE_CONNECT);
        if (line.empty())
            return std::nullopt;
        const std::string bytes = FromHex(line.substr(line.rfind(' ') + 1));
        CTTBuffer buffer(static_cast<uint32_t>(bytes.size()) + 16);
        buffer.WriteRaw(bytes.data(), static_cast<uint32_t>(bytes.size()));
        buffer.Rewind();
        SConnectRequest request;
        if (!request.Read(buffer))
            return std::nullopt;
        return request;
    }
};

TEST_F(KORConnectionServerTest, ConnectSendsTheServerTextItsAddressAndTheApplianceByte)
{
    StartConsole(&MakeSetupModule);
    ASSERT_FALSE(HasFatalFailure());
    // One appliance the decoder manager found: its stored address, no name lookup.
    CTTBuffer list(64);
    list.Write(int32_t{1}).Write(uint64_t{77}).WriteText("Track Side").Write(uint32_t{0x0A00000A}).Write(uint8_t{3});
    ASSERT_TRUE(SendFromDecoderManager(DM_APPLIANCE_LIST,
                                       std::string(reinterpret_cast<const char*>(list.GetData()), list.GetLength())));
    ASSERT_TRUE(Pump([] { return Module()->DM()->GetAppliances().GetCount() == 1; }));
    K* pane = CreateKORConnectionPane(nullptr, Module(), Module()->DM());
    std::unique_ptr<K> owned(pane);
    EXPECT_EQ(pane->GetDlgItem<QComboBox>(K::kServer)->count(), 1);
    EXPECT_EQ(StateText(*pane), "Not connected");
    EXPECT_EQ(StateBackground(*pane), RGB(222, 50, 50));

    const struct {
        const char* typed;
        const char* name;
        const char* address;
        uint8_t applianceByte;
    } cases[] = {
        {"", "localhost", "127.0.0.1", 255},
        {"Track Side", "Track Side", "10.0.0.10", 3},
        {"127.0.0.9", "127.0.0.9", "127.0.0.9", 255},
    };
    for (const auto& c : cases) {
        Type(*pane, c.typed, "timer", "");
        Click(*pane);
        ASSERT_TRUE(Pump([&] { return !pane->IsResolving(); })) << c.typed;
        const std::optional<SConnectRequest> sent = ConnectRequest();
        ASSERT_TRUE(sent.has_value()) << c.typed << ": " << StateText(*pane);
        EXPECT_EQ(sent->hostName, c.name);
        EXPECT_EQ(sent->hostAddress, c.address);
        EXPECT_EQ(sent->userName, "timer");
        EXPECT_EQ(sent->password, "");
        EXPECT_EQ(sent->requestMaster, c.applianceByte);
        // The inputs wait for the outcome; the end of the connection gives them back.
        EXPECT_FALSE(pane->GetDlgItem<QWidget>(K::kServer)->isEnabled());
        CTTBuffer failed(8);
        failed.Write(uint32_t{6});
        ASSERT_TRUE(SendFromDecoderManager(
            DM_CONNECTION_STATE, std::string(reinterpret_cast<const char*>(failed.GetData()), failed.GetLength())));
        ASSERT_TRUE(Pump([&] { return pane->GetDlgItem<QWidget>(K::kServer)->isEnabled(); }));
        EXPECT_EQ(StateText(*pane), "Disconnected");
        EXPECT_EQ(pane->GetDlgItem<QPushButton>(K::kConnect)->text(), "Connect");
    }
    EXPECT_EQ(pane->GetDlgItem<QComboBox>(K::kServer)->count(), 1);
    SaveScreenshot(*pane, "kor_connection_failed");

    // An unknown host is reported in the pane and sends nothing; no user name sends nothing either.
    Type(*pane, "no-such-host.invalid", "timer", "");
    Click(*pane);
    ASSERT_TRUE(Pump([&] { return !pane->IsResolving(); }, 60000));
    EXPECT_EQ(StateText(*pane), "The server could not be found");
    Type(*pane, "127.0.0.9", "", "pw");
    Click(*pane);
    EXPECT_FALSE(pane->IsResolving());
    EXPECT_TRUE(pane->GetDlgItem<QWidget>(K::kConnect)->isEnabled());
    EXPECT_EQ(Got(DM_APPLIANCE_CONNECT), "");
}

TEST_F(KORConnectionServerTest, ConnectsThroughTheServersN6LinkAndReconnectsWithTheStoredPassword)
{
    StartConsole(&MakeSetupModule, false);
    ASSERT_FALSE(HasFatalFailure());
    const std::string host = N6Address(11);
    N6TestServer n6(host, {"--user", "timer", "--password", "s3cret-Pw"});
    ASSERT_TRUE(n6.Ready());
    K* pane = CreateKORConnectionPane(nullptr, Module(), Module()->DM());
    std::unique_ptr<K> owned(pane);
    // The server's decoder source is the N6 link: no allow-changes box.
    EXPECT_EQ(pane->GetMode(), 1);
    EXPECT_EQ(pane->GetDlgItem<QLabel>(K::kServerLabel)->text(), "N6 Link Server");
    EXPECT_TRUE(pane->GetDlgItem<QCheckBox>(K::kAllowChanges)->isHidden());
    EXPECT_EQ(pane->GetDlgItem<QLineEdit>(K::kPassword)->placeholderText(), "(stored on the server)");

    auto connectedWith = [&](const std::string& password) {
        Type(*pane, host, "timer", password);
        Click(*pane);
        return Pump([&] { return Module()->DM()->GetConnectionState() == 5; }, 30000);
    };
    ASSERT_TRUE(connectedWith("s3cret-Pw")) << StateText(*pane);
    ASSERT_TRUE(Pump([&] { return pane->GetDlgItem<QPushButton>(K::kConnect)->text() == "Disconnect"; }));
    EXPECT_EQ(StateText(*pane), "Connected");
    EXPECT_EQ(StateBackground(*pane), RGB(84, 177, 39));
    EXPECT_EQ(pane->GetDlgItem<QLineEdit>(K::kPassword)->text(), "");
    SaveScreenshot(*pane, "kor_connection_connected");

    // The disconnect question: No stays connected, Yes disconnects.
    m_answer = IDNO;
    Click(*pane);
    ASSERT_EQ(m_shown.size(), 1u);
    EXPECT_EQ(m_shown[0], "Confirm Disconnect: Are you sure you want to disconnect from this server?");
    Pump([] { return false; }, 300);
    EXPECT_EQ(Module()->DM()->GetConnectionState(), 5u);
    m_answer = IDYES;
    Click(*pane);
    ASSERT_TRUE(Pump([&] { return pane->GetDlgItem<QPushButton>(K::kConnect)->text() == "Connect"; }, 30000))
        << StateText(*pane) << " connected " << Module()->DM()->GetConnectionSettings().m_connected;
    EXPECT_NE(Module()->DM()->GetConnectionState(), 5u);
    EXPECT_EQ(StateBackground(*pane), RGB(222, 50, 50));

    // Connecting again with the field left empty uses the password the server keeps.
    ASSERT_TRUE(connectedWith("")) << StateText(*pane);
    m_answer = IDYES;
    Click(*pane);
    ASSERT_TRUE(Pump([&] { return pane->GetDlgItem<QPushButton>(K::kConnect)->text() == "Connect"; }, 30000));
    // A typed password replaces it: a wrong one is refused.
    Type(*pane, host, "timer", "wrong");
    Click(*pane);
    ASSERT_TRUE(Pump([&] { return Module()->DM()->GetConnectionState() == 4; }, 30000)) << StateText(*pane);
    EXPECT_EQ(StateText(*pane), "Authentication failed");
    SaveScreenshot(*pane, "kor_connection_refused");

    // The password is in none of the server's files once it has ended.
    owned.reset();
    EXPECT_TRUE(m_server->Signal(SIGTERM));
    EXPECT_EQ(m_server->WaitExit(kProgramWait), 0) << m_server->Err();
    m_server.reset();
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_environment.root)) {
        if (entry.is_regular_file()) {
            EXPECT_EQ(ReadWholeFile(entry.path().string()).find("s3cret-Pw"), std::string::npos) << entry.path();
        }
    }
}

}  // namespace
}  // namespace ravelo::test
