#pragma once
// The designer's entry points that the controls call: the properties dialog with the pages a
// control asks for. The designer fills the table at console start; with an entry left empty
// the call opens nothing.
//
// Thread: the GUI thread.

#include <functional>
#include <vector>

class QObject;

namespace ravelo {

class CResultControl;

// The property pages of the controls, in the order a control lists them.
enum class EResultPage {
    kPosition,
    kListView,
    kListColumns,
    kListStyle,
    kLabelText,
    kLabelStyle,
    kSimpleLabelText,
};

struct SResultDesigner {
    // Runs the properties dialog of the control with the pages, modally over the parent
    // window; true on OK. On Cancel the dialog itself restores the control.
    std::function<bool(QObject* parent, CResultControl& control, const std::vector<EResultPage>& pages)> showProperties;
};

// The table of the process.
SResultDesigner& ResultDesigner();

}  // namespace ravelo
