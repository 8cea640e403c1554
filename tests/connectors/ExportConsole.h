#pragma once
// A console's main module (0x38) that sets a race up through module 5 (RaceSetupModule's
// commands), gives it entrants with every text a competitor export carries and switches module
// 19's competitor export with the console's client of module 19.

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "framework/data/BasePassing.h"
#include "framework/data/CompetitorContainer.h"
#include "framework/data/ModifyCompetitor.h"
#include "framework/data/ModifyPassing.h"
#include "framework/views/N6DataComm.h"
#include "server/connectors/N6DataManager.h"
#include "tests/views/RaceSetupModule.h"

namespace ravelo::test {

struct SEntrant {
    const char* number;
    const char* first;
    const char* last;
    std::vector<uint32_t> transponders;  // the first is the main one
};

// clang-format off
inline const SEntrant kEntrants[] = {
    {"11", "Ada", "Lind", {1101}},
    {"12", "Bo",  "Mark", {1201, 1202}},
    {"13", "Cy",  "Nord", {1301, 1302, 1303, 1304}},
    {"14", "Di",  "Ost",  {1401}},
    {"15", "Ed",  "Pihl", {1501, 1502, 1503}},
};
// clang-format on
// The numbers of the competitors "change" gives a new last name.
inline const char* const kChanged[] = {"12", "13", "15"};

// The console's main module: the race commands of RaceSetupModule, and "competitors [n]" (7: the
// race's five entrants added, or the first n, class "GT", registrations "R<no>" and "D<no>", additional texts
// "a0" to "a7", label "L<no>"), "change" (9: the last name of competitors 12, 13 and 15 becomes "<name>-new"),
// "flag <calculated bits> <second of the day>" (8: a flag passing), "export <0|1>" (the switch
// asked of module 19). Every 599 from module 19 is noted as "599 <switch>"; any other command as
// "done <command>".
class ExportConsole : public RaceSetupModule {
public:
    CMessage* HandleMessage(CMessage* msg) override
    {
        if (msg->GetSourceModule() != CN6DataManager::kModuleId || m_n6 == nullptr)
            return RaceSetupModule::HandleMessage(msg);
        if (msg->GetType() == CN6DataManager::kExportState) {
            uint32_t value = 0;
            msg->Read(value);
            msg->Rewind();
            Note("599 " + std::to_string(value));
        }
        m_n6->OnMessage(*msg);
        return nullptr;
    }
    void OnInitialize() override
    {
        RaceSetupModule::OnInitialize();
        m_n6 = std::make_unique<CN6DataComm>(this);
    }
    void OnModuleChanged(uint16_t moduleId, uint32_t kernelId, int64_t computerId, uint32_t active) override
    {
        RaceSetupModule::OnModuleChanged(moduleId, kernelId, computerId, active);
        if (m_n6 != nullptr)
            m_n6->OnModuleChanged(moduleId, kernelId, computerId, active);
    }

private:
    void Run(const std::string& line) override
    {
        if (RunSetupCommand(line))
            return;
        std::istringstream words(line);
        std::string command;
        words >> command;
        if (command == "competitors" && FollowCompetitors()) {
            size_t count = std::size(kEntrants);
            words >> count;
            for (const SEntrant& entrant : std::span(kEntrants).first(std::min(count, std::size(kEntrants)))) {
                CModifyCompetitor* c = RaceRun()->NewCompetitor();
                c->m_number = entrant.number;
                c->m_firstName = entrant.first;
                c->m_lastName = entrant.last;
                c->m_class = "GT";
                c->m_registration = std::string("R") + entrant.number;
                c->m_driverRegistration = std::string("D") + entrant.number;
                c->m_tla = std::string("L") + entrant.number;
                c->m_transponders = entrant.transponders;
                for (int i = 0; i < 8; ++i)
                    c->m_additional.push_back("a" + std::to_string(i));
            }
            RaceRun()->Commit(7, 0);
        } else if (command == "change" && RaceRun() != nullptr && RaceRun()->GetCompetitors() != nullptr) {
            CCompetitorContainer* competitors = RaceRun()->GetCompetitors();
            std::vector<uint32_t> ids;
            for (CBaseCompetitor* c = competitors->GetFirst(); c != nullptr; c = competitors->GetNext())
                for (const char* number : kChanged)
                    if (c->m_number == number)
                        ids.push_back(c->m_id);
            for (uint32_t id : ids)
                if (CModifyCompetitor* c = RaceRun()->ModifyCompetitor(id))
                    c->m_lastName += "-new";
            RaceRun()->Commit(9, 0);
        } else if (command == "flag" && RaceRun() != nullptr) {
            uint32_t bits = 0;
            int64_t second = 0;
            words >> bits >> second;
            CModifyPassing* flag = RaceRun()->NewPassing();
            flag->m_bits = CBasePassing::kKindFlag;
            flag->m_passingBits = 1;
            flag->m_calculatedBits = bits;
            flag->SetTime(second * 1000000);
            RaceRun()->Commit(8, 0);
        } else if (command == "export" && m_n6 != nullptr) {
            uint32_t value = 0;
            words >> value;
            m_n6->SetExportSwitch(value);
        } else {
            Note("done " + line);
        }
    }

    std::unique_ptr<CN6DataComm> m_n6;
};

inline CBaseModule* MakeExportConsole() { return new ExportConsole(); }

}  // namespace ravelo::test
