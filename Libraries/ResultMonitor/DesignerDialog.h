#pragma once
// What the designer's small dialogs share: the white header band (picture 19511, a bold title,
// a line), the translation of the texts inside groups and bands, and the dialog of one theme
// entry (a name edit over a sample the user clicks to change it).
//
// Thread: the GUI thread.

#include <functional>
#include <string>

class QGroupBox;
class QVBoxLayout;
class QWidget;

namespace ravelo {

class CZTLDialog;

constexpr int kDesignerHeaderPicture = 19511;

// Lays out the dialog in one column that starts with the header band (with a subtitle under the
// title when subtitleKey is given); returns the column.
QVBoxLayout* AddDesignerHeader(CZTLDialog& d, int titleId, const char* titleKey, int subtitleId = 0,
                               const char* subtitleKey = nullptr);
// Below the header: the group, then OK and Cancel.
void AddDesignerBody(CZTLDialog& d, QVBoxLayout* column, QGroupBox* group);
// The language keys of every control text and group title of the dialog, translated.
void TranslateDesignerTexts(CZTLDialog& d);

// The theme-entry dialogs: name edit 19537 beside its label, the sample and the hint in a group.
namespace themeentry {
constexpr int kName = 19537;
void Build(CZTLDialog& d, const char* titleKey, const char* headerKey, const char* hintKey, QWidget* sample);
// On opening: the texts translated, the header picture, the name of an existing entry (which
// keeps its name, so the edit is read-only) and onClick for a left click on the sample.
void Init(CZTLDialog& d, const std::string* name, unsigned headerPng, int sampleId, std::function<void()> onClick);
// The typed name in its stored form.
std::string TypedName(const CZTLDialog& d);
// Tells the user that the theme refused the typed name and puts the cursor into the edit.
void RefuseName(CZTLDialog& d);
}  // namespace themeentry

}  // namespace ravelo
