#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "AppSelectionWindow.h"
#include "SwitchLog.h"
#include "VisibilityWindow.h"
#include "support/UIFixture.h"

using platform::ActivationPolicy;
using platform::Rect;

namespace {

namespace fs = std::filesystem;

void writeFile(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

std::string readFile(const std::string& path) { return platform::FileSystem::shared().read(path).value_or(""); }

class DialogsTest : public UIFixture {
 protected:
  std::string desktop() const { return home.path() + "/Desktop"; }
  void addDesktopItems(int count) {
    for (int i = 0; i < count; ++i) writeFile(desktop() + "/item" + std::to_string(100 + i) + ".txt", "x");
  }
  platform::MenuItem none;
};

// ---- Icon visibility and app selection ----

TEST_F(DialogsTest, VisibilityWindowListsTheDesktopItemsCheckedWhenVisible) {
  addDesktopItems(2);
  ASSERT_FALSE(mac.fileSystem.setHidden(desktop() + "/item101.txt", true));
  app->onOpenVisibility(none);
  mac.settle();  // the desktop is listed in the background
  ASSERT_NE(app->visibilityWindow, nullptr);
  auto& dialog = *app->visibilityWindow;
  auto& window = *dialog.window;
  EXPECT_EQ(window.title(), "Show/hide icons");
  EXPECT_EQ(window.frame().size(), (platform::Size{420, 172}));
  EXPECT_EQ(window.minSize, (platform::Size{350, 250}));
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(mac.application.activationPolicy(), ActivationPolicy::regular);

  auto scroll = viewsOf<platform::ScrollView>(*window.contentView()).at(0);
  EXPECT_EQ(scroll->frame(), (Rect{0, 50, 420, 92}));
  EXPECT_EQ(scroll->documentView()->frame(), (Rect{0, 0, 400, 92}));
  ASSERT_EQ(dialog.checkboxes.size(), 2u);
  EXPECT_EQ(dialog.checkboxes[0].name, "item100.txt");
  EXPECT_TRUE(dialog.checkboxes[0].button->isOn());
  EXPECT_FALSE(dialog.checkboxes[1].button->isOn());
  EXPECT_EQ(dialog.checkboxes[0].button->frame(), (Rect{16, 66, 388, 26}));
  EXPECT_EQ(dialog.checkboxes[1].button->frame(), (Rect{16, 40, 388, 26}));
  EXPECT_EQ(buttonTitled(*window.contentView(), "Show all")->frame(), (Rect{16, 12, 120, 28}));
  auto apply = buttonTitled(*window.contentView(), "Apply");
  EXPECT_EQ(apply->frame(), (Rect{284, 12, 120, 28}));
  EXPECT_EQ(apply->keyEquivalent(), "\r");

  buttonTitled(*window.contentView(), "Show all")->performClick();
  EXPECT_TRUE(dialog.checkboxes[1].button->isOn());
  window.close();
  EXPECT_EQ(dialog.window, nullptr);
  EXPECT_EQ(mac.application.activationPolicy(), ActivationPolicy::accessory);
}

TEST_F(DialogsTest, ListHeightsAreCappedAtSixHundred) {
  addDesktopItems(30);
  app->onOpenVisibility(none);
  mac.settle();  // the desktop is listed in the background
  auto& visibility = *app->visibilityWindow->window;
  EXPECT_EQ(visibility.frame().height, 600);
  auto scroll = viewsOf<platform::ScrollView>(*visibility.contentView()).at(0);
  EXPECT_EQ(scroll->frame().height, 520);
  EXPECT_EQ(scroll->documentView()->frame().height, 780) << "the list scrolls";
  EXPECT_EQ(app->visibilityWindow->checkboxes[0].button->frame().y, 754);

  std::vector<std::string> names;
  for (int i = 0; i < 30; ++i) names.push_back("App" + std::to_string(i));
  setRunning(names);
  app->onOpenAppSelection(none);
  EXPECT_EQ(app->appSelectionWindow->window->frame().height, 600);

  setRunning({"Mail", "Safari"});
  app->onOpenAppSelection(none);
  auto& selection = *app->appSelectionWindow->window;
  EXPECT_EQ(selection.frame().height, 192);
  EXPECT_EQ(viewsOf<platform::ScrollView>(*selection.contentView()).at(0)->frame(), (Rect{0, 50, 420, 102}));
  auto hint = labelTitled(*selection.contentView(), "Checked apps will be included in profiles when saving.");
  ASSERT_NE(hint, nullptr);
  EXPECT_EQ(hint->frame(), (Rect{16, 152, 388, 28}));
  EXPECT_EQ(hint->font().size, 12);
}

TEST_F(DialogsTest, OpeningAgainReplacesThePreviousDialog) {
  addDesktopItems(1);
  app->onOpenVisibility(none);
  mac.settle();  // the desktop is listed in the background
  auto first = app->visibilityWindow;
  app->onOpenVisibility(none);
  mac.settle();  // the desktop is listed in the background
  EXPECT_NE(app->visibilityWindow, first);
  EXPECT_EQ(first->window, nullptr);
  EXPECT_EQ(mac.application.windows().size(), 1u);
}

TEST_F(DialogsTest, ApplyingVisibilityReportsFailuresOnly) {
  addDesktopItems(3);
  app->onOpenVisibility(none);
  mac.settle();  // the desktop is listed in the background
  auto dialog = app->visibilityWindow;
  dialog->onApply();  // nothing changed
  EXPECT_EQ(dialog->window, nullptr);
  mac.settle();
  EXPECT_EQ(notices(), (std::vector<std::string>{"Visibility changed|"}));

  app->onOpenVisibility(none);
  mac.settle();  // the desktop is listed in the background
  dialog = app->visibilityWindow;
  dialog->checkboxes[0].button->performClick();  // hide item100
  dialog->checkboxes[2].button->performClick();  // hide item102, which vanishes first
  fs::remove(desktop() + "/item102.txt");
  dialog->onApply();
  mac.settle();
  EXPECT_EQ(mac.fileSystem.isHidden(desktop() + "/item100.txt"), true);
  EXPECT_EQ(notices().back(), "Visibility changed|1 icon(s) could not be changed.");
}

TEST_F(DialogsTest, EmptyListsOpenNothingAndSaySo) {
  app->onOpenVisibility(none);
  mac.settle();  // the desktop is listed in the background
  app->onOpenAppSelection(none);
  EXPECT_TRUE(mac.application.windows().empty());
  EXPECT_TRUE(mac.application.policyChanges.empty());
  // Each notification goes out on its own background work item, so their order is not fixed.
  EXPECT_THAT(notices(), ::testing::UnorderedElementsAre("No items|No icons found on the desktop.",
                                                         "No apps|No running apps found."));
}

TEST_F(DialogsTest, MergedExclusionsKeepWhatWasNotShown) {
  using List = std::vector<std::string>;
  struct Case {
    List previous, shown, unchecked, expected;
  };
  const Case cases[] = {
      {{"Mail", "Notes"}, {"Mail", "Safari"}, {"Safari"}, {"Notes", "Safari"}},
      {{}, {"Mail"}, {}, {}},
      {{"Notes"}, {"Mail"}, {"Mail"}, {"Notes", "Mail"}},
      {{"Mail"}, {"Mail", "Mail"}, {"Mail", "Mail"}, {"Mail"}},  // twice listed, stored once
  };
  for (const auto& c : cases)
    EXPECT_EQ(AppSelectionWindow::mergedExclusions(c.previous, c.shown, c.unchecked), c.expected);
}

TEST_F(DialogsTest, SavingTheAppSelectionStoresTheMergedExclusions) {
  // A hand-edited element that is no name stays as it is.
  app->config.store(Settings::appExclusions, {"Mail", 7, "Notes"});
  setRunning({"Mail", "Safari"});
  app->onOpenAppSelection(none);
  auto dialog = app->appSelectionWindow;
  EXPECT_EQ(dialog->window->title(), "Select apps for profiles");
  ASSERT_EQ(dialog->checkboxes.size(), 2u);
  EXPECT_FALSE(dialog->checkboxes[0].button->isOn());
  EXPECT_TRUE(dialog->checkboxes[1].button->isOn());
  dialog->checkboxes[0].button->performClick();  // Mail on
  dialog->checkboxes[1].button->performClick();  // Safari off
  buttonTitled(*dialog->window->contentView(), "Save")->performClick();
  EXPECT_EQ(dialog->window, nullptr);
  EXPECT_EQ(storedConfig()["app_exclusions"], JSON({"Notes", "Safari", 7}));
  EXPECT_EQ(notices(), (std::vector<std::string>{"App selection saved|"}));
}

// ---- Help, about and licence ----

TEST_F(DialogsTest, HelpFallsBackToTheShortGuideInTheInterfaceLanguage) {
  std::string resources = home.path() + "/Kivora.app/Contents/Resources";
  writeFile(resources + "/help_de.html", "<p>Anleitung</p>");
  mac.bundle.resources = resources;
  mac.processInfo.args = {home.path() + "/Kivora.app/Contents/MacOS/Kivora"};
  app->onHelp(none);
  EXPECT_TRUE(mac.workspace.openedURLs().empty());
  ASSERT_EQ(mac.alerts.shown.size(), 1u);
  const auto& guide = mac.alerts.shown[0].alert;
  EXPECT_EQ(guide.messageText, "Create a profile");
  EXPECT_EQ(
      guide.informativeText,
      "1. Arrange your desktop icons as desired.\n2. Settings › Save profile › New profile.\n3. Choose name, emoji "
      "and contents.\n4. Restore the profile via the menu or the widget.");
  EXPECT_TRUE(guide.buttons.empty());
  EXPECT_EQ(mac.application.policyChanges, (std::vector{ActivationPolicy::regular, ActivationPolicy::accessory}));

  Localization::current = Localization::Lang::de;
  app->onHelp(none);
  EXPECT_EQ(mac.workspace.openedURLs(), (std::vector<std::string>{"file://" + resources + "/help_de.html"}));
}

TEST_F(DialogsTest, HelpIsFoundBesideABareExecutable) {
  struct Case {
    std::string executable, document;
  };
  const Case cases[] = {
      {"/build/kivora", "/build/help_en.html"},
      {"/build/bin/kivora", "/build/Resources/help_en.html"},
      {"/build/kivora", "/build/Resources/help_en.html"},
  };
  mac.bundle.resources.reset();
  for (const auto& c : cases) {
    fs::remove_all(home.path() + "/build");
    writeFile(home.path() + c.executable, "");
    writeFile(home.path() + c.document, "<p>Guide</p>");
    mac.processInfo.args = {home.path() + c.executable};
    app->onHelp(none);
    EXPECT_EQ(mac.workspace.openedURLs().back(), "file://" + home.path() + c.document) << c.document;
  }
  EXPECT_TRUE(mac.alerts.shown.empty());
}

TEST_F(DialogsTest, TheBuildPutsTheResourcesWhereTheLookupFindsThem) {
  // The test program lives one folder below the build's Resources folder.
  mac.bundle.resources.reset();
  mac.processInfo.args = {fs::read_symlink("/proc/self/exe").string()};
  app->onHelp(none);
  ASSERT_EQ(mac.workspace.openedURLs().size(), 1u);
  EXPECT_NE(mac.workspace.openedURLs()[0].find("/Resources/help_en.html"), std::string::npos);

  std::string buildDir = fs::read_symlink("/proc/self/exe").parent_path().parent_path().string();
  auto icon = platform::Image::load(buildDir + "/Resources/icon.png");
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->size, (platform::Size{36, 36}));
  EXPECT_NE(readFile(buildDir + "/Resources/help_de.html").find("<html lang=\"de\">"), std::string::npos);
}

TEST_F(DialogsTest, AboutOffersTheLicenceUnderTheRegularPolicy) {
  mac.alerts.answerNext(platform::Alerts::firstButton + 1);
  app->onAbout(none);
  ASSERT_EQ(mac.alerts.shown.size(), 1u);
  const auto& about = mac.alerts.shown[0].alert;
  EXPECT_EQ(about.messageText, "About Kivora");
  EXPECT_EQ(
      about.informativeText.rfind("Work environment manager for macOS:\n• Save/restore desktop icon positions", 0), 0u);
  EXPECT_EQ(about.buttons, (std::vector<std::string>{"Show MIT License", "Close"}));
  EXPECT_EQ(mac.application.policyChanges, (std::vector{ActivationPolicy::regular, ActivationPolicy::accessory}));

  mac.application.policyChanges.clear();
  app->onAbout(none);  // the first button
  ASSERT_EQ(mac.alerts.shown.size(), 3u);
  const auto& license = mac.alerts.shown[2].alert;
  EXPECT_EQ(license.messageText, "MIT License");
  EXPECT_EQ(license.informativeText, "Full license text");
  EXPECT_EQ(license.buttons, (std::vector<std::string>{"Close"}));
  EXPECT_EQ(mac.application.policyChanges, (std::vector{ActivationPolicy::regular, ActivationPolicy::accessory}));

  auto scroll = std::dynamic_pointer_cast<platform::ScrollView>(license.accessoryView);
  ASSERT_NE(scroll, nullptr);
  EXPECT_EQ(scroll->frame(), (Rect{0, 0, 560, 320}));
  EXPECT_TRUE(scroll->autohidesScrollers);
  EXPECT_TRUE(scroll->bezelBorder);
  auto text = std::dynamic_pointer_cast<platform::TextView>(scroll->documentView());
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->frame(), (Rect{0, 0, 560, 320}));
  EXPECT_FALSE(text->editable);
  EXPECT_TRUE(text->selectable);
  EXPECT_FALSE(text->drawsBackground);
  EXPECT_EQ(text->font.size, platform::Font::smallSystemSize);
  EXPECT_EQ(text->textContainerInset, (platform::Size{8, 8}));
  EXPECT_EQ(text->string(), LicenseText::english());
}

