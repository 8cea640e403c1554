#pragma once
// The drivers of one team competitor in driver-ID mode: six rows of a transponder and a driver
// name. The competitor editor owns the one instance, fills the rows before it shows the dialog
// and reads them back when it saves. Whatever the rows show when the window closes is stored,
// by Close, Escape or the close box alike. GUI thread only.

#include <cstdint>
#include <map>
#include <string>

#include "console/controls/ZTLDialog.h"

namespace ravelo {

class CBaseTxTranslation;
class CRMComm;

class CDriverIDDialog : public CZTLDialog {
public:
    static constexpr unsigned kTemplateId = 11135;
    static constexpr int kRows = 6;
    static constexpr int kTitleId = 11077;
    static constexpr int kInstructionId = 11076;
    static constexpr int kPictureId = 11034;
    // Per row: transponder edit, transponder label, driver label, driver name edit.
    static constexpr int kTransponderIds[kRows] = {11094, 11084, 11086, 11088, 11090, 11092};
    static constexpr int kTransponderLabelIds[kRows] = {11095, 11085, 11087, 11089, 11091, 11093};
    static constexpr int kDriverLabelIds[kRows] = {11075, 11069, 11070, 11071, 11072, 11073};
    static constexpr int kDriverNameIds[kRows] = {11083, 11078, 11079, 11080, 11081, 11082};

    explicit CDriverIDDialog(QWidget* parent = nullptr);
    ~CDriverIDDialog() override;

    void SetComm(CRMComm* comm) { m_pRMComm = comm; }
    // Rows 0-5.
    void SetDriverTransponder(int row, uint32_t number) { m_transponders[row] = number; }
    void SetDriverName(int row, const std::string& text) { m_names[row] = text; }
    // 0 or empty when the row holds none; a row above 6 leaves the value as it was.
    void GetDriverTransponder(int row, uint32_t& number) const;
    void GetDriverName(int row, std::string& text) const;
    uint32_t GetDriverTransponder(int row) const;
    std::string GetDriverName(int row) const;

    bool OnInitDialog() override;
    // Reads the six rows back: a translation's short text as its number, empty as 0.
    virtual void StoreRows();

protected:
    void done(int result) override;

private:
    CRMComm* m_pRMComm = nullptr;
    std::map<int, uint32_t> m_transponders;
    std::map<int, std::string> m_names;
};

// The translation whose short text is the text as typed, or else its upper-cased form: the
// competitor editor shows and reads a row by this one match, so what it shows translated it saves.
const CBaseTxTranslation* FindTypedTranslation(CRMComm* comm, const std::string& text);
// A transponder as typed: a translation's short text (FindTypedTranslation), a letter code or a
// number; empty is 0.
uint32_t ReadTypedTransponder(CRMComm* comm, std::string text);

}  // namespace ravelo
