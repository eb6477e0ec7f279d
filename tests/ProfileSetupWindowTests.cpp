#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>

#include "ProfileSetupWindow.h"
#include "support/UIFixture.h"

using platform::ActivationPolicy;
using platform::Rect;

namespace {

class SetupDialogTest : public UIFixture {
 protected:
  // Opens the dialog as the menu does; an edited profile is read in the
  // background first, so edit mode waits for the dialog.
  std::shared_ptr<ProfileSetupWindow> open(std::optional<std::string> editName = std::nullopt) {
    const bool editing = editName.has_value();
    app->openSetupWindow(editName);
    if (editing) {
      EXPECT_TRUE(mac.runUntil([&] { return app->setupWindow != nullptr; }));
    }
    dialog = app->setupWindow;
    return dialog;
  }

  void withWiFiAndCable() {
    wifi = mac.wifi.addInterface("en0");
    mac.network.addEthernet("en5");
  }

  platform::Button& option(const std::string& key) {
    for (auto& entry : dialog->optionSwitches)
      if (entry.key == key) return *entry.button;
    throw std::runtime_error("no option " + key);
  }

  platform::Button& systemOption(const std::string& key) {
    for (auto& entry : dialog->systemSwitches)
      if (entry.key == key) return *entry.button;
    throw std::runtime_error("no system option " + key);
  }

  std::vector<std::string> appRows() const {
    std::vector<std::string> rows;
    for (auto& entry : dialog->appCheckboxes)
      rows.push_back(entry.button->title() + (entry.button->isOn() ? " [x]" : " [ ]"));
    return rows;
  }

  // Reads of the edited profile wait for `readAllowed`.
  void holdProfileReads() {
    app->pipeline.loadProfile = [this](const std::string& name) {
      readOnMain = platform::Dispatch::shared().isMainThread();
      readStarted.signal();
      readAllowed.wait();
      return Profiles::load(name);
    };
  }

  static std::string fileText(const std::string& path) {
    return platform::FileSystem::shared().read(path).value_or("");
  }

  void confirm() {
    buttonTitled(*dialog->window->contentView(), dialog->editName ? "Save changes" : "Create profile")->performClick();
  }

