// The timebase dialog offscreen on a client fed module 3's decoder list: the zone it preselects
// from the client's time base, and what OK sends as message 256.

#include <gtest/gtest.h>

#include "Libraries/DecoderPage/widgets/DecoderTimebaseDialog.h"
#include "framework/kernel/TTBuffer.h"
#include "tests/decoderdialogs/DialogFixture.h"

namespace ravelo::test {
namespace {

class DecoderTimebaseDialogTest : public DialogFixture {
protected:
    // A decoder list whose time base is automatic or not, timebase decoder 7, at the offset.
    void TimeBase(uint8_t automatic, int32_t offset, const std::string& label)
    {
        CTTBuffer b(64);
        b.Write(uint32_t{0}).Write(automatic).Write(uint32_t{7}).Write(offset).WriteText(label);
        Send(DM_DECODER_LIST, std::string(reinterpret_cast<const char*>(b.GetData()), b.GetLength()));
        Clear();
    }
    static std::string Expected(uint8_t automatic, int32_t offset, const std::string& label)
    {
        CTTBuffer b(64);
        b.Write(automatic).Write(uint32_t{7}).Write(offset).WriteText(label);
        return "256 " + Hex(b.GetData(), b.GetLength());
    }
};

TEST_F(DecoderTimebaseDialogTest, TheZoneOfTheClientIsPreselectedAndOkSendsTheChoice)
{
    struct Case {
        const char* name;
        uint8_t automatic;
        int32_t offset;
        std::string shown;   // the zone preselected, "" none
        int timebase;        // the timebase entry picked
        const char* picked;  // the zone picked, null: none
        std::string sent;
    };
    const std::vector<Case> cases = {
        {"whole hour", 0, 3600, "1 GMT", 1, nullptr, Expected(0, 3600, "1 GMT")},
        {"half an hour", 0, 1800, "", 1, nullptr, Expected(0, 1800, "0:30 GMT")},
        {"manual zone", 0, 3600, "1 GMT", 1, "-5 GMT", Expected(0, -18000, "-5 GMT")},
        {"automatic keeps the zone", 0, 3600, "1 GMT", 0, "-5 GMT", Expected(1, 3600, "1 GMT")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TimeBase(c.automatic, c.offset, c.offset == 1800 ? "0:30 GMT" : "1 GMT");
        CDecoderTimebaseDialog dialog(&m_comm, nullptr);
        dialog.Create();
        dialog.show();
        auto* timebase = dialog.GetDlgItem<CUTF8ComboBox>(CDecoderTimebaseDialog::kTimebaseList);
        auto* zones = dialog.GetDlgItem<CUTF8ComboBox>(CDecoderTimebaseDialog::kZoneList);
        ASSERT_EQ(zones->GetCount(), 25);
        EXPECT_EQ(zones->itemText(0).toStdString(), "-12 GMT");
        EXPECT_EQ(zones->itemText(12).toStdString(), "0 GMT");
        EXPECT_EQ(zones->currentText().toStdString(), c.shown);
        EXPECT_EQ(timebase->GetCurSel(), c.automatic != 0 ? 0 : 1);
        if (std::string(c.name) == "whole hour")
            SaveScreenshot(dialog, "decoder_timebase");
        timebase->SetCurSel(c.timebase);
        if (c.picked != nullptr)
            zones->SelectStringUTF8(-1, c.picked);
        dialog.OnOK();
        EXPECT_EQ(Requests(), std::vector<std::string>{c.sent});
    }
}

}  // namespace
}  // namespace ravelo::test
