#include "ProfileSetupWindow.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <set>

#include "Apps.h"
#include "Config.h"
#include "LicenseText.h"
#include "Platform/Alert.h"
#include "Platform/Application.h"
#include "Platform/Dispatch.h"
#include "Platform/Events.h"
#include "Platform/Workspace.h"
#include "Profiles.h"
#include "SystemState.h"
#include "Text.h"
#include "WiFi.h"

namespace {

using Localization::text;
using platform::Button;
using platform::Font;
using platform::Rect;

struct CaptureOption {
  const char* key;
  const char* de;
  const char* en;
  // The state of a stored profile that lacks the key.
  bool editFallback;
};

const CaptureOption captureOptions[] = {
    {"capture_positions", "Icon-Positionen", "Icon positions", true},
    {"capture_hidden", "Versteckte Icons", "Hidden icons", true},
    {"capture_wallpaper", "Hintergrundbild", "Wallpaper", true},
    {"capture_apps", "Apps", "Apps", true},
    {"capture_browser_tabs", "Browser-Tabs (Safari, Chrome, Edge)", "Browser tabs (Safari, Chrome, Edge)", false},
};

constexpr double contentWidth = 460;
constexpr double contentHeight = 740;
constexpr double rowStep = 26;
constexpr double scrollBottom = 90;

bool equalIgnoringCase(const std::string& a, const std::string& b) {
  return icu::UnicodeString::fromUTF8(a).caseCompare(icu::UnicodeString::fromUTF8(b), U_FOLD_CASE_DEFAULT) == 0;
}

std::string modeTitle(NetworkMode mode) {
  switch (mode) {
    case NetworkMode::none: return text("Keine Zuordnung", "No assignment");
    case NetworkMode::wifi: return text("WLAN", "Wi-Fi");
    case NetworkMode::ethernet: return text("Kabel (Ethernet)", "Cable (Ethernet)");
    case NetworkMode::both: return text("Beides (WLAN oder Kabel)", "Both (Wi-Fi or cable)");
  }
  return "";
}

std::shared_ptr<platform::Label> label(Rect frame, std::string title, Font font) {
  auto made = std::make_shared<platform::Label>(frame, std::move(title));
  made->setFont(font);
  return made;
}

std::shared_ptr<Button> checkBox(Rect frame, std::string title, bool on) {
  auto box = std::make_shared<Button>(frame, std::move(title), Button::Kind::checkBox);
  box->setOn(on);
  return box;
}

void appendUnique(std::vector<std::string>& list, const std::string& value) {
  if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(value);
}

// The apps a stored profile names: its explicit list, else its app records.
std::vector<std::string> savedApps(const JSON& document, const JSON& settings) {
  if (auto included = Profiles::stringArray(JSONNumber::member(settings, "included_apps"))) return *included;
  std::vector<std::string> names;
  const JSON* apps = JSONNumber::member(document, "apps");
  if (!apps || !apps->is_array()) return names;
  for (const auto& entry : *apps)
    if (const JSON* name = JSONNumber::member(entry, "name"); name && name->is_string())
      names.push_back(name->get<std::string>());
  return names;
}

}  // namespace

ProfileSetupWindow::ProfileSetupWindow(std::weak_ptr<ProfileSetupDelegate> app_, std::optional<std::string> editName_)
    : app(std::move(app_)), editName(std::move(editName_)) {}

