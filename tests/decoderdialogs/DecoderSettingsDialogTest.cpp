// The decoder settings dialog offscreen on a client fed with module 3's messages: the tabs and
// lists it opens with, and what OK sends, byte by byte, for the changes an operator makes.

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <functional>

#include <QCheckBox>

#include "Libraries/DecoderPage/widgets/DecoderSettingsDialog.h"
#include "console/controls/IPAddressCtrl.h"
#include "console/controls/ZTLTabCtrl.h"
#include "framework/kernel/TTBuffer.h"
#include "tests/decoderdialogs/DialogFixture.h"

namespace ravelo::test {
namespace {

// Runs the settings dialog against a decoder the client holds and compares the requests that leave
// on OK with requests built from that same decoder. Decoder fills the client and empties the
// request record, Open creates the dialog from what the client holds, the test edits fields by
// control id, and OnOK sends. Expected66 and Expected34 then write the held decoder or port with
// the named changes applied, so a field the dialog alters by mistake shows up as a difference in
// the bytes. Decoder has to run before Open and before either of the two.
constexpr uint32_t kPort = 11;

class DecoderSettingsDialogTest : public DialogFixture {
public:  // the case tables reach in
    // One decoder on port 11 at 192.168.1.11/24 with the given changes, on a track of timelines
    // 1 to 3.
    void Decoder(const std::function<void(CDMDecoder&)>& change = {})
    {
        Send(DM_PORT_LIST, PortListPayload({MakePort(kPort, "192.168.1.11")}));
        // The address is held in network byte order: on a little-endian host 0x0B01A8C0 lies in
        // memory as C0 A8 01 0B, which is 192.168.1.11. The mask below reads FF FF FF 00 in the
        // same way.
        CDMDecoder d = MakeDecoder({.id = 1, .port = kPort, .timeline = 1, .name = "AMB", .ip = 0x0B01A8C0});
        d.m_subnetMask = 0x00FFFFFF;
        d.m_value30 = 1;
        d.m_squelch = 50;
        d.m_gateTime = 240;
        d.m_loopTriggerChoice = 1;
        d.m_firmwareDate = "2024-03-01";
        // OK writes the name of the chosen timeline here, so it has to match timeline 1 for an
        // unedited dialog to send the decoder back unchanged.
        d.m_description = "Timeline 1";
        if (change)
            change(d);
        SendDecoders({d});
        // Drops what feeding the client may have sent, so that Requests holds what the dialog
        // causes.
        Clear();
    }
    // The decoder on a new port of the host, as the decoder manager reports it.
    void MoveDecoder(uint32_t port, const char* host)
    {
        // The old port stays in the list beside the new one, so a dialog that still used port 11
        // would find it and send a wrong request instead of none.
        Send(DM_PORT_LIST, PortListPayload({MakePort(kPort, "192.168.1.11"), MakePort(port, host)}));
        CDMDecoder moved = *m_comm.GetDecoder(1);
        moved.m_portId = port;
        SendDecoders({moved});
        Clear();
    }
    void Open(CBaseTrack* track)
    {
        // Dereferences the client's decoder 1, so it has to be there before the dialog opens. The
        // track may be freed later while the dialog is still open.
        m_dialog = std::make_unique<CDecoderSettingsDialog>(&m_comm, *m_comm.GetDecoder(1), track, nullptr);
        m_dialog->Create();
        m_dialog->show();
    }
    template <typename T = QWidget>
    T* Item(QWidget* page, int id) const
    {
        // The cast is unchecked: page must be a CZTLDialog, either one of the dialog's pages or
        // the dialog itself.
        return static_cast<CZTLDialog*>(page)->GetDlgItem<T>(id);
    }
    void Type(QWidget* page, int id, const char* text)
    {
        auto* edit = Item<QLineEdit>(page, id);
        // Without this the keys would be added to the old text: 60 typed after a stored 50 would
        // read 5060. Key clicks, unlike setText, reach the field as an operator's typing does,
        // with its input checks and edit signals.
        edit->clear();
        QTest::keyClicks(edit, QString::fromLatin1(text));
    }

