/*
 * Looks up translated texts, falling back to the bare key without a language object, and places
 * group boxes behind the grid cells of the page templates.
 */
#include "Libraries/SetupPage/settings/SettingsPage.h"

#include <QBoxLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

#include "framework/kernel/Languages.h"

namespace ravelo {

std::string SettingsText(const char* key) { return g_pLanguages != nullptr ? g_pLanguages->Translate(key) : key; }

std::string SettingsText(const char* key, int64_t number)
{
    if (g_pLanguages != nullptr)
        return g_pLanguages->TranslateFormat(std::string_view(key), number);
    return key;
}

QGroupBox* GroupBehind(CZTLDialog& d, QGridLayout* grid, int id, const char* key, int row, int rows, int columns)
{
    auto* group = DialogControl<QGroupBox>(d, id, key);
    grid->addWidget(group, row, 0, rows, columns);
    // Room for the caption above the first row, and a margin on both sides and below.
    grid->setRowMinimumHeight(row, 18);
    // The rows count includes the caption row and this bottom margin: 5 rows from row 0 leave rows
    // 1 to 3 for controls.
    grid->setRowMinimumHeight(row + rows - 1, 8);
    grid->setColumnMinimumWidth(0, 10);
    grid->setColumnMinimumWidth(columns - 1, 10);
    return group;
}

}  // namespace ravelo