void ProfileSetupWindow::show(const JSON& stored) {
  const bool editing = editName.has_value();

  // 1. The profile's data, read before.
  static const JSON nothingStored = JSON::object();
  const JSON& document = editing ? stored : nothingStored;
  JSON settings = JSON::object();
  if (const JSON* found = JSONNumber::member(document, "settings"); found && found->is_object()) settings = *found;

  // 2. and 3. The application list and what starts selected.
  std::vector<std::string> running;
  for (const auto& info : Apps::getRunning()) running.push_back(info.name);
  std::set<std::string> exclusions;
  if (auto controller = app.lock()) {
    auto excluded = controller->configuration().get(Settings::appExclusions);
    exclusions.insert(excluded.begin(), excluded.end());
  }
  std::vector<std::string> listed;
  std::set<std::string> selected;
  if (editing) {
    auto saved = savedApps(document, settings);
    for (const auto& name : saved) appendUnique(listed, name);
    for (const auto& name : running) appendUnique(listed, name);
    selected.insert(saved.begin(), saved.end());
  } else {
    listed = running;
    for (const auto& name : running)
      if (!exclusions.count(name)) selected.insert(name);
  }

  // 4. The window.
  window =
      std::make_shared<platform::Window>(Rect{200, 200, contentWidth, contentHeight},
                                         platform::Window::Style{.titled = true, .closable = true, .resizable = true});
  window->setTitle(editing ? text("Profil bearbeiten", "Edit profile")
                           : text("Neues Profil erstellen", "Create new profile"));
  window->minSize = {440, 560};
  std::weak_ptr<ProfileSetupWindow> weak = weak_from_this();
  window->onWillClose = [weak] {
    if (auto self = weak.lock()) self->windowWillClose();
  };
  auto action = [weak](void (ProfileSetupWindow::*method)()) {
    return [weak, method](platform::Control&) {
      if (auto self = weak.lock()) (self.get()->*method)();
    };
  };
  auto& content = *window->contentView();

  // 5. The controls, top to bottom.
  content.addSubview(label({16, 704, 428, 18}, text("Profilname:", "Profile name:"), Font::boldSystem(12)));

  emojiField = std::make_shared<platform::TextField>(Rect{16, 674, 44, 24});
  emojiField->setPlaceholder("🙂");
  emojiField->setAlignment(platform::TextAlignment::center);
  emojiField->setFont(Font::system(15));
  if (const JSON* emoji = JSONNumber::member(settings, "emoji"); emoji && emoji->is_string())
    emojiField->setStringValue(emoji->get<std::string>());
  content.addSubview(emojiField);

  auto emojiButton = std::make_shared<Button>(Rect{64, 674, 30, 24}, "😀");
  emojiButton->setAction(action(&ProfileSetupWindow::onPickEmoji));
  emojiButton->setToolTip(text("Emoji auswählen", "Pick emoji"));
  emojiButton->setAccessibilityLabel(text("Emoji auswählen", "Pick emoji"));
  content.addSubview(emojiButton);

  nameField = std::make_shared<platform::TextField>(Rect{102, 674, 342, 24});
  nameField->setPlaceholder(text("z. B. Arbeit", "e.g. Work"));
  nameField->setFont(Font::system(13));
  if (editing) nameField->setStringValue(*editName);
  content.addSubview(nameField);

  content.addSubview(label({16, 644, 428, 18},
                           text("Netzwerk (optional, für Auto-Umschalten):", "Network (optional, for auto switch):"),
                           Font::system(12)));

  NetworkMode savedMode = editing ? NetworkMode::from(settings) : NetworkMode(NetworkMode::none);
  std::string savedSSID;
  if (const JSON* ssid = JSONNumber::member(settings, "wifi_ssid"); savedMode.usesWiFi() && ssid && ssid->is_string())
    savedSSID = ssid->get<std::string>();
  const bool hasWiFi = !WiFi::interfaceNames().empty();
  networkModes = availableNetworkModes(hasWiFi, !Ethernet::serviceInterfaces().empty(), savedMode);

  networkPopup = std::make_shared<platform::PopUpButton>(Rect{14, 615, 190, 26});
  std::vector<std::string> titles;
  for (auto mode : networkModes) titles.push_back(modeTitle(mode));
  networkPopup->setItems(std::move(titles));
  auto savedAt = std::find(networkModes.begin(), networkModes.end(), savedMode);
  networkPopup->selectIndex(savedAt == networkModes.end() ? 0 : static_cast<int>(savedAt - networkModes.begin()));
  networkPopup->setAction(action(&ProfileSetupWindow::onNetworkModeChanged));
  content.addSubview(networkPopup);

  wifiCombo = std::make_shared<platform::ComboBox>(Rect{212, 615, 232, 26});
  wifiCombo->setPlaceholder(text("WLAN wählen oder eingeben", "Choose or enter Wi-Fi"));
  wifiCombo->setFont(Font::system(13));
  wifiCombo->setCompletes(true);
  wifiCombo->setVisibleItemCount(12);
  wifiCombo->setStringValue(savedSSID);
  if (!savedSSID.empty()) wifiCombo->setItems({savedSSID});
  content.addSubview(wifiCombo);

  wifiSwitchBox = checkBox({16, 588, 428, 22},
                           text("WLAN passend schalten (Kabel: aus, WLAN/Beides: ein)",
                                "Switch Wi-Fi accordingly (Cable: off, Wi-Fi/Both: on)"),
                           editing && Profiles::flag(settings, "network_switch_wifi", false));
  wifiSwitchBox->setToolTip(text(
      "Das Kabel bleibt immer eingeschaltet. WLAN wird nur ausgeschaltet, wenn ein Kabel verbunden ist, und kommt "
      "automatisch zurück, sobald das Kabel getrennt wird oder du zu einem anderen Profil wechselst. Ohne WLAN "
      "funktionieren AirDrop und Handoff nicht.",
      "The cable always stays on. Wi-Fi is only turned off while a cable is connected and comes back automatically "
      "when the cable is disconnected or you switch to another profile. AirDrop and Handoff need Wi-Fi."));
  wifiSwitchBox->setHidden(!hasWiFi);
  content.addSubview(wifiSwitchBox);

  updateNetworkControls();
  loadWiFiNetworks(savedSSID);

  content.addSubview(label({16, 562, 428, 18},
                           editing ? text("Was soll wiederhergestellt werden?", "What should be restored?")
                                   : text("Was soll gespeichert werden?", "What should be saved?"),
                           Font::boldSystem(12)));

  double y = 532;
  optionSwitches.clear();
  for (const auto& option : captureOptions) {
    bool on = !editing || Profiles::flag(settings, option.key, option.editFallback);
    auto box = checkBox({16, y, 428, 22}, text(option.de, option.en), on);
    if (std::string(option.key) == "capture_browser_tabs")
      box->setToolTip(text("Nur für Browser, die unten in der App-Liste ausgewählt sind.",
                           "Only for browsers selected in the app list below."));
    content.addSubview(box);
    optionSwitches.push_back({option.key, box});
    y -= rowStep;
  }

  // Each section label sits 6 points below the last box of the section above.
  double sectionY = y + rowStep - 28;
  content.addSubview(label({16, sectionY, 428, 18}, text("Systemzustand (optional):", "System state (optional):"),
                           Font::boldSystem(12)));
  auto storedKeys =
      Profiles::stringArray(JSONNumber::member(settings, "system_state_keys")).value_or(std::vector<std::string>{});
  auto isStored = [&](const std::string& key) {
    return std::find(storedKeys.begin(), storedKeys.end(), key) != storedKeys.end();
  };
  y = sectionY - 30;
  systemSwitches.clear();
  for (const auto& option : SystemState::optionOrder()) {
    auto box = checkBox({16, y, 428, 22}, option.label(), editing && isStored(option.key));
    content.addSubview(box);
    systemSwitches.push_back({option.key, box});
    y -= rowStep;
  }
  legacySystemKeys.clear();
  for (const auto& key : storedKeys) {
    const auto& offered = SystemState::optionOrder();
    if (std::none_of(offered.begin(), offered.end(), [&](const auto& option) { return option.key == key; }))
      legacySystemKeys.push_back(key);
  }

  sectionY = y + rowStep - 28;
  content.addSubview(
      label({16, sectionY, 428, 18}, text("Apps für dieses Profil:", "Apps for this profile:"), Font::boldSystem(12)));

  double scrollHeight = std::max(sectionY + 18 - scrollBottom - 22, 80.0);
  auto scroll = std::make_shared<platform::ScrollView>(Rect{0, scrollBottom, contentWidth, scrollHeight});
  scroll->hasVerticalScroller = true;
  scroll->setAutoresizingMask(platform::View::widthSizable | platform::View::heightSizable);
  double documentHeight = std::max(scrollHeight, rowStep * static_cast<double>(listed.size()));
  auto list = std::make_shared<platform::View>(Rect{0, 0, 440, documentHeight});
  appCheckboxes.clear();
  std::set<std::string> runningSet(running.begin(), running.end());
  for (std::size_t n = 1; n <= listed.size(); ++n) {
    const std::string& name = listed[n - 1];
    std::string title = name;
    if (editing && !runningSet.count(name)) title += text("  (nicht aktiv)", "  (not running)");
    auto box = checkBox({16, documentHeight - rowStep * static_cast<double>(n), 408, rowStep}, title,
                        selected.count(name) > 0);
    list->addSubview(box);
    appCheckboxes.push_back({name, box});
  }
  scroll->setDocumentView(list);
  content.addSubview(scroll);

  auto selectAll = std::make_shared<Button>(Rect{16, 52, 170, 28}, text("Alle Apps auswählen", "Select all apps"));
  selectAll->setAction(action(&ProfileSetupWindow::onSelectAllApps));
  content.addSubview(selectAll);

  auto confirm = std::make_shared<Button>(Rect{274, 16, 170, 28}, editing ? text("Änderungen speichern", "Save changes")
                                                                          : text("Profil erstellen", "Create profile"));
  confirm->setKeyEquivalent("\r");
  confirm->setAction(action(&ProfileSetupWindow::onCreate));
  content.addSubview(confirm);

  auto cancel = std::make_shared<Button>(Rect{156, 16, 110, 28}, text("Abbrechen", "Cancel"));
  cancel->setKeyEquivalent("\x1b");
  cancel->setAction(action(&ProfileSetupWindow::onCancel));
  content.addSubview(cancel);

  // 6. A regular app, so the dialog can take the keyboard.
  auto& application = platform::Application::shared();
  application.setActivationPolicy(platform::ActivationPolicy::regular);
  window->center();
  window->makeKeyAndOrderFront();
  window->makeFirstResponder(nameField.get());
  application.activate(true);
}