    // What the client sends for the decoder as it holds it, changed by `change`.
    std::string Expected66(const std::function<void(CModifyDecoder&)>& change = {})
    {
        // A copy, so the change does not touch the decoder in the client. Decoder 1 must still be
        // held, which rules this out after a Reset.
        CModifyDecoder copy(*m_comm.GetDecoder(1));
        if (change)
            change(copy);
        CTTBuffer b(256);
        copy.WriteSettings(b);
        return "66 " + Hex(b.GetData(), b.GetLength());
    }
    std::string Expected34(const std::string& host, uint32_t port = kPort)
    {
        // Starts from the port as the client lists it and replaces the host alone; the port number
        // must be in the last port list sent.
        CModifyPort copy(*m_comm.GetPort(port));
        copy.m_host = host;
        CTTBuffer b(128);
        copy.WriteFullForm(b);
        return "34 " + Hex(b.GetData(), b.GetLength());
    }

    std::unique_ptr<CBaseTrack> m_track = MakeTrack({1, 2, 3});
    // Declared after the track and so destroyed before it, which keeps the track alive for as long
    // as the dialog unless a test frees it on purpose.
    std::unique_ptr<CDecoderSettingsDialog> m_dialog;
};

TEST_F(DecoderSettingsDialogTest, AConnectedDecoderOpensOnItsTimelinesWithThreeTabs)
{
    Decoder();
    Open(m_track.get());
    CZTLTabCtrl* tabs = m_dialog->GetTabs();
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0).toStdString(), "Timeline");
    EXPECT_EQ(tabs->tabText(1).toStdString(), "Rezoze");
    EXPECT_EQ(tabs->tabText(2).toStdString(), "Network");
    EXPECT_EQ(m_dialog->GetShownPage(), m_dialog->GetTimelinePage());
    // The name and the date come from Decoder above, the 4.2 from the defaults of MakeDecoder.
    EXPECT_EQ(m_dialog->windowTitle().toStdString(), "Settings of AMB 4.2 2024-03-01");
    QWidget* page = m_dialog->GetTimelinePage();
    auto* loops = Item<CUTF8ComboBox>(page, 16581);
    ASSERT_EQ(loops->GetCount(), 3);  // type 3 has no third loop: no "not used" entry
    EXPECT_EQ(loops->currentText().toStdString(), "T1 - Timeline 1");
    EXPECT_TRUE(Item(page, 16583)->isHidden());
    EXPECT_EQ(Item<QLabel>(page, 16592)->text().toStdString(), "Timeline:");
    EXPECT_EQ(Item<CUTF8ComboBox>(page, 16634)->GetCurSel(), 1);
    SaveScreenshot(*m_dialog, "decoder_settings_timeline");
    tabs->setCurrentIndex(1);
    EXPECT_EQ(m_dialog->GetShownPage(), m_dialog->GetTimingPage());
    EXPECT_EQ(Item<QLineEdit>(m_dialog->GetTimingPage(), 16612)->text().toStdString(), "50");
    EXPECT_EQ(Item<CUTF8ComboBox>(m_dialog->GetTimingPage(), 16617)->currentText().toStdString(), "Auxiliary 1");
    EXPECT_EQ(Item<CUTF8ComboBox>(m_dialog->GetTimingPage(), 16621)->currentText().toStdString(), "Auxiliary 2");
    SaveScreenshot(*m_dialog, "decoder_settings_timing");
    tabs->setCurrentIndex(2);
    EXPECT_EQ(Item<QLineEdit>(m_dialog->GetNetworkPage(), 16573)->text().toStdString(), "192.168.1.11");
    EXPECT_EQ(Item<QLineEdit>(m_dialog->GetNetworkPage(), 16575)->text().toStdString(), "255.255.255.0");
    SaveScreenshot(*m_dialog, "decoder_settings_network");
}

TEST_F(DecoderSettingsDialogTest, ADecoderOfThreeLoopsOffersTheLoopThreeListAndNotUsed)
{
    // Type 4 brings the third loop. Timeline 7 is missing from the track, so the first list falls
    // back to "Not used", while the second timeline is found and shown.
    Decoder([](CDMDecoder& d) {
        d.m_decoderType = 4;
        d.m_timelineId = 7;  // not on the track
        d.m_secondTimelineId = 2;
    });
    Open(m_track.get());
    QWidget* page = m_dialog->GetTimelinePage();
    auto* loops = Item<CUTF8ComboBox>(page, 16581);
    auto* loop3 = Item<CUTF8ComboBox>(page, 16583);
    EXPECT_FALSE(loop3->isHidden());
    EXPECT_EQ(Item<QLabel>(page, 16592)->text().toStdString(), "Timeline loops 1 and 2:");
    EXPECT_EQ(loops->currentText().toStdString(), "Not used");
    EXPECT_EQ(loop3->currentText().toStdString(), "T2 - Timeline 2");
    SaveScreenshot(*m_dialog, "decoder_settings_three_loops");
    // Index 2 is timeline 3, so "Not used" does not stand ahead of the timelines. The description
    // below follows this list and not the loop 3 list, which stays on timeline 2.
    loops->SetCurSel(2);
    m_dialog->OnOK();
    EXPECT_EQ(Requests(), std::vector<std::string>{Expected66([](CModifyDecoder& c) {
                  c.m_timelineId = 3;
                  c.m_secondTimelineId = 2;
                  c.m_description = "Timeline 3";
              })});
    EXPECT_EQ(m_dialog->result(), IDOK);
}

