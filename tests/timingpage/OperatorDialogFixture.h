#pragma once
// The operator dialogs of the timing console on a result-manager client fed module 5's data set:
// the console's texts, theme and profile, the run's competitors with their classes and lap rows
// as module 5 sends them.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Libraries/TimingPage/TimingLanguageTexts.h"
#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/Profile.h"
#include "console/controls/UITheme.h"
#include "console/widgets/WidgetsLanguageTexts.h"
#include "framework/data/BaseCompetitor.h"
#include "framework/data/DataMessages.h"
#include "framework/kernel/LanguageTable.h"
#include "framework/kernel/Languages.h"
#include "framework/views/RMLapViewRow.h"
#include "framework/views/RMMessages.h"
#include "framework/views/ViewLanguageTexts.h"
#include "tests/feeds/LapRowServerBody.h"
#include "tests/support/GlobalGuards.h"
#include "tests/support/QtTestApp.h"
#include "tests/views/RMCommFixture.h"

namespace ravelo::test {

class OperatorDialogFixture : public RMCommFixture {
protected:
    static constexpr uint32_t kRun = kOtherRun;
    static constexpr int64_t kOneSecond = 1000000;

    struct SCompetitor {
        uint32_t id;
        std::string number;
        std::string recordClass;
        bool hidden = false;
    };

    void SetUp() override
    {
        static const bool registered =
            RegisterLanguageTable(ControlsLanguageTable()) && RegisterLanguageTable(WidgetsLanguageTable()) &&
            RegisterLanguageTable(TimingLanguageTable()) && RegisterLanguageTable(ViewLanguageTable());
        (void)registered;
        m_languages.Init(m_env.Package().GetFolder(CPackage::kFolderProgram));
        m_theme.Build();
        std::filesystem::create_directories(m_env.DataFolder() + "/Config");
        AppProfile().SetPath(m_env.ConfigFile("Ravelo.ini"));
        Load();
    }
    void TearDown() override { AppProfile().SetPath(""); }

    CBaseRun& Run() { return *Comm().GetRun(kRun); }

    // The answer to the run's subscription: competitors "Driver <number>" of their classes.
    void Competitors(const std::vector<SCompetitor>& list)
    {
        Deliver(RUN_SUBSCRIBE, [&](CMessage& m) {
            m.Write(kRun).Write(static_cast<uint32_t>(list.size()));
            for (const SCompetitor& entry : list) {
                CBaseCompetitor c;
                c.m_id = entry.id;
                c.m_number = entry.number;
                c.m_registration = entry.number;
                c.m_class = entry.recordClass;
                c.m_firstName = "Driver";
                c.m_lastName = entry.number;
                if (entry.hidden)
                    c.m_flags |= CBaseCompetitor::kFlagHidden;
                c.Serialize(m, false);
            }
            m.Write(uint32_t{0});
        });
    }
    // One lap row as module 5 sends it: a new row, or the whole lap view (ALL_ROWS).
    void Rows(uint16_t type, const std::vector<std::pair<uint32_t, SRMLapRowFields>>& rows, uint32_t runId = kRun)
    {
        Deliver(type, [&](CMessage& m) {
            m.Write(runId);
            if (type != RM_LAPVIEW_NEW_ROW)
                m.Write(static_cast<uint32_t>(rows.size()));
            for (const auto& [key, fields] : rows) {
                m.Write(key);
                WriteLapRowServerBody(m, fields);
            }
        });
    }

    // The rows the client sent as changed (0x8002), in the client form's fields used here.
    struct SSentRow {
        uint32_t key;
        uint32_t flags;
        int64_t passingTime;
        bool operator==(const SSentRow&) const = default;
    };
    std::vector<SSentRow> SentChangedRows() const
    {
        std::vector<SSentRow> out;
        for (const CMessage* m : Sent(RM_LAPVIEW_CHANGED_ROWS)) {
            const uint8_t* bytes = m->GetData();
            uint32_t count = 0;
            std::memcpy(&count, bytes + 4, 4);
            for (uint32_t i = 0; i < count; ++i) {
                const uint8_t* row = bytes + 8 + i * CRMLapViewRow::kClientFormSize;
                SSentRow sent{};
                std::memcpy(&sent.key, row, 4);
                std::memcpy(&sent.flags, row + 17, 4);
                std::memcpy(&sent.passingTime, row + 33, 8);
                out.push_back(sent);
            }
        }
        return out;
    }

    // A competitor as module 5 sends it.
    struct SEntry {
        uint32_t id;
        std::string number;
        std::vector<uint32_t> transponders;
        std::vector<std::string> drivers = {};
        std::optional<std::string> registration = {};  // the number when not given
    };
    // Competitors of a run or event owner as module 5 sends them: a subscription's answer
    // (RUN_SUBSCRIBE, EVENT_SUBSCRIBE) or an addition or change.
    void Send(uint16_t type, uint32_t owner, const std::vector<SEntry>& list)
    {
        Deliver(type, [&](CMessage& m) {
            m.Write(owner).Write(static_cast<uint32_t>(list.size()));
            for (const SEntry& entry : list) {
                CBaseCompetitor c;
                c.m_id = entry.id;
                c.m_number = entry.number;
                c.m_registration = entry.registration.value_or(entry.number);
                c.m_firstName = "Driver";
                c.m_lastName = entry.number;
                c.m_transponders = entry.transponders;
                c.m_drivers = entry.drivers;
                c.Serialize(m, false);
            }
            if (type == RUN_SUBSCRIBE)
                m.Write(uint32_t{0});
        });
    }
    // The competitors the client sent (COMPETITOR_ADD, COMPETITOR_MODIFY): owner, number,
    // transponders; for COMPETITOR_DELETE the owner and the id as number.
    struct SSentCompetitor {
        uint32_t owner;
        std::string number;
        std::vector<uint32_t> transponders;
        bool operator==(const SSentCompetitor&) const = default;
    };
    std::vector<SSentCompetitor> SentCompetitors(uint16_t type, std::vector<CBaseCompetitor>* whole = nullptr) const
    {
        std::vector<SSentCompetitor> out;
        for (const CMessage* m : Sent(type)) {
            CMessage copy(0, 0, 0, 0);
            copy.WriteRaw(m->GetData(), m->GetLength());
            copy.Rewind();
            uint32_t owner = 0;
            uint32_t count = 0;
            copy.Read(owner).Read(count);
            for (uint32_t i = 0; i < count; ++i) {
                uint32_t id = 0;
                copy.Read(id);
                if (type == COMPETITOR_DELETE) {
                    out.push_back({owner, std::to_string(id), {}});
                    continue;
                }
                CBaseCompetitor c;
                c.Serialize(copy, true);
                out.push_back({owner, c.m_number, c.m_transponders});
                if (whole != nullptr)
                    whole->push_back(c);
            }
        }
        return out;
    }

    bool m_app = [] {
        QtTestApp();
        return true;
    }();
    CLanguages m_languages;
    GlobalGuard<CLanguages, g_pLanguages> m_languagesGuard{&m_languages};
    CUITheme m_theme;
    GlobalGuard<CUITheme, g_pUITheme> m_themeGuard{&m_theme};
};

}  // namespace ravelo::test