std::vector<NetworkMode> ProfileSetupWindow::availableNetworkModes(bool hasWiFi, bool hasEthernet, NetworkMode saved) {
  std::vector<NetworkMode> modes{NetworkMode::none};
  if (hasWiFi || saved == NetworkMode::wifi) modes.push_back(NetworkMode::wifi);
  if (hasEthernet || saved == NetworkMode::ethernet) modes.push_back(NetworkMode::ethernet);
  if ((hasWiFi && hasEthernet) || saved == NetworkMode::both) modes.push_back(NetworkMode::both);
  return modes;
}

std::vector<std::string> ProfileSetupWindow::wifiChoices(const std::optional<std::string>& current,
                                                         const std::vector<std::string>& known,
                                                         const std::string& saved) {
  std::vector<std::string> choices;
  if (current) appendUnique(choices, *current);
  if (!saved.empty()) appendUnique(choices, saved);
  for (const auto& ssid : known) appendUnique(choices, ssid);
  return choices;
}

NetworkMode ProfileSetupWindow::selectedMode() const {
  int index = networkPopup ? networkPopup->selectedIndex() : -1;
  if (index < 0 || index >= static_cast<int>(networkModes.size())) return NetworkMode::none;
  return networkModes[static_cast<std::size_t>(index)];
}

