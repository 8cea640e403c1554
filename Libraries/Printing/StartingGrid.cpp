/*
 * Paints a run's starting grid on a print template page and loads, stores and copies its settings.
 * Draw puts the competitors in a map by start position, walks the positions that belong to one
 * page and gives each to DrawBox, which paints through DrawText and Fill. Those two pass their
 * rectangles through DeviceRect, so the layout arithmetic stays in template units on screen and on
 * paper. ComputePerPage derives m_perPage from the row counts, the height and the row distance;
 * PageCount and Draw both split the positions by it. A run number of -1 means that no run is
 * chosen.
 */
#include "Libraries/Printing/StartingGrid.h"

#include <algorithm>
#include <cstdio>

#include <QFontMetrics>

#include "Libraries/Printing/MainWnd.h"
#include "Libraries/Printing/PrintDatablock.h"
#include "console/controls/DC.h"
#include "console/controls/FontConversion.h"
#include "framework/data/BaseCompetitor.h"
#include "framework/data/BaseRun.h"
#include "framework/kernel/Parameters.h"
#include "framework/kernel/TTBuffer.h"
#include "framework/views/RMComm.h"

namespace ravelo {

namespace {

// Parameter lookups are compared with this value, and a match counts as "not set".
constexpr int64_t kAbsent = 0x7FFFFFFFFFFFFFFF;
// Places count from 1, so the leading space fills index 0: place 1 gives A and place 6 gives F.
constexpr const char* kPlaceLetters = " ABCDEF";

// Takes a whole UTF-8 character, not a byte, so an initial such as "É" keeps both of its bytes.
// Empty text comes back empty.
std::string FirstCharacter(const std::string& text)
{
    if (text.empty())
        return text;
    size_t n = 1;
    // Bytes of the form 10xxxxxx continue the character begun at byte 0.
    while (n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        ++n;
    return text.substr(0, n);
}

// The text less its last character (whole UTF-8 sequences).
void DropLastCharacter(std::string& text)
{
    while (!text.empty()) {
        const auto last = static_cast<unsigned char>(text.back());
        text.pop_back();
        // Continuation bytes are popped until the lead byte or a plain ASCII byte has gone too;
        // stopping earlier would leave a broken sequence.
        if ((last & 0xC0) != 0x80)
            return;
    }
}

}  // namespace

CStartingGrid::CStartingGrid(CRMComm* rmComm, CMainWnd* window, uint32_t origin)
    : CDrawObject(rmComm, window, kStartingGrid, origin)
{
}

CBaseRun* CStartingGrid::Run() const
{
    return m_rmComm != nullptr && m_runId != -1 ? m_rmComm->GetRun(static_cast<uint32_t>(m_runId)) : nullptr;
}

void CStartingGrid::ComputePerPage()
{
    // Rows are counted in pairs of one odd and one even row, after 35 units are taken off the
    // height. With height 395, distance 30 and two boxes in each kind of row: 360 / 30 / 2 = 6
    // pairs, times 4 is 24 boxes.
    m_perPage = (m_oddRowCount + m_evenRowCount) * ((m_height - 35) / RowDistance() / 2);
}

bool CStartingGrid::Serialize(CTTBuffer& buffer, uint32_t version, bool storing)
{
    if (!CDrawObject::Serialize(buffer, version, storing))
        return false;
    if (storing) {
        // The reading half below must take the fields in exactly this order. The zeros hold places
        // that the reader skips, and the row counts and the letter setting are not stored at all.
        buffer.Write(uint32_t{0}).WriteShortString(m_text1).WriteShortString(m_additionalInfo).Write(m_poleLeft);
        buffer.Write(uint32_t{0}).Write(uint32_t{0}).Write(m_rowsPerPage).Write(m_reserved);
        buffer.Write(uint32_t{0}).Write(uint32_t{0}).Write(m_poleTop).Write(m_setBack).Write(m_newRowDistance);
        buffer.Write(m_perPage).Write(m_showRowNumbers).Write(m_compact).Write(m_runId);
        // Written as a pair count of zero, which the reader expects in records above version 15.
        if (version > 15)
            buffer.Write(uint32_t{0});
        return !buffer.IsWriteFailed();
    }
    uint32_t ignored = 0;
    buffer.Read(ignored).ReadShortString(m_text1).ReadShortString(m_additionalInfo).Read(m_poleLeft);
    buffer.Read(ignored).Read(ignored).Read(m_rowsPerPage).Read(m_reserved).Read(ignored).Read(ignored);
    buffer.Read(m_poleTop).Read(m_setBack).Read(m_newRowDistance).Read(m_perPage).Read(m_showRowNumbers);
    buffer.Read(m_compact).Read(m_runId);
    if (buffer.IsReadFailed())
        return false;
    // Older records end here. They keep the pole settings and m_perPage just read, and the row
    // counts stay as they were.
    if (version <= 15)
        return true;
    uint32_t pairs = 0;
    buffer.Read(pairs);
    // Each pair takes 8 bytes, so a count that the remaining bytes cannot hold is refused before
    // the loop starts.
    if (buffer.IsReadFailed() || pairs > buffer.GetRemaining() / 8)
        return false;
    for (uint32_t i = 0; i < pairs; ++i)
        buffer.Read(ignored).Read(ignored);
    if (buffer.IsReadFailed())
        return false;
    // The run number is copied into the parameters before OpenView resets m_runId. A stored -1
    // survives the casts to unsigned and back.
    OpenView(std::string(), CParameters("UniqueID", static_cast<uint32_t>(m_runId)));
    // The system's grid settings decide, whatever the record holds.
    const auto setting = [this](const char* key, int32_t absent) {
        // Without a connection each setting takes its default, the same as when the key is absent.
        const int64_t value = m_rmComm != nullptr ? m_rmComm->GetInt64Parameter(key) : kAbsent;
        return value == kAbsent ? absent : static_cast<int32_t>(value);
    };
    m_poleTop = setting("Ascending", 1);
    m_poleLeft = setting("PoleLeft", 1);
    m_evenRowCount = setting("EvenRows", 2);
    m_oddRowCount = setting("OddRows", 2);
    m_alphaNumeric = setting("AlphaNumeric", 0);
    // Replaces the stored m_perPage, because the row counts have just been set.
    ComputePerPage();
    return true;
}

int CStartingGrid::HighestStartPosition() const
{
    if (m_rmComm == nullptr || m_runId == -1)
        return 0;
    // Starting from 0 means that competitors without a positive start position do not count.
    int highest = 0;
    const auto run = static_cast<uint32_t>(m_runId);
    for (CBaseCompetitor* c = m_rmComm->GetFirstCompetitor(run); c != nullptr; c = m_rmComm->GetNextCompetitor(run))
        highest = std::max<int>(highest, c->m_startPosition);
    return highest;
}

int CStartingGrid::PageCount()
{
    const int highest = HighestStartPosition();
    if (m_perPage <= 0 || highest < 2)
        return 0;
    // Rounds up: with 24 boxes to a page and a highest position of 25, (25 + 23) / 24 gives 2
    // pages. The highest position is used rather than the number of competitors because empty
    // positions take up boxes too.
    return (highest + m_perPage - 1) / m_perPage;
}

QRect CStartingGrid::DeviceRect(CDC* dc, const QRect& rect) const
{
    // The conversion applies only while printing; on screen the template rectangle is used
    // unchanged.
    return IsPrinting(dc) && m_window != nullptr ? m_window->ToPrinterRect(rect) : rect;
}

void CStartingGrid::Fill(CDC* dc, const QRect& rect, COLORREF colour)
{
    dc->FillSolidRect(DeviceRect(dc, rect), colour);
}

void CStartingGrid::DrawText(CDC* dc, const QRect& box, const std::string& text, int height, bool bold, uint8_t align,
                             bool baseFace)
{
    if (m_window == nullptr || text.empty())
        return;
    // The base face follows SetBaseFont; fixed captions ask for Arial instead. Heights arrive
    // negative, as LOGFONT gives character heights, and are negated again for the layout.
    const LOGFONTW font = baseFace ? MakeFont(m_faceName, height, bold ? FW_BOLD : FW_NORMAL, m_charSet)
                                   : MakeFont(u"Arial", height, bold ? FW_BOLD : FW_NORMAL);
    // The window's layout is shared, so alignment, font and text are set on every call. Wrapping
    // and vertical alignment are set once, at the start of Draw.
    CTLTextLayout& layout = m_window->GetTextLayout();
    layout.SetHorzAlign(align);
    layout.SetFont(font, -height);
    layout.SetText(text.c_str());
    layout.Draw(dc, DeviceRect(dc, box), 1.0);
}

int CStartingGrid::TextWidth(CDC* dc, const std::string& text, int height, bool bold) const
{
    // Has to build the same font as DrawText does for the base face, otherwise names would be
    // fitted to one font and drawn in another.
    const LOGFONTW font = MakeFont(m_faceName, height, bold ? FW_BOLD : FW_NORMAL, m_charSet);
    return QFontMetrics(FontFromLogFont(font)).horizontalAdvance(QString::fromUtf8(text.c_str()));
}

// Tries ever shorter forms: "7 Anna Berg", then "7 A. Berg", then "7 A. B.". The width function is
// passed in, so the choice does not depend on a device.
std::string CStartingGrid::NameLine(const CBaseCompetitor& competitor,
                                    const std::function<int(const std::string&)>& width, int room)
{
    const std::string& number = competitor.m_number;
    std::string line = number + " " + competitor.m_firstName + " " + competitor.m_lastName;
    if (width(line) <= room)
        return line;
    line = number + " " + FirstCharacter(competitor.m_firstName) + ". " + competitor.m_lastName;
    if (width(line) <= room)
        return line;
    // The shortest form is returned without being measured.
    return number + " " + FirstCharacter(competitor.m_firstName) + ". " + FirstCharacter(competitor.m_lastName) + ".";
}

std::string CStartingGrid::FitText(const std::string& text, const std::function<int(const std::string&)>& width,
                                   int room)
{
    if (width(text) <= room)
        return text;
    std::string cut = text;
    // Removing whole characters keeps the rest valid UTF-8. If not even one character fits, the
    // loop ends on empty text and the result is just "...".
    while (!cut.empty() && width(cut) > room)
        DropLastCharacter(cut);
    return cut + "...";
}

void CStartingGrid::DrawBox(CDC* dc, const SBox& box, const CBaseRun* run)
{
    const int l = box.rect.x();
    const int t = box.rect.y();
    const int r = RectRight(box.rect);
    const int b = RectBottom(box.rect);
    // Rounded down to an even number to match the row pairs of ComputePerPage: height 425 at
    // distance 30 gives 13 rows, kept as 12. Draw numbers the rows of later pages with it.
    m_rowsPerPage = (m_height - 35) / RowDistance() / 2 * 2;
    const std::string label =
        m_alphaNumeric != 0 && box.place < 7 ? std::string(1, kPlaceLetters[box.place]) : std::to_string(box.position);
    dc->SetTextColor(RGB(0, 0, 0));
    DrawText(dc, box.rect, label, -15, true, CTLTextLayout::kCentre);
    // An empty position still shows its label but gets no bracket or name.
    if (box.competitor == nullptr)
        return;
    const COLORREF black = RGB(0, 0, 0);
    const COLORREF white = RGB(255, 255, 255);
    // With the pole at the bottom the bracket is a U, open at the top. Each side is a black strip
    // 3 units thick.
    if (m_poleTop == 0) {
        Fill(dc, MakeRect(l + 20, b - 117, l + 23, b - 87), black);
        Fill(dc, MakeRect(r - 23, b - 117, r - 20, b - 87), black);
        Fill(dc, MakeRect(l + 20, b - 87, r - 20, b - 84), black);
        // The white lines, 1 unit thick, run down the middle of the black strips, so they have to
        // be painted after them.
        Fill(dc, MakeRect(l + 21, b - 117, l + 22, b - 86), white);
        Fill(dc, MakeRect(r - 22, b - 117, r - 21, b - 86), white);
        Fill(dc, MakeRect(l + 21, b - 86, r - 21, b - 85), white);
    }
    // The name goes below the label when the pole is at the top and above it otherwise. Compact
    // mode moves it further up there, as its number is drawn at height 28 instead of 10.
    const int nameTop = m_poleTop != 0 ? t + 18 : m_compact != 0 ? t - 32 : t - 18;
    const QRect nameBox = MakeRect(l, nameTop, r, b);
    if (m_compact != 0) {
        DrawText(dc, nameBox, box.competitor->m_number, -28, true, CTLTextLayout::kCentre);
    } else {
        // Measured with the height and weight of the drawing call below, against the box width
        // less 60 units.
        const auto width = [&](const std::string& text) { return TextWidth(dc, text, -10, true); };
        DrawText(dc, nameBox, NameLine(*box.competitor, width, r - l - 60), -10, true, CTLTextLayout::kCentre);
    }
    if (m_poleTop != 0) {
        // With the pole at the top the bracket is turned over: the cross strip lies above the name
        // and the sides run down to the bottom of the box.
        Fill(dc, MakeRect(l + 20, nameTop - 3, l + 23, b - 2), black);
        Fill(dc, MakeRect(r - 20, nameTop - 3, r - 17, b - 2), black);
        Fill(dc, MakeRect(l + 20, nameTop - 3, r - 20, nameTop), black);
        Fill(dc, MakeRect(l + 21, nameTop - 2, l + 22, b - 2), white);
        Fill(dc, MakeRect(r - 19, nameTop - 2, r - 18, b - 2), white);
        Fill(dc, MakeRect(l + 21, nameTop - 2, r - 19, nameTop - 1), white);
    }
    if (m_compact != 0)
        return;
    // Further lines stack away from the label: the comment 10 units and the chosen field 19 units
    // past the name, downwards for a top pole and upwards for a bottom one.
    const int direction = m_poleTop != 0 ? 1 : -1;
    DrawText(dc, MakeRect(l, nameTop + 10 * direction, r, b), box.competitor->m_gridComment, -10, false,
             CTLTextLayout::kCentre);
    // The run chooses the last line: unset or -1 prints nothing, kClassData prints the class, and
    // other values are passed on as the number of an additional field.
    const int64_t data = run != nullptr ? run->GetParameterInt64("StartingGridData") : kAbsent;
    if (data == kAbsent || data == -1)
        return;
    const std::string text =
        data == kClassData ? box.competitor->m_class : box.competitor->GetAdditionalField(static_cast<int>(data));
    const auto width = [&](const std::string& t) { return TextWidth(dc, t, -10, false); };
    DrawText(dc, MakeRect(l, nameTop + 19 * direction, r, b), FitText(text, width, r - l - 60), -10, false,
             CTLTextLayout::kCentre);
}

void CStartingGrid::Draw(CDC* dc, bool dragging, int page)
{
    if (dc == nullptr || dc->GetPainter() == nullptr)
        return;
    if (m_window != nullptr) {
        CTLTextLayout& layout = m_window->GetTextLayout();
        layout.SetLayoutFlags(CTLTextLayout::kWrapped);
        layout.SetVertAlign(CTLTextLayout::kTop);
        layout.SetHorzAlign(CTLTextLayout::kCentre);
    }
    const int p = std::max(page, 1);
    // The wider kind of row sets the box width, and the floor of 1 prevents a division by zero. A
    // width of 450 with two columns gives boxes of 200, leaving 50 units at the pole side for row
    // numbers.
    const int columns = std::max({m_oddRowCount, m_evenRowCount, 1});
    const int cw = (m_width - 50) / columns;
    const bool top = m_poleTop != 0;
    const bool left = m_poleLeft != 0;
    const COLORREF oldColour = dc->SetTextColor(RGB(0, 0, 0));
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    Fill(dc, GetRect(), RGB(255, 255, 255));
    CBaseRun* run = Run();
    int h = 0;
    std::string text;
    // The header belongs to page 1 only, and the literal text "(NULL)" counts as no header.
    // Drawing it sets h, which moves the pole title and all rows to make room.
    if (p == 1 && run != nullptr && run->GetParameter("StartingGridHeader", text) && !text.empty() &&
        text != "(NULL)") {
        const QRect area = top ? MakeRect(m_x, m_y + 20, m_x + m_width, m_y + 40)
                               : MakeRect(m_x, m_y + m_height - 35, m_x + m_width, m_y + m_height - 15);
        DrawText(dc, area, text, -15, false, CTLTextLayout::kCentre);
        h = 1;
    }
    // The chequered band.
    const int bandTop = top ? m_y : m_y + m_height - 16;
    // Each step paints two black squares of 8 units corner to corner; the white background
    // supplies the other two.
    for (int cx = m_x; cx < m_x + m_width - 16; cx += 16) {
        Fill(dc, QRect(cx, bandTop, 8, 8), RGB(0, 0, 0));
        Fill(dc, QRect(cx + 8, bandTop + 8, 8, 8), RGB(0, 0, 0));
    }
    dc->FrameRect(DeviceRect(dc, QRect(m_x, bandTop, m_width, 16)), RGB(0, 0, 0));

    const int firstColumn = left ? m_x + 50 : m_x + m_width - cw - 50;
    // Columns run away from the pole side, so a pole on the right makes the step negative.
    const int step = left ? cw : -cw;
    const int titleTop = top ? (h == 1 ? m_y + 40 : m_y + 17) : (h == 1 ? m_y + m_height - 45 : m_y + m_height - 35);
    if (p == 1)
        DrawText(dc, MakeRect(firstColumn, titleTop, firstColumn + cw, titleTop + 20), "POLE POSITION", -8, true,
                 CTLTextLayout::kCentre, false);

    if (run != nullptr) {
        std::map<int, const CBaseCompetitor*> byPosition;
        const auto runId = static_cast<uint32_t>(m_runId);
        for (CBaseCompetitor* c = m_rmComm->GetFirstCompetitor(runId); c != nullptr;
             c = m_rmComm->GetNextCompetitor(runId))
            if (c->m_startPosition != 0)
                byPosition.emplace(c->m_startPosition, c);
        const int highest = byPosition.empty() ? 0 : byPosition.rbegin()->first;
        const int rowStep = top ? RowDistance() : -RowDistance();
        int rowBase = titleTop + 5;
        int lastBase = rowBase;
        int rowIndex = 0;
        // A page holds whole pairs of rows, so each page can begin with an odd row, whatever its
        // number.
        int own = m_oddRowCount;
        int other = m_evenRowCount;
        // A row of fewer boxes than the other kind is centred against it.
        const auto rowStart = [&] {
            // With one box against two and a box width of 200 the shift is (1.5 - 1) * 200 = 100,
            // half a box. The wider row is not shifted.
            const int shift = own < other ? static_cast<int>(((other + own) / 2.0 - own) * cw) : 0;
            return firstColumn + (left ? shift : -shift);
        };
        int colX = rowStart();
        int yb = rowBase;
        int place = 1;
        int drawn = 0;
        // With 24 boxes to a page, page 2 starts at position 25. Positions nobody holds are still
        // drawn, so later boxes keep their places.
        for (int k = (p - 1) * m_perPage + 1; k <= highest && drawn < m_perPage; ++k, ++drawn) {
            const auto found = byPosition.find(k);
            if (m_showRowNumbers != 0 && place == 1) {
                const int numberTop = top ? yb + 10 : yb - 45;
                const QRect area = left ? QRect(m_x + 2, numberTop, 100, 30)
                                        : MakeRect(m_x + m_width - 80, numberTop, m_x + m_width, numberTop + 30);
                char number[16];
                // Numbering continues across pages: with 12 rows to a page, page 2 starts at 13.
                std::snprintf(number, sizeof number, " %d", (p - 1) * m_rowsPerPage + rowIndex + 1);
                DrawText(dc, area.intersected(m_bounds), number, -28, true,
                         left ? CTLTextLayout::kLeft : CTLTextLayout::kRight);
            }
            const int boxTop = top ? yb + 10 : yb - 25;
            DrawBox(dc,
                    {MakeRect(colX, boxTop, colX + cw, yb + 60), k, place,
                     found != byPosition.end() ? found->second : nullptr},
                    run);
            // rowBase moves on as soon as a row is full, so the base of the last row drawn is kept
            // for the footer.
            lastBase = rowBase;
            colX += step;
            // Each further box of a row sits m_setBack units farther from the pole, which gives
            // the stagger. The next row starts again from its own base.
            yb += top ? m_setBack : -m_setBack;
            if (++place > own) {
                place = 1;
                ++rowIndex;
                rowBase += rowStep;
                // Odd and even rows alternate; the swap must come before rowStart, which compares
                // the two counts.
                std::swap(own, other);
                colX = rowStart();
                yb = rowBase;
            }
        }
        if (p == PageCount() && run->GetParameter("StartingGridFooter", text) && !text.empty() && text != "(NULL)") {
            const int footerTop = top ? lastBase + 60 : lastBase - 80;
            DrawText(dc, MakeRect(m_x, footerTop, m_x + m_width, footerTop + 20), text, -15, false,
                     CTLTextLayout::kCentre);
        }
    }
    dc->SetBkMode(oldMode);
    dc->SetTextColor(oldColour);
    CDrawObject::Draw(dc, dragging, page);
}

void CStartingGrid::ResizeByHandle(QPoint point, CDC* dc, int handle)
{
    CDrawObject::ResizeByHandle(point, dc, handle);
    UpdateBounds();
    // The new height changes how many rows fit.
    ComputePerPage();
}

void CStartingGrid::ExecuteCommand(int commandId)
{
    if (commandId != kDeleteCommand)
        return;
    // The controls are hidden first, because RemoveFromDesigner hands this object to the window
    // for deletion.
    HideControls();
    RemoveFromDesigner();
}

void CStartingGrid::CreateControls()
{
    // An active run replaces the present choice; without one m_runId stays as it is.
    if (m_rmComm != nullptr)
        if (CBaseRun* active = m_rmComm->GetActiveRun())
            m_runId = static_cast<int32_t>(active->GetId());
    AddButton(kDeleteBitmap, kDeletePressedBitmap, kDeleteCommand, "Delete StartingGrid");
}

void CStartingGrid::RemoveFromDesigner()
{
    if (m_rmComm == nullptr)
        return;
    CloseView();
    // Kept as the last step, so that no member is used after the deletion request.
    if (m_window != nullptr)
        m_window->DeleteObject(this);
}

std::unique_ptr<CDrawObject> CStartingGrid::Clone() const
{
    auto clone = std::make_unique<CStartingGrid>(m_rmComm, m_window, kTemplateOrigin);
    CopyBaseTo(*clone);
    clone->m_text1 = m_text1;
    clone->m_additionalInfo = m_additionalInfo;
    clone->m_poleLeft = m_poleLeft;
    clone->m_rowsPerPage = m_rowsPerPage;
    clone->m_reserved = m_reserved;
    clone->m_poleTop = m_poleTop;
    clone->m_setBack = m_setBack;
    clone->m_newRowDistance = m_newRowDistance;
    clone->m_perPage = m_perPage;
    clone->m_showRowNumbers = m_showRowNumbers;
    clone->m_compact = m_compact;
    clone->m_evenRowCount = m_evenRowCount;
    clone->m_oddRowCount = m_oddRowCount;
    clone->m_alphaNumeric = m_alphaNumeric;
    clone->m_faceName = m_faceName;
    clone->m_charSet = m_charSet;
    clone->UpdateBounds();
    clone->m_runId = m_runId;
    // Runs after m_runId is copied, so an active run takes precedence over the run of the copied
    // grid.
    clone->CreateControls();
    return clone;
}

void CStartingGrid::SetBaseFont(const LOGFONTW& font)
{
    // Only the face and character set are taken; sizes and weights are fixed by the drawing calls.
    m_faceName = font.lfFaceName;
    m_charSet = font.lfCharSet;
}

void CStartingGrid::OpenView(const std::string& viewName, const CParameters& parameters)
{
    // Closing first means that parameters without a "UniqueID" leave the grid with no run.
    CloseView();
    uint32_t id = 0;
    if (parameters.GetUInt("UniqueID", id))
        m_runId = static_cast<int32_t>(id);
}

QPoint CStartingGrid::GetButtonPosition(int commandId)
{
    if (commandId != kDeleteCommand)
        return {0, 0};
    // The button sits 17 units in from the right edge, just below the top. On a grid narrower than
    // 18 units it stays at m_x + 1 instead of moving out to the left.
    return {std::max(m_x + m_width - 17, m_x + 1), std::min(m_y + m_height - 17, m_y + 1)};
}

}  // namespace ravelo
