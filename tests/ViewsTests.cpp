#include <gtest/gtest.h>

#include "Platform/Headless/HeadlessPlatform.h"

using namespace platform;

TEST(Views, WindowCanBeReleasedByItsOwnWillCloseDelegate) {
  headless::HeadlessPlatform mac;
  auto window = std::make_shared<Window>(Rect{200, 200, 420, 300}, Window::Style{});
  window->setTitle("Dialog");
  bool closed = false;
  window->onWillClose = [&] {
    closed = true;
    window.reset();  // the owner drops its reference, as a dialog does
  };
  window->makeKeyAndOrderFront();
  ASSERT_EQ(mac.application.window("Dialog"), window.get());
  Window* raw = window.get();
  raw->close();
  EXPECT_TRUE(closed);
  EXPECT_EQ(window, nullptr);
  EXPECT_TRUE(mac.application.windows().empty());
}

TEST(Views, ResizingGrowsOnlySizableViews) {
  headless::HeadlessPlatform mac;
  Window window(Rect{0, 0, 460, 740}, Window::Style{});
  auto scroll = std::make_shared<ScrollView>(Rect{0, 90, 460, 144});
  scroll->setAutoresizingMask(View::widthSizable | View::heightSizable);
  auto label = std::make_shared<Label>(Rect{16, 704, 428, 18}, "Name");
  window.contentView()->addSubview(scroll);
  window.contentView()->addSubview(label);
  window.minSize = {440, 560};
  window.userResized({400, 840});
  EXPECT_EQ(window.frame().size(), (Size{440, 840}));
  EXPECT_EQ(scroll->frame(), (Rect{0, 90, 440, 244}));
  EXPECT_EQ(label->frame(), (Rect{16, 704, 428, 18}));
}

TEST(Views, ControlsActAsTheUserWould) {
  int clicks = 0;
  auto box = std::make_shared<Button>(Rect{}, "Apps", Button::Kind::checkBox);
  box->setAction([&](Control&) { ++clicks; });
  box->performClick();
  EXPECT_TRUE(box->isOn());
  box->setEnabled(false);
  box->performClick();
  EXPECT_TRUE(box->isOn());
  EXPECT_EQ(clicks, 1);

  auto popup = std::make_shared<PopUpButton>(Rect{});
  popup->setItems({"No assignment", "Wi-Fi"});
  EXPECT_EQ(popup->selectedIndex(), 0);
  int chosen = -1;
  popup->setAction([&](Control& c) { chosen = dynamic_cast<PopUpButton&>(c).selectedIndex(); });
  popup->choose(1);
  EXPECT_EQ(chosen, 1);
}

TEST(HeadlessUI, MenuItemsAreFoundAndClickedByTitlePath) {
  Menu menu;
  auto settings = std::make_shared<Menu>();
  std::string got;
  MenuItem hour;
  hour.title = "1 hour";
  hour.represented = std::int64_t{60};
  hour.action = [&](const MenuItem& item) { got = std::to_string(std::get<std::int64_t>(item.represented)); };
  settings->items.push_back(hour);
  MenuItem off;
  off.title = "Off";
  off.enabled = false;
  off.action = [&](const MenuItem&) { got = "off"; };
  settings->items.push_back(off);
  MenuItem root;
  root.title = "Settings";
  root.submenu = settings;
  menu.items.push_back(root);
  menu.items.push_back(MenuItem::separator());

  EXPECT_TRUE(headless::clickMenuItem(menu, {"Settings", "1 hour"}));
  EXPECT_EQ(got, "60");
  EXPECT_FALSE(headless::clickMenuItem(menu, {"Settings", "Off"}));
  EXPECT_FALSE(headless::clickMenuItem(menu, {"Settings", "2 hours"}));
  EXPECT_EQ(headless::menuTitles(menu), (std::vector<std::string>{"Settings", "---"}));
}

TEST(HeadlessUI, AlertsAnswerFromTheQueueThenWithTheFirstButton) {
  headless::HeadlessPlatform mac;
  mac.alerts.answerNext(Alerts::firstButton + 1);
  Alert alert{"Delete?", "This cannot be undone.", {"Delete", "Cancel"}, nullptr};
  EXPECT_EQ(Alerts::shared().runModal(alert), 1001);
  EXPECT_EQ(Alerts::shared().runModal(alert), 1000);
  ASSERT_EQ(mac.alerts.shown.size(), 2u);
  EXPECT_EQ(mac.alerts.shown[0].alert.messageText, "Delete?");
}
