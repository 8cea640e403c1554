/*
 * Reads transponder translations line by line and puts the acceptable ones on the client's change
 * set. ImportTxTranslations splits the text, AddLine splits a line into name and number, and Add
 * decides. One import object must serve the whole text, because it remembers the entries taken so
 * far.
 */
#include "console/widgets/ImportTxTranslations.h"

#include "framework/data/ModifyTxTranslation.h"
#include "framework/kernel/IdentifierTexts.h"
#include "framework/views/RMComm.h"

namespace ravelo {

// The order of the checks decides the outcome: a name already in the store is skipped even if its
// transponder is out of range, while a new name with that transponder is rejected.
CTxTranslationImport::EOutcome CTxTranslationImport::Add(const std::string& name, uint32_t transponder, size_t maxBytes)
{
    if (name.empty() || name.size() > maxBytes || name == "0")
        return EOutcome::kRejected;
    if (m_comm.FindTxTranslation(name) != nullptr)
        return EOutcome::kSkipped;
    if (m_names.contains(name) || transponder < kLowestTransponder || transponder > kHighestTransponder)
        return EOutcome::kRejected;
    if (m_comm.GetTxTranslation(transponder) != nullptr)
        return EOutcome::kSkipped;
    if (m_transponders.contains(transponder))
        return EOutcome::kRejected;
    CModifyTxTranslation* added = m_comm.NewTxTranslation();
    added->m_id = transponder;
    added->m_text = name;
    // Remembered so that a later line with the same name or transponder is rejected.
    m_names.insert(name);
    m_transponders.insert(transponder);
    return EOutcome::kAdded;
}

CTxTranslationImport::EOutcome CTxTranslationImport::AddLine(std::string_view line)
{
    if (line.empty() || line == "\r")
        return EOutcome::kSkipped;
    const size_t tab = line.find('\t');
    // Without a tab, find gives npos and substr takes the whole line.
    std::string name(line.substr(0, tab));
    std::string number;
    if (tab == std::string_view::npos) {
        if (const size_t cr = name.find('\r'); cr != std::string::npos)
            name.erase(cr, 1);
    } else {
        const std::string_view rest = line.substr(tab + 1);
        number = rest.substr(0, rest.find('\r'));
    }
    // The limit of 5 counts bytes, so a name with non-ASCII letters holds fewer characters.
    return Add(name, ParseTransponderNumber(number.c_str()), 5);
}

bool ImportTxTranslations(const std::string& text, CRMComm& comm)
{
    CTxTranslationImport import(comm);
    bool rejected = false;
    // Editors save UTF-8 with a byte-order mark: it is no part of the first name.
    const size_t first = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    for (size_t start = first; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        // A rejected line is only noted; the lines after it are still imported.
        if (import.AddLine(std::string_view(text).substr(start, end - start)) ==
            CTxTranslationImport::EOutcome::kRejected)
            rejected = true;
        // Steps over the LF. For "a\nb" the starts are 0 and 2, then 4 ends the loop; a final LF
        // makes no extra line.
        start = end + 1;
    }
    return rejected;
}

}  // namespace ravelo
