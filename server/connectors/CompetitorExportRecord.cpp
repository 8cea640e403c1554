/*
 * Copies one row of a competitor table into a flat record and moves that record through a buffer.
 * SCompetitorColumns::Find looks up the column positions of a view first; FillFromRow then uses
 * them for the rows of that view. Write and Read handle the same fields in the same order, so a
 * change to one needs the same change in the other.
 */
#include "server/connectors/CompetitorExportRecord.h"

#include <cstdlib>

#include "framework/data/BaseCompetitor.h"
#include "framework/kernel/TTBuffer.h"
#include "framework/views/TTView.h"
#include "framework/views/TTViewCell.h"
#include "framework/views/TTViewRow.h"

namespace ravelo {

namespace {

// A negative index stands for a column the view does not have. It gives null here, which the
// readers below turn into an empty text or 0.
const CTTViewCell* CellAt(const CTTViewRow& row, int column) { return column >= 0 ? row.GetCell(column) : nullptr; }

std::string CellText(const CTTViewRow& row, int column)
{
    const CTTViewCell* cell = CellAt(row, column);
    return cell != nullptr && cell->GetText() != nullptr ? std::string(cell->GetText()) : std::string();
}

// The decimal value of the text: leading white space skipped, reading stops at the first non-digit.
uint32_t LeadingNumber(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    uint64_t value = 0;
    // " 12a3" gives 12, and a text without a leading digit gives 0.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10 + static_cast<uint64_t>(text[i] - '0');
    // Keeps the low 32 bits, so 4294967297 becomes 1.
    return static_cast<uint32_t>(value);
}

}  // namespace

void SCompetitorColumns::Find(const CTTView& view)
{
    firstName = view.FindColumnIndex("lgHeader_First_Name");
    carTransponders = view.FindColumnIndex("lgHeader_Car_Transponders");
    mainTransponder = view.FindColumnIndex("lgHeader_Main_Transponder");
    lastName = view.FindColumnIndex("lgHeader_Last_Name");
    number = view.FindColumnIndex("lgHeader_No");
    className = view.FindColumnIndex("lgHeader_Class");
    carRegistration = view.FindColumnIndex("lgHeader_Car_RegNumber");
    driverRegistration = view.FindColumnIndex("lgHeader_Driver_RegNumber");
    points = view.FindColumnIndex("lgHeader_Points");
    for (size_t i = 0; i < additional.size(); ++i)
        additional[i] = view.FindColumnIndex("lgHeader_CarAdditional" + std::to_string(i));
    label = view.FindColumnIndex("lgHeader_Label");
}

bool SCompetitorColumns::HasTransponder() const { return mainTransponder >= 0 || carTransponders >= 0; }

// A transponder list wins over the cell type and gives its first value, or 0 when empty. Cells of
// other types are read from their text, so "42 B" gives 42.
uint32_t CellInteger(const CTTViewRow& row, int column)
{
    const CTTViewCell* cell = CellAt(row, column);
    if (cell == nullptr)
        return 0;
    if (const std::vector<uint32_t>* transponders = cell->GetTransponders())
        return transponders->empty() ? 0 : transponders->front();
    switch (cell->GetType()) {
    case kCellDWord:
        return cell->GetDWord();
    case kCellInteger:
        return static_cast<uint32_t>(cell->GetInt());
    default:
        return LeadingNumber(cell->GetText() != nullptr ? cell->GetText() : "");
    }
}

void CompetitorExportRecord::FillFromRow(const CTTViewRow& row, const SCompetitorColumns& columns)
{
    // The cell's text is the display form (translated, coded, without kind bits); its values are what the
    // appliance knows the transponders by.
    const CTTViewCell* carCell = CellAt(row, columns.carTransponders);
    const std::vector<uint32_t>* values = carCell != nullptr ? carCell->GetTransponders() : nullptr;
    // An empty list counts as no list, and the cell's text is used instead.
    const bool fromValues = values != nullptr && !values->empty();
    // The mask removes the kind bits, so numbers compare equal whatever their kind. If the main
    // column is missing or holds 0, the first of the car's transponders becomes the main one.
    transponder = CellInteger(row, columns.mainTransponder) & kTransponderNumberMask;
    if (transponder == 0)
        transponder = CellInteger(row, columns.carTransponders) & kTransponderNumberMask;
    // Collects the car's transponders except the main one: 100, 200 and 300 with main 200 leave
    // "100" and "300".
    std::vector<std::string> others;
    if (fromValues) {
        for (uint32_t value : *values)
            if ((value & kTransponderNumberMask) != transponder)
                others.push_back(std::to_string(value & kTransponderNumberMask));
    } else {
        const std::string all = CellText(row, columns.carTransponders);
        // The end is included, so an empty text or one ending in a comma still yields a last,
        // empty piece.
        for (size_t start = 0; start <= all.size();) {
            const size_t comma = all.find(',', start);
            std::string piece = all.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            // LeadingNumber skips blanks itself, so " 200" is recognised as 200 before it is
            // trimmed.
            if (LeadingNumber(piece) != transponder) {
                piece.erase(
                    0, piece.find_first_not_of(' ') == std::string::npos ? piece.size() : piece.find_first_not_of(' '));
                others.push_back(piece);
            }
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
    }
    // Fills up with empty texts or drops what exceeds two, so both indexes below are valid.
    others.resize(2);
    transponder2 = others[0];
    transponder3 = others[1];
    firstName = CellText(row, columns.firstName);
    lastName = CellText(row, columns.lastName);
    number = CellText(row, columns.number);
    className = CellText(row, columns.className);
    carRegistration = CellText(row, columns.carRegistration);
    driverRegistration = CellText(row, columns.driverRegistration);
    points = CellText(row, columns.points);
    for (size_t i = 0; i < additional.size(); ++i)
        additional[i] = CellText(row, columns.additional[i]);
    label = CellText(row, columns.label);
}

// The order is the record's format: the transponder, nine texts, the additional texts and the
// label, with no field names or count.
void CompetitorExportRecord::Write(CTTBuffer& out) const
{
    out.Write(transponder);
    for (const std::string* text : {&number, &firstName, &lastName, &className, &carRegistration, &driverRegistration,
                                    &transponder2, &transponder3, &points})
        out.WriteText(*text);
    for (const std::string& text : additional)
        out.WriteText(text);
    out.WriteText(label);
}

// The reads are checked once at the end. On false some fields may already be overwritten, so the
// record should not be used.
bool CompetitorExportRecord::Read(CTTBuffer& in)
{
    in.Read(transponder);
    for (std::string* text : {&number, &firstName, &lastName, &className, &carRegistration, &driverRegistration,
                              &transponder2, &transponder3, &points})
        in.ReadText(*text);
    for (std::string& text : additional)
        in.ReadText(text);
    in.ReadText(label);
    return !in.IsReadFailed();
}

}  // namespace ravelo