TEST_F(DialogsTest, LicenceTextsNameOurAuthorsInBothLanguages) {
  EXPECT_EQ(LicenseText::english().rfind("MIT License\n\nCopyright (c) 2026 The Kivora authors\n", 0), 0u);
  EXPECT_NE(LicenseText::english().find("THE SOFTWARE IS PROVIDED \"AS IS\""), std::string::npos);
  EXPECT_NE(LicenseText::german().find("Copyright (c) 2026"), std::string::npos);
  EXPECT_NE(LicenseText::german().find("Kivora"), std::string::npos);
  Localization::current = Localization::Lang::de;
  EXPECT_EQ(LicenseText::mit(), LicenseText::german());
}

// ---- Import and export ----

class ImportExportTest : public DialogsTest {
 protected:
  std::string outside(const std::string& name) const { return home.path() + "/Downloads/" + name; }
  platform::MenuItem exportItem(const std::string& name) {
    platform::MenuItem item;
    item.represented = name;
    return item;
  }
  // Every file in the profile folder but the app's own log.
  std::vector<std::string> profileFiles() const {
    std::vector<std::string> files;
    if (!fs::exists(Paths::profilesDir())) return files;
    for (const auto& entry : fs::directory_iterator(Paths::profilesDir()))
      if (entry.path() != SwitchLog::logPath()) files.push_back(entry.path().filename());
    std::sort(files.begin(), files.end());
    return files;
  }
};

