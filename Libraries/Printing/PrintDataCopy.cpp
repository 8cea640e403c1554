/*
 * Copies the texts of table and variable views into plain strings and later declares them to the
 * report engine. Both Of functions read the live views, while Define works from the copy alone.
 * Columns and row texts share one index throughout, which lets Define pair a column's key with its
 * text without further checks.
 */
#include "Libraries/Printing/PrintDataCopy.h"

#include "Libraries/Printing/PrintViewConnection.h"
#include "Libraries/Printing/RaveloPrintViewObserver.h"
#include "Libraries/Printing/ReportEngine.h"
#include "framework/kernel/TextConversion.h"
#include "framework/views/TTColumn.h"
#include "framework/views/TTView.h"
#include "framework/views/TTViewCell.h"
#include "framework/views/TTViewRow.h"

namespace ravelo {

namespace {

// The result has one entry per column, whatever is absent: a null row gives all empty texts, and a
// null cell leaves its own entry empty. With three columns and no middle cell, the result is {"A",
// "", "C"}.
std::vector<std::string> TextsOf(const CTTView& view, const CTTViewRow* row)
{
    std::vector<std::string> texts(static_cast<size_t>(view.GetColumnCount()));
    if (row == nullptr)
        return texts;
    for (int i = 0; i < view.GetColumnCount(); ++i)
        if (const CTTViewCell* cell = row->GetCell(i); cell != nullptr)
            texts[static_cast<size_t>(i)] = cell->GetText();
    return texts;
}

}  // namespace

SPrintViewCopy SPrintViewCopy::Of(const CTTView& view)
{
    SPrintViewCopy copy;
    copy.name = view.GetName();
    for (int i = 0; i < view.GetColumnCount(); ++i) {
        const CTTColumn* column = view.GetColumn(i);
        // A null column still gets a blank entry, because leaving it out would shift every later
        // key against its text.
        copy.columns.push_back(column != nullptr ? SColumn{column->GetKey(), column->GetType()} : SColumn{});
    }
    for (const CTTViewRow* row : view.GetOrderedRows())
        copy.rows.push_back(TextsOf(view, row));
    copy.templateRow = TextsOf(view, view.GetTemplateRow());
    return copy;
}

SPrintDataCopy SPrintDataCopy::Of(const RaveloPrintViewObserver& observer)
{
    SPrintDataCopy copy;
    for (const CTTView* view : observer.GetTableViews())
        copy.tables.push_back(SPrintViewCopy::Of(*view));
    for (const CTTView* view : observer.GetVariableViews())
        copy.variables.push_back(SPrintViewCopy::Of(*view));
    return copy;
}

void SPrintDataCopy::Define(CReportEngine& engine, int32_t job, bool withTables) const
{
    if (withTables)
        engine.LlDbAddTableExW(job, u"LLStaticTable", u"", 0);
    // Variables are defined with or without tables. For the keys {"Name", "", "Date"} and the
    // first row {"A", "B", "C"}, two variables are defined, with the texts A and C.
    for (const SPrintViewCopy& view : variables) {
        if (view.rows.empty())
            continue;
        const std::vector<std::string>& row = view.rows.front();
        for (size_t i = 0; i < view.columns.size(); ++i) {
            if (view.columns[i].key.empty())
                continue;
            engine.LlDefineVariableExtW(job, PrintViewConnection::VariableNameOf(view.name, view.columns[i].key),
                                        Utf8StringToWide(row[i]),
                                        PrintViewConnection::FieldTypeOf(view.columns[i].type), nullptr);
        }
    }
    if (!withTables)
        return;
    for (const SPrintViewCopy& view : tables)
        if (!view.columns.empty())
            engine.LlDbAddTableExW(job, PrintViewConnection::TableNameOf(view.name), u"", 3);
}

}  // namespace ravelo
