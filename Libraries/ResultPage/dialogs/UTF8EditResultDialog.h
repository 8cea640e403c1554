#pragma once
// Edits one competitor record of a championship round, or adds one: number, names, class and, for
// each of the round's first six results, the points and position of the record's row. Next and
// Previous save the shown record and walk the round; the round changes in memory only.
//
// Threads: the window thread only.

#include "console/controls/ZTLDialog.h"

namespace ravelo {

class CRMComm;

namespace Championship {
class CCompetitor;
class CRound;
}  // namespace Championship

class CUTF8EditResultDialog : public CZTLDialog {
public:
    static constexpr unsigned kTemplateId = 10102;
    static constexpr int kPicture = 10047;
    static constexpr int kTitle = 10061;
    static constexpr int kNumber = 10064;
    static constexpr int kClass = 10058;
    static constexpr int kFirstName = 10060;
    static constexpr int kLastName = 10062;
    static constexpr int kPrevious = 10085;
    static constexpr int kNext = 10063;
    static constexpr int kLines = 6;
    // Per result line, 1 to 6 at index 0 to 5.
    static constexpr int kLineName[kLines] = {10066, 10068, 10070, 10072, 10074, 10076};
    static constexpr int kLinePoints[kLines] = {10065, 10067, 10069, 10071, 10073, 10075};
    static constexpr int kLinePosition[kLines] = {10078, 10079, 10080, 10081, 10082, 10083};

    explicit CUTF8EditResultDialog(QWidget* parent = nullptr);

    // Used only to list the known classes.
    void SetComm(CRMComm* comm) { m_pComm = comm; }
    // None to add a record.
    void SetRound(Championship::CRound* round, Championship::CCompetitor* record);
    Championship::CCompetitor* GetCompetitor() const { return m_pRecord; }

    bool OnInitDialog() override;
    void OnOK() override;
    void OnNext();
    void OnPrevious();

private:
    void FillClasses();
    void ShowCompetitor();
    void SaveCompetitor();
    void MoveTo(Championship::CCompetitor* record);

    CRMComm* m_pComm = nullptr;
    Championship::CRound* m_pRound = nullptr;
    Championship::CCompetitor* m_pRecord = nullptr;
};

}  // namespace ravelo
