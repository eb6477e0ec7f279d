#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <string>

#include "Platform/Geometry.h"
#include "Platform/Views.h"

// Conversions between the platform's values and Qt's.
namespace qtbackend {

QString qt(const std::string& text);
std::string utf8(const QString& text);
// Button and menu titles: Qt reads "&" as a mnemonic marker.
QString literalTitle(const std::string& title);

// A title's leading symbols (emoji, arrows, each followed by a space) and the
// name after them: {"▶︎ 🏠", "Home"} for "▶︎ 🏠 Home".
struct DecoratedTitle {
  QString decoration;
  QString name;
};
DecoratedTitle splitDecoration(const QString& title);
// What a screen reader says: the model's label, else the title without its
// decoration, else (a title of symbols only) the fallback.
QString accessibleName(const std::string& label, const std::string& title, const std::string& fallback = {});
// Longer than `width` pixels in `font`: shortened in the middle with "…".
QString elidedMiddle(const QString& text, const QFont& font, int width);
// Each word of `text` wider than `width` shortened in the middle, so a long
// name in a wrapping label is neither cut off nor stretches it.
QString elideLongWords(const QString& text, const QFont& font, int width);

// Our screen frames have their origin at the bottom left of the primary
// screen, Qt's at the top left; only the primary QScreen's height matters.
int primaryScreenHeight();
QRect toQtScreenRect(const platform::Rect& frame);
platform::Rect fromQtScreenRect(const QRect& rect);
// A view's frame within a superview `superviewHeight` points high.
QRect toQtChildRect(const platform::Rect& frame, double superviewHeight);

// Invalid for SystemColor::none.
QColor systemColor(platform::SystemColor color, double alpha = 1);
// Our font sizes are points on a 72-dpi screen, so they become pixel sizes.
QFont qtFont(const platform::Font& font);
Qt::Alignment qtAlignment(platform::TextAlignment alignment);

}  // namespace qtbackend
