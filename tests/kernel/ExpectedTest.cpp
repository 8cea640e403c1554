// The result of a fallible call: a value or why there is none, and what every accessor does
// with each.

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <string>

#include "platform/Expected.h"

namespace ravelo::test {
namespace {

Expected<std::string> Made(bool ok, int code, const std::string& text)
{
    if (ok)
        return std::string("value");
    if (text.empty())
        return Unexpected(code);
    if (code == 0)
        return Unexpected(text);
    return Unexpected(code, text);
}

TEST(ExpectedTest, AValueOrAnErrorAndWhatEachAccessorGives)
{
    struct Case {
        const char* name;
        bool ok;
        int code;
        const char* text;
        const char* valueOr;
        const char* thrown;  // what value() throws, null when it gives the value
    };
    // clang-format off
    const Case cases[] = {
        {"Value", true, 0, "", "value", nullptr},
        {"CodeOnly", false, ECONNREFUSED, "", "other", "no value: error 111"},
        {"TextOnly", false, 0, "bind failed", "other", "no value: bind failed"},
        {"CodeAndText", false, EADDRINUSE, "port taken", "other", "no value: port taken"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Expected<std::string> e = Made(c.ok, c.code, c.text);
        EXPECT_EQ(e.has_value(), c.ok);
        EXPECT_EQ(static_cast<bool>(e), c.ok);
        EXPECT_EQ(e.value_or("other"), c.valueOr);
        // Without a value the error is what the failure said; with one it is empty.
        EXPECT_EQ(e.error().code, c.code);
        EXPECT_EQ(e.error().text, c.text);
        if (c.thrown == nullptr) {
            EXPECT_EQ(e.value(), "value");
            EXPECT_EQ(*e, "value");
            EXPECT_EQ(e->size(), 5u);
            *e += "!";
            EXPECT_EQ(std::move(e).value(), "value!");
        } else {
            for (auto access :
                 {+[](Expected<std::string>& x) { (void)x.value(); }, +[](Expected<std::string>& x) { (void)*x; },
                  +[](Expected<std::string>& x) { (void)x->size(); }}) {
                try {
                    access(e);
                    ADD_FAILURE() << "no exception";
                } catch (const BadExpectedAccess& failure) {
                    EXPECT_STREQ(failure.what(), c.thrown);
                }
            }
        }
    }
}

TEST(ExpectedTest, VoidSaysOnlyWhetherTheCallWorked)
{
    const Expected<void> done;
    EXPECT_TRUE(done.has_value());
    EXPECT_TRUE(done);
    EXPECT_NO_THROW(done.value());
    EXPECT_EQ(done.error().code, 0);

    const Expected<void> failed = Unexpected(EACCES, "cannot create /x");
    EXPECT_FALSE(failed.has_value());
    EXPECT_FALSE(failed);
    EXPECT_THROW(failed.value(), BadExpectedAccess);
    EXPECT_EQ(failed.error().code, EACCES);
    EXPECT_EQ(failed.error().text, "cannot create /x");
}

TEST(ExpectedTest, HoldsTypesThatOnlyMove)
{
    Expected<std::unique_ptr<int>> owned = std::make_unique<int>(7);
    ASSERT_TRUE(owned);
    std::unique_ptr<int> taken = std::move(owned).value();
    EXPECT_EQ(*taken, 7);

    Expected<std::unique_ptr<int>> none = Unexpected(ENOMEM);
    EXPECT_EQ(std::move(none).value_or(nullptr), nullptr);
    // An error passes on unchanged from one kind of result to another.
    const Expected<int> passed = Unexpected(none.error());
    EXPECT_EQ(passed.error().code, ENOMEM);
    EXPECT_EQ(passed.value_or(-1), -1);
}

}  // namespace
}  // namespace ravelo::test
