#include "Platform/Qt/QtConvert.h"

#include <QApplication>
#include <QPalette>
#include <QScreen>
#include <algorithm>
#include <cmath>

namespace qtbackend {

QString qt(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

std::string utf8(const QString& text) { return text.toUtf8().toStdString(); }

QString literalTitle(const std::string& title) { return qt(title).replace(QLatin1Char('&'), QLatin1String("&&")); }

int primaryScreenHeight() {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->geometry().height() : 0;
}

namespace {
int px(double points) { return static_cast<int>(std::lround(points)); }
}  // namespace

QRect toQtScreenRect(const platform::Rect& frame) {
  return {px(frame.x), px(primaryScreenHeight() - (frame.y + frame.height)), px(frame.width), px(frame.height)};
}

platform::Rect fromQtScreenRect(const QRect& rect) {
  return {static_cast<double>(rect.x()), static_cast<double>(primaryScreenHeight() - (rect.y() + rect.height())),
          static_cast<double>(rect.width()), static_cast<double>(rect.height())};
}

QRect toQtChildRect(const platform::Rect& frame, double superviewHeight) {
  return {px(frame.x), px(superviewHeight - (frame.y + frame.height)), px(frame.width), px(frame.height)};
}

QColor systemColor(platform::SystemColor color, double alpha) {
  const QPalette palette = QApplication::palette();
  QColor result;
  switch (color) {
    case platform::SystemColor::none:
      return {};
    case platform::SystemColor::accent:
      result = palette.color(QPalette::Highlight);
      break;
    case platform::SystemColor::separator:
      result = palette.color(QPalette::WindowText);
      result.setAlphaF(0.1f);
      break;
    case platform::SystemColor::tertiaryLabel:
      result = palette.color(QPalette::WindowText);
      result.setAlphaF(0.26f);
      break;
    case platform::SystemColor::clear:
      result = Qt::transparent;
      break;
  }
  result.setAlphaF(static_cast<float>(result.alphaF() * std::clamp(alpha, 0.0, 1.0)));
  return result;
}

QFont qtFont(const platform::Font& font) {
  QFont result = QApplication::font();
  result.setPixelSize(std::max(1, px(font.size)));
  result.setBold(font.bold);
  return result;
}

Qt::Alignment qtAlignment(platform::TextAlignment alignment) {
  switch (alignment) {
    case platform::TextAlignment::center:
      return Qt::AlignHCenter;
    case platform::TextAlignment::right:
      return Qt::AlignRight;
    case platform::TextAlignment::natural:
    case platform::TextAlignment::left:
      break;
  }
  return Qt::AlignLeft;
}

}  // namespace qtbackend
