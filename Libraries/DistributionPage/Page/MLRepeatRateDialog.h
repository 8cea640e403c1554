#pragma once
// The multiloop feed's ten repeat rates in seconds; the server's defaults are shown once they
// arrive and stored, like every rate, only on OK. GUI thread.

#include "Libraries/DistributionPage/DatafeedSubject.h"
#include "console/controls/ZTLDialog.h"

namespace ravelo {

class CDatafeedComm;
class CMultiloopComm;

class CMLRepeatRateDialog : public CZTLDialog, public CDatafeedObserver {
public:
    static constexpr unsigned kTemplateId = 18533;
    static constexpr int kResetToDefaults = 18564;
    static constexpr int kRateCount = 10;
    // The edit of each rate index.
    static constexpr int kEdits[kRateCount] = {18565, 18574, 18567, 18571, 18570, 18569, 18572, 18568, 18573, 18575};

    CMLRepeatRateDialog(CDatafeedComm* datafeed, CMultiloopComm* multiloop, QWidget* parent = nullptr);

    bool OnInitDialog() override;
    void OnOK() override;
    void OnResetToDefaults();
    void ShowRates();
    void ShowDefaultRates();
    void StoreRates();
    void OnRepeatRateDefaults() override { ShowDefaultRates(); }

private:
    CDatafeedComm* m_datafeed;
    CMultiloopComm* m_multiloop;
    bool m_connected = false;
};

void RegisterMLRepeatRateDialogTemplate();

}  // namespace ravelo
