#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

#include <string>
#include <tuple>

#include "Platform/Sim/MacState.h"

namespace simviewtest {

// A plain Mac: the main screen 1440x900 with its menu bar, no Dock icons
// (nothing installed), one running TextEdit without windows.
sim::Mac plainMac();
// Adds a second screen, `frame` in screen coordinates (y up).
void addScreen(sim::Mac& mac, sim::Frame frame, const std::string& picture = "");
// A one-colour picture file.
std::string solidPicture(const std::string& folder, const std::string& name, QColor colour);
// A window at a frame (System Events' coordinates).
inline sim::Window window(const std::string& title, int x, int y, int width, int height) {
  sim::Window result;
  result.title = title;
  std::tie(result.x, result.y, result.w, result.h) = std::tuple{x, y, width, height};
  return result;
}

// The Mac drawn as `kivora-sim picture` draws it (fixed clock): all screens, or screen N.
QImage draw(const sim::Mac& mac, const std::string& desktop, int screen = 0);
// The bounding box of the pixels that differ (empty when the images are the same).
QRect changed(const QImage& a, const QImage& b);

}  // namespace simviewtest
