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

TEST(HeadlessUI, MenuItemsAreFoundAndClickedByTheirIdPath) {
  Menu menu;
  auto settings = std::make_shared<Menu>();
  std::string got;
  auto record = [&](const MenuItem& item) { got = std::to_string(std::get<std::int64_t>(item.represented)); };
  for (auto [title, minutes] : {std::pair{"30 minutes", 30}, {"1 hour", 60}}) {
    MenuItem choice;
    choice.identifier = "interval.set";
    choice.title = title;
    choice.represented = std::int64_t{minutes};
    choice.action = record;
    settings->items.push_back(choice);
  }
  MenuItem off;
  off.identifier = "interval.off";
  off.title = "Off";
  off.enabled = false;
  off.action = [&](const MenuItem&) { got = "off"; };
  settings->items.push_back(off);
  MenuItem delay;
  delay.identifier = "delay.set";
  delay.title = "0.5 sec";
  delay.represented = 0.5;
  settings->items.push_back(delay);
  MenuItem root;
  root.identifier = "settings";
  root.title = "Settings";
  root.submenu = settings;
  menu.items.push_back(root);
  menu.items.push_back(MenuItem::separator());

  // By id and value, never by title; an id alone takes the first.
  EXPECT_TRUE(headless::clickMenuItem(menu, {"settings", "interval.set=60"}));
  EXPECT_EQ(got, "60");
  EXPECT_TRUE(headless::clickMenuItem(menu, {"settings", "interval.set"}));
  EXPECT_EQ(got, "30");
  EXPECT_FALSE(headless::clickMenuItem(menu, {"Settings", "1 hour"}));
  EXPECT_FALSE(headless::clickMenuItem(menu, {"settings", "interval.off"}));
  EXPECT_FALSE(headless::clickMenuItem(menu, {"settings", "interval.set=120"}));
  EXPECT_EQ(headless::findMenuItem(menu, {"settings", "delay.set=0.5"}), &settings->items[3]);
  EXPECT_EQ(headless::menuTitles(menu), (std::vector<std::string>{"Settings", "---"}));
  EXPECT_EQ(headless::menuKeys(*settings),
            (std::vector<std::string>{"interval.set=30", "interval.set=60", "interval.off", "delay.set=0.5"}));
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
