#include <gtest/gtest.h>

#include "ProfileWidget.h"
#include "support/UIFixture.h"

using platform::Rect;
using platform::Size;

namespace {

class WidgetTest : public UIFixture {
 protected:
  // The widget shows the last listing, as the menu does.
  ProfileWidget& show() {
    app->refreshProfileList();
    listed();
    app->showWidget();
    return *app->widget;
  }

  std::vector<std::shared_ptr<platform::Button>> buttons() {
    return viewsOf<platform::Button>(*app->widget->panel->contentView());
  }

  Rect mainVisibleFrame() { return mac.screens.screens().front().visibleFrame; }
};

TEST_F(WidgetTest, WithoutProfilesThePanelHoldsOneButtonsWorthAndAPlaceholder) {
  ProfileWidget& widget = show();
  const platform::Window& panel = *widget.panel;
  EXPECT_EQ(panel.frame().size(), (Size{280, 90}));
  EXPECT_TRUE(panel.isVisible());
  EXPECT_FALSE(panel.style().titled);
  EXPECT_TRUE(panel.style().nonactivatingPanel);
  EXPECT_EQ(panel.level, platform::Window::floatingLevel);
  EXPECT_TRUE(panel.isFloatingPanel);
  EXPECT_FALSE(panel.hidesOnDeactivate);
  EXPECT_FALSE(panel.opaque);
  EXPECT_TRUE(panel.movableByWindowBackground);
  // 20 points from the top-right corner of the main screen.
  Rect area = mainVisibleFrame();
  EXPECT_EQ(panel.frame().origin(), (platform::Point{area.maxX() - 280 - 20, area.maxY() - 90 - 20}));

  auto& content = *panel.contentView();
  EXPECT_EQ(content.layer().cornerRadius, 12);
  EXPECT_EQ(content.layer().borderColor, platform::SystemColor::separator);
  auto placeholder = labelTitled(content, "(no profiles)");
  ASSERT_NE(placeholder, nullptr);
  EXPECT_EQ(placeholder->frame(), (Rect{12, 25, 256, 20}));
  EXPECT_EQ(placeholder->alignment(), platform::TextAlignment::center);
  EXPECT_TRUE(buttons().empty());

  auto strip = content.subviews().at(0);
  EXPECT_NE(dynamic_cast<WidgetDragHandle*>(strip.get()), nullptr);
  EXPECT_TRUE(strip->dragsWindow());
  EXPECT_EQ(strip->frame(), (Rect{0, 70, 280, 20}));
  EXPECT_EQ(strip->toolTip(), "Drag here to move");
  EXPECT_EQ(strip->subviews().at(0)->frame(), (Rect{122, 8, 36, 4}));
}

TEST_F(WidgetTest, CompactButtonsShowEmojiOrTheUpperCasedFirstCharacter) {
  writeProfile("Focus", {{"settings", {{"emoji", "🎯"}}}});
  writeProfile("work");
  writeProfile("ärger");
  app->config.set(Settings::widgetCompact, true);
  ProfileWidget& widget = show();
  EXPECT_EQ(widget.panel->frame().size(), (Size{88, 248}));
  EXPECT_EQ(widget.profileNames, (std::vector<std::string>{"Focus", "work", "ärger"}));

  auto all = buttons();
  ASSERT_EQ(all.size(), 3u);
  const Rect frames[] = {{12, 152, 64, 64}, {12, 82, 64, 64}, {12, 12, 64, 64}};
  const char* titles[] = {"🎯", "W", "Ä"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(all[i]->frame(), frames[i]);
    EXPECT_EQ(all[i]->title(), titles[i]);
    EXPECT_EQ(all[i]->toolTip(), widget.profileNames[i]);
    EXPECT_EQ(all[i]->tag(), i);
    EXPECT_EQ(all[i]->font().size, 42);
  }
}

TEST_F(WidgetTest, NormalButtonsShowEmojiAndNameAndMarkTheActiveProfile) {
  writeProfile("Focus", {{"settings", {{"emoji", "🎯"}}}});
  writeProfile("Home");
  app->activeProfile = "Home";
  show();
  auto all = buttons();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(app->widget->panel->frame().size(), (Size{280, 46 * 2 + 20 + 6 + 24}));
  EXPECT_EQ(all[0]->title(), "🎯 Focus");
  EXPECT_EQ(all[1]->title(), "Home");
  EXPECT_EQ(all[0]->frame(), (Rect{12, 64, 256, 46}));
  EXPECT_EQ(all[1]->frame(), (Rect{12, 12, 256, 46}));
  EXPECT_EQ(all[0]->toolTip(), "");
  EXPECT_EQ(all[0]->font().size, 19);
  EXPECT_EQ(all[0]->bezelColor(), platform::SystemColor::none);
  EXPECT_EQ(all[1]->bezelColor(), platform::SystemColor::accent);
}

TEST_F(WidgetTest, SwitchingTheFormKeepsTheTopRightCorner) {
  writeProfile("A");
  writeProfile("B");
  writeProfile("C");
  ProfileWidget& widget = show();
  widget.panel->userMoved({300, 200});
  Rect before = widget.panel->frame();
  EXPECT_EQ(before.size(), (Size{280, 194}));

  app->config.set(Settings::widgetCompact, true);
  widget.rebuild();
  Rect after = widget.panel->frame();
  EXPECT_EQ(after.size(), (Size{88, 248}));
  EXPECT_EQ(after.maxX(), before.maxX());
  EXPECT_EQ(after.maxY(), before.maxY());
}

TEST_F(WidgetTest, ButtonsAreDisabledWhileASwitchRuns) {
  writeProfile("A");
  writeProfile("B");
  ProfileWidget& widget = show();
  ASSERT_TRUE(app->switches->gate().tryBegin());
  widget.rebuild();
  for (auto& button : buttons()) EXPECT_FALSE(button->isEnabled());
  app->switches->gate().end();
  widget.rebuild();
  for (auto& button : buttons()) EXPECT_TRUE(button->isEnabled());
}

TEST_F(WidgetTest, AClickSwitchesToItsProfileAndStaleTagsAreIgnored) {
  writeProfile("A");
  writeProfile("B");
  ProfileWidget& widget = show();
  platform::Button stale(Rect{}, "gone");
  stale.setTag(2);
  widget.onProfileButton(stale);
  stale.setTag(-1);
  widget.onProfileButton(stale);
  EXPECT_FALSE(app->switches->isSwitchActive());

  buttons().at(1)->performClick();
  EXPECT_TRUE(app->switches->isSwitchActive());
  for (auto& button : buttons()) EXPECT_FALSE(button->isEnabled()) << "the restore rebuilt the widget";
  ASSERT_TRUE(mac.runUntil([&] { return !app->switches->isSwitchActive(); }));
  mac.settle();
  EXPECT_EQ(app->activeProfile, "B");
  EXPECT_EQ(buttons().at(1)->bezelColor(), platform::SystemColor::accent);
}

TEST_F(WidgetTest, StoredPositionIsUsedOnlyWhileItIsOnSomeScreen) {
  app->config.set(Settings::widgetPos, {100.0, 120.0});
  EXPECT_EQ(show().panel->frame().origin(), (platform::Point{100, 120}));
  app->widget->panel->close();

  // The second screen the position belonged to is gone.
  app->config.set(Settings::widgetPos, {2000.0, 300.0});
  Rect area = mainVisibleFrame();
  EXPECT_EQ(show().panel->frame().origin(), (platform::Point{area.maxX() - 300, area.maxY() - 110}));
  app->widget->panel->close();

  for (JSON bad : {JSON(nullptr), JSON({1.0}), JSON({1.0, 2.0, 3.0}), JSON({"1", "2"}), JSON("100,120")}) {
    app->config.set(Settings::widgetPos, bad);
    EXPECT_EQ(show().panel->frame().origin(), (platform::Point{area.maxX() - 300, area.maxY() - 110})) << bad.dump();
    app->widget->panel->close();
  }
}

TEST_F(WidgetTest, VisibilityNeedsAFortyByTwentyPieceOnOneScreen) {
  const std::vector<Rect> screens{{0, 0, 1440, 900}, {1440, 0, 1920, 1080}};
  struct Case {
    platform::Point origin;
    bool visible;
  };
  const Case cases[] = {
      {{100, 100}, true},    {{1400, 100}, true},   // 40 points on the first screen
      {{1401, 100}, true},                          // 39 on the first, the rest on the second
      {{-241, 100}, false},                         // 39 points wide
      {{-240, 100}, true},   {{100, 880}, true},    // 20 points high
      {{100, 881}, false},   {{3360, 100}, false},  // right of both
      {{5000, 5000}, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ProfileWidget::isVisible(c.origin, {280, 90}, screens), c.visible) << c.origin.x << "," << c.origin.y;
  EXPECT_FALSE(ProfileWidget::isVisible({0, 0}, {280, 90}, {}));
}

TEST_F(WidgetTest, PositionIsSavedHalfASecondAfterTheLastMove) {
  ProfileWidget& widget = show();
  widget.panel->userMoved({300, 400});
  mac.advance(0.4);
  widget.panel->userMoved({310, 410});
  mac.advance(0.4);
  EXPECT_FALSE(storedConfig().contains("widget_pos") && storedConfig()["widget_pos"].is_array());
  mac.advance(0.1);
  EXPECT_EQ(storedConfig()["widget_pos"], JSON({310.0, 410.0}));
}

TEST_F(WidgetTest, ClosingRightAfterADragStillSavesThePosition) {
  app->config.set(Settings::widgetVisible, true);
  ProfileWidget& widget = show();
  widget.panel->userMoved({320, 420});
  mac.advance(0.2);
  widget.panel->close();
  EXPECT_EQ(app->widget, nullptr);
  JSON stored = storedConfig();
  EXPECT_EQ(stored["widget_pos"], JSON({320.0, 420.0}));
  EXPECT_EQ(stored["widget_visible"], false) << "closed by hand";
  mac.advance(1);  // the cancelled save does not run again
  EXPECT_EQ(storedConfig()["widget_pos"], JSON({320.0, 420.0}));
}

TEST_F(WidgetTest, QuittingLeavesTheWidgetMarkedVisible) {
  app->config.set(Settings::widgetVisible, true);
  app->config.save();
  show();
  app->applicationWillTerminate();
  app->widget->panel->close();
  EXPECT_EQ(app->widget, nullptr);
  EXPECT_EQ(storedConfig()["widget_visible"], true);
}

TEST_F(WidgetTest, LabelsFollowTheLanguage) {
  Localization::current = Localization::Lang::de;
  ProfileWidget& widget = show();
  EXPECT_NE(labelTitled(*widget.panel->contentView(), "(keine Profile)"), nullptr);
  EXPECT_EQ(widget.panel->contentView()->subviews().at(0)->toolTip(), "Zum Verschieben hier ziehen");
}

}  // namespace