  std::shared_ptr<ProfileSetupWindow> dialog;
  std::shared_ptr<headless::HeadlessWiFiInterface> wifi;
  platform::Semaphore readStarted, readAllowed;
  std::atomic<bool> readOnMain{true};
};

TEST_F(SetupDialogTest, CreateModeWithWiFiAndCableOffersEveryModeWithNothingAssigned) {
  withWiFiAndCable();
  open();
  const platform::Window& window = *dialog->window;
  EXPECT_EQ(window.title(), "Create new profile");
  EXPECT_EQ(window.frame().size(), (platform::Size{460, 740}));
  EXPECT_EQ(window.minSize, (platform::Size{440, 560}));
  EXPECT_TRUE(window.style().resizable);
  EXPECT_TRUE(window.isKey());
  EXPECT_EQ(window.firstResponder(), dialog->nameField.get());
  EXPECT_EQ(mac.application.activationPolicy(), ActivationPolicy::regular);
  EXPECT_EQ(mac.application.activations, 1);

  EXPECT_EQ(dialog->networkPopup->items(),
            (std::vector<std::string>{"No assignment", "Wi-Fi", "Cable (Ethernet)", "Both (Wi-Fi or cable)"}));
  EXPECT_EQ(dialog->networkPopup->selectedIndex(), 0);
  EXPECT_FALSE(dialog->wifiCombo->isEnabled());
  EXPECT_FALSE(dialog->wifiSwitchBox->isEnabled());
  EXPECT_FALSE(dialog->wifiSwitchBox->isHidden());
  EXPECT_FALSE(dialog->wifiSwitchBox->isOn());

  dialog->networkPopup->choose(2);  // cable: no SSID, but Wi-Fi may be switched
  EXPECT_FALSE(dialog->wifiCombo->isEnabled());
  EXPECT_TRUE(dialog->wifiSwitchBox->isEnabled());
  dialog->networkPopup->choose(3);
  EXPECT_TRUE(dialog->wifiCombo->isEnabled());
  EXPECT_TRUE(dialog->wifiSwitchBox->isEnabled());
}

TEST_F(SetupDialogTest, ControlsSitOnTheirGrid) {
  setRunning({"Mail", "Safari"});
  open();
  auto& content = *dialog->window->contentView();
  EXPECT_EQ(dialog->emojiField->frame(), (Rect{16, 674, 44, 24}));
  EXPECT_EQ(dialog->nameField->frame(), (Rect{102, 674, 342, 24}));
  EXPECT_EQ(dialog->nameField->placeholder(), "e.g. Work");
  EXPECT_EQ(dialog->networkPopup->frame(), (Rect{14, 615, 190, 26}));
  EXPECT_EQ(dialog->wifiCombo->frame(), (Rect{212, 615, 232, 26}));
  EXPECT_EQ(dialog->wifiCombo->visibleItemCount(), 12);
  EXPECT_TRUE(dialog->wifiCombo->completes());

  ASSERT_EQ(dialog->optionSwitches.size(), 5u);
  EXPECT_EQ(dialog->optionSwitches.front().button->frame(), (Rect{16, 532, 428, 22}));
  EXPECT_EQ(dialog->optionSwitches.back().button->frame(), (Rect{16, 428, 428, 22}));
  EXPECT_EQ(option("capture_browser_tabs").toolTip(), "Only for browsers selected in the app list below.");
  EXPECT_EQ(labelTitled(content, "System state (optional):")->frame(), (Rect{16, 400, 428, 18}));
  ASSERT_EQ(dialog->systemSwitches.size(), 5u);
  EXPECT_EQ(dialog->systemSwitches.front().button->frame(), (Rect{16, 370, 428, 22}));
  EXPECT_EQ(dialog->systemSwitches.front().button->title(), "Appearance (light/dark)");
  EXPECT_EQ(labelTitled(content, "Apps for this profile:")->frame(), (Rect{16, 238, 428, 18}));

  auto scroll = viewsOf<platform::ScrollView>(content).at(0);
  EXPECT_EQ(scroll->frame(), (Rect{0, 90, 460, 144}));
  EXPECT_EQ(scroll->documentView()->frame(), (Rect{0, 0, 440, 144}));
  EXPECT_EQ(dialog->appCheckboxes.at(0).button->frame(), (Rect{16, 118, 408, 26}));
  EXPECT_EQ(dialog->appCheckboxes.at(1).button->frame(), (Rect{16, 92, 408, 26}));

  auto confirmButton = buttonTitled(content, "Create profile");
  EXPECT_EQ(confirmButton->frame(), (Rect{274, 16, 170, 28}));
  EXPECT_EQ(confirmButton->keyEquivalent(), "\r");
  EXPECT_EQ(buttonTitled(content, "Cancel")->frame(), (Rect{156, 16, 110, 28}));
  EXPECT_EQ(buttonTitled(content, "Select all apps")->frame(), (Rect{16, 52, 170, 28}));

  // Only the app list grows with the window.
  dialog->window->userResized({500, 840});
  EXPECT_EQ(scroll->frame(), (Rect{0, 90, 500, 244}));
  EXPECT_EQ(dialog->nameField->frame(), (Rect{102, 674, 342, 24}));
}

TEST_F(SetupDialogTest, ChoosingWiFiFillsInTheConnectedNetworkOnceTheQueryAnswered) {
  withWiFiAndCable();
  wifi->setSSID("Office");
  wifi->setNetworkProfiles(std::vector<platform::WiFiNetworkProfile>{{"Home"}, {"Office"}, {"Cafe"}});
  open();

  // Before the answer there is nothing to fill in.
  dialog->networkPopup->choose(1);
  EXPECT_EQ(dialog->wifiCombo->stringValue(), "");
  EXPECT_EQ(dialog->window->firstResponder(), dialog->wifiCombo.get());

  ASSERT_TRUE(mac.runUntil([&] { return dialog->connectedSSID.has_value(); }));
  EXPECT_EQ(*dialog->connectedSSID, "Office");
  EXPECT_EQ(dialog->wifiCombo->items(), (std::vector<std::string>{"Office", "Home", "Cafe"}));
  EXPECT_EQ(dialog->wifiCombo->toolTip(), "Currently connected: Office");
  EXPECT_EQ(dialog->wifiCombo->stringValue(), "") << "the answer itself leaves the text alone";

  dialog->networkPopup->choose(0);
  dialog->networkPopup->choose(1);
  EXPECT_EQ(dialog->wifiCombo->stringValue(), "Office");

  // A typed network is not overwritten.
  dialog->wifiCombo->setStringValue("Guest");
  dialog->networkPopup->choose(3);
  EXPECT_EQ(dialog->wifiCombo->stringValue(), "Guest");
}

TEST_F(SetupDialogTest, EditedProfileKeepsItsSavedNetworkFirstAndItsModeWithoutHardware) {
  writeProfile("Work",
               {{"settings", {{"network_mode", "wifi"}, {"wifi_ssid", "Office"}, {"network_switch_wifi", true}}}});
  open("Work");
  // No Wi-Fi hardware: the profile's own mode is still offered, the switch box is hidden.
  EXPECT_EQ(dialog->networkPopup->items(), (std::vector<std::string>{"No assignment", "Wi-Fi"}));
  EXPECT_EQ(dialog->networkPopup->selectedIndex(), 1);
  EXPECT_EQ(dialog->wifiCombo->stringValue(), "Office");
  EXPECT_EQ(dialog->wifiCombo->items(), (std::vector<std::string>{"Office"}));
  EXPECT_TRUE(dialog->wifiSwitchBox->isHidden());
  EXPECT_TRUE(dialog->wifiSwitchBox->isOn());
  EXPECT_FALSE(dialog->saveOptions().switchWiFi) << "a hidden box switches nothing";
}

TEST_F(SetupDialogTest, NetworkChoicesStartWithTheCurrentThenTheSavedNetwork) {
  EXPECT_EQ(ProfileSetupWindow::wifiChoices("Office", {"Home", "Office", "Lab"}, "Home"),
            (std::vector<std::string>{"Office", "Home", "Lab"}));
  EXPECT_EQ(ProfileSetupWindow::wifiChoices(std::nullopt, {"Home"}, ""), (std::vector<std::string>{"Home"}));
  EXPECT_EQ(ProfileSetupWindow::wifiChoices(std::nullopt, {}, "Old"), (std::vector<std::string>{"Old"}));

  using Modes = std::vector<NetworkMode>;
  EXPECT_EQ(ProfileSetupWindow::availableNetworkModes(false, false, NetworkMode::none), (Modes{NetworkMode::none}));
  EXPECT_EQ(ProfileSetupWindow::availableNetworkModes(false, true, NetworkMode::none),
            (Modes{NetworkMode::none, NetworkMode::ethernet}));
  EXPECT_EQ(ProfileSetupWindow::availableNetworkModes(false, false, NetworkMode::both),
            (Modes{NetworkMode::none, NetworkMode::both}));
  EXPECT_EQ(ProfileSetupWindow::availableNetworkModes(true, false, NetworkMode::ethernet),
            (Modes{NetworkMode::none, NetworkMode::wifi, NetworkMode::ethernet}));
}

TEST_F(SetupDialogTest, AnswerArrivingAfterCloseChangesNothing) {
  withWiFiAndCable();
  wifi->setSSID("Office");
  open();
  auto combo = dialog->wifiCombo;
  dialog->onCancel();
  EXPECT_EQ(dialog->window, nullptr);
  EXPECT_EQ(mac.application.activationPolicy(), ActivationPolicy::accessory);
  mac.settle();
  EXPECT_FALSE(dialog->connectedSSID.has_value());
  EXPECT_TRUE(combo->items().empty());
}

TEST_F(SetupDialogTest, ValidationAlertsComeInOrderAsSheetsAndKeepTheDialogOpen) {
  writeProfile("Work");
  writeProfile("Home");
  withWiFiAndCable();
  struct Case {
    std::optional<std::string> editing;
    std::string name;
    int mode;
    std::string ssid;
    std::string expected;  // "" when accepted
  };
  const Case cases[] = {
      {std::nullopt, " \t ", 1, "", "Profile name missing"},
      {std::nullopt, "_Work", 1, "", "Invalid profile name"},
      {std::nullopt, "Work/2", 0, "", "Invalid profile name"},
      {std::nullopt, "Work", 1, "", "Profile already exists"},
      {"Work", "Home", 0, "", "Profile already exists"},
      {std::nullopt, "Office", 1, " \t", "Wi-Fi missing"},
      {std::nullopt, "Office", 3, "", "Wi-Fi missing"},
      {"Work", "WORK", 1, "", "Wi-Fi missing"},  // the case-only rename passed the exists check
      {std::nullopt, "Office", 2, "", ""},
      {"Work", "work", 0, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + " mode " + std::to_string(c.mode));
    mac.alerts.shown.clear();
    open(c.editing);
    dialog->nameField->setStringValue(c.name);
    dialog->networkPopup->choose(c.mode);
    dialog->wifiCombo->setStringValue(c.ssid);
    confirm();
    mac.settle();  // saves and edits run side by side: each is done before the next starts
    if (c.expected.empty()) {
      EXPECT_TRUE(mac.alerts.shown.empty());
      EXPECT_EQ(dialog->window, nullptr);
      continue;
    }
    ASSERT_EQ(mac.alerts.shown.size(), 1u);
    EXPECT_EQ(mac.alerts.shown[0].alert.messageText, c.expected);
    EXPECT_TRUE(mac.alerts.shown[0].asSheet);
    EXPECT_TRUE(mac.alerts.shown[0].alert.buttons.empty());
    ASSERT_NE(dialog->window, nullptr);
    EXPECT_TRUE(dialog->window->isVisible());
    if (c.expected == "Wi-Fi missing") {
      EXPECT_EQ(dialog->window->firstResponder(), dialog->wifiCombo.get());
    }
    dialog->window->close();
  }
  auto all = handed();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].oldName, "");
  EXPECT_EQ(all[0].name, "Office");
  EXPECT_EQ(all[1].oldName, "Work");
  EXPECT_EQ(all[1].name, "work");
}

