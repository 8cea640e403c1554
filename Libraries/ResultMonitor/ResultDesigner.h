#pragma once
// The designer's entry points that the controls and the theme call: the properties dialog with
// the pages a control asks for, and the theme editor. The designer fills the table at console
// start; with an entry left empty the call opens nothing.
//
// Thread: the GUI thread.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QObject;

namespace ravelo {

class CAvailableSequence;
class CAvailableTheme;
class CMonitorInfo;
class CRMComm;
class CResultBackground;
class CResultMonitorCatalog;
class CResultSequence;
class CResultControl;
class CResultTheme;

// The property pages of the controls, in the order a control lists them.
enum class EResultPage {
    kPosition,
    kListView,
    kListColumns,
    kListStyle,
    kLabelText,
    kLabelStyle,
    kSimpleLabelText,
    kPicture,
    kSimplePicture,
    kColorStyle,
    kLineStyle,
    kWeatherData,
    kPracticeStyle,
    kWebStyle,
};

class CResultDesigner {
public:
    // Runs the properties dialog of the control with the pages, modally over the parent
    // window; true on OK. On Cancel the dialog itself restores the control.
    std::function<bool(QObject* parent, CResultControl& control, const std::vector<EResultPage>& pages)> showProperties;
    // Runs the theme editor modally on the theme, which it changes in place.
    std::function<void(CResultTheme& theme)> editTheme;
    // The new-control dialog: the kind code chosen (1 line ... 7 weatherdata), 0 on Cancel.
    std::function<int(QObject* parent)> chooseNewControl;
    // The background dialog, modally; it changes the background in place.
    std::function<void(QObject* parent, CResultTheme& theme, CResultBackground& background)> editBackground;
    // The sequence-properties dialog on the sequence; true on OK.
    std::function<bool(CResultSequence& sequence)> editSequence;
    // The theme chooser over the catalogue's themes: the theme chosen, null on Cancel.
    std::function<const CAvailableTheme*(QObject* parent, CResultMonitorCatalog& catalog)> selectTheme;
    // The sequence chooser for a monitor: the sequence chosen, null on Cancel.
    std::function<const CAvailableSequence*(QObject* parent, CResultMonitorCatalog& catalog, CRMComm* comm,
                                            CMonitorInfo* monitor)>
        selectSequence;
    // The sequence designer, modally, on a sequence file showing the run or merge of the id.
    std::function<void(CRMComm* comm, CResultMonitorCatalog& catalog, const std::string& fileName, int32_t id)>
        editSequenceFile;
};

// The table of the process.
CResultDesigner& ResultDesigner();

// The pane's own dialogs in the designer's table: the new-control dialog and the background
// dialog, both modal over the sequence window.
void InstallPaneDialogs(CResultDesigner& designer);
// The control properties dialog in the designer's table, with the pages built so far.
void InstallPropertiesDialog(CResultDesigner& designer);
// Every dialog of the designer in the table: the two above, the sequence settings, the theme
// editor, both choosers and the sequence editor.
void InstallSequenceDesigner(CResultDesigner& designer);

}  // namespace ravelo
