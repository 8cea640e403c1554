#pragma once
// What the control property pages share: the page made for each entry a control lists, the
// number a typed height or width stands for, a control of a page by id, and the rows of the
// page templates (a translated label beside its control).
//
// Thread: the GUI thread.

#include <memory>
#include <string>

#include <QString>
#include <QWidget>

#include "Libraries/ResultMonitor/ResultDesigner.h"
#include "console/controls/SpinButtonCtrl.h"

class QGridLayout;

namespace ravelo {

class CBaseSettingsPage;
class CZTLDialog;

// The page of the entry; null for a page this build does not have.
std::unique_ptr<CBaseSettingsPage> CreatePropertyPage(EResultPage page);

template <typename T = QWidget>
T* PageItem(const QWidget& page, int id)
{
    return page.findChild<T*>(QString::number(id));
}

namespace pagelayout {
// Label (a language key; none for nullptr) in column 0, the control across the next columns.
void AddRow(CZTLDialog& d, QGridLayout* grid, int row, const char* labelKey, QWidget* control, int span = 1);
// A number edit with its up-down control on its right, in one cell.
QWidget* NumberField(CZTLDialog& d, int editId, int spinId);
}  // namespace pagelayout

}  // namespace ravelo
