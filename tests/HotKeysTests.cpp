#include <gtest/gtest.h>

#include "HotKeys.h"
#include "support/ControllerFixture.h"

namespace {

class Shortcuts : public ControllerFixture {
 protected:
  void press(std::uint64_t flags, std::uint16_t keyCode) {
    mac.events.simulateKeyDown({flags, keyCode});
    mac.runPending();
    mac.runUntil([&] { return !app->switches->isSwitchActive(); });
    mac.settle();
  }
};

TEST_F(Shortcuts, ExactModifiersAndTopRowDigitsOnly) {
  writeProfile("A");
  writeProfile("B");
  writeProfile("C");
  writeConfig({{"hotkeys_enabled", true}});
  launch();
  using namespace platform;
  press(commandKey | controlKey, 19);
  ASSERT_EQ(restores().size(), 1u);
  EXPECT_EQ(restores()[0].name, "B");
  press(commandKey | controlKey | shiftKey, 18);
  press(commandKey | controlKey | numericPadKey, 84);  // keypad 2
  press(commandKey | controlKey, 21);                  // 4, beyond three profiles
  EXPECT_EQ(restores().size(), 1u);
  press(commandKey | controlKey | capsLockKey | functionKey, 18);
  ASSERT_EQ(restores().size(), 2u);
  EXPECT_EQ(restores()[1].name, "A");

  app->config.set(Settings::hotkeyModifier, "hyper");
  press(commandKey | controlKey, 20);
  ASSERT_EQ(restores().size(), 3u) << "an unknown modifier works as Command and Control";
  EXPECT_EQ(app->currentHotkeySymbol(), "⌘⌃");
}

TEST_F(Shortcuts, SwitchingOnWithoutTrustExplainsAndStaysOn) {
  mac.accessibility.trusted = false;
  launch();
  mac.alerts.answerNext(platform::Alerts::firstButton + 1);
  EXPECT_EQ(title({"settings", "hotkeys.toggle"}), "⌨️ Shortcuts ⌘⌃1–9");
  ASSERT_TRUE(click({"settings", "hotkeys.toggle"}));
  EXPECT_TRUE(app->config.get(Settings::hotkeysEnabled));
  EXPECT_TRUE(app->hotKeys->isMonitoring());
  EXPECT_EQ(mac.accessibility.prompts, 1);
  ASSERT_EQ(mac.alerts.shown.size(), 1u);
  EXPECT_EQ(mac.alerts.shown[0].alert.messageText, "Permission required");
  EXPECT_TRUE(mac.workspace.openedURLs().empty()) << "Later just closes the alert";

  EXPECT_EQ(title({"settings", "hotkeys.toggle"}), "⌨️ Shortcuts ⌘⌃1–9");
  ASSERT_TRUE(click({"settings", "hotkeys.toggle"}));
  EXPECT_FALSE(app->hotKeys->isMonitoring());
  EXPECT_EQ(mac.events.monitorCount(), 0u);
  EXPECT_EQ(notifications().back().first, "Shortcuts disabled");
}

TEST_F(Shortcuts, ChangingTheModifierWhileOffInstallsNothing) {
  launch();
  EXPECT_EQ(title({"settings", "hotkeyModifier", "hotkeyModifier.set=ctrl_shift"}), "⌃⇧ + 1–9");
  ASSERT_TRUE(click({"settings", "hotkeyModifier", "hotkeyModifier.set=ctrl_shift"}));
  EXPECT_EQ(app->config.get(Settings::hotkeyModifier), "ctrl_shift");
  EXPECT_FALSE(app->hotKeys->isMonitoring());
  EXPECT_TRUE(item({"settings", "hotkeyModifier", "hotkeyModifier.set=ctrl_shift"})->checked);
  EXPECT_EQ(title({"settings", "hotkeys.toggle"}), "⌨️ Shortcuts ⌃⇧1–9");
}

}  // namespace

namespace {

// The part alone, with an owner that records what it is asked.
class HotKeysPart : public ::testing::Test {
 protected:
  struct Owner : HotKeysDelegate {
    void startShortcutSwitch(const std::string& name) override { started.push_back(name); }
    std::shared_ptr<const std::vector<Profiles::Summary>> completeProfileList() const override { return listed; }
    std::vector<std::string> started;
    std::shared_ptr<const std::vector<Profiles::Summary>> listed;
  };
  static std::shared_ptr<const std::vector<Profiles::Summary>> profiles(const std::vector<std::string>& names) {
    auto list = std::make_shared<std::vector<Profiles::Summary>>();
    for (const auto& name : names) {
      list->emplace_back();
      list->back().name = name;
    }
    return list;
  }
  void press(std::uint64_t flags, std::uint16_t keyCode) {
    mac.events.simulateKeyDown({flags, keyCode});
    mac.runPending();
  }

  headless::HeadlessPlatform mac;
  TemporaryHome home;
  Config config;
  Owner owner;
  std::shared_ptr<HotKeys> hotKeys = std::make_shared<HotKeys>(owner, config);
};

TEST_F(HotKeysPart, ADigitPicksByListPositionOnlyOnceTheListIsComplete) {
  using namespace platform;
  hotKeys->startHotkeys();
  press(commandKey | controlKey, 18);
  EXPECT_TRUE(owner.started.empty()) << "a list with gaps has no numbers yet";
  owner.listed = profiles({"A", "B"});
  press(commandKey | controlKey, 19);
  press(commandKey | controlKey, 20);  // 3, beyond two profiles
  EXPECT_EQ(owner.started, std::vector<std::string>{"B"});
}

TEST_F(HotKeysPart, OneMonitorAtMostAndNoneOnceThePartEnds) {
  using namespace platform;
  owner.listed = profiles({"A"});
  hotKeys->setEnabled(true);
  EXPECT_TRUE(config.get(Settings::hotkeysEnabled));
  hotKeys->setModifier("ctrl");
  EXPECT_EQ(mac.events.monitorCount(), 1u) << "a new modifier replaces the monitor";
  EXPECT_EQ(hotKeys->currentHotkeySymbol(), "⌃");
  press(commandKey | controlKey, 18);
  press(controlKey, 18);
  EXPECT_EQ(owner.started, std::vector<std::string>{"A"});
  hotKeys->setEnabled(false);
  EXPECT_EQ(mac.events.monitorCount(), 0u);
  EXPECT_FALSE(config.get(Settings::hotkeysEnabled));
  hotKeys->setEnabled(true);
  hotKeys.reset();
  EXPECT_EQ(mac.events.monitorCount(), 0u) << "a key press must not reach a part that is gone";
}

}  // namespace