void ProfileSetupWindow::updateNetworkControls() {
  NetworkMode mode = selectedMode();
  if (wifiCombo) wifiCombo->setEnabled(mode.usesWiFi());
  if (wifiSwitchBox) wifiSwitchBox->setEnabled(mode != NetworkMode::none);
}

void ProfileSetupWindow::loadWiFiNetworks(const std::string& keeping) {
  if (WiFi::interfaceNames().empty()) return;
  std::weak_ptr<ProfileSetupWindow> weak = weak_from_this();
  // Both queries may take seconds.
  platform::Dispatch::shared().global(platform::QoS::userInitiated).async([weak, keeping] {
    auto current = WiFi::currentSSID();
    auto known = WiFi::knownNetworks();
    platform::Dispatch::shared().main().async([weak, keeping, current, known] {
      auto self = weak.lock();
      if (!self || !self->window) return;
      self->connectedSSID = current;
      self->wifiCombo->setItems(wifiChoices(current, known, keeping));
      if (current)
        self->wifiCombo->setToolTip(text("Aktuell verbunden: " + *current, "Currently connected: " + *current));
    });
  });
}

void ProfileSetupWindow::onNetworkModeChanged() {
  updateNetworkControls();
  if (!selectedMode().usesWiFi()) return;
  WiFi::permission().requestIfNeeded();
  if (wifiCombo->stringValue().empty() && connectedSSID) wifiCombo->setStringValue(*connectedSSID);
  if (window) window->makeFirstResponder(wifiCombo.get());
}