TEST_F(ImportExportTest, ImportTakesTheNextFreeNameAndListsItAtOnce) {
  writeProfile("Work");
  writeProfile("Work 2");
  writeFile(outside("shared.json"), R"({"profile": "Work", "positions": {}, "hidden": "x"})");
  mac.alerts.choosePath(outside("shared.json"));
  app->onImportProfile(none);

  ASSERT_EQ(mac.alerts.openPanels.size(), 1u);
  const auto& panel = mac.alerts.openPanels[0];
  EXPECT_EQ(panel.title, "Import profile");
  EXPECT_EQ(panel.allowedExtensions, (std::vector<std::string>{"json"}));
  EXPECT_TRUE(panel.canChooseFiles);
  EXPECT_FALSE(panel.canChooseDirectories);
  EXPECT_FALSE(panel.allowsMultipleSelection);
  EXPECT_EQ(mac.application.policyChanges, (std::vector{ActivationPolicy::regular, ActivationPolicy::accessory}));

  EXPECT_EQ(notices(), (std::vector<std::string>{"Profile imported|'Work 3' was added."}));
  auto imported = Profiles::load("Work 3");
  ASSERT_TRUE(imported);
  EXPECT_EQ((*imported)["profile"], "Work 3");
  EXPECT_EQ((*imported)["hidden"], JSON::array());
  // Written in one rename: no temporary file is left behind.
  EXPECT_EQ(profileFiles(), (std::vector<std::string>{"Work 2.json", "Work 3.json", "Work.json"}));
  // The menu was rebuilt with the new profile in it.
  ASSERT_NE(app->statusItem->menu(), nullptr);
  const platform::MenuItem* added = headless::findMenuItem(*app->statusItem->menu(), {"restore=Work 3"});
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->title, "\u25B6\uFE0E Work 3");
}

