// A console program for the championship list tests: its main module holds a result-manager
// client and the console's championship list, follows a RaveloServer on the loopback and writes
// to stdout what the list tells.
//
//   ChampionshipConsoleProgram --type <console type> --connect <server kernel port>
//
// Lines written: "ready" once the client's data is in; "list <action> <serial>:<name>" for each
// list notice (the championship "-" when the notice names none); for "show" one line
// "has <serial> <entity id> <name>|<season>|<identifier>|<rounds>|<document>" per championship in
// display order, then "shown"; "saved", "delete <result>", "page ok" or "page failed <why>".
// Commands on stdin (after the module id 56, fields separated by '|'): "new <name>|<season>" (a
// new championship with one round of one result and a record), "change <name>|<new name>" (the
// championship of that name renamed and given one more round), "rename <name>|<round>|<new name>"
// (its round of that number, from 1, renamed), "drop <name>|<round>" (that round deleted),
// "delete <name>", "show",
// "page <path>" (the overview page), "standings <name>|<path>" (its standings calculated and
// written as the console page shows them, with links and ties), "runs" (for each run "run
// <name>|<result status>" and for each merge "merge <name>|<flags>|<live>", then "listed"),
// "passings <name>" (once the server has sent the run's passings, "passing <transponder>|
// <timeline>|<time of day>|<kind>" for each one not deleted, then "passings <count>").

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Libraries/ResultPage/championship/ChampionshipLanguageTexts.h"
#include "Libraries/ResultPage/championship/ChampionshipList.h"
#include "framework/data/BaseMerge.h"
#include "framework/data/BasePassing.h"
#include "framework/data/BaseRun.h"
#include "framework/data/Subjects.h"
#include "framework/kernel/XmlDocument.h"
#include "framework/views/FrameworkLanguageTables.h"
#include "framework/views/RMComm.h"
#include "framework/views/RMCommObserver.h"
#include "framework/views/RMMessages.h"
#include "tests/data/DataProgram.h"
#include "tests/views/ClientConsole.h"

