#pragma once
// Creates a points scheme or changes one: its name, the points per position and what DNS, DNF,
// DQ and not classified rows receive. On OK the scheme file is written through the scheme list.
//
// Threads: the window thread only.

#include <string>

#include <QTimer>

#include "console/controls/ZTLDialog.h"

namespace ravelo {

class CRMComm;
class CPointsScheme;
class CPointsSchemeList;
class CPointsTableCtrl;

class CPointsEditDialog : public CZTLDialog {
public:
    static constexpr unsigned kTemplateId = 16118;
    static constexpr int kName = 16205;
    static constexpr int kDataGroup = 16211;
    static constexpr int kTable = 16209;
    static constexpr int kDnsMethod = 16200;
    static constexpr int kDnsPoints = 16201;
    static constexpr int kDnfMethod = 16198;
    static constexpr int kDnfPoints = 16199;
    static constexpr int kDqMethod = 16202;
    static constexpr int kDqPoints = 16203;
    static constexpr int kNotClassifiedMethod = 16206;
    static constexpr int kNotClassifiedPoints = 16207;
    static constexpr int kLabelLimit = 5;
    static constexpr int kEditTimer = 0xCAFE;

    explicit CPointsEditDialog(QWidget* parent = nullptr);

    void SetContext(CRMComm* comm, CPointsSchemeList* list);
    // None for a new scheme; after OK the scheme created or changed.
    void SetScheme(CPointsScheme* scheme) { m_pScheme = scheme; }
    CPointsScheme* GetScheme() const { return m_pScheme; }

    bool OnInitDialog() override;
    void OnOK() override;

    // The table's label edits end here: true takes the text.
    bool OnEndLabelEdit(int item, const QString* text);
    void OnDeleteRow();
    // A method list's choice shows or hides its fixed points.
    void OnMethodChanged(int methodId);

private:
    void LoadScheme();
    void AppendEmptyRow();
    CPointsTableCtrl* Table() const;

    CRMComm* m_pComm = nullptr;  // kept for the callers that pass it
    CPointsSchemeList* m_pList = nullptr;
    CPointsScheme* m_pScheme = nullptr;
    QTimer m_editTimer;
    bool m_methodsWired = false;  // the controls live as long as the dialog
};

}  // namespace ravelo
