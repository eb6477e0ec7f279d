#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>
#include <string>

#include "Platform/Qt/QtConvert.h"
#include "Platform/Views.h"

namespace qttest {

// The button inside `root` whose title is `title`.
inline QAbstractButton* findButton(QWidget& root, const QString& title) {
  for (auto* button : root.findChildren<QAbstractButton*>())
    if (button->text() == title) return button;
  return nullptr;
}

// Sends a mouse event at `local` in `widget` with an explicit global position,
// so a drag that moves the window does not move the pointer with it.
inline void sendMouse(QWidget& widget, QEvent::Type type, QPoint local, QPoint global, Qt::MouseButtons held) {
  Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, QPointF(local), QPointF(global), button, held, Qt::NoModifier);
  QApplication::sendEvent(&widget, &event);
}

// Pixels of `image` inside `area` within `tolerance` of `color` per channel.
inline int pixelsNear(const QImage& image, const QRect& area, const QColor& color, int tolerance = 40) {
  int count = 0;
  QRect bounded = area.intersected(image.rect());
  for (int y = bounded.top(); y <= bounded.bottom(); ++y)
    for (int x = bounded.left(); x <= bounded.right(); ++x) {
      QColor pixel = image.pixelColor(x, y);
      if (std::abs(pixel.red() - color.red()) <= tolerance && std::abs(pixel.green() - color.green()) <= tolerance &&
          std::abs(pixel.blue() - color.blue()) <= tolerance && pixel.alpha() > 128)
        ++count;
    }
  return count;
}

// Pixels of `image` inside `area` of about the hue of `color` (styles shade a
// button's colour, they keep its hue).
inline int pixelsOfHue(const QImage& image, const QRect& area, const QColor& color) {
  int count = 0;
  QRect bounded = area.intersected(image.rect());
  for (int y = bounded.top(); y <= bounded.bottom(); ++y)
    for (int x = bounded.left(); x <= bounded.right(); ++x) {
      QColor pixel = image.pixelColor(x, y);
      int distance = std::abs(pixel.hsvHue() - color.hsvHue());
      if (pixel.alpha() > 128 && pixel.hsvSaturation() > 80 && std::min(distance, 360 - distance) < 15) ++count;
    }
  return count;
}

// A panel shaped like the widget's: no title bar, clear, with a rounded
// border of `borderAlpha` on its content view.
inline std::shared_ptr<platform::Window> clearPanel(platform::Rect frame, double borderAlpha = 1) {
  platform::Window::Style style;
  style.titled = false;
  style.closable = false;
  style.nonactivatingPanel = true;
  auto panel = std::make_shared<platform::Window>(frame, style);
  panel->opaque = false;
  panel->backgroundColor = platform::SystemColor::clear;
  platform::View::Layer content;
  content.wanted = true;
  content.background = platform::SystemColor::clear;
  content.cornerRadius = 12;
  content.borderWidth = 1;
  content.borderColor = platform::SystemColor::separator;
  content.borderAlpha = borderAlpha;
  panel->contentView()->setLayer(content);
  return panel;
}

inline std::string screenshotPath(const std::string& name) { return std::string(KIVORA_SCREENSHOT_DIR) + "/" + name; }

}  // namespace qttest
