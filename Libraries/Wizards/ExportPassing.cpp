/*
 * Writes the rows of a list to the chosen file, showing every defined column just for the write
 * when the operator's own columns are not wanted.
 */
#include "Libraries/Wizards/ExportPassing.h"

#include "Libraries/Wizards/ExportResult.h"
#include "console/controls/ZTLListCtrl.h"

namespace ravelo {

bool CExportPassing::Write()
{
    if (m_pList == nullptr)
        return false;
    if (!m_currentColumns) {
        // The operator's layout is stored under kTempColumns first, as hiding the columns would
        // lose it; it is loaded back below even when the write failed.
        m_pList->SaveColumnSettings(CExportResult::kTempColumns);
        m_pList->HideAllColumns();
        CObjectMap<unsigned long, CZTLHeaderColumn>::Position position;
        for (const CZTLHeaderColumn* column = m_pList->GetColumns().GetFirst(position); column != nullptr;
             column = m_pList->GetColumns().GetNext(position))
            m_pList->ShowColumn(column->m_nKey);
    }
    const bool written = WriteListAs(*m_pList, ExportWriterOf(m_path, false), m_path, std::string(),
                                     ExportHeadings(m_pComm, m_ownerId, "lgHeader_Passings_of"));
    if (!m_currentColumns) {
        m_pList->HideAllColumns();
        m_pList->LoadColumnSettings(CExportResult::kTempColumns);
    }
    return written;
}

}  // namespace ravelo
