#include "Libraries/Wizards/ExportPassing.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "console/controls/ControlsLanguageTexts.h"
#include "console/controls/ZTLListCtrl.h"
#include "framework/data/BaseEvent.h"
#include "framework/data/BaseMerge.h"
#include "framework/data/BaseRun.h"
#include "framework/data/BaseTrack.h"
#include "framework/views/RMComm.h"

namespace ravelo {

namespace {

constexpr const char* kTempColumns = "TempColumns";

}  // namespace

void CExportPassing::Headings(std::string& title, std::string& big, std::string& small) const
{
    std::string name;
    std::string event;
    std::string parent;
    std::string track;
    const auto fill = [&](CBaseEvent* owner, CBaseTrack* ownerTrack) {
        if (owner != nullptr) {
            event = owner->m_name;
            if (CBaseEvent* up = m_pComm->GetEvent(owner->m_parentId); up != nullptr && up != owner)
                parent = up->m_name;
        }
        if (ownerTrack != nullptr)
            track = ownerTrack->m_name;
    };
    if ((m_ownerId & kRunBit) != 0) {
        if (CBaseRun* run = m_pComm->GetRun(m_ownerId)) {
            name = run->m_name;
            fill(m_pComm->GetEvent(run->m_eventId), run->GetTrack());
        }
    } else if ((m_ownerId & kMergeBit) != 0) {
        if (CBaseMerge* merge = m_pComm->GetMerge(m_ownerId)) {
            name = merge->m_name;
            fill(m_pComm->GetEvent(merge->m_eventId), merge->GetTrack());
        }
    }
    char line[512];
    std::snprintf(line, sizeof line, "%s %s %s", TranslateKey("lgHeader_Passings_of").c_str(), event.c_str(),
                  name.c_str());
    title = line;
    std::snprintf(line, sizeof line, "%s %s", parent.c_str(), track.c_str());
    big = line;
    std::snprintf(line, sizeof line, "%s %s - %s", TranslateKey("lgHeader_Results_of").c_str(), event.c_str(),
                  name.c_str());
    small = line;
}

bool CExportPassing::Write()
{
    if (m_pList == nullptr)
        return false;
    if (!m_currentColumns) {
        m_pList->SaveColumnSettings(kTempColumns);
        m_pList->HideAllColumns();
        CObjectMap<unsigned long, CZTLHeaderColumn>::Position position;
        for (const CZTLHeaderColumn* column = m_pList->GetColumns().GetFirst(position); column != nullptr;
             column = m_pList->GetColumns().GetNext(position))
            m_pList->ShowColumn(column->m_nKey);
    }
    std::string lower = m_path;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    bool written = false;
    if (lower.find(".csv") != std::string::npos) {
        written = m_pList->WriteCsv(m_path);
    } else if (lower.find(".txt") != std::string::npos) {
        written = m_pList->ExportText(m_path);
    } else if (m_pComm != nullptr) {
        std::string title;
        std::string big;
        std::string small;
        Headings(title, big, small);
        written = m_pList->ExportHtml(std::string(), m_path, title, big, small);
    }
    if (!m_currentColumns) {
        m_pList->HideAllColumns();
        m_pList->LoadColumnSettings(kTempColumns);
    }
    return written;
}

}  // namespace ravelo