// What OK sends for the changes an operator makes, and whether it asks first.
TEST_F(DecoderSettingsDialogTest, OkSendsOneDecoderCopyAndAfterANewAddressTheResetAndThePort)
{
    struct Case {
        const char* name;
        std::function<void(CDMDecoder&)> decoder;
        std::function<void(DecoderSettingsDialogTest&)> edit;
        int answer;
        bool asks;
        // The requests, built once the decoder is held.
        std::function<std::vector<std::string>(DecoderSettingsDialogTest&)> sent;
    };
    const std::vector<Case> cases = {
        {"no change", {}, {}, IDYES, false, [](auto& t) { return std::vector<std::string>{t.Expected66()}; }},
        {"new address",
         {},
         [](auto& t) { t.Type(t.m_dialog->GetNetworkPage(), 16573, "10.0.0.7"); },
         IDYES,
         true,
         [](auto& t) {
             return std::vector<std::string>{t.Expected66([](CModifyDecoder& c) { c.m_ipAddress = htonl(0x0A000007); }),
                                             "69 " + U32(1), t.Expected34("10.0.0.7")};
         }},
        {"new address after the decoder moved to another port",
         {},
         [](auto& t) {
             // The move happens after Open, so the dialog was built while the decoder was on port
             // 11. The expected port request names 12, which means OK has to look up the port the
             // decoder has now.
             t.MoveDecoder(12, "192.168.1.12");
             t.Type(t.m_dialog->GetNetworkPage(), 16573, "10.0.0.7");
         },
         IDYES,
         true,
         [](auto& t) {
             return std::vector<std::string>{t.Expected66([](CModifyDecoder& c) { c.m_ipAddress = htonl(0x0A000007); }),
                                             "69 " + U32(1), t.Expected34("10.0.0.7", 12)};
         }},
        {"new mask only",
         {},
         [](auto& t) { t.Type(t.m_dialog->GetNetworkPage(), 16575, "255.255.0.0"); },
         IDYES,
         true,
         [](auto& t) {
             // A new mask alone asks and resets just like a new address, and the port request
             // still goes out, with the host it had.
             return std::vector<std::string>{
                 t.Expected66([](CModifyDecoder& c) { c.m_subnetMask = htonl(0xFFFF0000); }), "69 " + U32(1),
                 t.Expected34("192.168.1.11")};
         }},
        {"new address declined",
         {},
         [](auto& t) { t.Type(t.m_dialog->GetNetworkPage(), 16573, "10.0.0.7"); },
         IDNO,
         true,
         [](auto&) { return std::vector<std::string>{}; }},
        {"DHCP", [](CDMDecoder& d) { d.m_value30 = 2; },
         [](auto& t) { EXPECT_FALSE(t.Item(t.m_dialog->GetNetworkPage(), 16573)->isEnabled()); }, IDYES, false,
         [](auto& t) { return std::vector<std::string>{t.Expected66()}; }},
        {"timing beyond the spin ranges",
         {},
         [](auto& t) {
             // Typed values are brought to the nearest end of their range: 5000 becomes 1000, 999
             // becomes 200 and 5 becomes 20.
             t.Type(t.m_dialog->GetTimingPage(), 16613, "5000");
             t.Type(t.m_dialog->GetTimingPage(), 16612, "999");
             t.Type(t.m_dialog->GetTimingPage(), 16614, "5");
         },
         IDYES,
         false,
         [](auto& t) {
             return std::vector<std::string>{t.Expected66([](CModifyDecoder& c) {
                 c.m_gateTime = 1000;
                 c.m_squelch = 200;
                 c.m_input1HoldOff = 20;
             })};
         }},
        {"stored values outside the spin ranges, no edit",
         [](CDMDecoder& d) {
             // Each value lies outside what typing allows: 250 is above the squelch limit of 200,
             // and 15 is below the hold-off minimum of 20. The fields must show them as stored,
             // and OK must send them back without forcing them into range.
             d.m_gateTime = 50;
             d.m_squelch = 250;
             d.m_input1HoldOff = 15;
         },
         [](auto& t) {
             for (const auto& [id, shown] : {std::pair{16613, "50"}, std::pair{16612, "250"}, std::pair{16614, "15"}})
                 EXPECT_EQ(t.template Item<QLineEdit>(t.m_dialog->GetTimingPage(), id)->text().toStdString(), shown);
         },
         IDYES, false, [](auto& t) { return std::vector<std::string>{t.Expected66()}; }},
        {"one value typed beside stored values outside the ranges",
         [](CDMDecoder& d) {
             d.m_gateTime = 50;
             d.m_squelch = 250;
         },
         [](auto& t) { t.Type(t.m_dialog->GetTimingPage(), 16614, "30"); }, IDYES, false,
         [](auto& t) {
             // Typing in one field must not bring the others into range: the hold-off becomes 30,
             // while the gate time of 50 and the squelch of 250 go out as stored.
             return std::vector<std::string>{t.Expected66([](CModifyDecoder& c) { c.m_input1HoldOff = 30; })};
         }},
        {"inputs, triggers and wireless",
         {},
         [](auto& t) {
             // The lists send the index of the chosen entry as the value, so index 3 arrives as 3;
             // the ticked box arrives as 1.
             t.template Item<CUTF8ComboBox>(t.m_dialog->GetTimingPage(), 16618)->SetCurSel(3);
             t.template Item<QCheckBox>(t.m_dialog->GetTimingPage(), 16637)->setChecked(true);
             t.template Item<CUTF8ComboBox>(t.m_dialog->GetTimelinePage(), 16634)->SetCurSel(3);
         },
         IDYES,
         false,
         [](auto& t) {
             return std::vector<std::string>{t.Expected66([](CModifyDecoder& c) {
                 c.m_photocell2Function = 3;
                 c.m_value28 = 1;
                 c.m_loopTriggerChoice = 3;
             })};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the client back to one port and a fresh decoder 1, which also undoes a move to port
        // 12 made by an earlier case.
        Decoder(c.decoder);
        Open(m_track.get());
        if (c.edit)
            c.edit(*this);
        // Leaves just the boxes OnOK raises, so the count below tells whether OK asked.
        m_boxes.clear();
        m_answer = c.answer;
        m_dialog->OnOK();
        EXPECT_EQ(m_boxes.size(), c.asks ? 1u : 0u);
        // A missing box has already failed the check above; the test for empty keeps the index
        // from reading past the end.
        if (c.asks && !m_boxes.empty()) {
            EXPECT_EQ(m_boxes[0],
                      "Change IP address: Changing the network settings resets the decoder. Do you want "
                      "to change them?");
        }
        EXPECT_EQ(Requests(), c.sent(*this));
        // Declining sends nothing and leaves the dialog open with the edits; in the other cases OK
        // closes it.
        EXPECT_EQ(m_dialog->isVisible(), c.answer != IDYES);
        // Frees this dialog before the next case feeds the client again, so an old dialog does not
        // react to the new decoder.
        m_dialog.reset();
    }
}

TEST_F(DecoderSettingsDialogTest, ADecoderNotConnectedShowsTheNetworkTabAloneAndChangesOnlyItsAddress)
{
    Decoder([](CDMDecoder& d) { d.m_connected = 0; });
    Open(m_track.get());
    CZTLTabCtrl* tabs = m_dialog->GetTabs();
    ASSERT_EQ(tabs->count(), 1);
    EXPECT_EQ(tabs->tabText(0).toStdString(), "Network");
    EXPECT_EQ(m_dialog->GetShownPage(), m_dialog->GetNetworkPage());
    // A click on the sole tab must leave it selected and not lead to the pages that have no tab
    // here.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    EXPECT_EQ(tabs->currentIndex(), 0);
    SaveScreenshot(*m_dialog, "decoder_settings_not_connected");
    // The other pages' fields stay as the decoder holds them.
    Item<CUTF8ComboBox>(m_dialog->GetTimelinePage(), 16634)->SetCurSel(3);
    Type(m_dialog->GetNetworkPage(), 16573, "192.168.1.99");
    m_dialog->OnOK();
    // 0xC0A80163 is 192.168.1.99. The trigger choice set to 3 above is absent from the expected
    // change, so it has to go out as the stored 1.
    EXPECT_EQ(Requests(),
              (std::vector<std::string>{Expected66([](CModifyDecoder& c) { c.m_ipAddress = htonl(0xC0A80163); }),
                                        "69 " + U32(1), Expected34("192.168.1.99")}));
}

TEST_F(DecoderSettingsDialogTest, InApplianceModeOkChangesNoTimingValueTriggerCountOrWirelessFlag)
{
    // Set before Open, so the dialog is already built in this mode.
    SetApplianceMode(true);
    Decoder();
    Open(m_track.get());
    QWidget* timing = m_dialog->GetTimingPage();
    for (int id : {16612, 16613, 16614, 16615, 16622, 16603, 16611, 16637})
        EXPECT_TRUE(Item(timing, id)->isHidden()) << id;
    // The input function lists stay usable in this mode, which is why the change to 16621 further
    // down is sent.
    for (int id : {16617, 16618, 16621})
        EXPECT_FALSE(Item(timing, id)->isHidden()) << id;
    EXPECT_TRUE(Item(m_dialog->GetTimelinePage(), 16634)->isHidden());
    EXPECT_FALSE(Item(m_dialog->GetTimelinePage(), 16581)->isEnabled());
    EXPECT_FALSE(Item(m_dialog->GetNetworkPage(), 16573)->isEnabled());
    // This label belongs to the dialog itself and not to a page, so the dialog is passed as the
    // page.
    EXPECT_EQ(Item<QLabel>(m_dialog.get(), 16633)->text().toStdString(), "192.168.1.11");
    m_dialog->GetTabs()->setCurrentIndex(1);
    SaveScreenshot(*m_dialog, "decoder_settings_appliance");
    // Hidden values an operator cannot see are not taken either.
    Type(timing, 16613, "500");
    Item<QCheckBox>(timing, 16637)->setChecked(true);
    Item<CUTF8ComboBox>(m_dialog->GetTimelinePage(), 16634)->SetCurSel(3);
    // The one edit of a visible list, and the one that may arrive: the gate time stays 240 instead
    // of 500, and the wireless flag and trigger choice keep their stored values.
    Item<CUTF8ComboBox>(timing, 16621)->SetCurSel(0);
    m_dialog->OnOK();
    EXPECT_EQ(Requests(),
              std::vector<std::string>{Expected66([](CModifyDecoder& c) { c.m_externalStartFunction = 0; })});
}

TEST_F(DecoderSettingsDialogTest, OkForADecoderThatLeftMeanwhileSendsNothingAndCloses)
{
    Decoder();
    Open(m_track.get());
    // Has to come after Open, which needs the decoder. OK then looks for decoder 1 in the client
    // again and finds none.
    m_comm.Reset(false);  // module 3 went away: the client holds no decoder
    Clear();
    m_dialog->OnOK();
    EXPECT_TRUE(Requests().empty());
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0],
              "Decoder settings: The decoder is no longer known to the decoder manager; nothing was "
              "changed.");
    EXPECT_FALSE(m_dialog->isVisible());
}

// The track goes with the data while the dialog is open (a lost link frees it): OK still sends the
// timing change, and the decoder keeps its timelines and name, there being no track to take them from.
TEST_F(DecoderSettingsDialogTest, OkAfterTheTrackWentKeepsTheDecoderTimelines)
{
    Decoder();
    Open(m_track.get());
    // Picks timeline 3, a choice that must be lost once the track is gone: the timeline stays 1
    // and the description "Timeline 1".
    Item<CUTF8ComboBox>(m_dialog->GetTimelinePage(), 16581)->SetCurSel(2);
    Type(m_dialog->GetTimingPage(), 16612, "60");
    // Freed after the edits and before OK, so OK can no longer turn the chosen entry into a
    // timeline. The squelch does not depend on the track and is still sent as 60.
    m_track.reset();
    m_dialog->OnOK();
    EXPECT_EQ(Requests(), std::vector<std::string>{Expected66([](CModifyDecoder& c) { c.m_squelch = 60; })});
    EXPECT_EQ(m_dialog->result(), IDOK);
}

}  // namespace
}  // namespace ravelo::test
