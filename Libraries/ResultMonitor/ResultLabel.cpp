/*
 * Joins a list of text pieces into one string and paints it inside an optional border. A piece is
 * either fixed text or a cell of a result view, and the control passes run and merge changes on to
 * its pieces. The tick compares the joined text with the last one seen and repaints only on a
 * difference, while drawing joins the pieces afresh. Loading rebuilds the pieces from the child
 * elements and hands them the ids the control already has.
 */
#include "Libraries/ResultMonitor/ResultLabel.h"

#include <cstdlib>

#include "Libraries/ResultMonitor/ResultTexts.h"
#include "Libraries/ResultMonitor/ResultTheme.h"
#include "framework/kernel/TextConversion.h"
#include "framework/kernel/XmlDocument.h"

namespace ravelo {

CResultLabel::CResultLabel(CResultTheme* theme, CRMComm* comm, QObject* window)
    : CResultControl(window, theme, comm, kLabelIcon),
      m_font(ThemeDefault(theme, "font")),
      m_color(ThemeDefault(theme, "fontcolor"))
{
}

CResultLabel::~CResultLabel() = default;

void CResultLabel::AddPropertyPages(std::vector<EResultPage>& pages)
{
    pages.push_back(EResultPage::kLabelText);
    pages.push_back(EResultPage::kLabelStyle);
}

void CResultLabel::AddSimplePropertyPages(std::vector<EResultPage>& pages)
{
    pages.push_back(EResultPage::kSimpleLabelText);
}

void CResultLabel::AddText(uint8_t kind, const std::string& text, const std::string& column, int32_t row)
{
    if (kind == kFixedText) {
        m_texts.push_back(std::make_unique<CStaticText>(m_pParent, text));
    } else if (kind == kViewText) {
        // The merge wins over the run, and -1 means not set: merge 7 with run 3 gives 7, merge -1
        // with run 3 gives 3.
        const int32_t id = GetMergeId() != -1 ? GetMergeId() : GetRunId();
        m_texts.push_back(std::make_unique<CViewText>(m_pComm, m_pParent, text, column, row, id));
    }
}

std::string CResultLabel::GetText()
{
    // Pieces are joined without a separator, so spaces between them must be part of the fixed
    // texts.
    std::string text;
    for (const auto& piece : m_texts)
        text += piece->GetText();
    return text;
}

void CResultLabel::OnTick()
{
    std::string text = GetText();
    // Hiding clears the remembered text, so the first tick after the pane is shown again repaints
    // unless the text is empty.
    if (text == m_lastText)
        return;
    m_lastText = std::move(text);
    Invalidate();
}

void CResultLabel::OnRunIdChanged(int32_t id)
{
    for (const auto& piece : m_texts)
        piece->SetRunId(id);
}

void CResultLabel::OnMergeIdChanged(int32_t id)
{
    for (const auto& piece : m_texts)
        piece->SetMergeId(id);
}

void CResultLabel::Draw(CDC* dc, const QRect& rect)
{
    // This tests for pieces, not for text: a label whose pieces all yield empty strings still
    // draws its border and background.
    if (m_texts.empty()) {
        DrawPlaceholder(rect, dc);
        return;
    }
    QRect area = rect;
    // The area shrinks in two steps, so the fill stays inside the border and the margin shows the
    // background colour. With a width of 100, a border of 2 and a margin of 3, the fill is 96 wide
    // and the text area 90.
    if (m_nBorderWidth != 0) {
        m_pTheme->DrawBorder(dc, area, m_borderColor, m_nBorderWidth);
        area.adjust(m_nBorderWidth, m_nBorderWidth, -m_nBorderWidth, -m_nBorderWidth);
    }
    m_pTheme->FillBackground(dc, area, m_bgColor);
    area.adjust(m_nBorderMargin, m_nBorderMargin, -m_nBorderMargin, -m_nBorderMargin);
    m_pTheme->DrawText(dc, area, m_font, m_color, "", m_nAlignment, GetText());
}

void CResultLabel::Serialize(CXmlDocument& document, bool load)
{
    // The attributes belong to the label's own element, so they are handled before EnterElement
    // moves on to the pieces.
    CResultControl::Serialize(document, load);
    if (!load) {
        document.SetAttributeText("font", m_font);
        document.SetAttributeText("bg_color", m_bgColor);
        document.SetAttributeText("color", m_color);
        document.SetAttributeText("border_color", m_borderColor);
        document.SetAttributeInt("border_width", m_nBorderWidth);
        document.SetAttributeInt("border_margin", m_nBorderMargin);
        document.SetAttributeText("alignment", AlignmentToText(m_nAlignment));
        document.EnterElement();
        for (const auto& piece : m_texts)
            piece->Serialize(document, false);
        document.LeaveElement();
        return;
    }
    m_font = document.GetAttributeText("font");
    m_bgColor = document.GetAttributeText("bg_color");
    m_color = document.GetAttributeText("color");
    m_borderColor = document.GetAttributeText("border_color");
    m_nBorderWidth = std::atoi(document.GetAttributeText("border_width").c_str());
    m_nBorderMargin = std::atoi(document.GetAttributeText("border_margin").c_str());
    TextToAlignment(document.GetAttributeText("alignment"), m_nAlignment);
    document.EnterElement();
    m_texts.clear();
    while (document.FindElement(nullptr)) {
        std::string name = WideStringToUtf8(document.GetNodeName());
        MakeLower(name);
        std::unique_ptr<CBaseText> piece;
        // The name is in lower case by now, so "View" matches too; an element of any other name
        // loads as fixed text.
        if (name == "view")
            piece = std::make_unique<CViewText>(m_pComm, m_pParent, "", "", 0, -1);
        else
            piece = std::make_unique<CStaticText>(m_pParent, "");
        piece->Serialize(document, true);
        // The piece was made without an id, so it takes the control's ids once its own settings
        // are loaded. An unset id is not passed on, and the merge comes after the run.
        if (GetRunId() != -1)
            piece->SetRunId(GetRunId());
        if (GetMergeId() != -1)
            piece->SetMergeId(GetMergeId());
        m_texts.push_back(std::move(piece));
    }
    document.LeaveElement();
}

}  // namespace ravelo
