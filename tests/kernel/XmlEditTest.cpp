// Navigation, reading attributes and content, and editing a document in place.

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "framework/kernel/XmlDocument.h"
#include "tests/kernel/XmlTestSupport.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Xmllint.h"

namespace ravelo::test {
namespace {

// Exercises an XML document that keeps one current element: moving through a parsed text, reading
// at the current place, and changing the text there. A typical test loads a literal, moves with
// the Find, Enter and Leave calls, and then reads or edits, so the order of the calls decides
// which node is meant. Edits are compared with the exact resulting text. Where the node index
// could fall behind an edit, the new text is parsed into a second document and the Dump of both
// must match. Refused calls must leave the text as it was.
std::string Text(const CXmlDocument& d) { return U(d.GetText()); }

TEST(XmlNavigationTest, WalksSiblingsByName)
{
    CXmlDocument d;
    ASSERT_TRUE(d.SetDocument(u"<a><b x='1'/><b x='2'/></a>"));
    ASSERT_TRUE(d.FindElement(u"a"));
    // After entering, no child is current yet, so the next search starts with the first child.
    // Without this step the search for b would look among the siblings of a and find nothing.
    ASSERT_TRUE(d.EnterElement());
    ASSERT_TRUE(d.FindElement(u"b"));
    EXPECT_EQ(U(d.GetAttributeWide(u"x")), "1");
    ASSERT_TRUE(d.FindElement(u"b"));
    EXPECT_EQ(d.GetAttributeText("x"), "2");
    // A failed search may not move the current element. The position is taken at the second b and
    // compared again after the search for a third one.
    const int second = d.GetCurrentPosition();
    EXPECT_FALSE(d.FindElement(u"b"));
    EXPECT_EQ(d.GetCurrentPosition(), second);
    EXPECT_EQ(U(d.GetNodeName()), "b");
    // Leaving returns to the parent a. The second call finds no parent above the root, returns
    // false and keeps a current.
    ASSERT_TRUE(d.LeaveElement());
    EXPECT_EQ(U(d.GetNodeName()), "a");
    EXPECT_FALSE(d.LeaveElement());
    EXPECT_FALSE(d.FindElement(u"a"));  // nothing follows the root
}

TEST(XmlNavigationTest, FindsElementsByPath)
{
    const char16_t* text =
        u"<a><b x='1'><c/></b><b x='2' y='&amp;'><d>t</d></b><b x=\"3\"/><e><b x='4'><f/></b></e></a>";
    struct PathCase {
        // Must not be empty, since the loop below reads path[1] to choose the number of start
        // states.
        const char16_t* path;
        const char* x;  // the x attribute of the element found, nullptr for no match
        // This field, not x, decides whether a match is expected: e, f and d are found although
        // they have no x attribute, so their rows hold nullptr for x and a name here.
        const char* name;
    };
    // clang-format off
    const PathCase cases[] = {
        {u"/a/b[2]", "2", "b"},
        {u"/a/b[@x='2']", "2", "b"},
        {u"/a/b[@x=\"3\"]", "3", "b"},
        {u"/a/b[@x=3]", "3", "b"},
        {u"/a/b[@y]", "2", "b"},
        {u"/a/b[@y='&amp;']", "2", "b"},
        {u"/a/b[@y='&#38;']", "2", "b"},
        {u"/a/b[d]", "2", "b"},
        {u"/a/b[3]", "3", "b"},
        {u"/a/b[4]", nullptr, nullptr},
        {u"/a/b[@x='9']", nullptr, nullptr},
        {u"/a/c", nullptr, nullptr},
        {u"/b", nullptr, nullptr},
        {u"/a/*[4]", nullptr, "e"},
        {u"/a/e/b/f", nullptr, "f"},
        {u"/a/b/d", nullptr, nullptr},  // the first b has no d: no going back
        {u"/a/b[2]/d", nullptr, "d"},
        {u"//f", nullptr, "f"},
        {u"//b[@x='4']", "4", "b"},
        {u"//b[4]", "4", "b"},
        {u"//e/b", nullptr, nullptr},
        {u"/a/b[", nullptr, nullptr},
        {u"/a//b", nullptr, nullptr},
        {u"/a/b x", nullptr, nullptr},
    };
    // clang-format on
    for (const PathCase& c : cases) {
        // Absolute paths work from any state; "//" searches onward from the current element.
        const int states = c.path[1] == u'/' ? 1 : 3;
        // State 0 is a freshly parsed document, state 1 has the b inside e current, and state 2
        // has entered that b as well. Each pass parses the text again, so a search cannot profit
        // from where the one before it stopped.
        for (int start = 0; start < states; ++start) {
            CXmlDocument d;
            ASSERT_TRUE(d.SetDocument(text));
            if (start >= 1)
                d.FindElement(u"/a/e/b");
            if (start == 2)
                d.EnterElement();
            // Taken after the start state is set up, because a path without a match has to leave
            // exactly this position behind.
            const int before = d.GetCurrentPosition();
            bool found = d.FindElement(c.path);
            EXPECT_EQ(found, c.name != nullptr) << U(c.path) << " from state " << start;
            if (found) {
                EXPECT_EQ(U(d.GetNodeName()), c.name) << U(c.path);
                if (c.x != nullptr) {
                    EXPECT_EQ(U(d.GetAttributeWide(u"x")), c.x) << U(c.path);
                }
            } else {
                EXPECT_EQ(d.GetCurrentPosition(), before);
            }
        }
    }
}

TEST(XmlNavigationTest, SearchesOnwardInDocumentOrder)
{
    CXmlDocument d;
    ASSERT_TRUE(d.SetDocument(u"<r><a><k id='1'/></a><k id='2'><k id='3'/></k><b><c><k id='4'/></c></b></r>"));
    std::string ids;
    // Each call goes on behind the current element in document order and also looks inside it: k 3
    // is a child of k 2 and still comes next. Behind k 4 nothing matches, which ends the loop. A
    // search that began at the root each time would find k 1 forever.
    while (d.FindElement(u"//k"))
        ids += U(d.GetAttributeWide(u"id"));
    EXPECT_EQ(ids, "1234");
    // The found element's level becomes the navigation level.
    ASSERT_TRUE(d.FindElement(u"/r/a"));
    // The absolute path above has moved back to a, so the search goes on from there and meets the
    // k inside a first, although the loop had already run to the last one.
    ASSERT_TRUE(d.FindElement(u"//k"));
    EXPECT_EQ(U(d.GetAttributeWide(u"id")), "1");
    ASSERT_TRUE(d.LeaveElement());
    EXPECT_EQ(U(d.GetNodeName()), "a");
}

TEST(XmlNavigationTest, FindsChildrenWithoutMovingTheCurrentElement)
{
    CXmlDocument d;
    ASSERT_TRUE(d.SetDocument(u"<r><i n='1'/><j/><i n='2'/></r>"));
    // Without a current element the first one is taken.
    ASSERT_TRUE(d.FindChildElement(u"i"));
    // The child search made the root r current and set a separate child position below it. The
    // name of the current element therefore stays r while the children are searched.
    EXPECT_EQ(U(d.GetNodeName()), "r");
    ASSERT_TRUE(d.FindChildElement(u"i"));
    // The second call went on from the first i and stopped at the one with n='2'. This third call
    // fails and keeps the child position there, which is why EnterElement lands on that element.
    EXPECT_FALSE(d.FindChildElement(u"i"));
    // Entering makes the child position current.
    ASSERT_TRUE(d.EnterElement());
    EXPECT_EQ(U(d.GetAttributeWide(u"n")), "2");
    EXPECT_FALSE(d.FindElement(u"i"));
    // A document without any text answers each call with false or an empty string.
    CXmlDocument empty;
    EXPECT_FALSE(empty.FindChildElement(u"i"));
    EXPECT_FALSE(empty.EnterElement());
    EXPECT_FALSE(empty.LeaveElement());
    EXPECT_EQ(U(empty.GetNodeName()), "");
}

TEST(XmlNavigationTest, ReadsAttributes)
{
    CXmlDocument d;
    // One tag with each way of writing an attribute: both kinds of quotes, no quotes, blanks
    // around the equals sign, no value at all, references and an empty value. The value of u reads
    // back as three characters, which are five bytes in UTF-8.
    ASSERT_TRUE(d.SetDocument(u"<a p=\"1\" q='two words' r=bare s = \"sp\" t u=\"&lt;&#x263A;&quot;\" v=''/>"));
    ASSERT_TRUE(d.FindElement(u"a"));
    struct AttributeCase {
        const char16_t* name;
        // Tells an empty value from a missing attribute: t, v and w all read as an empty string,
        // and HasAttribute alone separates them. P is absent because names are case-sensitive, and
        // a because the tag name is not an attribute.
        bool present;
        const char* value;
    };
    // clang-format off
    const AttributeCase cases[] = {
        {u"p", true, "1"},     {u"q", true, "two words"}, {u"r", true, "bare"},
        {u"s", true, "sp"},    {u"t", true, ""},          {u"u", true, "<\xE2\x98\xBA\""},
        {u"v", true, ""},      {u"w", false, ""},         {u"P", false, ""},
        {u"a", false, ""},
    };
    // clang-format on
    for (const AttributeCase& c : cases) {
        EXPECT_EQ(d.HasAttribute(c.name), c.present) << U(c.name);
        EXPECT_EQ(U(d.GetAttributeWide(c.name)), c.value) << U(c.name);
        EXPECT_EQ(U(d.GetAttributeAt(d.GetCurrentPosition(), c.name)), c.value) << U(c.name);
    }
    // Positions that belong to no element, whether zero, too large or negative, give an empty
    // string, and so does a null name.
    EXPECT_EQ(U(d.GetAttributeAt(0, u"p")), "");
    EXPECT_EQ(U(d.GetAttributeAt(999, u"p")), "");
    EXPECT_EQ(U(d.GetAttributeAt(-5, u"p")), "");
    EXPECT_EQ(U(d.GetAttributeWide(nullptr)), "");
}

TEST(XmlNavigationTest, ReadsElementContent)
{
    struct ContentCase {
        const char16_t* text;
        // Text and CDATA pieces are joined across comments and instructions. In the sixth case ' x
        // ', ' y ' and the blank in the CDATA section are joined, while the white space between
        // the instruction and the CDATA section is left out. White space that is the whole content
        // of the element is kept, as the last case shows.
        const char* content;
    };
    // clang-format off
    const ContentCase cases[] = {
        {u"<a>x &amp; <![CDATA[<y>]]> z</a>", "x & <y> z"},
        {u"<a><b/></a>", ""},
        {u"<a/>", ""},
        {u"<a></a>", ""},
        {u"<a>plain &eacute;</a>", "plain \xC3\xA9"},
        {u"<a> x <!-- c --> y <?p q?>\r\n <![CDATA[ ]]></a>", " x  y  "},
        {u"<a><![CDATA[]]></a>", ""},
        {u"<a>\r\n  \r\n</a>", "\r\n  \r\n"},
    };
    // clang-format on
    for (const ContentCase& c : cases) {
        CXmlDocument d;
        ASSERT_TRUE(d.SetDocument(c.text)) << U(c.text);
        ASSERT_TRUE(d.FindElement(u"a"));
        EXPECT_EQ(U(d.GetElementText()), c.content) << U(c.text);
    }
    CXmlDocument open;
    // The result is not checked because the text has no end tag. The element can still be found,
    // but without an end its content reads as empty.
    open.SetDocument(u"<a>text");
    ASSERT_TRUE(open.FindElement(u"a"));
    EXPECT_EQ(U(open.GetElementText()), "");
    EXPECT_EQ(U(open.GetElementTextAt(0)), "");
    EXPECT_EQ(U(open.GetElementTextAt(12345)), "");
}

TEST(XmlEditTest, WritesANewDocumentLineByLine)
{
    CXmlDocument d;
    ASSERT_TRUE(d.InsertNode(CXmlDocument::kNodeProcessingInstruction, u"xml version=\"1.0\"", 0));
    // Empty text gives a closed tag at first. The first child inserted below turns it into a start
    // tag and an end tag, each on its own line.
    ASSERT_TRUE(d.InsertElement(u"settings", u"", 0));
    // Needed so that the next insertions go inside settings. Without it they would become siblings
    // behind it.
    ASSERT_TRUE(d.EnterElement());
    ASSERT_TRUE(d.InsertElement(u"key", u"1 < 2", 0));
    // Acts on key, because a newly inserted element becomes the current one.
    ASSERT_TRUE(d.SetAttributeText("id", "7"));
    ASSERT_TRUE(d.AddElementUtf8("name", "say \"hi\" & 'bye'"));
    // In an attribute value both kinds of quotes are escaped along with the three markup
    // characters. In the element text above, the quotes stay as they are.
    ASSERT_TRUE(d.SetAttributeText("q", "a\"b'c<d>&"));
    ASSERT_TRUE(d.SetAttributeInt("n", -42));
    ASSERT_TRUE(d.AddElementUtf8("empty", ""));
    ASSERT_TRUE(d.LeaveElement());
    EXPECT_EQ(Text(d),
              "<?xml version=\"1.0\"?>\r\n"
              "<settings>\r\n"
              "<key id=\"7\">1 &lt; 2</key>\r\n"
              "<name q=\"a&quot;b&apos;c&lt;d&gt;&amp;\" n=\"-42\">say \"hi\" &amp; 'bye'</name>\r\n"
              "<empty/>\r\n"
              "</settings>\r\n");
    EXPECT_EQ(d.GetDocumentText(), Text(d));
    EXPECT_TRUE(d.IsValid());
    EXPECT_NE(d.GetFlags() & CXmlDocument::kFlagEdited, 0u);
    // What was written reads back.
    CXmlDocument again;
    ASSERT_TRUE(again.SetDocumentUtf8(d.GetDocumentText()));
    ASSERT_TRUE(again.FindElement(u"/settings/name"));
    EXPECT_EQ(again.GetAttributeText("q"), "a\"b'c<d>&");
    EXPECT_EQ(U(again.GetElementText()), "say \"hi\" & 'bye'");
    // Dump has to come last, since it moves the current element on which the reads above depend.
    EXPECT_EQ(Dump(again), Dump(d));
}

TEST(XmlEditTest, InsertsElementsWhereTheLayoutRulesSay)
{
    struct InsertCase {
        const char16_t* text;
        const char16_t* at;  // path of the element to make current, nullptr for none
        // With the parent entered and no child current, the new element goes to the end of the
        // content: <p>text</p> becomes <p>text<n/> and so on. A p without an end tag counts as
        // empty, so n and a new </p> go directly behind its start tag and the old text ends up
        // outside.
        bool enter;
        int flags;
        // A line break follows the new element in every case. One is added in front of it only
        // where the parent had no content, so that <p/> spreads over three lines.
        const char* result;
    };
    // clang-format off
    const InsertCase cases[] = {
        // Into a parent written as <p/>, as <p></p>, left open, with text, with children.
        {u"<p/>", u"p", true, 0, "<p>\r\n<n/>\r\n</p>"},
        {u"<p a='1' />", u"p", true, 0, "<p a='1' >\r\n<n/>\r\n</p>"},
        {u"<p></p>", u"p", true, 0, "<p>\r\n<n/>\r\n</p>"},
        {u"<r><p>text</r>", u"/r/p", true, 0, "<r><p>\r\n<n/>\r\n</p>text</r>"},
        {u"<p>text</p>", u"p", true, 0, "<p>text<n/>\r\n</p>"},
        {u"<p>\r\n  <a/>\r\n</p>", u"p", true, 0, "<p>\r\n  <a/>\r\n<n/>\r\n</p>"},
        // Behind the current element, passing over the white space before the next tag.
        {u"<p>\r\n<a/>\r\n<b/>\r\n</p>", u"/p/a", false, 0, "<p>\r\n<a/>\r\n<n/>\r\n<b/>\r\n</p>"},
        {u"<p><a/>tail<b/></p>", u"/p/a", false, 0, "<p><a/><n/>\r\ntail<b/></p>"},
        // As a child: behind the child position, or behind the last child.
        {u"<p><a/><b/></p>", u"p", false, CXmlDocument::kInsertAsChild, "<p><a/><b/><n/>\r\n</p>"},
        {u"<p/>", u"p", false, CXmlDocument::kInsertAsChild, "<p>\r\n<n/>\r\n</p>"},
        // At document level with nothing current: at the end of the text.
        {u"<!-- c -->", nullptr, false, 0, "<!-- c --><n/>\r\n"},
        {u"<p/>\r\n", nullptr, false, 0, "<p/>\r\n<n/>\r\n"},
    };
    // clang-format on
    for (const InsertCase& c : cases) {
        CXmlDocument d;
        // The result is not checked, because the case with the open p is not well formed.
        // Insertion has to work on such text too.
        d.SetDocument(c.text);
        if (c.at != nullptr) {
            ASSERT_TRUE(d.FindElement(c.at)) << U(c.text);
        }
        if (c.enter) {
            ASSERT_TRUE(d.EnterElement());
        }
        ASSERT_TRUE(d.InsertElement(u"n", nullptr, c.flags)) << U(c.text);
        EXPECT_EQ(Text(d), c.result) << U(c.text);
        // The index agrees with a fresh parse of the new text.
        CXmlDocument again;
        again.SetDocumentString(d.GetText());
        EXPECT_EQ(Dump(d), Dump(again)) << U(c.text);
    }
}

TEST(XmlEditTest, KeepsTheCurrentElementWhenInsertingAsChild)
{
    CXmlDocument d;
    ASSERT_TRUE(d.SetDocument(u"<r><a/><b/></r>"));
    ASSERT_TRUE(d.FindElement(u"r"));
    ASSERT_TRUE(d.FindChildElement(u"a"));
    // Each inserted child becomes the child position. That puts x behind a, then y behind x, and
    // both in front of b. If the position stayed at a, the order would be y, x.
    ASSERT_TRUE(d.InsertElement(u"x", u"1", CXmlDocument::kInsertAsChild));
    ASSERT_TRUE(d.InsertElement(u"y", u"2", CXmlDocument::kInsertAsChild));
    EXPECT_EQ(U(d.GetNodeName()), "r");
    EXPECT_EQ(Text(d), "<r><a/><x>1</x>\r\n<y>2</y>\r\n<b/></r>");
    // Entering goes to the child position, which is now y. From there b is still ahead, so the
    // plain search finds it.
    ASSERT_TRUE(d.EnterElement());
    EXPECT_EQ(U(d.GetNodeName()), "y");
    EXPECT_TRUE(d.FindElement(u"b"));
    CXmlDocument none;
    // An empty document has no element that could serve as the parent, so the insertion is
    // refused.
    EXPECT_FALSE(none.InsertElement(u"x", nullptr, CXmlDocument::kInsertAsChild));
}

TEST(XmlEditTest, RefusesNamesThatWouldNotReadBack)
{
    CXmlDocument d;
    ASSERT_TRUE(d.SetDocument(u"<r/>"));
    ASSERT_TRUE(d.FindElement(u"r"));
    // Each name would give a tag that reads differently from what was asked. Written out, 'a b'
    // would come back as an element a with an attribute b.
    for (const char16_t* name : {u"", u"a b", u"a>b", u"1a", u"a/b", u"a=b", u"a\"", u"<a"}) {
        EXPECT_FALSE(d.InsertElement(name, u"v", CXmlDocument::kInsertAsChild)) << U(name);
    }
    EXPECT_FALSE(d.InsertElement(nullptr, u"v", 0));
    for (const char16_t* name : {u"", u"a b", u"a=", u"a>", u"'a"}) {
        EXPECT_FALSE(d.SetAttributeAt(d.GetCurrentPosition(), name, u"v", 0)) << U(name);
    }
    EXPECT_EQ(Text(d), "<r/>");
    // A refused call does not count as an edit. After fourteen refused insertions and attributes
    // the flag must still be clear.
    EXPECT_EQ(d.GetFlags() & CXmlDocument::kFlagEdited, 0u);

    // A declaration is taken as it stands, so it must be one.
    for (const char16_t* text : {u"t<", u"<!DOCTYPE a", u"<!DOCTYPE a><b/>", u"<a/>", u""}) {
        // The text has to be one complete declaration and nothing more: <!DOCTYPE a lacks its end,
        // and <!DOCTYPE a><b/> would bring in an element along with it.
        EXPECT_FALSE(d.InsertNode(CXmlDocument::kNodeDeclaration, text, 0)) << U(text);
    }
    EXPECT_EQ(Text(d), "<r/>");

    // <a b/> reads as an open tag; an attribute behind b would make it read as closed.
    CXmlDocument odd;
    odd.SetDocument(u"<r><a b/><c/></r>");
    ASSERT_TRUE(odd.FindElement(u"/r/a"));
    EXPECT_FALSE(odd.SetAttributeAt(odd.GetCurrentPosition(), u"x", u"1", 0));
    // Giving the existing b a value is refused for the same reason: <a b="1"/> would read as a
    // closed element, while a is held as an open one.
    EXPECT_FALSE(odd.SetAttributeAt(odd.GetCurrentPosition(), u"b", u"1", 0));
    EXPECT_EQ(Text(odd), "<r><a b/><c/></r>");
    ASSERT_TRUE(odd.FindElement(u"c"));
    EXPECT_TRUE(odd.SetAttributeAt(odd.GetCurrentPosition(), u"x", u"1", 0));
    EXPECT_EQ(Text(odd), "<r><a b/><c x=\"1\"/></r>");
}

TEST(XmlEditTest, SetsElementContent)
{
    struct ContentCase {
        const char16_t* text;
        const char16_t* value;
        // The old content is replaced as a whole, with its comments and CDATA sections, and a
        // closed tag is opened to take the text. An empty value leaves <a></a> and does not
        // shorten it to <a/>. An a without an end tag gets one right behind the new text, so the
        // word open then stands outside it.
        const char* result;
    };
    // clang-format off
    const ContentCase cases[] = {
        {u"<r><a/></r>", u"text", "<r><a>text</a></r>"},
        {u"<r><a x='1' /></r>", u"t", "<r><a x='1' >t</a></r>"},
        {u"<r><a>old</a></r>", u"new & <b>", "<r><a>new &amp; &lt;b&gt;</a></r>"},
        {u"<r><a>o<!-- c --><![CDATA[d]]></a></r>", u"", "<r><a></a></r>"},
        {u"<r><a>open</r>", u"v", "<r><a>v</a>open</r>"},
    };
    // clang-format on
    for (const ContentCase& c : cases) {
        CXmlDocument d;
        d.SetDocument(c.text);
        ASSERT_TRUE(d.FindElement(u"/r/a")) << U(c.text);
        ASSERT_TRUE(d.SetElementText(d.GetCurrentPosition(), c.value, 0)) << U(c.text);
        EXPECT_EQ(Text(d), c.result);
        // Reading undoes the escaping: the value 'new & <b>' stands in the text as 'new &amp;
        // &lt;b&gt;' and must come back as it was given.
        EXPECT_EQ(d.GetElementText(), std::u16string(c.value));
        CXmlDocument again;
        again.SetDocumentString(d.GetText());
        EXPECT_EQ(Dump(d), Dump(again)) << U(c.text);
    }
    CXmlDocument d;
    ASSERT_TRUE(d.SetDocument(u"<r><a/></r>"));
    ASSERT_TRUE(d.FindElement(u"r"));
    EXPECT_FALSE(d.SetElementText(d.GetCurrentPosition(), u"x", 0));  // has a child element
    // Zero is the position when nothing is current, and 77 lies beyond the few nodes of this
    // document. Both are refused and change nothing.
    EXPECT_FALSE(d.SetElementText(0, u"x", 0));
    EXPECT_FALSE(d.SetElementText(77, u"x", 0));
    EXPECT_EQ(Text(d), "<r><a/></r>");
    // The quotes escape only on request.
    ASSERT_TRUE(d.FindElement(u"/r/a"));
    ASSERT_TRUE(d.SetElementText(d.GetCurrentPosition(), u"'\"", CXmlDocument::kEscapeQuotes));
    EXPECT_EQ(Text(d), "<r><a>&apos;&quot;</a></r>");
}

TEST(XmlEditTest, SetsAttributes)
{
    struct AttributeCase {
        const char16_t* text;
        const char16_t* name;
        // Only the value is replaced, always in double quotes, while blanks around the equals sign
        // and the other attributes stay. A new attribute goes behind the last one, or behind the
        // tag name, with one blank in front. White space before the end of the tag is kept, so <a
        // x='1'  /> still has its two blanks there.
        const char* result;
    };
    // clang-format off
    const AttributeCase cases[] = {
        {u"<a x='1'/>", u"x", "<a x=\"v\"/>"},
        {u"<a x=1 y=2>t</a>", u"x", "<a x=\"v\" y=2>t</a>"},
        {u"<a x = '1' />", u"x", "<a x = \"v\" />"},
        {u"<a flag />", u"flag", "<a flag=\"v\" />"},
        {u"<a/>", u"n", "<a n=\"v\"/>"},
        {u"<a  x='1'  />", u"n", "<a  x='1' n=\"v\"  />"},
        {u"<a\r\n  x='1'\r\n>t</a>", u"n", "<a\r\n  x='1' n=\"v\"\r\n>t</a>"},
        {u"<a>t</a>", u"n", "<a n=\"v\">t</a>"},
    };
    // clang-format on
    for (const AttributeCase& c : cases) {
        CXmlDocument d;
        ASSERT_TRUE(d.SetDocument(c.text)) << U(c.text);
        ASSERT_TRUE(d.FindElement(u"a"));
        ASSERT_TRUE(d.SetAttributeAt(d.GetCurrentPosition(), c.name, u"v", 0));
        EXPECT_EQ(Text(d), c.result);
        EXPECT_EQ(U(d.GetAttributeWide(c.name)), "v");
        CXmlDocument again;
        again.SetDocumentString(d.GetText());
        EXPECT_EQ(Dump(d), Dump(again)) << U(c.text);
    }
    // Elements behind the changed tag move with it.
    CXmlDocument d;
    ASSERT_TRUE(d.SetDocument(u"<r><a><b>1</b></a><c>2</c></r>"));
    ASSERT_TRUE(d.FindElement(u"/r/a"));
    // The first call adds 14 characters to the tag, and the second shortens the value from five
    // digits to one. The offsets of b and c must therefore move forward by 14 and back by 4. An
    // error in either step would make the reads below return the wrong pieces of text.
    ASSERT_TRUE(d.SetIntAttributeAt(d.GetCurrentPosition(), u"count", 12345, 0));
    ASSERT_TRUE(d.SetAttributeAt(d.GetCurrentPosition(), u"count", u"1", 0));
    EXPECT_EQ(Text(d), "<r><a count=\"1\"><b>1</b></a><c>2</c></r>");
    ASSERT_TRUE(d.FindElement(u"/r/c"));
    EXPECT_EQ(U(d.GetElementText()), "2");
    ASSERT_TRUE(d.FindElement(u"/r/a/b"));
    EXPECT_EQ(U(d.GetElementText()), "1");
    EXPECT_FALSE(d.SetAttributeAt(0, u"x", u"1", 0));
    EXPECT_FALSE(d.SetAttributeAt(1000, u"x", u"1", 0));
}

TEST(XmlEditTest, InsertsAndEditsOtherNodes)
{
    CXmlDocument d;
    ASSERT_TRUE(d.SetDocument(u"<r>\r\n<a/>\r\n</r>"));
    ASSERT_TRUE(d.FindElement(u"/r/a"));
    // The comment goes behind a and becomes the current node, so name and content now come from
    // it, while a remains the element at the current position.
    ASSERT_TRUE(d.InsertNode(CXmlDocument::kNodeComment, u" note ", 0));
    EXPECT_EQ(U(d.GetNodeName()), "#comment");
    EXPECT_EQ(U(d.GetElementText()), " note ");
    // The element stays current, but attributes belong to the node now.
    EXPECT_FALSE(d.SetAttributeText("x", "1"));
    // The position passed is that of a, yet the text goes into the comment because that node is
    // current. In the final text a is still <a/>.
    ASSERT_TRUE(d.SetElementText(d.GetCurrentPosition(), u" longer note ", 0));
    ASSERT_TRUE(d.InsertNode(CXmlDocument::kNodeCData, u"<raw>", 0));
    EXPECT_EQ(U(d.GetNodeName()), "#cdata-section");
    EXPECT_EQ(U(d.GetElementText()), "<raw>");
    // The three refused texts would each break their own node: ]]> ends a CDATA section early, ?>
    // ends an instruction, and a comment may not contain two hyphens in a row.
    EXPECT_FALSE(d.InsertNode(CXmlDocument::kNodeCData, u"a]]>b", 0));
    EXPECT_FALSE(d.InsertNode(CXmlDocument::kNodeComment, u"a--b", 0));
    EXPECT_FALSE(d.InsertNode(CXmlDocument::kNodeProcessingInstruction, u"p ?> q", 0));
    EXPECT_FALSE(d.InsertNode(3, u"x", 0));
    ASSERT_TRUE(d.InsertNode(CXmlDocument::kNodeText, u"a < b", 0));
    EXPECT_EQ(U(d.GetNodeName()), "#text");
    EXPECT_EQ(U(d.GetElementText()), "a < b");
    // The element goes behind the text node inserted last, not directly behind a. The current node
    // is the insertion point for the next one.
    ASSERT_TRUE(d.InsertElement(u"b", u"2", 0));
    // The comment and the element are followed by a line break. The CDATA section and the text are
    // not, as a break there would become part of the content of r.
    EXPECT_EQ(Text(d), "<r>\r\n<a/>\r\n<!-- longer note -->\r\n<![CDATA[<raw>]]>a &lt; b<b>2</b>\r\n</r>");
    CXmlDocument again;
    ASSERT_TRUE(again.SetDocumentString(d.GetText()));
    EXPECT_EQ(Dump(d), Dump(again));

    // A declaration on a new document, and its attributes.
    CXmlDocument w;
    ASSERT_TRUE(w.InsertNode(CXmlDocument::kNodeProcessingInstruction, u"xml version=\"1.0\"", 0));
    EXPECT_EQ(U(w.GetNodeName()), "xml");
    EXPECT_EQ(U(w.GetAttributeWide(u"version")), "1.0");
    // Unlike a comment, an instruction has attributes that can be read and set. Its content is
    // everything between <? and ?>, so the new attribute shows up there as well.
    ASSERT_TRUE(w.SetAttributeText("encoding", "ISO-8859-1"));
    EXPECT_EQ(U(w.GetElementText()), "xml version=\"1.0\" encoding=\"ISO-8859-1\"");
    // A declaration is passed with its own brackets, whereas a comment, a CDATA section or an
    // instruction is passed as inner text.
    ASSERT_TRUE(w.InsertNode(CXmlDocument::kNodeDeclaration, u"<!DOCTYPE root>", 0));
    EXPECT_EQ(U(w.GetNodeName()), "root");
    ASSERT_TRUE(w.InsertElement(u"root", nullptr, 0));
    EXPECT_EQ(U(w.GetNodeName()), "root");
    EXPECT_EQ(Text(w), "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<!DOCTYPE root>\r\n<root/>\r\n");
    EXPECT_EQ(U(CXmlDocument::FindEncodingDeclaration(w.GetText().c_str())), "ISO-8859-1");
    EXPECT_TRUE(w.IsValid());
}

TEST(XmlEditTest, EscapesMarkupCharacters)
{
    EXPECT_EQ(U(CXmlDocument::EscapeXmlText(u"a<b & 'c' \"d\" >", 0)), "a&lt;b &amp; 'c' \"d\" &gt;");
    // The flag adds the two quotes. The ampersand and the angle brackets are escaped with and
    // without it.
    EXPECT_EQ(U(CXmlDocument::EscapeXmlText(u"a<b & 'c' \"d\" >", CXmlDocument::kEscapeQuotes)),
              "a&lt;b &amp; &apos;c&apos; &quot;d&quot; &gt;");
    EXPECT_EQ(U(CXmlDocument::EscapeXmlText(nullptr, 0)), "");
}

// Tabs, breaks and other control characters in attribute values: written as character
// references (the others dropped), so that xmllint takes the document and the reader gives the
// tab and the breaks back.
TEST(XmlEditTest, AttributeValuesKeepTheirTabsAndBreaks)
{
    CXmlDocument d;
    ASSERT_TRUE(d.SetDocument(u"<a/>"));
    ASSERT_TRUE(d.FindElement(u"a"));
    // A parser turns a literal tab or line break in an attribute value into a blank, but keeps one
    // written as a reference. The characters 0x01 and 0x1F are not allowed in XML 1.0 even as
    // references, so they are dropped. 0x7F is allowed and stays.
    ASSERT_TRUE(d.SetAttributeAt(d.GetCurrentPosition(), u"v", u"t\tn\nr\r\x01\x1F\x7F.", 0));
    EXPECT_EQ(Text(d), "<a v=\"t&#9;n&#10;r&#13;\x7F.\"/>");
    CXmlDocument again;
    again.SetDocumentString(d.GetText());
    ASSERT_TRUE(again.FindElement(u"a"));
    EXPECT_EQ(U(again.GetAttributeWide(u"v")), "t\tn\nr\r\x7F.");
    // Element text keeps its breaks as they are.
    EXPECT_EQ(U(CXmlDocument::EscapeXmlText(u"a\tb\nc", 0)), "a\tb\nc");
    // The comparisons above hold without the tool. This part adds the verdict of a second parser
    // where it is installed.
    if (HaveXmllint()) {
        TempFolder folder("xml-controls");
        const std::string path = folder.Path() + "/a.xml";
        WriteWholeFile(path, U(d.GetText()));
        std::string messages;
        EXPECT_TRUE(XmllintAccepts(path, messages)) << messages;
    }
}

// Random edits on a document: after each one the index must agree with a fresh
// parse of the text, which only holds when every recorded offset moved right.
TEST(XmlEditTest, KeepsTheIndexInStepThroughRandomEdits)
{
    // The seed is fixed, so each run makes the same edits, and the round and step in a failure
    // message lead back to the same case.
    std::mt19937 random(77);
    const char16_t* names[] = {u"a", u"b", u"item", u"x"};
    const char16_t* values[] = {u"", u"1", u"a < b", u"\xE9\x263A", u"q\"'"};
    // Each round starts from the same text and makes 60 edits on it, so errors in the offsets can
    // add up. That gives 2400 comparisons in all.
    for (int round = 0; round < 40; ++round) {
        CXmlDocument d;
        ASSERT_TRUE(
            d.SetDocument(u"<?xml version=\"1.0\"?>\r\n<!-- head -->\r\n<r a='0'>\r\n  <a>t</a>\r\n  "
                          u"<b/>\r\n  <x><item id='1'/></x>\r\n</r>\r\n"));
        for (int step = 0; step < 60; ++step) {
            // Navigate somewhere.
            switch (random() % 6) {
            case 0:
                d.FindElement(u"//*");
                break;
            case 1:
                d.EnterElement();
                break;
            case 2:
                d.LeaveElement();
                break;
            case 3:
                d.FindElement(nullptr);
                break;
            case 4:
                d.FindChildElement(nullptr);
                break;
            default:
                d.FindElement(u"/r");
                break;
            }
            // Name and value are drawn even when the chosen edit uses neither. Each step takes
            // five random numbers, so the choice of an edit does not shift the sequence for later
            // steps.
            const char16_t* name = names[random() % 4];
            const char16_t* value = values[random() % 5];
            // The results are ignored because an edit may be refused, for example when no element
            // is current. The comparison below has to hold in that case too.
            switch (random() % 6) {
            case 0:
                d.InsertElement(name, value, 0);
                break;
            case 1:
                d.InsertElement(name, value, CXmlDocument::kInsertAsChild);
                break;
            case 2:
                d.SetAttributeAt(d.GetCurrentPosition(), name, value, 0);
                break;
            case 3:
                d.SetElementText(d.GetCurrentPosition(), value, 0);
                break;
            case 4:
                d.InsertNode(CXmlDocument::kNodeComment, value[0] == u'q' ? u"c" : value, 0);
                break;
            default:
                d.SetIntAttributeAt(d.GetCurrentPosition(), u"id", step, 0);
                break;
            }
            std::u16string text = d.GetText();
            CXmlDocument again;
            again.SetDocumentString(text);
            std::string fresh = Dump(again);
            std::string kept = Dump(d);
            ASSERT_EQ(kept, fresh) << "round " << round << " step " << step << "\n" << U(text);
            // Dump leaves the navigation at the end; start the next step from a random element.
            if (random() % 2 == 0)
                d.FindElement(u"/r");
        }
    }
}

}  // namespace
}  // namespace ravelo::test
