#pragma once
// The list of the table's columns page: a report list that never shows a horizontal scroll bar,
// however wide its columns are.
//
// Thread: the GUI thread.

#include "console/controls/UTF8ListCtrl.h"

namespace ravelo {

class CListCtrlHiddenSB : public CUTF8ListCtrl {
public:
    explicit CListCtrlHiddenSB(QWidget* parent = nullptr) : CUTF8ListCtrl(parent)
    {
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
};

}  // namespace ravelo