void ProfileSetupWindow::onPickEmoji() {
  if (window) window->makeFirstResponder(emojiField.get());
  platform::Application::shared().orderFrontCharacterPalette();
}

void ProfileSetupWindow::onSelectAllApps() {
  for (auto& entry : appCheckboxes) entry.button->setOn(true);
}

void ProfileSetupWindow::onCancel() {
  if (window) window->close();
}

std::optional<std::string> ProfileSetupWindow::validName(const std::string& typed, NameProblem& problem) {
  std::string name = Text::trimmedSpacesAndTabs(typed);
  if (name.empty()) {
    problem = {text("Profilname fehlt", "Profile name missing"),
               text("Bitte einen Namen für das Profil eingeben.", "Please enter a name for the profile.")};
    return std::nullopt;
  }
  auto valid = Profiles::validatedName(name);
  if (!valid) {
    problem = {text("Ungültiger Profilname", "Invalid profile name"),
               text("Erlaubt sind Buchstaben, Ziffern, Leerzeichen, - und _. Der Name darf nicht mit _ beginnen.",
                    "Allowed are letters, digits, spaces, - and _. The name must not start with _.")};
    return std::nullopt;
  }
  return valid;
}

std::optional<std::string> ProfileSetupWindow::checkName(const std::string& typed,
                                                         const std::optional<std::string>& editName,
                                                         NameProblem& problem) {
  auto valid = validName(typed, problem);
  if (!valid) return std::nullopt;
  bool keepsOwnName = editName && equalIgnoringCase(*valid, *editName);
  if (!keepsOwnName && Profiles::exists(*valid)) {
    problem = {text("Profil existiert bereits", "Profile already exists"),
               text("Ein Profil mit dem Namen '" + *valid + "' ist bereits vorhanden.",
                    "A profile named '" + *valid + "' already exists.")};
    return std::nullopt;
  }
  return valid;
}

Profiles::SaveOptions ProfileSetupWindow::newProfileOptions(const std::vector<std::string>& running,
                                                            const std::vector<std::string>& exclusions) {
  std::vector<std::string> apps;
  for (const auto& name : running)
    if (std::find(exclusions.begin(), exclusions.end(), name) == exclusions.end()) apps.push_back(name);
  // Every capture box starts on for a new profile.
  return Profiles::SaveOptions{
      .withPositions = true,
      .withHidden = true,
      .withWallpaper = true,
      .withApps = true,
      .withBrowserTabs = true,
      .includedApps = std::move(apps),
      .systemStateKeys = {},
      .emoji = "",
      .wifiSSID = "",
      .networkMode = NetworkMode::none,
      .switchWiFi = false,
  };
}

void ProfileSetupWindow::onCreate() {
  NameProblem problem;
  auto valid = checkName(nameField->stringValue(), editName, problem);
  if (!valid) {
    showError(problem.message, problem.information);
    return;
  }
  if (selectedMode().usesWiFi() && Text::trimmedSpacesAndTabs(wifiCombo->stringValue()).empty()) {
    showError(text("WLAN fehlt", "Wi-Fi missing"),
              text("Bitte ein WLAN auswählen oder als Netzwerk „Kabel“ bzw. „Keine Zuordnung“ wählen.",
                   "Please choose a Wi-Fi network or select “Cable” or “No assignment” as network."));
    if (window) window->makeFirstResponder(wifiCombo.get());
    return;
  }

  if (saveOptions().withApps && !platform::Accessibility::shared().isProcessTrusted(true)) {
    askForWindowsPermission(*valid);
    return;
  }
  submit(*valid);
}

