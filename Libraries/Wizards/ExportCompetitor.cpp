/*
 * Turns competitors into a delimited table and writes it to disk. WriteCompetitorFile picks the
 * format from the file name, lets Collect choose the competitors, has CompetitorFileText build the
 * whole content in memory, and then writes it in one call. Driver mode widens both the header and
 * the rows, so the two must change together. An empty selection still yields a file with the
 * header line.
 */
#include "Libraries/Wizards/ExportCompetitor.h"

#include <algorithm>
#include <cstring>

#include "Libraries/Wizards/ImportCompetitor.h"
#include "framework/data/BaseCompetitor.h"
#include "framework/kernel/FileHelpers.h"
#include "framework/kernel/IdentifierTexts.h"
#include "framework/views/ConversionHelper.h"
#include "framework/views/RMComm.h"

namespace ravelo {

namespace {

// Quotes inside the text are doubled, so that a delimiter or quote in a name can't end the field:
// 5" Cup becomes "5"" Cup".
void AppendQuoted(std::string& line, const std::string& text, char delimiter)
{
    line += '"';
    for (char c : text) {
        if (c == '"')
            line += '"';
        line += c;
    }
    line += '"';
    line += delimiter;
}

// Zero means no transponder: the field stays empty, but its delimiter is still written so that
// later columns don't shift.
void AppendTransponder(std::string& line, uint32_t number, char delimiter)
{
    if (number != 0) {
        char buffer[32];
        line += FormatTransponderNumber(buffer, sizeof buffer, number);
    }
    line += delimiter;
}

}  // namespace

std::string CExportCompetitor::CompetitorFileText(const std::vector<const CBaseCompetitor*>& competitors,
                                                  bool driverMode, char delimiter)
{
    const std::vector<std::string>& names =
        driverMode ? CImportCompetitor::ColumnNames() : CImportCompetitor::ShortColumnNames();
    std::string text;
    for (size_t i = 0; i < names.size(); ++i) {
        text += '"' + names[i] + '"';
        if (i + 1 < names.size())
            text += delimiter;
    }
    text += "\r\n";
    // Slots beyond the competitor's own count are passed as 0; with two transponders in driver
    // mode, four empty fields follow.
    const int transponders = driverMode ? 6 : 2;
    for (const CBaseCompetitor* c : competitors) {
        for (const std::string* field :
             {&c->m_number, &c->m_class, &c->m_firstName, &c->m_lastName, &c->m_registration, &c->m_driverRegistration})
            AppendQuoted(text, *field, delimiter);
        for (int i = 0; i < transponders; ++i)
            AppendTransponder(text, i < c->GetTransponderCount() ? c->GetTransponder(i) : 0, delimiter);
        for (int i = 0; i < CBaseCompetitor::kAdditionalFields; ++i)
            AppendQuoted(text, c->GetAdditionalField(i), delimiter);
        if (driverMode)
            for (size_t i = 0; i < 6; ++i) {
                // A missing driver leaves a bare delimiter, without quotes, to hold the column.
                if (i < c->m_drivers.size())
                    AppendQuoted(text, c->m_drivers[i], delimiter);
                else
                    text += delimiter;
            }
        AppendTransponder(text, GetTransponderNumber(c->GetMainTransponder()), delimiter);
        text += "\r\n";
    }
    return text;
}

std::vector<const CBaseCompetitor*> CExportCompetitor::Collect(bool allRows, bool wholeDatabase) const
{
    std::vector<const CBaseCompetitor*> competitors;
    if (wholeDatabase) {
        // This walk ignores the row keys and the selection, and also drops entries whose last name
        // is "ClassCompetitor".
        for (CBaseCompetitor* c = m_pComm->GetFirstCompetitor(kDatabaseOwner); c != nullptr;
             c = m_pComm->GetNextCompetitor(kDatabaseOwner))
            if (!c->IsHidden() && c->m_lastName != "ClassCompetitor")
                competitors.push_back(c);
        return competitors;
    }
    // Output follows the order of the row keys, not that of the selection.
    for (const uint32_t key : m_rowKeys) {
        if (!allRows && std::find(m_selectedKeys.begin(), m_selectedKeys.end(), key) == m_selectedKeys.end())
            continue;
        const CBaseCompetitor* c = m_pComm->GetCompetitor(m_owner, key);
        // A key that no longer resolves to a competitor is skipped silently.
        if (c != nullptr && !c->IsHidden())
            competitors.push_back(c);
    }
    return competitors;
}

Expected<void> CExportCompetitor::WriteCompetitorFile(bool allRows, bool wholeDatabase)
{
    if (m_pComm == nullptr || m_fileName.empty())
        return Unexpected(EINVAL, "No file name");
    const bool driverMode = IsDriverIdMode(m_pComm);
    const bool text = m_fileName.size() >= 4 && m_fileName.find(".txt") != std::string::npos;
    // Comma-separated output starts with the UTF-8 byte order mark; tab-separated text goes
    // without it.
    std::string content = text ? std::string() : std::string("\xEF\xBB\xBF");
    content += CompetitorFileText(Collect(allRows, wholeDatabase), driverMode, text ? '\t' : ',');
    if (const int error = WriteFileAtomically(m_fileName, content, 0644); error != 0)
        return Unexpected(error, std::strerror(error));
    return {};
}

}  // namespace ravelo
