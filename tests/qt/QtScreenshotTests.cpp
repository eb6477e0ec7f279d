#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include "Platform/Qt/QtPlatform.h"
#include "Platform/Qt/QtScreenshots.h"
#include "QtTestSupport.h"

using namespace platform;

namespace {

// A real picture: the expected size and more than a handful of colours.
void expectPicture(const std::string& path, QSize size) {
  QImage image(qtbackend::qt(path));
  ASSERT_FALSE(image.isNull()) << path;
  EXPECT_EQ(image.size(), size);
  QSet<QRgb> colours;
  for (int y = 0; y < image.height(); y += 2)
    for (int x = 0; x < image.width(); x += 2) colours.insert(image.pixel(x, y));
  EXPECT_GT(colours.size(), 8) << path;
}

}  // namespace

TEST(QtScreenshots, WindowAndMenuAreWrittenAsPNG) {
  qtbackend::QtPlatform qt;
  QDir().mkpath(KIVORA_SCREENSHOT_DIR);

  auto window = std::make_shared<Window>(Rect{100, 100, 320, 140}, Window::Style{});
  window->setTitle("Rename profile");
  window->contentView()->addSubview(std::make_shared<Label>(Rect{16, 100, 288, 20}, "New name for “Home”:"));
  auto field = std::make_shared<TextField>(Rect{16, 66, 288, 24});
  field->setStringValue("Home office");
  window->contentView()->addSubview(field);
  auto check = std::make_shared<Button>(Rect{16, 40, 288, 20}, "Switch Wi-Fi", Button::Kind::checkBox);
  check->setOn(true);
  window->contentView()->addSubview(check);
  auto ok = std::make_shared<Button>(Rect{216, 8, 88, 28}, "Rename");
  ok->setKeyEquivalent("\r");
  ok->setBezelColor(SystemColor::accent);
  window->contentView()->addSubview(ok);
  window->makeKeyAndOrderFront();
  std::string windowPath = qttest::screenshotPath("qt-window.png");
  ASSERT_TRUE(qtbackend::grabWindow(*window, windowPath));
  expectPicture(windowPath, QSize(320, 140));

  Menu menu;
  MenuItem home;
  home.title = "▶︎ Home";
  home.titleColor = SystemColor::accent;
  home.action = [](const MenuItem&) {};
  menu.items.push_back(home);
  MenuItem office = home;
  office.title = "▶︎ Office";
  office.titleColor = SystemColor::none;
  office.checked = true;
  menu.items.push_back(office);
  menu.items.push_back(MenuItem::separator());
  MenuItem quit = home;
  quit.title = "Quit";
  quit.titleColor = SystemColor::none;
  quit.keyEquivalent = "q";
  quit.commandModifier = true;
  menu.items.push_back(quit);
  std::string menuPath = qttest::screenshotPath("qt-menu.png");
  ASSERT_TRUE(qtbackend::grabMenu(menu, menuPath));
  QImage image(qtbackend::qt(menuPath));
  ASSERT_FALSE(image.isNull());
  EXPECT_GT(image.width(), 60);
  EXPECT_GT(image.height(), 40);
  expectPicture(menuPath, image.size());
}

TEST(QtScreenshots, ThePanelDrawsItsLayersOnAClearBackground) {
  qtbackend::QtPlatform qt;
  QDir().mkpath(KIVORA_SCREENSHOT_DIR);
  auto panel = qttest::clearPanel(Rect{500, 300, 160, 136}, 0.5);
  auto strip = std::make_shared<View>(Rect{0, 116, 160, 20});
  auto grip = std::make_shared<View>(Rect{62, 8, 36, 4});
  View::Layer bar;
  bar.wanted = true;
  bar.background = SystemColor::tertiaryLabel;
  bar.cornerRadius = 2;
  grip->setLayer(bar);
  strip->addSubview(grip);
  panel->contentView()->addSubview(strip);
  auto home = std::make_shared<Button>(Rect{12, 62, 136, 42}, "Home");
  home->setBezelColor(SystemColor::accent);
  home->setFont(Font::system(19));
  auto office = std::make_shared<Button>(Rect{12, 12, 136, 42}, "Office");
  office->setFont(Font::system(19));
  panel->contentView()->addSubview(home);
  panel->contentView()->addSubview(office);
  panel->orderFront();

  std::string path = qttest::screenshotPath("qt-panel.png");
  ASSERT_TRUE(qtbackend::grabWindow(*panel, path));
  QImage image(qtbackend::qt(path));
  ASSERT_EQ(image.size(), QSize(160, 136));
  // Clear beyond the rounded corner, the accent behind the active profile.
  EXPECT_EQ(qAlpha(image.pixel(1, 1)), 0);
  QColor accent = qtbackend::systemColor(SystemColor::accent);
  EXPECT_GT(qttest::pixelsOfHue(image, QRect(12, 32, 136, 42), accent), 2000);
  EXPECT_EQ(qttest::pixelsOfHue(image, QRect(12, 82, 136, 42), accent), 0);
  expectPicture(path, image.size());
}
