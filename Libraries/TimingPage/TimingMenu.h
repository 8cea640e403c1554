#pragma once
// The menu entries the timing console's lists build their context menus of: the 16 x 16 icon
// strip on magenta (bitmap 14523), loaded once.

#include <string>

class QImage;

namespace ravelo {

class CZTLMenu;

const QImage& TimingMenuPictures();
// With the strip's picture at that index when there is one (-1: none).
void AppendTimingMenuItem(CZTLMenu& menu, unsigned flags, unsigned command, const std::string& text, int picture = -1);
void AppendTimingMenuSeparator(CZTLMenu& menu);

}  // namespace ravelo