TEST_F(SetupDialogTest, ExistsAlertNamesTheValidatedName) {
  writeProfile("Work");
  open();
  dialog->nameField->setStringValue("  Work\t");
  confirm();
  ASSERT_EQ(mac.alerts.shown.size(), 1u);
  EXPECT_EQ(mac.alerts.shown[0].alert.informativeText, "A profile named 'Work' already exists.");
}

TEST_F(SetupDialogTest, CreateHandsTheCollectedOptionsToTheSave) {
  withWiFiAndCable();
  setRunning({"Mail", "Safari", "Notes"});
  open();
  dialog->nameField->setStringValue(" Focus\t");
  dialog->emojiField->setStringValue("\t🎯 ");
  option("capture_hidden").performClick();
  systemOption("dock").performClick();
  systemOption("appearance").performClick();
  dialog->appCheckboxes.at(1).button->performClick();  // Safari off
  dialog->networkPopup->choose(2);
  dialog->wifiCombo->setStringValue("Typed but unused");
  dialog->wifiSwitchBox->performClick();

  Profiles::SaveOptions options = dialog->saveOptions();
  EXPECT_TRUE(options.withPositions);
  EXPECT_FALSE(options.withHidden);
  EXPECT_TRUE(options.withWallpaper);
  EXPECT_TRUE(options.withApps);
  EXPECT_TRUE(options.withBrowserTabs) << "a new profile captures tabs";
  EXPECT_EQ(options.includedApps, (std::vector<std::string>{"Mail", "Notes"}));
  EXPECT_EQ(options.systemStateKeys, (std::vector<std::string>{"appearance", "dock"})) << "table order";
  EXPECT_EQ(options.emoji, "🎯");
  EXPECT_EQ(options.wifiSSID, "") << "a cable binding has no SSID";
  EXPECT_EQ(options.networkMode, NetworkMode::ethernet);
  EXPECT_TRUE(options.switchWiFi);

  confirm();
  EXPECT_EQ(dialog->window, nullptr);
  EXPECT_EQ(mac.application.activationPolicy(), ActivationPolicy::accessory);
  auto all = handed();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].oldName, "");
  EXPECT_EQ(all[0].name, "Focus");
  EXPECT_EQ(all[0].options.includedApps, options.includedApps);
  EXPECT_EQ(all[0].options.systemStateKeys, options.systemStateKeys);
  EXPECT_EQ(all[0].options.emoji, "🎯");
  EXPECT_EQ(all[0].options.networkMode, NetworkMode::ethernet);
  EXPECT_FALSE(all[0].options.withHidden);
  EXPECT_TRUE(all[0].options.switchWiFi);
}

