/*
 * Supplies the pieces of a label's text, stored directly or looked up in a shared view, and reads
 * and writes both kinds as XML. CViewText is attached to at most one view: OpenView swaps it, and
 * OnViewDeleted forgets it when it goes away. GetText looks up the cell on every call, so view
 * updates need no handling.
 */
#include "Libraries/ResultMonitor/BaseText.h"

#include <cstdlib>

#include "framework/kernel/Parameters.h"
#include "framework/kernel/XmlDocument.h"
#include "framework/views/RMComm.h"
#include "framework/views/TTView.h"

namespace ravelo {

void CStaticText::Serialize(CXmlDocument& document, bool read)
{
    if (read) {
        m_text = document.GetAttributeText("text");
        return;
    }
    document.AddElementUtf8("static", "");
    document.SetAttributeText("text", m_text);
}

CViewText::CViewText(CRMComm* views, QObject* window, std::string view, std::string column, int32_t row, int32_t id)
    : CBaseText(window), m_pViews(views), m_view(std::move(view)), m_column(std::move(column)), m_nRow(row), m_nId(id)
{
    OpenView();
}

CViewText::~CViewText()
{
    if (m_pView != nullptr)
        DetachView(m_pView);
}

void CViewText::Serialize(CXmlDocument& document, bool read)
{
    // Reading only fills the fields; the view follows at the next SetId or OpenView.
    if (read) {
        m_view = document.GetAttributeText("name");
        m_column = document.GetAttributeText("column");
        // Text that is not a number becomes 0, the first row.
        m_nRow = std::atoi(document.GetAttributeText("row").c_str());
        return;
    }
    document.AddElementUtf8("view", "");
    document.SetAttributeText("name", m_view);
    document.SetAttributeText("column", m_column);
    document.SetAttributeInt("row", m_nRow);
}

void CViewText::SetId(int32_t id)
{
    m_nId = id;
    OpenView();
}

void CViewText::OpenView()
{
    if (m_pView != nullptr) {
        CTTView* old = m_pView;
        // Cleared before detaching, so an OnViewDeleted raised meanwhile finds no match.
        m_pView = nullptr;
        DetachView(old);
    }
    if (m_view.empty() || m_nId == -1 || m_pViews == nullptr)
        return;
    CParameters parameters;
    parameters.SetInt("UniqueID", m_nId);
    m_pView = m_pViews->GetView(m_view, false, parameters, 0);
    AttachView(m_pView);
}

std::string CViewText::GetText()
{
    if (m_pView == nullptr || m_nRow < 0)
        return std::string();
    const auto& rows = m_pView->GetOrderedRows();
    // Rows count from zero: with three rows, 2 is the last and 3 gives an empty text.
    if (m_nRow >= static_cast<int32_t>(rows.size()))
        return std::string();
    const CTTViewCell* cell = m_pView->GetCell(*rows[static_cast<size_t>(m_nRow)], m_column);
    return cell != nullptr ? cell->GetText() : std::string();
}

void CViewText::OnViewDeleted(CTTView& view)
{
    if (&view == m_pView)
        m_pView = nullptr;
}

}  // namespace ravelo
