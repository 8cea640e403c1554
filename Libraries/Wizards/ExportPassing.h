#pragma once
// The passing export job: writes a passing list as it shows its rows to a CSV, text or HTML file,
// with the operator's columns or with every column the list defines. GUI thread only.

#include <cstdint>
#include <string>

namespace ravelo {

class CBaseModule;
class CRMComm;
class CZTLListCtrl;

class CExportPassing {
public:
    static constexpr uint32_t kRunBit = 0x40000000;
    static constexpr uint32_t kMergeBit = 0x20000000;

    CExportPassing(CZTLListCtrl* list, uint32_t ownerId) : m_pList(list), m_ownerId(ownerId) {}

    void SetComms(CBaseModule* module, CRMComm* comm)
    {
        m_pModule = module;
        m_pComm = comm;
    }
    // The writer is chosen by the file's final extension: ".csv", ".txt", else HTML. The list
    // shows the operator's columns again afterwards. False when the file cannot be written.
    bool Write();
    std::string GetPath() const { return m_path; }
    void SetPath(const std::string& path) { m_path = path; }
    void SetCurrentColumns(bool current) { m_currentColumns = current; }
    uint32_t GetOwnerId() const { return m_ownerId; }
    CRMComm* GetComm() const { return m_pComm; }

private:
    CBaseModule* m_pModule = nullptr;  // not owned
    CRMComm* m_pComm = nullptr;        // not owned
    CZTLListCtrl* m_pList;             // not owned
    std::string m_path;
    bool m_currentColumns = true;
    uint32_t m_ownerId;
};

}  // namespace ravelo