TEST_F(SetupDialogTest, SavingAppsWithoutAccessibilityAsksForItFirst) {
  mac.accessibility.trusted = false;
  setRunning({"Mail"});
  open();
  dialog->nameField->setStringValue("Focus");
  // Open System Settings: nothing is saved, the dialog stays for another try.
  mac.alerts.answerNext(platform::Alerts::firstButton);
  confirm();
  ASSERT_EQ(mac.alerts.shown.size(), 1u);
  EXPECT_EQ(mac.alerts.shown[0].alert.messageText, "Permission required");
  EXPECT_TRUE(mac.alerts.shown[0].asSheet);
  EXPECT_EQ(mac.accessibility.prompts, 1) << "the system's own prompt is offered too";
  EXPECT_EQ(mac.workspace.openedURLs(),
            std::vector<std::string>{"x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility"});
  EXPECT_TRUE(handed().empty());
  ASSERT_NE(dialog->window, nullptr);

  // Save without windows: the user chose it knowingly.
  mac.alerts.answerNext(platform::Alerts::firstButton + 1);
  confirm();
  ASSERT_EQ(handed().size(), 1u);
  EXPECT_EQ(dialog->window, nullptr);

  // Granted, or apps not captured at all: no question.
  for (bool trusted : {true, false}) {
    mac.alerts.shown.clear();
    mac.accessibility.trusted = trusted;
    open();
    dialog->nameField->setStringValue(trusted ? "Granted" : "No apps");
    if (!trusted) option("capture_apps").performClick();
    confirm();
    EXPECT_TRUE(mac.alerts.shown.empty());
  }
  EXPECT_EQ(handed().size(), 3u);
}

