// CXmlDocument: the element table, the scanner, the parser and reading files.

#include "framework/kernel/XmlDocument.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "framework/kernel/FileHelpers.h"
#include "framework/kernel/TextConversion.h"
#include "framework/kernel/XmlDocumentScanner.h"

namespace ravelo {

namespace xmldoc {

namespace {

// Parse turns away texts of 0xFFFFFFF0 units or more, so no offset it scans can be mistaken for
// this value.
constexpr uint32_t kNone = 0xFFFFFFFFu;

uint32_t Find(const char16_t* t, uint32_t n, uint32_t from, std::u16string_view what)
{
    // The test of from comes first because n - from is unsigned and would wrap to a huge count if
    // from lay behind the end.
    if (from > n || n - from < what.size())
        return kNone;
    // Reading what[0] needs a search text that is not empty. Comparing this one unit first spares
    // the full comparison at most places.
    const char16_t first = what[0];
    for (uint32_t i = from; i + what.size() <= n; ++i) {
        if (t[i] == first && std::u16string_view(t + i, what.size()) == what)
            return i;
    }
    return kNone;
}

// Behind the next '>' outside quotes; kNone when there is none. With
// stopAtTag a '<', quoted or not, ends the search first, at the '<'.
uint32_t QuotedEnd(const char16_t* t, uint32_t n, uint32_t from, bool stopAtTag = false)
{
    char16_t quote = 0;
    for (uint32_t i = from; i < n; ++i) {
        char16_t c = t[i];
        if (stopAtTag && c == u'<')
            return i;
        // Inside a quoted value only the same quote character closes it, so in "it's>" neither the
        // apostrophe nor the '>' counts.
        if (quote != 0) {
            if (c == quote)
                quote = 0;
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'>') {
            return i + 1;
        }
    }
    return kNone;
}

// Where an ill-formed node ends: behind the next '>' outside quotes, or before the next '<'.
uint32_t IllFormedEnd(const char16_t* t, uint32_t n, uint32_t from)
{
    // The search starts behind the faulty '<', so the result is greater than the node's start and
    // the scan moves on. In "<<a>" the first '<' becomes an ill-formed node of one unit, and the
    // next scan still finds <a>.
    const uint32_t end = QuotedEnd(t, n, from, true);
    return end == kNone ? n : end;
}

Node Unterminated(Node node, int kind, uint32_t n)
{
    // openKind keeps what the node would have been, for FaultMessage, because type now only says
    // ill-formed. Setting the end to n makes the next ScanNode call report the end of the text.
    node.type = CXmlDocument::kNodeIllFormed;
    node.fault = Fault::Unterminated;
    node.openKind = kind;
    node.end = n;
    return node;
}

Node IllFormed(Node node, Fault fault, uint32_t end)
{
    node.type = CXmlDocument::kNodeIllFormed;
    node.fault = fault;
    node.end = end;
    return node;
}

// Everything above the backtick passes: a to z, but also '{', '|', '}', '~' and all units beyond
// ASCII. Digits, '-' and '.' cannot begin a name.
bool IsStartTagChar(char16_t c) { return (c >= u'A' && c <= u'Z') || c == u':' || c == u'_' || c > u'`'; }

bool EndsName(char16_t c) { return IsBlank(c) || c == u'/' || c == u'>'; }

// The name runs from behind "</" to a blank, '/' or '>'. Whatever stands between the name and the
// next '>' is skipped, and quotes have no meaning here.
Node ScanEndTag(const char16_t* t, uint32_t n, Node node)
{
    uint32_t p = node.start;
    uint32_t i = p + 2;
    node.nameStart = i;
    while (i < n && !EndsName(t[i]))
        ++i;
    node.nameEnd = i;
    while (i < n && t[i] != u'>')
        ++i;
    if (i >= n)
        return Unterminated(node, CXmlDocument::kNodeEndTag, n);
    node.end = i + 1;
    // The parser packs this length into the ten bits above bit 21 of tagLengths, so 1023 units is
    // the longest end tag it can store.
    if (node.end - p > 0x3FF)
        return IllFormed(node, Fault::EndTagLength, node.end);
    node.type = CXmlDocument::kNodeEndTag;
    return node;
}

// Quotes count only behind a '=', with blanks allowed between them. In <a t="x>y"> the first '>'
// lies within the value and the tag ends at the second one, while a stray quote elsewhere in the
// tag hides nothing.
Node ScanStartTag(const char16_t* t, uint32_t n, Node node)
{
    uint32_t p = node.start;
    uint32_t i = p + 1;
    node.nameStart = i;
    while (i < n && !EndsName(t[i]))
        ++i;
    node.nameEnd = i;
    // The tag ends at the first '>' outside a quoted attribute value.
    while (i < n) {
        char16_t c = t[i];
        if (c == u'>')
            break;
        if (c == u'=') {
            uint32_t j = i + 1;
            while (j < n && IsBlank(t[j]))
                ++j;
            if (j < n && (t[j] == u'"' || t[j] == u'\'')) {
                char16_t quote = t[j];
                uint32_t k = j + 1;
                while (k < n && t[k] != quote)
                    ++k;
                if (k >= n)
                    return Unterminated(node, CXmlDocument::kNodeElement, n);
                // Continuing behind the closing quote keeps a '>' or '=' inside the value from
                // being looked at.
                i = k + 1;
            } else {
                // An unquoted value is not skipped as a whole; the loop goes on at its first unit,
                // so a '>' in it ends the tag.
                i = j;
            }
            continue;
        }
        ++i;
    }
    if (i >= n)
        return Unterminated(node, CXmlDocument::kNodeElement, n);
    node.end = i + 1;
    // The start tag length has the low 22 bits of tagLengths, which makes 0x3FFFFF units the
    // limit. A longer tag is given up as ill-formed, but its end is known, so scanning continues
    // behind it.
    if (node.end - p > 0x3FFFFF)
        return IllFormed(node, Fault::StartTagLength, node.end);
    // A '/' before the '>' closes the element only directly behind the name, a blank or a quote.
    // <a/>, <a /> and <a t="x"/> are self-closing, whereas in <a href=x/> the slash belongs to the
    // unquoted value and the element stays open.
    if (i >= 2 && t[i - 1] == u'/' && i - 1 > p) {
        uint32_t slash = i - 1;
        char16_t before = t[slash - 1];
        node.selfClosing = slash == node.nameEnd || IsBlank(before) || before == u'"' || before == u'\'';
    }
    node.type = CXmlDocument::kNodeElement;
    return node;
}

// A doctype may hold declarations, comments and processing instructions of its own, each with a
// '>' that must not end it. They are stepped over whole: in <!DOCTYPE a [<!ENTITY b "c>d">]> only
// the last '>' ends the node.
Node ScanDoctype(const char16_t* t, uint32_t n, Node node)
{
    uint32_t i = node.start + 3;
    while (i < n) {
        char16_t c = t[i];
        if (c == u'>') {
            node.end = i + 1;
            node.type = CXmlDocument::kNodeDeclaration;
            return node;
        }
        if (c == u'<' && i + 1 < n) {
            uint32_t k;
            if (t[i + 1] == u'!' && i + 3 < n && t[i + 2] == u'-' && t[i + 3] == u'-') {
                k = Find(t, n, i + 4, u"-->");
                // When an inner part has no end, the doctype has none either, so leaving the loop
                // leads to the unterminated result below.
                if (k == kNone)
                    break;
                i = k + 3;
                continue;
            }
            if (t[i + 1] == u'?') {
                k = Find(t, n, i + 2, u"?>");
                if (k == kNone)
                    break;
                i = k + 2;
                continue;
            }
            if (t[i + 1] == u'!') {
                // QuotedEnd already returns the offset behind the '>', unlike Find, which returns
                // where its match begins and needs the length added.
                k = QuotedEnd(t, n, i + 2);
                if (k == kNone)
                    break;
                i = k;
                continue;
            }
        }
        ++i;
    }
    return Unterminated(node, CXmlDocument::kNodeDeclaration, n);
}

}  // namespace

// Reads exactly one node at p and keeps no state, so a caller walks a text by passing each node's
// end as the next p. Every node but the end node covers at least one unit, which is what lets such
// loops finish. The text need not end in a null, so each look ahead is checked against n first.
Node ScanNode(const char16_t* t, uint32_t n, uint32_t p)
{
    Node node;
    node.start = p;
    if (p >= n) {
        node.type = CXmlDocument::kNodeEnd;
        node.end = n;
        return node;
    }
    if (t[p] != u'<') {
        // Text runs to the next '<' or the end of the text; one unit that is not blank makes the
        // whole run text instead of white space.
        uint32_t i = p;
        bool blank = true;
        for (; i < n && t[i] != u'<'; ++i) {
            if (!IsBlank(t[i]))
                blank = false;
        }
        node.type = blank ? CXmlDocument::kNodeWhiteSpace : CXmlDocument::kNodeText;
        node.end = i;
        return node;
    }
    // With the text ending right behind '<', the kind of tag is unknown; -1 makes FaultMessage say
    // just "tag".
    if (p + 1 >= n)
        return Unterminated(node, -1, n);
    char16_t c = t[p + 1];
    if (c == u'/')
        return ScanEndTag(t, n, node);
    if (c == u'?') {
        uint32_t i = p + 2;
        node.nameStart = i;
        while (i < n && !IsBlank(t[i]) && t[i] != u'?' && t[i] != u'>')
            ++i;
        node.nameEnd = i;
        // The search begins behind "<?", so the question mark of "<?>" is not taken as part of the
        // closing "?>".
        uint32_t k = Find(t, n, p + 2, u"?>");
        if (k == kNone)
            return Unterminated(node, CXmlDocument::kNodeProcessingInstruction, n);
        node.end = k + 2;
        node.type = CXmlDocument::kNodeProcessingInstruction;
        return node;
    }
    if (c == u'!') {
        if (p + 2 >= n)
            return Unterminated(node, -1, n);
        char16_t c2 = t[p + 2];
        if (c2 == u'-') {
            if (p + 3 >= n)
                return Unterminated(node, -1, n);
            if (t[p + 3] != u'-')
                return IllFormed(node, Fault::CommentTag, IllFormedEnd(t, n, p + 2));
            // Starting behind all four units of "<!--" keeps the opening dashes from closing the
            // comment: "<!-->" is still open.
            uint32_t k = Find(t, n, p + 4, u"-->");
            if (k == kNone)
                return Unterminated(node, CXmlDocument::kNodeComment, n);
            node.end = k + 3;
            node.type = CXmlDocument::kNodeComment;
            return node;
        }
        if (c2 == u'[') {
            if (p + 3 >= n)
                return Unterminated(node, -1, n);
            // Only the letter behind "<![" is looked at, not the whole keyword; from there the
            // section runs to the first "]]>".
            if (t[p + 3] != u'C')
                return IllFormed(node, Fault::Tag, IllFormedEnd(t, n, p + 2));
            uint32_t k = Find(t, n, p + 4, u"]]>");
            if (k == kNone)
                return Unterminated(node, CXmlDocument::kNodeCData, n);
            node.end = k + 3;
            node.type = CXmlDocument::kNodeCData;
            return node;
        }
        if (c2 == u'D')
            return ScanDoctype(t, n, node);
        // These are the first letters of ELEMENT, ENTITY, ATTLIST and NOTATION. Their quoted
        // values may contain '>', hence the search that respects quotes.
        if (c2 == u'E' || c2 == u'A' || c2 == u'N') {
            uint32_t k = QuotedEnd(t, n, p + 2);
            if (k == kNone)
                return Unterminated(node, CXmlDocument::kNodeDeclaration, n);
            node.end = k;
            node.type = CXmlDocument::kNodeDeclaration;
            return node;
        }
        return IllFormed(node, Fault::BangTag, IllFormedEnd(t, n, p + 2));
    }
    if (IsStartTagChar(c))
        return ScanStartTag(t, n, node);
    return IllFormed(node, Fault::TagNameCharacter, IllFormedEnd(t, n, p + 1));
}

// Digits are filled in from the back of the buffer. 24 places suffice because the largest 64-bit
// value has 20 digits, and the do loop runs once even for 0, giving "0" and not an empty text.
std::u16string Number(uint64_t value)
{
    char16_t digits[24];
    int i = 24;
    do {
        digits[--i] = static_cast<char16_t>(u'0' + value % 10);
        value /= 10;
    } while (value != 0);
    return std::u16string(digits + i, digits + 24);
}

// Faults with a fixed wording return at once. An unterminated node falls through to the second
// switch, which names the kind, as in "Comment at offset 12 unterminated".
std::u16string FaultMessage(const Node& node)
{
    std::u16string at = u" at offset " + Number(node.start);
    switch (node.fault) {
    case Fault::TagNameCharacter:
        return u"Incorrect tag name character" + at;
    case Fault::CommentTag:
        return u"Incorrect comment tag" + at;
    case Fault::Tag:
        return u"Incorrect tag" + at;
    case Fault::BangTag:
        return u"Incorrect ! tag" + at;
    case Fault::StartTagLength:
        return u"Incorrect start tag length" + at;
    case Fault::EndTagLength:
        return u"Incorrect end tag length" + at;
    case Fault::Unterminated:
        break;
    case Fault::None:
        return {};
    }
    const char16_t* kind = u"tag";
    switch (node.openKind) {
    case CXmlDocument::kNodeElement:
        kind = u"Element tag";
        break;
    case CXmlDocument::kNodeEndTag:
        kind = u"Element end tag";
        break;
    case CXmlDocument::kNodeCData:
        kind = u"CDATA Section";
        break;
    case CXmlDocument::kNodeProcessingInstruction:
        kind = u"Processing instruction";
        break;
    case CXmlDocument::kNodeComment:
        kind = u"Comment";
        break;
    case CXmlDocument::kNodeDeclaration:
        kind = u"Doctype";
        break;
    default:
        break;
    }
    return kind + at + u" unterminated";
}

// Counts units up to the terminating null; a null pointer has length 0.
size_t Length(const char16_t* text)
{
    size_t n = 0;
    if (text != nullptr) {
        while (text[n] != 0)
            ++n;
    }
    return n;
}

namespace {

// The system's text for an error number, first line only, at most 99 characters.
[[maybe_unused]] const char* ErrorText(int result, const char* buffer)
{
    // strerror_r comes in two forms. The POSIX one returns an int and fills the buffer, the GNU
    // one returns the text and may leave the buffer alone. Overloading on the result type lets
    // ErrorMessage compile with either, and the overload not chosen stays unused.
    return result == 0 ? buffer : "Unknown error";
}
[[maybe_unused]] const char* ErrorText(const char* result, const char*) { return result; }

std::u16string ErrorMessage(int error)
{
    char buffer[256] = {};
    std::string text = ErrorText(strerror_r(error, buffer, sizeof buffer), buffer);
    size_t end = text.find_first_of("\r\n");
    if (end != std::string::npos)
        text.resize(end);
    if (text.size() > 99)
        text.resize(99);
    return Utf8ToUtf16(text);
}

}  // namespace

std::u16string SystemMessage(int error) { return ErrorMessage(error); }

}  // namespace xmldoc

using namespace xmldoc;

CXmlFileContext::~CXmlFileContext()
{
    // Closes the file on every early return of LoadFile. After a successful read LoadFile closes
    // it itself and sets the pointer to null, so it is not closed twice.
    if (file != nullptr)
        std::fclose(file);
}

// --- Element table -----------------------------------------------------------

CXmlDocument::CXmlDocument() { SetDocument(nullptr); }

CXmlDocument::~CXmlDocument() = default;

uint32_t CXmlDocument::Capacity() const
{
    // Every page but the last holds kPageSize entries; only the last may be smaller. With three
    // pages and m_lastPageSize 100 the capacity is 2 * kPageSize + 100.
    return m_pages.empty() ? 0 : static_cast<uint32_t>(m_pages.size() - 1) * kPageSize + m_lastPageSize;
}

// Grows the table to at least count entries, first filling up a partial last page and then adding
// pages. Full pages never move, but enlarging the partial one moves its entries, so a reference
// from E() must not be kept across this call or NewPosition.
void CXmlDocument::ReserveEntries(uint32_t count)
{
    while (Capacity() < count) {
        uint32_t missing = count - Capacity();
        if (!m_pages.empty() && m_lastPageSize < kPageSize) {
            // Only the partial last page is reallocated.
            uint32_t size = std::min<uint32_t>(kPageSize, m_lastPageSize + missing);
            std::unique_ptr<Entry[]> page(new Entry[size]);
            std::memcpy(page.get(), m_pages.back().get(), sizeof(Entry) * m_lastPageSize);
            m_pages.back() = std::move(page);
            m_lastPageSize = size;
        } else {
            // Growing this vector moves only the page pointers, not the entries they own.
            if (m_pages.size() == m_pages.capacity())
                m_pages.reserve(2 * m_pages.size() + 4);
            uint32_t size = std::min<uint32_t>(kPageSize, missing);
            m_pages.emplace_back(new Entry[size]);
            m_lastPageSize = size;
        }
    }
}

uint32_t CXmlDocument::NewPosition()
{
    // With 100 entries used in a full table, the target is 150, then cut to what the last page can
    // still take, or to one new page if it is full. The minimum of m_used + 1 guarantees growth
    // when m_used is 0 or 1, where half of it adds nothing.
    if (m_used == Capacity()) {
        // One and a half times the used count, at most one new page at a time.
        uint32_t target = std::max<uint32_t>(m_used + 1, m_used + m_used / 2);
        uint32_t lastPageRoom = m_pages.empty() ? 0 : kPageSize - m_lastPageSize;
        if (lastPageRoom != 0) {
            target = std::min(target, Capacity() + lastPageRoom);
        } else {
            target = std::min(target, Capacity() + kPageSize);
        }
        ReserveEntries(target);
    }
    uint32_t position = m_used++;
    // New pages are not filled by this class, so the entry is reset here before anyone links or
    // reads it.
    E(position) = Entry{};
    return position;
}

uint32_t CXmlDocument::LastChild(uint32_t position) const
{
    // The first child's prevSibling points to the last child, which makes this a direct lookup.
    // Position 0 is the document holder and can be nobody's child, so 0 serves as "none".
    uint32_t first = E(position).firstChild;
    return first == 0 ? 0 : E(first).prevSibling;
}

// Appends without walking the siblings. Forward links end in 0, while the backward link of the
// first child closes the ring to the last one; kFirstChild tells that wrapped link from a real
// predecessor. An only child therefore points back at itself.
void CXmlDocument::LinkLastChild(uint32_t parent, uint32_t child)
{
    Entry& c = E(child);
    c.parent = parent;
    c.nextSibling = 0;
    uint32_t first = E(parent).firstChild;
    if (first == 0) {
        E(parent).firstChild = child;
        c.prevSibling = child;
        c.flags |= kFirstChild;
        return;
    }
    uint32_t last = E(first).prevSibling;
    E(last).nextSibling = child;
    c.prevSibling = last;
    c.flags &= ~kFirstChild;
    E(first).prevSibling = child;
}

// The anchor must already be linked under its parent. The new element is never the first child, so
// it never carries kFirstChild.
void CXmlDocument::LinkAfter(uint32_t anchor, uint32_t child)
{
    uint32_t parent = E(anchor).parent;
    uint32_t next = E(anchor).nextSibling;
    Entry& c = E(child);
    c.parent = parent;
    c.prevSibling = anchor;
    c.nextSibling = next;
    c.flags &= ~kFirstChild;
    if (next != 0) {
        E(next).prevSibling = child;
    } else {
        // The anchor was the last child, so the first child's backward link has to name the new
        // last one.
        E(E(parent).firstChild).prevSibling = child;
    }
    E(anchor).nextSibling = child;
}

// Walks the subtree in document order through the links instead of by recursion, so deep nesting
// costs no call stack. Reaching root again on the way up ends the walk before root's own siblings
// could be touched.
void CXmlDocument::ShiftSubtree(uint32_t root, int64_t delta)
{
    uint32_t x = root;
    for (;;) {
        E(x).start = static_cast<uint32_t>(E(x).start + delta);
        if (E(x).firstChild != 0) {
            x = E(x).firstChild;
            continue;
        }
        while (x != root && E(x).nextSibling == 0)
            x = E(x).parent;
        if (x == root)
            return;
        x = E(x).nextSibling;
    }
}

// After a change of delta units at threshold (old offsets) inside container:
// what begins behind it moves, container and its ancestors grow. Only the
// elements behind the change are visited, so appending stays cheap.
void CXmlDocument::ShiftBehind(uint32_t container, uint32_t threshold, int64_t delta)
{
    if (delta == 0)
        return;
    // Children lie in document order, so going backwards from the last one can stop at the first
    // that begins before the threshold. Inserting one unit at offset 3 of <a><b/><c/></a> moves c
    // from 7 to 8 and b from 3 to 4, and a grows from 15 to 16.
    uint32_t first = E(container).firstChild;
    if (first != 0) {
        uint32_t c = E(first).prevSibling;
        for (;;) {
            if (E(c).start < threshold)
                break;
            ShiftSubtree(c, delta);
            if (c == first)
                break;
            c = E(c).prevSibling;
        }
    }
    // Everything that follows an ancestor begins behind the change and moves as a whole. The
    // holder at position 0 grows too and ends the climb, so its length stays that of the text.
    for (uint32_t a = container;; a = E(a).parent) {
        E(a).length = static_cast<uint32_t>(E(a).length + delta);
        if (a == 0)
            break;
        for (uint32_t s = E(a).nextSibling; s != 0; s = E(s).nextSibling)
            ShiftSubtree(s, delta);
    }
}

void CXmlDocument::ReplaceText(uint32_t container, uint32_t offset, uint32_t oldLength, const std::u16string& text)
{
    m_text.replace(offset, oldLength, text);
    int64_t delta = static_cast<int64_t>(text.size()) - oldLength;
    // The threshold is in old offsets, matching the entries, which still hold old starts although
    // the text is already replaced. Tag lengths are not adjusted here.
    uint32_t threshold = offset + oldLength;
    ShiftBehind(container, threshold, delta);
    // A selected node behind the change moves along with it; one that begins before the threshold
    // keeps its offset.
    if (m_nodeLength != 0 && m_nodeOffset >= threshold)
        m_nodeOffset = static_cast<uint32_t>(m_nodeOffset + delta);
    m_flags |= kFlagEdited;
}

// --- Parsing -----------------------------------------------------------------

bool CXmlDocument::SetDocument(const char16_t* text)
{
    if (text == nullptr) {
        m_text.clear();
    } else {
        m_text.assign(text);
    }
    m_report.clear();
    return Parse(nullptr);
}

bool CXmlDocument::SetDocumentString(const std::u16string& text)
{
    // Takes the string with its full length, embedded nulls included, whereas SetDocument stops at
    // the first null.
    m_text = text;
    m_report.clear();
    return Parse(nullptr);
}

bool CXmlDocument::SetDocumentUtf8(const std::string& text)
{
    m_text = Utf8ToUtf16(text);
    m_report.clear();
    return Parse(nullptr);
}

// Valid means no ill-formed mark on the holder and exactly one element at the top. The test for
// m_used covers a failed load, which leaves entry 0 in place but counts no entries.
bool CXmlDocument::IsValid() const
{
    if (m_used == 0 || (E(0).flags & kIllFormed) != 0)
        return false;
    uint32_t root = E(0).firstChild;
    return root != 0 && E(root).nextSibling == 0;
}

namespace {

// An element whose end tag has not been read yet. Slots of equal name form a chain within the
// stack: for <a><a> the name map holds 2, the second slot points to 1 and the first to 0, so
// popping the inner one restores 1 without a search.
struct OpenSlot {
    uint32_t position;
    uint32_t nameStart;
    uint32_t nameLength;
    uint32_t sameNameBelow;  // slot index + 1 of the next open element of this name, 0 none
};

}  // namespace

// Closes stack[keep..] as not ended; their children become following siblings
// under stack[keep - 1] (or the holder), in document order.
void CXmlDocument::CloseNotEnded(std::vector<uint32_t>& positions, size_t keep, uint32_t newParent)
{
    for (size_t i = keep; i < positions.size(); ++i) {
        Entry& e = E(positions[i]);
        // Without an end tag the element shrinks to its start tag, and the end tag bits of
        // tagLengths are cleared to match.
        e.flags |= kNotEnded;
        e.tagLengths &= kMaxStartTag;
        e.length = StartTagLength(e);
    }
    // The order must be from outermost to innermost. In <r><p><b><i/></r> p hands b to r, which
    // makes b the last child of r, and only then can b hand over i. The children of r end up as p,
    // b, i.
    for (size_t i = keep; i < positions.size(); ++i) {
        uint32_t a = positions[i];
        uint32_t first = E(a).firstChild;
        if (first == 0)
            continue;
        uint32_t last = E(first).prevSibling;
        for (uint32_t c = first; c != 0; c = E(c).nextSibling) {
            E(c).parent = newParent;
            E(c).flags &= ~kFirstChild;
        }
        // a itself is already a child of newParent, and its last one.
        uint32_t parentFirst = E(newParent).firstChild;
        // The whole chain of children is joined in one step: the old last child links to their
        // first, and the parent's first child gets their last as its backward link.
        uint32_t parentLast = E(parentFirst).prevSibling;
        E(parentLast).nextSibling = first;
        E(first).prevSibling = parentLast;
        E(parentFirst).prevSibling = last;
        E(a).firstChild = 0;
    }
    E(0).flags |= kIllFormed;
}

// Builds the element table anew from m_text in one pass. Only elements get entries; text, comments
// and other nodes merely move the offset on. Faults do not stop the pass: the first one is kept as
// the message and the tree is repaired around it.
bool CXmlDocument::Parse(const std::u16string* loadReport)
{
    // The report is cleared before loadReport is read, so loadReport must not point at m_report.
    m_report.clear();
    m_parent = m_current = m_child = 0;
    ClearNode();

    m_pages.clear();
    m_pages.shrink_to_fit();
    m_lastPageSize = 0;
    m_used = 0;
    const uint64_t n64 = m_text.size();
    // A first guess of one element per 64 units plus a few, to spare small documents repeated
    // growth; NewPosition enlarges the table when the guess is too low.
    ReserveEntries(static_cast<uint32_t>(std::min<uint64_t>(n64 / 64 + 8, 0x7FFFFFFF)));
    m_used = 1;
    E(0) = Entry{};

    std::u16string message;
    if (n64 == 0) {
        message = u"Empty document";
    } else if (n64 >= 0xFFFFFFF0u) {
        // Offsets are 32-bit.
        message = u"Document too large";
        E(0).flags |= kIllFormed;
    } else {
        const char16_t* t = m_text.data();
        const uint32_t n = static_cast<uint32_t>(n64);
        std::vector<OpenSlot> stack;
        stack.reserve(6);
        std::vector<uint32_t> closing;
        // The keys are views into m_text, which must therefore stay unchanged until the pass is
        // over.
        std::unordered_map<std::u16string_view, uint32_t> innermost;  // name -> slot index + 1
        bool depthsMoved = false;

        auto parentNow = [&]() { return stack.empty() ? 0u : stack.back().position; };
        auto nameOf = [&](const OpenSlot& s) { return std::u16string_view(t + s.nameStart, s.nameLength); };
        auto pop = [&]() {
            const OpenSlot& s = stack.back();
            if (s.sameNameBelow != 0) {
                innermost[nameOf(s)] = s.sameNameBelow;
            } else {
                innermost.erase(nameOf(s));
            }
            stack.pop_back();
        };
        // The positions are copied from outermost to innermost before anything is popped, because
        // CloseNotEnded needs that order. Moved children are now less deep than noted, hence the
        // flag.
        auto closeAbove = [&](size_t keep) {
            closing.clear();
            for (size_t i = keep; i < stack.size(); ++i)
                closing.push_back(stack[i].position);
            uint32_t newParent = keep == 0 ? 0 : stack[keep - 1].position;
            CloseNotEnded(closing, 0, newParent);
            while (stack.size() > keep)
                pop();
            depthsMoved = true;
        };

        uint32_t offset = 0;
        for (;;) {
            Node node = ScanNode(t, n, offset);
            if (node.type == kNodeEnd)
                break;
            offset = node.end;
            if (node.type == kNodeElement) {
                uint32_t position = NewPosition();
                Entry& e = E(position);
                e.start = node.start;
                e.length = node.end - node.start;
                e.tagLengths = e.length;
                // The low 16 bits of flags hold the depth, capped at 0xFFFF. This assignment
                // overwrites all flags, so it has to come before LinkLastChild, which may set
                // kFirstChild.
                e.flags = static_cast<uint32_t>(std::min<size_t>(stack.size(), 0xFFFF));
                LinkLastChild(parentNow(), position);
                if (!node.selfClosing) {
                    OpenSlot slot{position, node.nameStart, node.nameEnd - node.nameStart, 0};
                    // A name not open yet gets a new map entry of 0, which is exactly the "none"
                    // that sameNameBelow expects. The value stored after the push is the slot
                    // index plus one.
                    uint32_t& top = innermost[nameOf(slot)];
                    slot.sameNameBelow = top;
                    stack.push_back(slot);
                    top = static_cast<uint32_t>(stack.size());
                }
            } else if (node.type == kNodeEndTag) {
                std::u16string_view name(t + node.nameStart, node.nameEnd - node.nameStart);
                auto found = innermost.find(name);
                // An end tag without any open element of its name changes nothing in the tree; it
                // only marks the document and the current parent as ill-formed.
                if (found == innermost.end()) {
                    E(0).flags |= kIllFormed;
                    E(parentNow()).flags |= kInnerIllFormed;
                    if (message.empty()) {
                        message =
                            u"No start tag for end tag '" + std::u16string(name) + u"' at offset " + Number(node.start);
                    }
                    continue;
                }
                size_t index = found->second - 1;
                // The matching element lies further down the stack, so all above it are closed as
                // not ended. For <a><b></a> the message names end tag 'a' at offset 7, which is
                // the place of its '/', and start tag 'b' at offset 3. It is built first because
                // closeAbove pops the slot it names.
                if (index + 1 != stack.size()) {
                    if (message.empty()) {
                        const OpenSlot& top = stack.back();
                        message = u"End tag '" + std::u16string(name) + u"' at offset " + Number(node.start + 1) +
                                  u" does not match start tag '" + std::u16string(nameOf(top)) + u"' at offset " +
                                  Number(E(top.position).start);
                    }
                    closeAbove(index + 1);
                }
                Entry& e = E(stack.back().position);
                e.length = node.end - e.start;
                // For <a>x</a> the length is 8 and the tag lengths are 3 and 4, stored as 3 | (4
                // << 22) = 16777219. The limits checked while scanning keep the two parts from
                // overlapping.
                e.tagLengths = StartTagLength(e) | ((node.end - node.start) << 22);
                pop();
            } else if (node.type == kNodeIllFormed) {
                E(0).flags |= kIllFormed;
                E(parentNow()).flags |= kInnerIllFormed;
                if (message.empty())
                    message = FaultMessage(node);
            }
        }
        // The text ended with elements still open. All of them and their children move to the top
        // level, so <a><b> leaves two top elements.
        if (!stack.empty()) {
            if (message.empty()) {
                const OpenSlot& top = stack.back();
                message = u"Element '" + std::u16string(nameOf(top)) + u"' at offset " + Number(E(top.position).start) +
                          u" not ended";
            }
            closeAbove(0);
        }
        if (depthsMoved) {
            // Parents always precede their children in the table during a parse.
            for (uint32_t p = 1; p < m_used; ++p) {
                Entry& e = E(p);
                // Depth is the parent's plus one, and 0 at the top. One forward pass is enough
                // since the parent's value is already corrected when a child is reached.
                uint32_t depth = e.parent == 0 ? 0 : std::min<uint32_t>((E(e.parent).flags & 0xFFFF) + 1, 0xFFFF);
                e.flags = (e.flags & ~0xFFFFu) | depth;
            }
        }
        E(0).length = n;
        uint32_t root = E(0).firstChild;
        // These two findings replace an earlier message: <a><b> is reported as "Root element has
        // sibling", while <a>text keeps "Element 'a' at offset 0 not ended".
        if (root == 0) {
            message = u"No root element";
        } else if (E(root).nextSibling != 0) {
            message = u"Root element has sibling";
        }
    }

    if (loadReport != nullptr) {
        m_report = message.empty() ? *loadReport : *loadReport + u" " + message;
    } else {
        m_report = message;
    }
    m_parent = m_current = m_child = 0;
    ClearNode();
    return IsValid();
}

// --- Encoding declaration ----------------------------------------------------

namespace {

bool SameText(const char16_t* t, uint32_t start, uint32_t end, std::u16string_view what)
{
    return end - start == what.size() && std::u16string_view(t + start, end - start) == what;
}

// The value of an attribute inside [tagStart, tagEnd), without decoding.
bool RawAttribute(const char16_t* t, uint32_t tagStart, uint32_t tagEnd, std::u16string_view name,
                  std::u16string_view& value)
{
    const AttributeScan scan = ScanAttributes(t, tagStart, tagEnd, name, true);
    // The value is a view into the scanned text and is left untouched when the attribute is not
    // found.
    if (scan.found)
        value = std::u16string_view(t + scan.valueStart, scan.valueEnd - scan.valueStart);
    return scan.found;
}

// A charset name ends at the first unit not listed here, so "text/html; charset=utf-8; x" yields
// "utf-8".
bool IsWordChar(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' || c == u'_' ||
           c == u'.' || c == u':';
}

}  // namespace

// Looks for the encoding in an XML declaration before any tag, or else in a meta element of an
// html document. The result is a view into text, so the caller must keep that text alive;
// FindEncodingDeclaration returns a copy instead.
std::u16string_view CXmlDocument::DeclaredEncoding(const char16_t* text)
{
    if (text == nullptr)
        return {};
    const size_t length = xmldoc::Length(text);
    const uint32_t n = static_cast<uint32_t>(std::min<size_t>(length, 0xFFFFFFF0u));
    bool seenTag = false;
    bool inHtml = false;
    uint32_t offset = 0;
    for (;;) {
        Node node = ScanNode(text, n, offset);
        // An ill-formed node ends the search with no result. A tag cut off by the end of the text
        // counts as one too, as can happen when only the head of a file is passed in.
        if (node.type == kNodeEnd || node.type == kNodeIllFormed)
            return {};
        offset = node.end;
        if (node.type == kNodeProcessingInstruction && !seenTag) {
            uint32_t p = node.start + 2;
            if (node.end - p >= 3 && std::u16string_view(text + p, 3) == u"xml") {
                char16_t after = p + 3 < node.end ? text[p + 3] : 0;
                // The unit behind "xml" must end the name, which keeps <?xml-stylesheet ...?> from
                // being taken for the declaration. A real declaration settles the matter even if
                // it names no encoding.
                if (after == 0 || IsBlank(after) || after == u'=' || after == u'/' || after == u'[' || after == u']' ||
                    after == u'?') {
                    std::u16string_view value;
                    if (RawAttribute(text, node.start, node.end, u"encoding", value))
                        return value;
                    return {};
                }
            }
        } else if (node.type == kNodeElement) {
            bool first = !seenTag;
            seenTag = true;
            // The first element decides: unless it is html, no meta element is looked for.
            if (first) {
                if (!SameText(text, node.nameStart, node.nameEnd, u"html"))
                    return {};
                inHtml = true;
                continue;
            }
            if (inHtml && SameText(text, node.nameStart, node.nameEnd, u"meta")) {
                std::u16string_view equiv, content;
                // Other meta elements are passed over; the first one with Content-Type gives the
                // answer, even when it holds no charset.
                if (!RawAttribute(text, node.start, node.end, u"http-equiv", equiv) || equiv != u"Content-Type") {
                    continue;
                }
                if (!RawAttribute(text, node.start, node.end, u"content", content))
                    return {};
                size_t at = content.find(u"charset");
                while (at != std::u16string_view::npos) {
                    size_t i = at + 7;
                    while (i < content.size() && IsBlank(content[i]))
                        ++i;
                    if (i < content.size() && content[i] == u'=') {
                        ++i;
                        while (i < content.size() && IsBlank(content[i]))
                            ++i;
                        size_t wordStart = i;
                        while (i < content.size() && IsWordChar(content[i]))
                            ++i;
                        if (i > wordStart)
                            return content.substr(wordStart, i - wordStart);
                    }
                    // "charset" without a '=' and a word behind it does not count, so the search
                    // goes on behind its seven letters.
                    at = content.find(u"charset", at + 7);
                }
                return {};
            }
        } else if (node.type == kNodeEndTag) {
            seenTag = true;
            // The search does not go beyond the end of the head, so the body is never scanned.
            if (SameText(text, node.nameStart, node.nameEnd, u"head"))
                return {};
        }
    }
}

std::u16string CXmlDocument::FindEncodingDeclaration(const char16_t* text)
{
    return std::u16string(DeclaredEncoding(text));
}

// --- Reading files -----------------------------------------------------------

std::u16string CXmlDocument::ReadContent(std::string& bytes, CXmlFileContext& context, std::u16string& read)
{
    const size_t fileLength = bytes.size();
    std::u16string text;
    // Encoding: the byte-order mark, the declaration, a leading '<'.
    context.flags &= ~(kFlagUtf16Le | kFlagUtf8Bom | kFlagUtf16Be);
    context.unitSize = 1;
    context.contentBytes = fileLength;
    size_t skip = 0;
    bool mark = false;
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    if (fileLength != 0) {
        if (fileLength >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
            context.encoding = u"UTF-8";
            context.flags |= kFlagUtf8Bom;
            skip = 3;
        } else if (fileLength >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
            context.encoding = u"UTF-16LE";
            context.flags |= kFlagUtf16Le;
            context.unitSize = 2;
            skip = 2;
        } else if (fileLength >= 2 && b[0] == 0xFE && b[1] == 0xFF) {
            context.encoding = u"UTF-16BE";
            context.flags |= kFlagUtf16Be;
            context.unitSize = 2;
            skip = 2;
        }
        mark = skip != 0;
        context.contentBytes -= skip;
        if (!mark) {
            // Only the first 1024 bytes are searched for a declaration, so one that is not
            // complete within them is not found.
            std::u16string head = Utf8ToUtf16(bytes.data(), std::min<size_t>(fileLength, 1024));
            context.encoding = FindEncodingDeclaration(head.c_str());
            // Markup without a declaration is taken as UTF-8. Anything else keeps an empty
            // encoding, which triggers the detection below.
            if (context.encoding.empty() && b[0] == '<')
                context.encoding = u"UTF-8";
        }
    }

    if (context.contentBytes == 0) {
        read = u"0 length ";
    } else if (context.unitSize == 2) {
        // A trailing odd byte is dropped: 7 bytes give 3 units.
        context.unitCount = context.contentBytes / 2;
        const bool swap = (context.flags & kFlagUtf16Be) != 0;
        text.resize(context.unitCount);
        size_t out = 0, nulls = 0;
        for (size_t i = 0; i < context.unitCount; ++i) {
            const unsigned char* u = b + skip + 2 * i;
            // Units are put together from single bytes, so the result does not depend on the byte
            // order of the machine. The big-endian bytes 00 41 and the little-endian 41 00 both
            // give 0x41.
            char16_t unit =
                swap ? static_cast<char16_t>((u[0] << 8) | u[1]) : static_cast<char16_t>(u[0] | (u[1] << 8));
            if (unit == 0) {
                ++nulls;
            } else {
                // The write index never passes the read index, and the resize below cuts off as
                // many units as there were nulls. unitCount still includes them.
                text[out++] = unit;
            }
        }
        text.resize(out);
        read = u"length " + Number(context.unitCount) + u" ";
        if (nulls != 0)
            read += u"(" + Number(nulls) + u" nulls removed) ";
        if (swap)
            read += u"endian swap ";
    } else {
        context.unitCount = context.contentBytes;
        // Zero bytes are dropped in place.
        char* begin = bytes.data() + skip;
        char* end = bytes.data() + fileLength;
        if (std::memchr(begin, 0, static_cast<size_t>(end - begin)) != nullptr)
            end = std::remove(begin, end, '\0');
        const size_t nulls = static_cast<size_t>(bytes.data() + fileLength - end);
        const std::string_view content(begin, static_cast<size_t>(end - begin));
        read = u"length " + Number(context.unitCount) + u" ";
        if (nulls != 0)
            read += u"(" + Number(nulls) + u" nulls removed) ";
        // Every byte sequence must decode for the content to count as UTF-8, so pure ASCII does.
        // If one fails, the encoding stays empty, and LoadFile reports it as "ANSI".
        if (context.encoding.empty()) {
            const auto* cursor = reinterpret_cast<const unsigned char*>(content.data());
            const auto* end = cursor + content.size();
            bool utf8 = true;
            while (cursor < end) {
                if (*cursor < 0x80) {
                    ++cursor;
                } else if (DecodeUtf8Char(cursor, end) < 0) {
                    utf8 = false;
                    break;
                }
            }
            if (utf8)
                context.encoding = u"UTF-8";
            read += u"(used UTF-8 detection) ";
        }
        CEncodingConverter converter(context.encoding, u"UTF-16");
        text = converter.ToWide(content.data(), content.size());
        // The content view points into bytes, so the buffer can be released only after the
        // conversion. Doing it here keeps file bytes and element table from occupying memory
        // together.
        bytes.clear();
        bytes.shrink_to_fit();
        read += u"to " + Number(text.size()) + u" wide chars ";
    }

    return text;
}

bool CXmlDocument::LoadFile(const char16_t* path)
{
    m_text.clear();
    CXmlFileContext context;
    // Work starts on a copy of the flags, so a failed load leaves m_flags as they were.
    context.flags = m_flags | kFlagReading;

    m_readAsUtf8 = false;
    // Callers pass errno as the argument, so it is read before anything in here can change it. The
    // document is left empty with the system's message as report, and m_used 0 makes IsValid
    // false, while entry 0 still exists.
    auto fail = [&](int error) {
        m_text.clear();
        m_report = SystemMessage(error);
        m_pages.clear();
        m_lastPageSize = 0;
        ReserveEntries(1);
        E(0) = Entry{};
        m_used = 0;
        m_parent = m_current = m_child = 0;
        ClearNode();
        return false;
    };

    std::string utf8Path = path != nullptr ? WideToUtf8(path) : std::string();
    // A null path and an empty one are both reported as a file that does not exist.
    if (utf8Path.empty())
        return fail(ENOENT);
    // Backslashes are folder separators, as everywhere in the file helpers.
    context.file = std::fopen(ToNativePath(utf8Path).c_str(), "rb");
    if (context.file == nullptr)
        return fail(errno);

    struct stat info {};
    if (fstat(fileno(context.file), &info) != 0)
        return fail(errno);
    // Opening a folder for reading can succeed on POSIX systems, so it has to be turned away here.
    if (S_ISDIR(info.st_mode))
        return fail(EISDIR);
    // Pipes, devices and other things that are not regular files count as having length 0 and give
    // an empty document.
    uint64_t fileLength = S_ISREG(info.st_mode) && info.st_size > 0 ? static_cast<uint64_t>(info.st_size) : 0;
    // The text and its offsets are 32-bit.
    if (fileLength > 0x7FFFFFF0u)
        return fail(EFBIG);

    std::string bytes(fileLength, '\0');
    if (fileLength != 0 && std::fread(bytes.data(), 1, fileLength, context.file) != fileLength) {
        // A file that became shorter after its size was taken gives a short read without a stream
        // error, so errno would say nothing and EIO is used.
        return fail(std::ferror(context.file) ? errno : EIO);
    }

    std::u16string read;
    m_text = ReadContent(bytes, context, read);
    const bool mark = context.unitSize == 2 || (context.flags & kFlagUtf8Bom) != 0;

    std::fclose(context.file);
    context.file = nullptr;
    // Reading and writing are states of this operation only and must not remain in the document's
    // flags.
    context.flags &= ~(kFlagReading | kFlagWriting);
    m_flags = context.flags;
    // 65001 is the code page number of UTF-8. The member is set only when UTF-8 was found without
    // a byte-order mark.
    m_readAsUtf8 = !mark && GetEncodingCodePage(context.encoding.c_str()) == 65001;

    if (mark) {
        context.report = context.encoding + u" BOM + ";
    } else if (!context.encoding.empty()) {
        context.report = context.encoding + u" ";
    } else {
        context.report = u"ANSI ";
    }
    context.report += read;
    // Parse puts its own message behind the load report. A file holding a UTF-8 mark and <a/>
    // gives "UTF-8 BOM + length 4 to 4 wide chars " with nothing added.
    return Parse(&context.report);
}

}  // namespace ravelo
