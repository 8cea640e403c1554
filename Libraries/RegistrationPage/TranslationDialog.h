#pragma once
// The editor of one transponder translation (a club transponder's short number), new (id -1) or
// existing (its transponder). A save checks the store: a transponder held by another translation
// and a short number of another translation are refused with a warning; an edit leaves as one
// commit that deletes the old entry and adds the new one. "Next" saves and empties the fields for
// the next new translation. Made per use, modal. GUI thread only; the decoder-manager client's
// passings arrive there too.

#include <cstdint>

#include "console/controls/ZTLDialog.h"
#include "framework/views/DMCommObserver.h"

namespace ravelo {

class CBaseTxTranslation;
class CDMComm;
class CRMComm;

class CTranslationDialog : public CZTLDialog, public CDMCommObserver {
public:
    static constexpr unsigned kTemplateId = 11155;
    static constexpr int kTransponderId = 11341;
    static constexpr int kShortNumberId = 11340;
    static constexpr int kDecoderInputId = 11339;
    static constexpr int kNextId = 11338;
    static constexpr int kMaxTransponder = 8;
    static constexpr int kMaxShortNumber = 5;
    static constexpr uint32_t kNewTranslation = 0xFFFFFFFF;

    // Either client may be null.
    CTranslationDialog(CRMComm* rmComm, CDMComm* dmComm, uint32_t id, QWidget* parent = nullptr);
    ~CTranslationDialog() override;

    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnNext();
    // False, with nothing sent, when the fields are refused.
    bool Save();
    void OnPassings(CObjectVector<CBasePassing>* passings) override;

private:
    void LoadFields();
    void Warn(const char* key, uint32_t transponder);
    void StoreDecoderInput();

    CRMComm* m_pRMComm;
    CDMComm* m_pDMComm;
    uint32_t m_id;
    // The translation found at loading; its fields are copied, the store may drop it meanwhile.
    bool m_found = false;
};

}  // namespace ravelo
