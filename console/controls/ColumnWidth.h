#pragma once
// A list column's width that leaves its caption whole: the defined widths suit a smaller font than
// the console's, so a column is widened to its caption in the list's font plus the header's room.

#include <algorithm>
#include <string>

#include <QFontMetrics>
#include <QString>

namespace ravelo {

inline int CaptionFittingWidth(const QFontMetrics& metrics, const std::string& caption, int width, int room = 16)
{
    return std::max(width, metrics.horizontalAdvance(QString::fromStdString(caption)) + room);
}

}  // namespace ravelo