TEST_F(ImportExportTest, FilesThatAreNoProfilesOrHaveNoUsableNameAreRefused) {
  struct Case {
    std::string contents, expected;
  };
  const Case cases[] = {
      {"not json", "Error|File is not a valid profile."},
      {R"({"profile": "A"})", "Error|File is not a valid profile."},
      {R"({"profile": "A", "positions": []})", "Error|File is not a valid profile."},
      {R"({"profile": "__  _", "positions": {}})", "Error|The file does not contain a valid profile name."},
  };
  for (const auto& c : cases) {
    writeFile(outside("in.json"), c.contents);
    mac.alerts.choosePath(outside("in.json"));
    app->onImportProfile(none);
    EXPECT_EQ(notices().back(), c.expected) << c.contents;
  }
  EXPECT_TRUE(profileFiles().empty());
}

TEST_F(ImportExportTest, CancelledImportSaysNothing) {
  mac.alerts.choosePath(std::nullopt);
  app->onImportProfile(none);
  EXPECT_TRUE(notices().empty());
  EXPECT_EQ(mac.application.activationPolicy(), ActivationPolicy::accessory);
}

TEST_F(ImportExportTest, ExportReplacesAnExistingTargetWithTheStoredFile) {
  writeProfile("Work", {{"settings", {{"emoji", "💼"}}}});
  std::string stored = readFile(Paths::profilesDir() + "/Work.json");
  writeFile(outside("Work.json"), "old contents");
  mac.alerts.choosePath(outside("Work.json"));
  app->onExportProfile(exportItem("Work"));

  ASSERT_EQ(mac.alerts.savePanels.size(), 1u);
  EXPECT_EQ(mac.alerts.savePanels[0].title, "Export profile");
  EXPECT_EQ(mac.alerts.savePanels[0].nameFieldStringValue, "Work.json");
  EXPECT_EQ(mac.alerts.savePanels[0].allowedExtensions, (std::vector<std::string>{"json"}));
  EXPECT_EQ(notices(), (std::vector<std::string>{"Profile exported|'Work' was saved."}));
  EXPECT_EQ(readFile(outside("Work.json")), stored);
  EXPECT_EQ(mac.application.policyChanges, (std::vector{ActivationPolicy::regular, ActivationPolicy::accessory}));
}

TEST_F(ImportExportTest, ExportOfAVanishedOrInvalidProfileOpensNoPanel) {
  app->onExportProfile(exportItem("Gone"));
  app->onExportProfile(exportItem("_hidden"));
  app->onExportProfile(none);
  EXPECT_TRUE(mac.alerts.savePanels.empty());
  EXPECT_TRUE(mac.application.policyChanges.empty());

  writeProfile("Work");
  mac.alerts.choosePath(std::nullopt);
  app->onExportProfile(exportItem("Work"));
  EXPECT_TRUE(notices().empty());
  EXPECT_EQ(mac.application.activationPolicy(), ActivationPolicy::accessory);
}

TEST_F(ImportExportTest, FailedExportIsReported) {
  writeProfile("Work");
  mac.alerts.choosePath(home.path() + "/missing/folder/Work.json");
  app->onExportProfile(exportItem("Work"));
  ASSERT_EQ(notices().size(), 1u);
  EXPECT_EQ(notices()[0].rfind("Error|", 0), 0u);
}

}  // namespace
