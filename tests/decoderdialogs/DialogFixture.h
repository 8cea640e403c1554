#pragma once
// The decoder dialogs offscreen on a decoder-manager client of the test thread (the widgets'
// fixture), with the console's texts in place so that pages read as an operator sees them.

#include <QTest>

#include "Libraries/DecoderPage/widgets/DecoderDialogs.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "framework/kernel/LanguageTable.h"
#include "framework/kernel/Languages.h"
#include "framework/kernel/TTBuffer.h"
#include "framework/views/DMMessages.h"
#include "framework/views/FrameworkLanguageTables.h"
#include "tests/decoderwidgets/WidgetFixture.h"
#include "tests/support/GlobalGuards.h"

namespace ravelo::test {

class DialogFixture : public WidgetFixture {
protected:
    DialogFixture()
    {
        static const bool registered = [] {
            RegisterFrameworkLanguageTables();
            return RegisterLanguageTable(ControlsLanguageTable());
        }();
        (void)registered;
        InstallDecoderDialogs();  // its texts before the languages take the registered tables
        m_languages.Init(m_env.Package().GetFolder(CPackage::kFolderProgram));
        // The widgets' recording opener stays in place for the widgets a dialog holds.
        CDecoderDialogOpener::Install(&m_opener);
    }

    // Message 80 of the passings (each written with its id), as module 3 sends a batch.
    void SendPassings(const std::vector<CBasePassing>& passings)
    {
        CTTBuffer b(64 + 84 * passings.size());
        b.Write(uint32_t{0}).Write(static_cast<uint32_t>(passings.size()));
        for (CBasePassing p : passings)
            p.Serialize(b, false);
        Send(DM_PASSINGS, std::string(reinterpret_cast<const char*>(b.GetData()), b.GetLength()));
    }

    // The bound server drives a timing appliance (its N6 data manager runs) or not.
    void SetApplianceMode(bool on) { m_comm.OnModuleChanged(N6_DATA_MANAGER_MODULE, kManagerKernel, kElsewhere, on); }

    CLanguages m_languages;
    GlobalGuard<CLanguages, g_pLanguages> m_languagesGuard{&m_languages};
};

}  // namespace ravelo::test
