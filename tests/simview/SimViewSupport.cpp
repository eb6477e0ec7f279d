#include "simview/SimViewSupport.h"

#include <gtest/gtest.h>

#include "Platform/Sim/View/MacPicture.h"

namespace simviewtest {

sim::Mac plainMac() {
  sim::Mac mac;
  mac.screens = {sim::Screen{{0, 0, 1440, 900}, {0, 0, 1440, 875}}};
  mac.desktops = {sim::Desktop{""}};
  sim::RunningApp textEdit;
  textEdit.name = "TextEdit";
  textEdit.bundleID = "com.apple.TextEdit";
  textEdit.pid = 500;
  textEdit.policy = "accessory";  // no Dock icon, so the Dock stays out of the pictures
  mac.running = {textEdit};
  mac.frontmost = 500;
  return mac;
}

void addScreen(sim::Mac& mac, sim::Frame frame, const std::string& picture) {
  mac.screens.push_back(sim::Screen{frame, frame});
  mac.desktops.push_back(sim::Desktop{picture});
}

std::string solidPicture(const std::string& folder, const std::string& name, QColor colour) {
  QImage image(64, 40, QImage::Format_RGB32);
  image.fill(colour);
  std::string path = folder + "/" + name;
  EXPECT_TRUE(image.save(QString::fromStdString(path), "PNG"));
  return path;
}

QImage draw(const sim::Mac& mac, const std::string& desktop, int screen) {
  sim::view::PictureOptions options;
  options.screen = screen;
  options.clock = "Mon 9:41";
  std::string error;
  QImage image = sim::view::picture(mac, desktop, options, error);
  EXPECT_FALSE(image.isNull()) << error;
  return image;
}

QRect changed(const QImage& a, const QImage& b) {
  EXPECT_EQ(a.size(), b.size());
  QRect box;
  for (int y = 0; y < std::min(a.height(), b.height()); ++y)
    for (int x = 0; x < std::min(a.width(), b.width()); ++x)
      if (a.pixel(x, y) != b.pixel(x, y)) box = box.united(QRect(x, y, 1, 1));
  return box;
}

}  // namespace simviewtest