void ProfileSetupWindow::askForWindowsPermission(const std::string& name) {
  platform::Alert alert{
      text("Berechtigung erforderlich", "Permission required"),
      text("Damit die Fenster der Apps gesichert werden können, benötigt „Kivora“ die Bedienungshilfen-Berechtigung."
           "\n\nÖffne „Systemeinstellungen › Datenschutz & Sicherheit › Bedienungshilfen“, aktiviere dort „Kivora“ "
           "und versuche es dann erneut.",
           "To save the apps' windows, “Kivora” needs the Accessibility permission.\n\nOpen “System Settings › "
           "Privacy & Security › Accessibility”, enable “Kivora” there, then try again."),
      {text("Systemeinstellungen öffnen", "Open System Settings"),
       text("Ohne Fenster sichern", "Save without windows")},
      nullptr};
  auto answered = [weak = weak_from_this(), name](int answer) {
    auto self = weak.lock();
    if (!self) return;
    if (answer == platform::Alerts::firstButton)
      platform::Workspace::shared().openURL(Apps::accessibilitySettingsURL());
    else self->submit(name);
  };
  if (window) platform::Alerts::shared().beginSheet(alert, *window, answered);
  else answered(platform::Alerts::shared().runModal(alert));
}

void ProfileSetupWindow::submit(const std::string& name) {
  Profiles::SaveOptions options = saveOptions();
  // Closing may let the controller drop this dialog.
  auto keepAlive = weak_from_this().lock();
  if (window) window->close();
  auto controller = app.lock();
  if (!controller) return;
  if (editName) controller->applyProfileEdit(*editName, name, options);
  else controller->saveNewProfile(name, options);
}

Profiles::SaveOptions ProfileSetupWindow::saveOptions() const {
  auto isOn = [&](const std::string& key, bool fallback) {
    for (const auto& entry : optionSwitches)
      if (entry.key == key) return entry.button->isOn();
    return fallback;
  };
  std::vector<std::string> apps;
  for (const auto& entry : appCheckboxes)
    if (entry.button->isOn()) apps.push_back(entry.name);
  std::vector<std::string> systemKeys;
  for (const auto& entry : systemSwitches)
    if (entry.button->isOn()) systemKeys.push_back(entry.key);
  systemKeys.insert(systemKeys.end(), legacySystemKeys.begin(), legacySystemKeys.end());

  NetworkMode mode = selectedMode();
  return Profiles::SaveOptions{
      .withPositions = isOn("capture_positions", true),
      .withHidden = isOn("capture_hidden", true),
      .withWallpaper = isOn("capture_wallpaper", true),
      .withApps = isOn("capture_apps", true),
      .withBrowserTabs = isOn("capture_browser_tabs", false),
      .includedApps = std::move(apps),
      .systemStateKeys = std::move(systemKeys),
      .emoji = emojiField ? Text::trimmedSpacesAndTabs(emojiField->stringValue()) : "",
      .wifiSSID = mode.usesWiFi() && wifiCombo ? Text::trimmedSpacesAndTabs(wifiCombo->stringValue()) : "",
      .networkMode = mode,
      .switchWiFi = wifiSwitchBox && !wifiSwitchBox->isHidden() && wifiSwitchBox->isOn(),
  };
}

void ProfileSetupWindow::showError(const std::string& message, const std::string& information) {
  platform::Alert alert{message, information, {}, nullptr};
  if (window) platform::Alerts::shared().beginSheet(alert, *window, {});
  else platform::Alerts::shared().runModal(alert);
}

void ProfileSetupWindow::windowWillClose() {
  platform::Application::shared().setActivationPolicy(platform::ActivationPolicy::accessory);
  window.reset();
}