TEST_F(SetupDialogTest, WiFiBindingKeepsTheTrimmedSSID) {
  withWiFiAndCable();
  open();
  dialog->nameField->setStringValue("Office");
  dialog->networkPopup->choose(1);
  dialog->wifiCombo->setStringValue("\t Lab 5 ");
  EXPECT_EQ(dialog->saveOptions().wifiSSID, "Lab 5");
  EXPECT_EQ(dialog->saveOptions().networkMode, NetworkMode::wifi);
}

TEST_F(SetupDialogTest, EditModeListsSavedAppsFirstAndMarksThoseNotRunning) {
  writeProfile("Work", {{"settings", {{"included_apps", {"Xcode", "Mail"}}}}});
  setRunning({"Mail", "Safari"});
  open("Work");
  EXPECT_EQ(dialog->window->title(), "Edit profile");
  EXPECT_EQ(dialog->nameField->stringValue(), "Work");
  EXPECT_EQ(appRows(), (std::vector<std::string>{"Xcode  (not running) [x]", "Mail [x]", "Safari [ ]"}));
  EXPECT_EQ(dialog->appCheckboxes.at(0).name, "Xcode");
  EXPECT_EQ(dialog->saveOptions().includedApps, (std::vector<std::string>{"Xcode", "Mail"}));

  Localization::current = Localization::Lang::de;
  open("Work");
  EXPECT_EQ(dialog->appCheckboxes.at(0).button->title(), "Xcode  (nicht aktiv)");
  EXPECT_EQ(dialog->window->title(), "Profil bearbeiten");
}

TEST_F(SetupDialogTest, EditModeWithoutAnAppListUsesTheAppRecords) {
  writeProfile("Work",
               {{"apps", JSON::array({{{"name", "Terminal"}}, {{"path", "/x"}}, {{"name", 5}}, {{"name", "Notes"}}})}});
  open("Work");
  EXPECT_EQ(appRows(), (std::vector<std::string>{"Terminal  (not running) [x]", "Notes  (not running) [x]"}));
}

TEST_F(SetupDialogTest, SelectAllAppsTicksEveryBox) {
  writeProfile("Work", {{"settings", {{"included_apps", JSON::array()}}}});
  setRunning({"Mail", "Safari"});
  open("Work");
  buttonTitled(*dialog->window->contentView(), "Select all apps")->performClick();
  EXPECT_EQ(appRows(), (std::vector<std::string>{"Mail [x]", "Safari [x]"}));
}

