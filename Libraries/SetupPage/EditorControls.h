#pragma once
// What the track editors share: the header of picture and title, label and control rows, the
// No/Yes lists and the texts of their entries. GUI thread only.

#include <QGridLayout>

#include "console/controls/ZTLDialog.h"

class QComboBox;
class QLineEdit;

namespace ravelo {

// The header picture and the title (transparent) over a grid of rows; the grid.
QGridLayout* EditorFrame(CZTLDialog& dialog, int pictureId, int titleId);
// A row of a label (id, text key) and a control in the grid.
void EditorRow(QGridLayout& grid, QWidget* label, QWidget* control, QWidget* unit = nullptr);
// Loads the header picture and sets the title text.
void InitEditorHeader(CZTLDialog& dialog, int pictureId, int titleId);
// "lgCombo_No" at 0 and "lgCombo_Yes" at 1; yes selects 1.
void FillNoYes(QComboBox& list, bool yes);
bool IsYes(const QComboBox& list);
// An edit that takes digits alone.
void DigitsOnly(QLineEdit& edit);
QString EditorText(const char* key);
// OK is enabled exactly while the name and the short name are both given.
void EnableOkWhenNamed(CZTLDialog& dialog, int nameId, int shortNameId);

}  // namespace ravelo