namespace {

using namespace ravelo;
using namespace ravelo::Championship;
using namespace ravelo::test;

constexpr uint16_t kMainModule = 0x38;

std::vector<std::string> Fields(const std::string& text)
{
    std::vector<std::string> fields;
    std::istringstream in(text);
    for (std::string field; std::getline(in, field, '|');)
        fields.push_back(field);
    return fields;
}

// The record "7" of a new round with one result.
void AddRound(CChampionship& championship)
{
    CRound* round = championship.AddRound();
    round->name = "Round " + std::to_string(championship.GetRoundCount());
    round->date = "0" + std::to_string(championship.GetRoundCount()) + ".05.";
    CResult* result = round->AddResult();
    result->id = championship.GetRoundCount();
    result->name = "Final";
    result->shortname = "Fi";
    CCompetitor* record = round->AddCompetitor();
    record->no = "7";
    record->firstname = "Åsa";
    record->lastname = "Lind";
    record->position = "1";
    CResultRow* row = record->GetOrAddResultRow(result->id);
    row->points = 25;
    row->position = "1";
}

class ChampionshipConsole : public RMClientModule,
                            private CRMCommObserver,
                            private CChampionshipListObserver,
                            private CPassingsObserver {
public:
    ~ChampionshipConsole() override
    {
        StopReadingPassings();
        m_list.reset();
        DetachComm(m_comm.get());
    }
    void OnInitialize() override
    {
        RMClientModule::OnInitialize();
        AttachComm(m_comm.get());
        m_list = std::make_unique<CChampionshipList>();
        m_list->AddObserver(this);
        m_list->SetComm(this, m_comm.get());
    }

private:
    void OnReady() override { Say("ready"); }
    void OnListChanged(int action, CChampionship* championship) override
    {
        Say("list " + std::to_string(action) + " " +
            (championship != nullptr ? std::to_string(championship->serial) + ":" + championship->name : "-"));
    }
    // The whole list has arrived: told once, then the run is let go.
    void Update(int action, CObjectVector<CBasePassing>*, int, int) override
    {
        if (action != 0 || m_reading == nullptr)
            return;
        int count = 0;
        for (CBasePassing* p = m_reading->GetFirstPassing(); p != nullptr; p = m_reading->GetNextPassing())
            if (!p->IsDeleted()) {
                ++count;
                Say("passing " + std::to_string(p->m_transponder) + "|" + std::to_string(p->m_timelineId) + "|" +
                    std::to_string(p->m_timeOfDay) + "|" + std::to_string(p->GetKind()));
            }
        Say("passings " + std::to_string(count));
        StopReadingPassings();
    }
    void StopReadingPassings()
    {
        if (m_reading == nullptr)
            return;
        static_cast<CPassingsSubject*>(m_reading)->RemoveObserver(this);
        m_comm->ReleaseRunPassings(m_reading->m_id);
        m_reading = nullptr;
    }
    CChampionship* Named(const std::string& name)
    {
        for (CChampionship* c = m_list->GetFirst(); c != nullptr; c = m_list->GetNext())
            if (c->name == name)
                return c;
        return nullptr;
    }
    void Run(const std::string& line) override
    {
        const size_t space = line.find(' ');
        const std::string verb = line.substr(0, space);
        const std::vector<std::string> fields =
            Fields(space == std::string::npos ? std::string() : line.substr(space + 1));
        if (verb == "new" && fields.size() == 2) {
            std::unique_ptr<CChampionship> fresh = m_list->NewChampionship();
            fresh->name = fields[0];
            fresh->season = fields[1];
            AddRound(*fresh);
            m_list->Save(std::move(fresh));
            Say("saved");
        } else if (verb == "change" && fields.size() == 2) {
            if (CChampionship* c = Named(fields[0])) {
                c->name = fields[1];
                AddRound(*c);
                m_list->Save(*c);
            }
            Say("saved");
        } else if (verb == "rename" && fields.size() == 3) {
            if (CChampionship* c = Named(fields[0]))
                if (CRound* round = c->GetRound(std::stoi(fields[1]) - 1)) {
                    round->name = fields[2];
                    m_list->Save(*c);
                }
            Say("saved");
        } else if (verb == "drop" && fields.size() == 2) {
            if (CChampionship* c = Named(fields[0]))
                if (CRound* round = c->GetRound(std::stoi(fields[1]) - 1)) {
                    c->RemoveRound(round);
                    m_list->Save(*c);
                }
            Say("saved");
        } else if (verb == "delete" && fields.size() == 1) {
            Say("delete " + std::to_string(m_list->Delete(Named(fields[0]))));
        } else if (verb == "show") {
            for (CChampionship* c = m_list->GetFirst(); c != nullptr; c = m_list->GetNext()) {
                CXmlDocument document;
                c->WriteXml(document);
                std::string text = document.GetDocumentText();
                for (char& ch : text)
                    if (ch == '\n' || ch == '\r')
                        ch = ' ';
                Say("has " + std::to_string(c->serial) + " " + std::to_string(c->entityId) + " " + c->name + "|" +
                    c->season + "|" + c->id + "|" + std::to_string(c->GetRoundCount()) + "|" + text);
            }
            Say("shown");
        } else if (verb == "standings" && fields.size() == 2) {
            CChampionship* c = Named(fields[0]);
            if (c != nullptr)
                c->Calculate();
            const auto written = c != nullptr ? c->WriteStandingsHtml(fields[1], true, true)
                                              : Expected<void>(Unexpected("no championship " + fields[0]));
            Say(written ? std::string("page ok") : "page failed " + written.error().text);
        } else if (verb == "runs") {
            for (CBaseRun* run = m_comm->GetFirstRun(); run != nullptr; run = m_comm->GetNextRun())
                Say("run " + run->GetName() + "|" + std::to_string(run->GetResultStatus()));
            for (CBaseMerge* merge = m_comm->GetFirstMerge(); merge != nullptr; merge = m_comm->GetNextMerge())
                Say("merge " + merge->GetName() + "|" + std::to_string(merge->m_flags) + "|" +
                    std::to_string(merge->m_option));
            Say("listed");
        } else if (verb == "passings" && fields.size() == 1) {
            StopReadingPassings();
            for (CBaseRun* run = m_comm->GetFirstRun(); run != nullptr && m_reading == nullptr;
                 run = m_comm->GetNextRun())
                if (run->GetName() == fields[0])
                    m_reading = run;
            if (m_reading == nullptr) {
                Say("passings none");
                return;
            }
            static_cast<CPassingsSubject*>(m_reading)->AddObserver(this);
            m_comm->RequestRunPassings(m_reading->m_id);
        } else if (verb == "page" && fields.size() == 1) {
            const auto written = m_list->WriteListHtml(fields[0]);
            Say(written ? std::string("page ok") : "page failed " + written.error().text);
        }
    }

    std::unique_ptr<CChampionshipList> m_list;
    CBaseRun* m_reading = nullptr;  // whose passings are asked for
};

CBaseModule* MakeConsole() { return new ChampionshipConsole(); }

}  // namespace

int main(int argc, char** argv)
{
    // The texts the console registers for its championship pages.
    RegisterLanguageTable(ChampionshipLanguageTable());
    RegisterFrameworkLanguageTables();
    return RunProgram(ParseArguments(argc, argv), {kMainModule}, &MakeConsole);
}
