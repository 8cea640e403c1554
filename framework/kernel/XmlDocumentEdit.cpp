// CXmlDocument: navigation, attributes and content, editing and saving.

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <string_view>
#include <vector>

#include "framework/kernel/FileHelpers.h"
#include "framework/kernel/TextConversion.h"
#include "framework/kernel/XmlDocument.h"
#include "framework/kernel/XmlDocumentScanner.h"

namespace ravelo {

using namespace xmldoc;

namespace {

constexpr uint32_t kNoOffset = 0xFFFFFFFFu;
const std::u16string kLineBreak = u"\r\n";

bool EndsTagName(char16_t c) { return IsBlank(c) || c == u'/' || c == u'>'; }

bool IsStartTagChar(char16_t c) { return (c >= u'A' && c <= u'Z') || c == u':' || c == u'_' || c > u'`'; }

// A name that reads back as the same tag: no blanks or markup characters.
bool IsElementName(std::u16string_view name)
{
    if (name.empty() || name.size() + 3 > 0x3FF || !IsStartTagChar(name[0]))
        return false;
    for (char16_t c : name) {
        if (IsBlank(c) || c == u'/' || c == u'>' || c == u'<' || c == u'=' || c == u'"' || c == u'\'' || c == u'&' ||
            c == u'?')
            return false;
    }
    return true;
}

bool IsAttributeName(std::u16string_view name)
{
    if (name.empty())
        return false;
    for (char16_t c : name) {
        if (IsBlank(c) || c == u'/' || c == u'>' || c == u'<' || c == u'=' || c == u'"' || c == u'\'' || c == u'&' ||
            c == u'?')
            return false;
    }
    return true;
}

}  // namespace

AttributeScan xmldoc::ScanAttributes(const char16_t* t, uint32_t tagStart, uint32_t tagEnd, std::u16string_view name,
                                     bool instruction)
{
    AttributeScan scan;
    uint32_t i = tagStart + 1;
    if (instruction && i < tagEnd && t[i] == u'?')
        ++i;
    while (i < tagEnd && !EndsTagName(t[i]) && !(instruction && t[i] == u'?'))
        ++i;
    scan.insertAt = i;
    for (;;) {
        while (i < tagEnd && IsBlank(t[i]))
            ++i;
        if (i >= tagEnd || t[i] == u'/' || t[i] == u'>' || t[i] == u'?')
            return scan;
        uint32_t nameStart = i;
        while (i < tagEnd && t[i] != u'=' && !IsBlank(t[i]) && t[i] != u'>' && t[i] != u'/' && t[i] != u'?')
            ++i;
        uint32_t nameEnd = i;
        uint32_t j = i;
        while (j < tagEnd && IsBlank(t[j]))
            ++j;
        uint32_t valueStart = nameEnd, valueEnd = nameEnd, replaceStart = nameEnd, replaceEnd = nameEnd;
        bool hasValue = false;
        if (j < tagEnd && t[j] == u'=') {
            hasValue = true;
            ++j;
            while (j < tagEnd && IsBlank(t[j]))
                ++j;
            if (j < tagEnd && (t[j] == u'"' || t[j] == u'\'')) {
                char16_t quote = t[j];
                valueStart = j + 1;
                valueEnd = valueStart;
                while (valueEnd < tagEnd && t[valueEnd] != quote)
                    ++valueEnd;
                replaceStart = j;
                replaceEnd = std::min(valueEnd + 1, tagEnd);
                i = replaceEnd;
            } else {
                valueStart = valueEnd = j;
                while (valueEnd < tagEnd && !IsBlank(t[valueEnd]) && t[valueEnd] != u'>')
                    ++valueEnd;
                replaceStart = j;
                replaceEnd = valueEnd;
                i = valueEnd;
            }
        }
        scan.insertAt = i;
        if (!scan.found && nameEnd - nameStart == name.size() &&
            std::u16string_view(t + nameStart, name.size()) == name) {
            scan.found = true;
            scan.hasValue = hasValue;
            scan.valueStart = valueStart;
            scan.valueEnd = valueEnd;
            scan.replaceStart = replaceStart;
            scan.replaceEnd = replaceEnd;
        }
        if (i == nameStart)
            ++i;  // never stall
    }
}

namespace {

struct Segment {
    std::u16string_view name;
    std::u16string_view predicate;
    bool hasPredicate = false;
};

bool EndsPathName(char16_t c) { return c == u' ' || c == u'=' || c == u'/' || c == u'[' || c == u']'; }

// Splits "a/b[2]/c[@x='1']" into its segments; false for a path it cannot read.
bool SplitPath(std::u16string_view path, std::vector<Segment>& segments)
{
    size_t i = 0;
    for (;;) {
        Segment segment;
        size_t start = i;
        while (i < path.size() && !EndsPathName(path[i]))
            ++i;
        segment.name = path.substr(start, i - start);
        if (segment.name.empty())
            return false;
        if (i < path.size() && path[i] == u'[') {
            size_t open = ++i;
            char16_t quote = 0;
            while (i < path.size() && (quote != 0 || path[i] != u']')) {
                if (quote != 0) {
                    if (path[i] == quote)
                        quote = 0;
                } else if (path[i] == u'\'' || path[i] == u'"') {
                    quote = path[i];
                }
                ++i;
            }
            if (i >= path.size())
                return false;
            segment.predicate = path.substr(open, i - open);
            segment.hasPredicate = true;
            ++i;
        }
        segments.push_back(segment);
        if (i == path.size())
            return true;
        if (path[i] != u'/')
            return false;
        ++i;
    }
}

// A predicate "[N]": N, else 0.
uint32_t PredicateIndex(const Segment& segment)
{
    std::u16string_view p = segment.predicate;
    if (!segment.hasPredicate || p.empty() || p[0] < u'1' || p[0] > u'9')
        return 0;
    uint64_t value = 0;
    for (char16_t c : p) {
        if (c < u'0' || c > u'9')
            return 0;
        value = std::min<uint64_t>(value * 10 + (c - u'0'), 0xFFFFFFFFu);
    }
    return static_cast<uint32_t>(value);
}

}  // namespace

// --- Reading the text ----------------------------------------------------------

std::u16string_view CXmlDocument::TagName(uint32_t position) const
{
    const Entry& e = E(position);
    uint32_t end = e.start + StartTagLength(e);
    uint32_t i = e.start + 1;
    while (i < end && !EndsTagName(m_text[i]))
        ++i;
    return std::u16string_view(m_text.data() + e.start + 1, i - e.start - 1);
}

bool CXmlDocument::NameMatches(uint32_t position, std::u16string_view name) const
{
    return name == u"*" || TagName(position) == name;
}

bool CXmlDocument::Satisfies(uint32_t position, std::u16string_view predicate) const
{
    if (!predicate.empty() && predicate[0] == u'@') {
        std::u16string_view rest = predicate.substr(1);
        size_t equals = rest.find(u'=');
        std::u16string attribute(rest.substr(0, equals));
        const Entry& e = E(position);
        AttributeScan scan = ScanAttributes(m_text.data(), e.start, e.start + StartTagLength(e) - 1, attribute, false);
        if (!scan.found)
            return false;
        if (equals == std::u16string_view::npos)
            return true;
        std::u16string_view wanted = rest.substr(equals + 1);
        if (!wanted.empty() && (wanted[0] == u'\'' || wanted[0] == u'"')) {
            size_t close = wanted.find(wanted[0], 1);
            wanted = wanted.substr(1, close == std::u16string_view::npos ? std::u16string_view::npos : close - 1);
        }
        std::u16string have =
            DecodeXmlEntities(m_text.data() + scan.valueStart, static_cast<int>(scan.valueEnd - scan.valueStart));
        return have == DecodeXmlEntities(wanted.data(), static_cast<int>(wanted.size()));
    }
    for (uint32_t c = E(position).firstChild; c != 0; c = E(c).nextSibling) {
        if (TagName(c) == predicate)
            return true;
    }
    return false;
}

uint32_t CXmlDocument::MatchSegment(uint32_t first, std::u16string_view name, std::u16string_view predicate,
                                    bool hasPredicate) const
{
    Segment segment{name, predicate, hasPredicate};
    uint32_t index = PredicateIndex(segment);
    uint32_t count = 0;
    for (uint32_t x = first; x != 0; x = E(x).nextSibling) {
        if (!NameMatches(x, name))
            continue;
        if (index != 0) {
            if (++count == index)
                return x;
            continue;
        }
        if (hasPredicate && !Satisfies(x, predicate))
            continue;
        return x;
    }
    return 0;
}

uint32_t CXmlDocument::NextInDocumentOrder(uint32_t position, bool intoChildren) const
{
    if (intoChildren && E(position).firstChild != 0)
        return E(position).firstChild;
    uint32_t x = position;
    while (x != 0 && E(x).nextSibling == 0)
        x = E(x).parent;
    return x == 0 ? 0 : E(x).nextSibling;
}

uint32_t CXmlDocument::FindFrom(uint32_t level, uint32_t anchor, const char16_t* path) const
{
    if (m_used == 0)
        return 0;
    std::u16string_view p(path != nullptr ? path : u"", xmldoc::Length(path));
    if (p.empty())
        return anchor != 0 ? E(anchor).nextSibling : E(level).firstChild;

    std::vector<Segment> segments;
    if (p.substr(0, 2) == u"//") {
        if (!SplitPath(p.substr(2), segments) || segments.size() != 1)
            return 0;
        const Segment& s = segments[0];
        uint32_t index = PredicateIndex(s);
        uint32_t count = 0;
        uint32_t x;
        if (anchor != 0) {
            x = NextInDocumentOrder(anchor, true);
        } else if (E(level).firstChild != 0) {
            x = E(level).firstChild;
        } else {
            x = level == 0 ? 0 : NextInDocumentOrder(level, false);
        }
        for (; x != 0; x = NextInDocumentOrder(x, true)) {
            if (!NameMatches(x, s.name))
                continue;
            if (index != 0) {
                if (++count == index)
                    return x;
                continue;
            }
            if (s.hasPredicate && !Satisfies(x, s.predicate))
                continue;
            return x;
        }
        return 0;
    }

    uint32_t first;
    if (p[0] == u'/') {
        if (!SplitPath(p.substr(1), segments))
            return 0;
        first = E(0).firstChild;
    } else {
        if (!SplitPath(p, segments))
            return 0;
        first = anchor != 0 ? E(anchor).nextSibling : E(level).firstChild;
    }
    uint32_t x = 0;
    for (const Segment& s : segments) {
        x = MatchSegment(first, s.name, s.predicate, s.hasPredicate);
        if (x == 0)
            return 0;
        first = E(x).firstChild;
    }
    return x;
}

// --- Navigation --------------------------------------------------------------

bool CXmlDocument::FindElement(const char16_t* nameOrPath)
{
    uint32_t found = FindFrom(m_parent, m_current, nameOrPath);
    if (found == 0)
        return false;
    m_current = found;
    m_parent = E(found).parent;
    m_child = 0;
    ClearNode();
    return true;
}

bool CXmlDocument::FindElementUtf8(const std::string& name) { return FindElement(Utf8ToUtf16(name).c_str()); }

bool CXmlDocument::FindChildElement(const char16_t* nameOrPath)
{
    if (!IsElement(m_current) && !FindElement(nullptr))
        return false;
    uint32_t found = FindFrom(m_current, m_child, nameOrPath);
    if (found == 0)
        return false;
    m_child = found;
    ClearNode();
    return true;
}

bool CXmlDocument::EnterElement()
{
    if (!IsElement(m_current))
        return false;
    m_parent = m_current;
    m_current = m_child;
    m_child = 0;
    // A child position found by a path may lie deeper.
    if (m_current != 0)
        m_parent = E(m_current).parent;
    ClearNode();
    return true;
}

bool CXmlDocument::LeaveElement()
{
    if (m_parent == 0 || m_used == 0)
        return false;
    m_child = m_current;
    m_current = m_parent;
    m_parent = E(m_parent).parent;
    ClearNode();
    return true;
}

std::u16string CXmlDocument::GetNodeName() const
{
    if (m_nodeLength != 0) {
        const char16_t* t = m_text.data();
        uint32_t start = m_nodeOffset, end = m_nodeOffset + m_nodeLength;
        switch (m_nodeType) {
        case kNodeText:
        case kNodeWhiteSpace:
            return u"#text";
        case kNodeCData:
            return u"#cdata-section";
        case kNodeComment:
            return u"#comment";
        case kNodeProcessingInstruction: {
            uint32_t i = std::min(start + 2, end), k = i;
            while (k < end && !IsBlank(t[k]) && t[k] != u'?' && t[k] != u'>')
                ++k;
            return std::u16string(t + i, t + k);
        }
        default: {
            // "<!DOCTYPE name ...": the second word.
            uint32_t i = std::min(start + 2, end);
            while (i < end && !IsBlank(t[i]) && t[i] != u'>' && t[i] != u'[')
                ++i;
            while (i < end && IsBlank(t[i]))
                ++i;
            uint32_t k = i;
            while (k < end && !IsBlank(t[k]) && t[k] != u'>' && t[k] != u'[')
                ++k;
            return std::u16string(t + i, t + k);
        }
        }
    }
    if (!IsElement(m_current))
        return {};
    return std::u16string(TagName(m_current));
}

bool CXmlDocument::AttributeScope(int position, uint32_t& tagStart, uint32_t& tagEnd, bool& instruction) const
{
    if (CurrentNodeIsPi() && position == static_cast<int>(m_current)) {
        tagStart = m_nodeOffset;
        tagEnd = m_nodeOffset + m_nodeLength - std::min<uint32_t>(2, m_nodeLength);
        instruction = true;
        return true;
    }
    if (position <= 0 || !IsElement(static_cast<uint32_t>(position)))
        return false;
    const Entry& e = E(static_cast<uint32_t>(position));
    tagStart = e.start;
    tagEnd = e.start + StartTagLength(e) - 1;
    instruction = false;
    return true;
}

bool CXmlDocument::HasAttribute(const char16_t* name) const
{
    uint32_t tagStart, tagEnd;
    bool instruction;
    if (name == nullptr || !AttributeScope(static_cast<int>(m_current), tagStart, tagEnd, instruction))
        return false;
    return ScanAttributes(m_text.data(), tagStart, tagEnd, std::u16string_view(name, xmldoc::Length(name)), instruction)
        .found;
}

std::u16string CXmlDocument::GetAttributeAt(int position, const char16_t* name) const
{
    uint32_t tagStart, tagEnd;
    bool instruction;
    if (name == nullptr || !AttributeScope(position, tagStart, tagEnd, instruction))
        return {};
    AttributeScan scan =
        ScanAttributes(m_text.data(), tagStart, tagEnd, std::u16string_view(name, xmldoc::Length(name)), instruction);
    if (!scan.found)
        return {};
    return DecodeXmlEntities(m_text.data() + scan.valueStart, static_cast<int>(scan.valueEnd - scan.valueStart));
}

std::u16string CXmlDocument::GetAttributeWide(const char16_t* name) const
{
    return GetAttributeAt(static_cast<int>(m_current), name);
}

std::string CXmlDocument::GetAttributeText(const std::string& name) const
{
    return Utf16ToUtf8(GetAttributeWide(Utf8ToUtf16(name).c_str()));
}

std::u16string CXmlDocument::GetElementTextAt(int position) const
{
    const char16_t* t = m_text.data();
    if (m_nodeLength != 0 && position == static_cast<int>(m_current)) {
        uint32_t start = m_nodeOffset, end = m_nodeOffset + m_nodeLength;
        auto inner = [&](uint32_t head, uint32_t tail) {
            uint32_t a = std::min(start + head, end);
            uint32_t b = std::max(a, end >= tail ? end - tail : 0);
            return std::u16string(t + a, t + b);
        };
        switch (m_nodeType) {
        case kNodeComment:
            return inner(4, 3);
        case kNodeProcessingInstruction:
            return inner(2, 2);
        case kNodeCData:
            return inner(9, 3);
        case kNodeText:
        case kNodeWhiteSpace:
            return DecodeXmlEntities(t + start, static_cast<int>(m_nodeLength));
        default:
            return std::u16string(t + start, t + end);
        }
    }
    if (position <= 0 || !IsElement(static_cast<uint32_t>(position)))
        return {};
    const Entry& e = E(static_cast<uint32_t>(position));
    if (e.firstChild != 0 || EndTagLength(e) == 0)
        return {};
    uint32_t contentStart = e.start + StartTagLength(e);
    uint32_t contentEnd = e.start + e.length - EndTagLength(e);
    if (contentEnd <= contentStart)
        return {};
    if (std::char_traits<char16_t>::find(t + contentStart, contentEnd - contentStart, u'<') == nullptr) {
        return DecodeXmlEntities(t + contentStart, static_cast<int>(contentEnd - contentStart));
    }
    std::u16string out;
    for (uint32_t offset = contentStart;;) {
        Node node = ScanNode(t, contentEnd, offset);
        if (node.type == kNodeEnd)
            break;
        offset = node.end;
        if (node.type == kNodeText) {
            out += DecodeXmlEntities(t + node.start, static_cast<int>(node.end - node.start));
        } else if (node.type == kNodeCData) {
            uint32_t a = std::min(node.start + 9, node.end);
            uint32_t b = std::max(a, node.end - std::min<uint32_t>(3, node.end - node.start));
            out.append(t + a, t + b);
        }
    }
    return out;
}

std::u16string CXmlDocument::GetElementText() const { return GetElementTextAt(static_cast<int>(m_current)); }

// --- Editing -----------------------------------------------------------------

std::u16string CXmlDocument::EscapeXmlText(const char16_t* text, int flags)
{
    std::u16string out;
    if (text == nullptr)
        return out;
    const bool quotes = (flags & kEscapeQuotes) != 0;
    for (const char16_t* p = text; *p != 0; ++p) {
        switch (*p) {
        case u'<':
            out += u"&lt;";
            break;
        case u'&':
            out += u"&amp;";
            break;
        case u'>':
            out += u"&gt;";
            break;
        case u'\'':
            out += quotes ? u"&apos;" : u"'";
            break;
        case u'"':
            out += quotes ? u"&quot;" : u"\"";
            break;
        default:
            // In an attribute value a reader turns raw breaks and tabs into blanks, and other
            // control characters make no XML at all.
            if (quotes && *p < 0x20) {
                if (*p == u'\t')
                    out += u"&#9;";
                else if (*p == u'\n')
                    out += u"&#10;";
                else if (*p == u'\r')
                    out += u"&#13;";
                break;
            }
            out.push_back(*p);
        }
    }
    return out;
}

void CXmlDocument::EnsureHolder()
{
    // A failed load leaves no table at all; editing starts a new document.
    if (m_used == 0) {
        if (Capacity() == 0)
            ReserveEntries(1);
        m_used = 1;
        E(0) = Entry{};
        E(0).length = static_cast<uint32_t>(m_text.size());
    }
}

void CXmlDocument::LinkFirstChild(uint32_t parent, uint32_t child)
{
    uint32_t first = E(parent).firstChild;
    if (first == 0) {
        LinkLastChild(parent, child);
        return;
    }
    Entry& c = E(child);
    c.parent = parent;
    c.nextSibling = first;
    c.prevSibling = E(first).prevSibling;
    c.flags |= kFirstChild;
    E(first).prevSibling = child;
    E(first).flags &= ~kFirstChild;
    E(parent).firstChild = child;
}

uint32_t CXmlDocument::InsertMarkup(uint32_t container, uint32_t anchor, bool behindNode, const std::u16string& markup,
                                    bool lineBreak)
{
    const std::u16string& nl = lineBreak ? kLineBreak : std::u16string();
    if (anchor != 0 || behindNode) {
        uint32_t end = behindNode ? m_nodeOffset + m_nodeLength : E(anchor).start + E(anchor).length;
        uint32_t n = static_cast<uint32_t>(m_text.size());
        uint32_t j = end;
        while (j < n && IsBlank(m_text[j]))
            ++j;
        uint32_t point = (j == n || m_text[j] == u'<') ? j : end;
        ReplaceText(container, point, 0, markup + nl);
        return point;
    }
    if (container == 0) {
        uint32_t point = static_cast<uint32_t>(m_text.size());
        ReplaceText(0, point, 0, markup + nl);
        return point;
    }
    Entry& p = E(container);
    const uint32_t startTag = StartTagLength(p);
    const uint32_t endTag = EndTagLength(p);
    const std::u16string name(TagName(container));
    const std::u16string closing = u"</" + name + u">";
    if (endTag == 0) {
        if (closing.size() > kMaxEndTag)
            return kNoOffset;
        if ((p.flags & kNotEnded) == 0) {
            // <p/> becomes <p> ... </p>.
            uint32_t slash = p.start + startTag - 2;
            if (startTag < 3 || m_text.compare(slash, 2, u"/>") != 0)
                return kNoOffset;
            ReplaceText(container, slash, 2, u">" + nl + markup + nl + closing);
            Entry& q = E(container);
            q.tagLengths = (startTag - 1) | (static_cast<uint32_t>(closing.size()) << 22);
            return slash + 1 + static_cast<uint32_t>(nl.size());
        }
        // A start tag left open gets its end tag.
        uint32_t point = p.start + startTag;
        ReplaceText(container, point, 0, nl + markup + nl + closing);
        Entry& q = E(container);
        q.tagLengths = startTag | (static_cast<uint32_t>(closing.size()) << 22);
        q.flags &= ~kNotEnded;
        return point + static_cast<uint32_t>(nl.size());
    }
    if (p.length == startTag + endTag) {
        uint32_t point = p.start + startTag;
        ReplaceText(container, point, 0, nl + markup + nl);
        return point + static_cast<uint32_t>(nl.size());
    }
    uint32_t point = p.start + p.length - endTag;
    ReplaceText(container, point, 0, markup + nl);
    return point;
}

bool CXmlDocument::InsertElement(const char16_t* name, const char16_t* value, int flags)
{
    std::u16string_view tag(name != nullptr ? name : u"", xmldoc::Length(name));
    if (!IsElementName(tag))
        return false;
    EnsureHolder();
    const std::u16string content = EscapeXmlText(value, 0);
    const std::u16string tagName(tag);
    std::u16string markup;
    uint32_t startTag, endTag;
    if (content.empty()) {
        markup = u"<" + tagName + u"/>";
        startTag = static_cast<uint32_t>(markup.size());
        endTag = 0;
    } else {
        markup = u"<" + tagName + u">" + content + u"</" + tagName + u">";
        startTag = static_cast<uint32_t>(tagName.size() + 2);
        endTag = static_cast<uint32_t>(tagName.size() + 3);
    }
    if (m_text.size() + markup.size() + 8 >= 0xFFFFFFF0u)
        return false;

    const bool asChild = (flags & kInsertAsChild) != 0;
    uint32_t container, anchor = 0;
    bool behindNode = false;
    if (asChild) {
        if (!IsElement(m_current))
            return false;
        container = m_current;
        anchor = m_child != 0 ? m_child : LastChild(m_current);
        if (anchor != 0)
            container = E(anchor).parent;
    } else if (m_nodeLength != 0) {
        behindNode = true;
        container = m_current != 0 ? E(m_current).parent : m_parent;
    } else if (m_current != 0) {
        anchor = m_current;
        container = E(m_current).parent;
    } else {
        container = m_parent;
        anchor = LastChild(container);
    }

    const uint32_t offset = InsertMarkup(container, anchor, behindNode, markup, true);
    if (offset == kNoOffset)
        return false;

    const uint32_t position = NewPosition();
    Entry& e = E(position);
    e.start = offset;
    e.length = static_cast<uint32_t>(markup.size());
    e.tagLengths = startTag | (endTag << 22);
    e.flags = container == 0 ? 0 : std::min<uint32_t>((E(container).flags & 0xFFFF) + 1, 0xFFFF);
    if (anchor != 0) {
        LinkAfter(anchor, position);
    } else if (behindNode) {
        // Behind the last child element that lies before the node.
        uint32_t before = 0;
        uint32_t first = E(container).firstChild;
        if (first != 0) {
            for (uint32_t c = E(first).prevSibling;; c = E(c).prevSibling) {
                if (c != position && E(c).start < offset) {
                    before = c;
                    break;
                }
                if (c == first)
                    break;
            }
        }
        if (before != 0) {
            LinkAfter(before, position);
        } else {
            LinkFirstChild(container, position);
        }
    } else {
        LinkLastChild(container, position);
    }

    if (asChild) {
        m_child = position;
    } else {
        m_current = position;
        m_parent = container;
        m_child = 0;
    }
    ClearNode();
    return true;
}

bool CXmlDocument::AddElementUtf8(const std::string& name, const std::string& value)
{
    return InsertElement(Utf8ToUtf16(name).c_str(), Utf8ToUtf16(value).c_str(), 0);
}

bool CXmlDocument::MakeNodeMarkup(int type, const char16_t* text, std::u16string& markup)
{
    std::u16string_view body(text != nullptr ? text : u"", xmldoc::Length(text));
    switch (type) {
    case kNodeProcessingInstruction:
        // "?>" would end the instruction early.
        if (body.empty() || body.find(u"?>") != std::u16string_view::npos)
            return false;
        markup = u"<?" + std::u16string(body) + u"?>";
        return true;
    case kNodeComment:
        // "--" may not stand in a comment, nor '-' at its end.
        if (body.find(u"--") != std::u16string_view::npos || (!body.empty() && body.back() == u'-'))
            return false;
        markup = u"<!--" + std::u16string(body) + u"-->";
        return true;
    case kNodeDeclaration: {
        // Taken as it stands, so it must read back as one declaration.
        if (body.empty() || body.size() >= 0xFFFFFFF0u)
            return false;
        Node node = ScanNode(body.data(), static_cast<uint32_t>(body.size()), 0);
        if (node.type != kNodeDeclaration || node.end != body.size())
            return false;
        markup = std::u16string(body);
        return true;
    }
    case kNodeCData:
        if (body.find(u"]]>") != std::u16string_view::npos)
            return false;
        markup = u"<![CDATA[" + std::u16string(body) + u"]]>";
        return true;
    case kNodeText:
    case kNodeWhiteSpace:
        markup = EscapeXmlText(text, 0);
        return !markup.empty();
    default:
        return false;
    }
}

bool CXmlDocument::InsertNode(int type, const char16_t* text, int flags)
{
    std::u16string markup;
    if (!MakeNodeMarkup(type, text, markup))
        return false;
    if (m_text.size() + markup.size() + 8 >= 0xFFFFFFF0u)
        return false;
    EnsureHolder();
    const bool lineBreak = type == kNodeProcessingInstruction || type == kNodeComment || type == kNodeDeclaration;
    uint32_t container, anchor = 0;
    bool behindNode = false;
    if (m_nodeLength != 0) {
        behindNode = true;
        container = m_current != 0 ? E(m_current).parent : m_parent;
    } else if (m_current != 0) {
        anchor = m_current;
        container = E(m_current).parent;
    } else {
        // At the end of the parent's content, or of the text.
        container = m_parent;
    }
    const uint32_t offset = InsertMarkup(container, anchor, behindNode, markup, lineBreak);
    if (offset == kNoOffset)
        return false;
    m_nodeType = type;
    m_nodeOffset = offset;
    m_nodeLength = static_cast<uint32_t>(markup.size());
    if (m_current == 0) {
        m_parent = container;
        m_current = LastChild(container);
    }
    return true;
}

bool CXmlDocument::SetElementText(int position, const char16_t* text, int flags)
{
    if (m_nodeLength != 0 && position == static_cast<int>(m_current)) {
        std::u16string markup;
        if (!MakeNodeMarkup(m_nodeType, text, markup))
            return false;
        uint32_t container = m_current != 0 ? E(m_current).parent : m_parent;
        ReplaceText(container, m_nodeOffset, m_nodeLength, markup);
        m_nodeLength = static_cast<uint32_t>(markup.size());
        return true;
    }
    if (position <= 0 || !IsElement(static_cast<uint32_t>(position)))
        return false;
    const uint32_t pos = static_cast<uint32_t>(position);
    if (E(pos).firstChild != 0)
        return false;
    const std::u16string content = EscapeXmlText(text, flags);
    if (m_text.size() + content.size() + 8 >= 0xFFFFFFF0u)
        return false;
    const Entry& e = E(pos);
    const uint32_t startTag = StartTagLength(e);
    const uint32_t endTag = EndTagLength(e);
    const std::u16string closing = u"</" + std::u16string(TagName(pos)) + u">";
    if (endTag != 0) {
        uint32_t contentStart = e.start + startTag;
        ReplaceText(pos, contentStart, e.start + e.length - endTag - contentStart, content);
    } else if ((e.flags & kNotEnded) != 0) {
        if (closing.size() > kMaxEndTag)
            return false;
        ReplaceText(pos, e.start + startTag, 0, content + closing);
        E(pos).tagLengths = startTag | (static_cast<uint32_t>(closing.size()) << 22);
        E(pos).flags &= ~kNotEnded;
    } else {
        uint32_t slash = e.start + startTag - 2;
        if (closing.size() > kMaxEndTag || startTag < 3 || m_text.compare(slash, 2, u"/>") != 0)
            return false;
        ReplaceText(pos, slash, 2, u">" + content + closing);
        E(pos).tagLengths = (startTag - 1) | (static_cast<uint32_t>(closing.size()) << 22);
    }
    E(pos).flags &= ~kInnerIllFormed;
    return true;
}

bool CXmlDocument::SetAttributeAt(int position, const char16_t* name, const char16_t* value, int flags)
{
    std::u16string_view attribute(name != nullptr ? name : u"", xmldoc::Length(name));
    if (!IsAttributeName(attribute))
        return false;
    // Only an element, or the current processing instruction, carries attributes.
    if (m_nodeLength != 0 && !(CurrentNodeIsPi() && position == static_cast<int>(m_current)))
        return false;
    uint32_t tagStart, tagEnd;
    bool instruction;
    if (!AttributeScope(position, tagStart, tagEnd, instruction))
        return false;

    const std::u16string quoted = u"\"" + EscapeXmlText(value, flags | kEscapeQuotes) + u"\"";
    AttributeScan scan = ScanAttributes(m_text.data(), tagStart, tagEnd, attribute, instruction);
    uint32_t offset, oldLength;
    std::u16string replacement;
    if (scan.found && scan.hasValue) {
        offset = scan.replaceStart;
        oldLength = scan.replaceEnd - scan.replaceStart;
        replacement = quoted;
    } else if (scan.found) {
        offset = scan.replaceStart;
        oldLength = 0;
        replacement = u"=" + quoted;
    } else {
        offset = scan.insertAt;
        oldLength = 0;
        replacement = u" " + std::u16string(attribute) + u"=" + quoted;
    }
    const int64_t delta = static_cast<int64_t>(replacement.size()) - oldLength;
    if (m_text.size() + replacement.size() + 8 >= 0xFFFFFFF0u)
        return false;
    if (instruction) {
        uint32_t container = m_current != 0 ? E(m_current).parent : m_parent;
        ReplaceText(container, offset, oldLength, replacement);
        m_nodeLength = static_cast<uint32_t>(m_nodeLength + delta);
        return true;
    }
    const uint32_t pos = static_cast<uint32_t>(position);
    const int64_t startTag = static_cast<int64_t>(StartTagLength(E(pos))) + delta;
    if (startTag > kMaxStartTag)
        return false;
    {
        // A lenient parse takes odd tags such as <a b/> as open; the new tag must
        // read back the same way.
        const Entry& e = E(pos);
        std::u16string tag = m_text.substr(e.start, StartTagLength(e));
        Node before = ScanNode(tag.data(), static_cast<uint32_t>(tag.size()), 0);
        tag.replace(offset - e.start, oldLength, replacement);
        Node after = ScanNode(tag.data(), static_cast<uint32_t>(tag.size()), 0);
        if (after.type != kNodeElement || after.end != tag.size() || after.selfClosing != before.selfClosing) {
            return false;
        }
    }
    ReplaceText(pos, offset, oldLength, replacement);
    Entry& e = E(pos);
    e.tagLengths = (e.tagLengths & ~kMaxStartTag) | static_cast<uint32_t>(startTag);
    return true;
}

bool CXmlDocument::SetIntAttributeAt(int position, const char16_t* name, int value, int flags)
{
    char digits[16];
    auto result = std::to_chars(digits, digits + sizeof digits, value);
    std::u16string text(digits, result.ptr);
    return SetAttributeAt(position, name, text.c_str(), flags);
}

bool CXmlDocument::SetAttributeText(const std::string& name, const std::string& value)
{
    return SetAttributeAt(static_cast<int>(m_current), Utf8ToUtf16(name).c_str(), Utf8ToUtf16(value).c_str(), 0);
}

bool CXmlDocument::SetAttributeInt(const std::string& name, int value)
{
    return SetIntAttributeAt(static_cast<int>(m_current), Utf8ToUtf16(name).c_str(), value, 0);
}

// --- Saving ------------------------------------------------------------------

namespace {

void AppendUnits(std::string& out, const std::u16string& text, bool bigEndian)
{
    size_t at = out.size();
    out.resize(at + 2 * text.size());
    for (char16_t u : text) {
        out[at++] = static_cast<char>(bigEndian ? u >> 8 : u & 0xFF);
        out[at++] = static_cast<char>(bigEndian ? u & 0xFF : u >> 8);
    }
}

}  // namespace

bool CXmlDocument::ReadsBackAs(const std::string& bytes, const std::u16string& text)
{
    std::string copy = bytes;
    CXmlFileContext context;
    std::u16string read;
    return ReadContent(copy, context, read) == text;
}

std::u16string CXmlDocument::WithUtf8Declaration(const std::u16string& text)
{
    const std::u16string_view declared = DeclaredEncoding(text.c_str());
    if (declared.empty())
        return text;
    std::u16string changed = text;
    changed.replace(static_cast<size_t>(declared.data() - text.data()), declared.size(), u"UTF-8");
    return changed;
}

bool CXmlDocument::SaveFile(const char16_t* path)
{
    CXmlFileContext context;
    context.flags = m_flags | kFlagWriting;
    std::string utf8Path = path != nullptr ? WideToUtf8(path) : std::string();
    if (utf8Path.empty()) {
        m_report = SystemMessage(ENOENT);
        return false;
    }
    // Backslashes are folder separators, as everywhere in the file helpers.
    context.file = std::fopen(ToNativePath(utf8Path).c_str(), "wb");
    if (context.file == nullptr) {
        m_report = SystemMessage(errno);
        return false;
    }

    std::string bytes;
    std::u16string report;
    bool wide = false, bigEndian = false, utf8Mark = false;
    if ((context.flags & kFlagUtf8Bom) != 0) {
        bytes = "\xEF\xBB\xBF";
        utf8Mark = true;
    } else if ((context.flags & kFlagUtf16Le) != 0) {
        wide = true;
    } else if ((context.flags & kFlagUtf16Be) != 0) {
        wide = bigEndian = true;
    }
    if (!wide && !m_text.empty()) {
        if (utf8Mark) {
            // Behind the UTF-8 mark the bytes must be UTF-8, whatever the declaration says:
            // that is how the file reads back.
            context.encoding = u"UTF-8";
        } else {
            context.encoding = FindEncodingDeclaration(m_text.c_str());
            if (context.encoding.empty() && (m_text[0] == u'<' || m_readAsUtf8))
                context.encoding = u"UTF-8";
            int cp = GetEncodingCodePage(context.encoding.c_str());
            // A text declared as UTF-16 is written as UTF-16 with its mark, so that it reads back.
            if (cp == 1200 || cp == 1201) {
                wide = true;
                bigEndian = cp == 1201;
            }
        }
    }
    if (wide) {
        bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
        context.encoding = bigEndian ? u"UTF-16BE" : u"UTF-16LE";
        context.unitSize = 2;
        report = context.encoding + u" BOM + ";
        if (bigEndian)
            report += u"endian swap ";
    } else {
        report = (context.encoding.empty() ? std::u16string(u"ANSI") : context.encoding) + u" ";
    }
    if (m_text.empty()) {
        report += u"0 length ";
    } else if (wide) {
        AppendUnits(bytes, m_text, bigEndian);
        context.unitCount = m_text.size();
        report += u"length " + Number(m_text.size()) + u" ";
    } else {
        CEncodingConverter converter(u"UTF-16", context.encoding);
        std::string converted = converter.FromWide(m_text.data(), m_text.size());
        bool lost = converter.Lost();
        if (!ReadsBackAs(bytes + converted, m_text)) {
            // A character the encoding cannot hold, or bytes that the reader
            // would take for a mark or another encoding: the file is written
            // as UTF-8 and says so, with the UTF-8 mark when only that makes
            // it read back.
            const std::u16string text = WithUtf8Declaration(m_text);
            converted = Utf16ToUtf8(text);
            const std::string mark = "\xEF\xBB\xBF";
            bytes.clear();
            lost = !ReadsBackAs(converted, text);
            if (lost && ReadsBackAs(mark + converted, text)) {
                bytes = mark;
                lost = false;
            }
            report = bytes.empty() ? u"UTF-8 " : u"UTF-8 BOM + ";
        }
        context.unitCount = converted.size();
        report += u"length " + Number(converted.size()) + u" from wide length " + Number(m_text.size()) + u" ";
        if (lost)
            report += u"(chars lost in conversion!) ";
        bytes += converted;
    }

    bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), context.file) == bytes.size();
    int error = written ? 0 : errno;
    int closed = std::fclose(context.file);
    context.file = nullptr;
    if (written && closed != 0) {
        written = false;
        error = errno;
    }
    context.flags &= ~(kFlagReading | kFlagWriting);
    if (!written) {
        m_report = SystemMessage(error != 0 ? error : EIO);
        return false;
    }
    m_report = report;
    return true;
}

std::string CXmlDocument::GetDocumentText() const { return Utf16ToUtf8(m_text); }

}  // namespace ravelo
