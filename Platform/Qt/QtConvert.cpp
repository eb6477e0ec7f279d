#include "Platform/Qt/QtConvert.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPalette>
#include <QScreen>
#include <algorithm>
#include <cmath>

namespace qtbackend {

QString qt(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

std::string utf8(const QString& text) { return text.toUtf8().toStdString(); }

QString literalTitle(const std::string& title) { return qt(title).replace(QLatin1Char('&'), QLatin1String("&&")); }

namespace {

// A symbol as a decoration: not ASCII and no letter or digit (the letterlike
// symbols such as ℹ count as symbols).
bool isDecorationCharacter(char32_t c) {
  if (c < 0x80) return false;
  if (c >= 0x2100 && c <= 0x214F) return true;
  return !QChar::isLetterOrNumber(c);
}

bool isDecorationWord(const QString& word) {
  if (word.isEmpty()) return false;
  for (char32_t c : word.toUcs4())
    if (!isDecorationCharacter(c)) return false;
  return true;
}

}  // namespace

DecoratedTitle splitDecoration(const QString& title) {
  qsizetype at = 0;
  for (;;) {
    qsizetype space = title.indexOf(QLatin1Char(' '), at);
    if (space < 0 || !isDecorationWord(title.mid(at, space - at))) break;
    at = space + 1;
    while (at < title.size() && title[at] == QLatin1Char(' ')) ++at;
  }
  if (at == 0) return {QString(), title};
  return {title.left(at).trimmed(), title.mid(at)};
}

QString accessibleName(const std::string& label, const std::string& title, const std::string& fallback) {
  if (!label.empty()) return qt(label);
  QString name = splitDecoration(qt(title)).name.trimmed();
  if (!name.isEmpty() && !isDecorationWord(name)) return name;
  return fallback.empty() ? name : qt(fallback);
}

QString elidedMiddle(const QString& text, const QFont& font, int width) {
  QFontMetrics metrics(font);
  if (metrics.horizontalAdvance(text) <= width) return text;
  return metrics.elidedText(text, Qt::ElideMiddle, std::max(width, 0));
}

QString elideLongWords(const QString& text, const QFont& font, int width) {
  QStringList lines = text.split(QLatin1Char('\n'));
  for (QString& line : lines) {
    QStringList words = line.split(QLatin1Char(' '));
    for (QString& word : words) word = elidedMiddle(word, font, width);
    line = words.join(QLatin1Char(' '));
  }
  return lines.join(QLatin1Char('\n'));
}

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
    case platform::SystemColor::none: return {};
    case platform::SystemColor::accent: result = palette.color(QPalette::Highlight); break;
    case platform::SystemColor::separator:
      result = palette.color(QPalette::WindowText);
      result.setAlphaF(0.1f);
      break;
    case platform::SystemColor::tertiaryLabel:
      result = palette.color(QPalette::WindowText);
      result.setAlphaF(0.26f);
      break;
    case platform::SystemColor::clear: result = Qt::transparent; break;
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
    case platform::TextAlignment::center: return Qt::AlignHCenter;
    case platform::TextAlignment::right: return Qt::AlignRight;
    case platform::TextAlignment::natural:
    case platform::TextAlignment::left: break;
  }
  return Qt::AlignLeft;
}

}  // namespace qtbackend