TEST_F(SetupDialogTest, ExcludedAppsStartUncheckedInCreateMode) {
  app->config.set(Settings::appExclusions, {"Safari"});
  setRunning({"Mail", "Safari"});
  open();
  EXPECT_EQ(appRows(), (std::vector<std::string>{"Mail [x]", "Safari [ ]"}));
}

TEST_F(SetupDialogTest, StoredFlagsDecideTheEditedProfilesBoxes) {
  writeProfile("Old", {{"settings",
                        {{"capture_positions", false},
                         {"capture_wallpaper", "yes"},
                         {"system_state_keys", {"volume", "dnd", "appearance"}},
                         {"emoji", "🏠"}}}});
  open("Old");
  EXPECT_FALSE(option("capture_positions").isOn());
  EXPECT_TRUE(option("capture_wallpaper").isOn()) << "not a boolean: the fallback";
  EXPECT_TRUE(option("capture_apps").isOn());
  EXPECT_FALSE(option("capture_browser_tabs").isOn()) << "older profiles did not capture tabs";
  EXPECT_TRUE(systemOption("volume").isOn());
  EXPECT_TRUE(systemOption("appearance").isOn());
  EXPECT_FALSE(systemOption("dock").isOn());
  EXPECT_EQ(dialog->emojiField->stringValue(), "🏠");
  EXPECT_EQ(dialog->legacySystemKeys, (std::vector<std::string>{"dnd"}));
  EXPECT_EQ(labelTitled(*dialog->window->contentView(), "What should be restored?")->frame(), (Rect{16, 562, 428, 18}));

  systemOption("brightness").performClick();
  EXPECT_EQ(dialog->saveOptions().systemStateKeys,
            (std::vector<std::string>{"appearance", "volume", "brightness", "dnd"}));

  open();
  EXPECT_TRUE(option("capture_browser_tabs").isOn());
  EXPECT_FALSE(systemOption("volume").isOn());
}

TEST_F(SetupDialogTest, ProfileThatCannotBeLoadedOpensEmpty) {
  withWiFiAndCable();
  open("Gone");
  EXPECT_EQ(dialog->nameField->stringValue(), "Gone");
  EXPECT_EQ(dialog->networkPopup->selectedIndex(), 0);
  EXPECT_TRUE(dialog->appCheckboxes.empty());
  EXPECT_FALSE(dialog->wifiSwitchBox->isOn());
}

TEST_F(SetupDialogTest, EditDialogOpensOnceItsProfileWasReadInTheBackground) {
  writeProfile("Work", {{"settings", {{"emoji", "💼"}}}});
  holdProfileReads();
  app->openSetupWindow("Work");
  readStarted.wait();
  mac.loop.runPending();
  EXPECT_EQ(app->setupWindow, nullptr) << "no dialog before its data";
  EXPECT_EQ(mac.application.activations, 0);

  readAllowed.signal();
  ASSERT_TRUE(mac.runUntil([&] { return app->setupWindow != nullptr; }));
  EXPECT_FALSE(readOnMain.load());
  dialog = app->setupWindow;
  EXPECT_EQ(dialog->editName, "Work");
  EXPECT_EQ(dialog->emojiField->stringValue(), "💼");
  EXPECT_TRUE(dialog->window->isKey());
}

TEST_F(SetupDialogTest, OpeningAgainWhileTheProfileIsReadWins) {
  writeProfile("Work");
  holdProfileReads();
  app->openSetupWindow("Work");
  readStarted.wait();
  mac.loop.runPending();
  open();
  auto created = dialog;
  readAllowed.signal();
  mac.settle();
  EXPECT_EQ(app->setupWindow, created);
  EXPECT_FALSE(created->editName.has_value());
  EXPECT_TRUE(created->window && created->window->isVisible());
}

