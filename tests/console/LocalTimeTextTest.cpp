// Dates in one form: a strftime date format turned into the pickers' display format writes the
// same text as strftime does, for the formats locales use; and a short date picker shows a date as
// the lists and headers write it in the user's locale.

#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include <QDate>
#include <QDateEdit>
#include <QLocale>

#include "console/widgets/LocalTimeText.h"
#include "tests/support/QtTestApp.h"

namespace ravelo::test {
namespace {

// strftime's text of the date in the C locale.
std::string Strftime(const char* format, const QDate& date)
{
    std::tm at{};
    at.tm_year = date.year() - 1900;
    at.tm_mon = date.month() - 1;
    at.tm_mday = date.day();
    at.tm_hour = 12;
    at.tm_isdst = -1;
    std::mktime(&at);  // fills the week day
    char text[128];
    return std::string(text, std::strftime(text, sizeof text, format, &at));
}

TEST(LocalTimeTextTest, AStrftimeDateFormatAsAPickerFormatWritesTheSameText)
{
    // The short and long date forms of locales: C/en_US, de, sv/ISO, fr/en_GB, ja, es, and the
    // combined conversions.
    const char* const formats[] = {
        "%m/%d/%y",
        "%d.%m.%Y",
        "%Y-%m-%d",
        "%d/%m/%Y",
        "%d/%m/%y",
        "%Y\xe5\xb9\xb4%m\xe6\x9c\x88%d\xe6\x97\xa5",
        "%d %b %Y",
        "%A, %B %d, %Y",
        "%a %d de %B de %Y",
        "%D",
        "%F",
        "%d %% %m",
    };
    for (const QDate& date : {QDate(2026, 12, 30), QDate(2027, 1, 5)})
        for (const char* format : formats) {
            const std::string qt = QtDateFormat(format);
            EXPECT_EQ(QLocale::c().toString(date, QString::fromStdString(qt)).toStdString(), Strftime(format, date))
                << format << " as " << qt;
        }
    // What a date picker cannot show is left out.
    EXPECT_EQ(QtDateFormat("%d.%m.%Y %H:%M"), "dd.MM.yyyy :");
}

TEST(LocalTimeTextTest, AShortDatePickerShowsTheDateAsListsWriteIt)
{
    QtTestApp();
    QDateEdit picker;
    ShowShortDates(picker);
    for (const QDate& date : {QDate(2026, 12, 30), QDate(2027, 1, 5)}) {
        picker.setDate(date);
        const auto seconds = static_cast<uint32_t>(QDateTime(date, QTime(12, 0)).toSecsSinceEpoch());
        EXPECT_EQ(picker.text().toStdString(), LocalShortDate(seconds));
    }
}

}  // namespace
}  // namespace ravelo::test
