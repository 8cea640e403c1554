#pragma once
// Numbers typed by the operator: a decimal comma or point, whatever the locale, so that "1,5" and
// "1.5" both read 1.5 and neither is cut at the separator.

#include <cmath>
#include <optional>

#include <QLocale>
#include <QString>

namespace ravelo {

// The finite number the text holds (blanks around it allowed); nothing for an empty text, letters,
// a second separator or a value out of range.
inline std::optional<double> ReadDecimalText(QString text)
{
    text = text.trimmed();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool numeric = false;
    const double value = QLocale::c().toDouble(text, &numeric);
    if (!numeric || !std::isfinite(value))
        return std::nullopt;
    return value;
}

}  // namespace ravelo