// A read that fails opens nothing and says why; the profile stays as it was.
TEST_F(SetupDialogTest, ReadThatFailsOpensNothingAndIsReported) {
  writeProfile("Work", {{"settings", {{"emoji", "💼"}}}});
  const std::string path = Paths::profilesDir() + "/Work.json";
  const std::string before = fileText(path);
  app->pipeline.loadProfile = [](const std::string&) -> std::optional<JSON> {
    throw std::runtime_error("disk on fire");
  };
  app->openSetupWindow("Work");
  EXPECT_EQ(notices(), (std::vector<std::string>{"Error|Loading 'Work' stopped unexpectedly: disk on fire"}));
  EXPECT_EQ(app->setupWindow, nullptr);
  EXPECT_TRUE(mac.alerts.shown.empty());
  EXPECT_EQ(fileText(path), before);
  EXPECT_FALSE(mac.statusBar.item()->isBusy());
}

// A damaged profile opens as one without data; confirming it is refused and the file kept.
TEST_F(SetupDialogTest, DamagedProfileOpensEmptyAndItsEditLosesNothing) {
  std::filesystem::create_directories(Paths::profilesDir());
  const std::string path = Paths::profilesDir() + "/Work.json";
  const std::string damaged = "{\"settings\": {\"emoji\": \"💼\", ";
  std::ofstream(path) << damaged;
  app->pipeline.applyEdit = Profiles::applyEdit;
  open("Work");
  ASSERT_TRUE(dialog && dialog->window);
  EXPECT_EQ(dialog->emojiField->stringValue(), "");
  confirm();
  EXPECT_THAT(notices(), testing::Contains("Error|Profile 'Work' not found."));
  EXPECT_EQ(fileText(path), damaged);
}

TEST_F(SetupDialogTest, CaseOnlyRenameIsHandedToTheEdit) {
  writeProfile("Work", {{"settings", {{"emoji", "💼"}}}});
  open("Work");
  dialog->nameField->setStringValue("work");
  confirm();
  EXPECT_TRUE(mac.alerts.shown.empty());
  auto all = handed();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].oldName, "Work");
  EXPECT_EQ(all[0].name, "work");
  EXPECT_EQ(all[0].options.emoji, "💼");
}

TEST_F(SetupDialogTest, EmojiButtonOpensThePaletteForTheEmojiField) {
  open();
  auto button = buttonTitled(*dialog->window->contentView(), "😀");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->toolTip(), "Pick emoji");
  button->performClick();
  EXPECT_EQ(mac.application.paletteOpenings, 1);
  EXPECT_EQ(dialog->window->firstResponder(), dialog->emojiField.get());
}

TEST_F(SetupDialogTest, ControllerGoneMeansNothingIsSaved) {
  open();
  dialog->nameField->setStringValue("Solo");
  app.reset();
  confirm();
  EXPECT_TRUE(handed().empty());
  EXPECT_EQ(dialog->window, nullptr);
}

}  // namespace

namespace {

// What the kivora save command uses for a new profile must be what the dialog
// hands over when it is confirmed untouched.
TEST_F(SetupDialogTest, NewProfileOptionsAreTheUntouchedDialogs) {
  struct Case {
    bool withHardware;
    std::vector<std::string> running;
    std::vector<std::string> exclusions;
  };
  const Case cases[] = {
      {false, {}, {}},
      {true, {"Mail", "Safari", "Notes"}, {"Safari"}},
      {true, {"Mail", "Mail"}, {"Notes"}},
  };
  for (const auto& c : cases) {
    if (c.withHardware && !wifi) withWiFiAndCable();
    app->config.set(Settings::appExclusions, c.exclusions);
    setRunning(c.running);
    open();
    Profiles::SaveOptions shown = dialog->saveOptions();
    Profiles::SaveOptions made = ProfileSetupWindow::newProfileOptions(c.running, c.exclusions);
    auto describe = [](const Profiles::SaveOptions& o) {
      return JSON{o.withPositions,   o.withHidden,
                  o.withWallpaper,   o.withApps,
                  o.withBrowserTabs, o.includedApps ? JSON(*o.includedApps) : JSON(nullptr),
                  o.systemStateKeys, o.emoji,
                  o.wifiSSID,        o.networkMode.rawValue(),
                  o.switchWiFi};
    };
    EXPECT_EQ(describe(made), describe(shown)) << testing::PrintToString(c.running);
    dialog->window->close();
  }
}

}  // namespace
