// The controller's informational dialogs and the profile import and export.

#include <filesystem>

#include "AppDelegate.h"
#include "LicenseText.h"
#include "Notifier.h"
#include "Platform/Alert.h"
#include "Platform/Bundle.h"
#include "Platform/Dispatch.h"
#include "Platform/FileSystem.h"
#include "Platform/ProcessInfo.h"
#include "Platform/Workspace.h"
#include "Profiles.h"
#include "SwitchLog.h"

namespace {

using Localization::text;

bool isFile(const std::string& path) {
  auto info = platform::FileSystem::shared().info(path);
  return info && info->isRegularFile;
}

// The folder part of a path with its trailing slash; "" for a bare name.
std::string directoryOf(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

std::string fileURL(const std::string& path) {
  std::string absolute = std::filesystem::absolute(path).lexically_normal().string();
  static const char digits[] = "0123456789ABCDEF";
  std::string url = "file://";
  for (unsigned char c : absolute) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' || c == '-' ||
                 c == '_' || c == '.' || c == '~';
    if (plain) {
      url.push_back(static_cast<char>(c));
    } else {
      url.push_back('%');
      url.push_back(digits[c >> 4]);
      url.push_back(digits[c & 0x0F]);
    }
  }
  return url;
}

// Where a guide may lie: in the bundle, or beside the executable in a development run.
std::vector<std::string> helpCandidates(const std::string& fileName) {
  std::vector<std::string> candidates;
  if (auto resources = platform::Bundle::shared().resourcePath()) candidates.push_back(*resources + "/" + fileName);
  auto arguments = platform::ProcessInfo::shared().arguments();
  if (!arguments.empty()) {
    std::string directory = directoryOf(arguments.front());
    candidates.push_back(directory + fileName);
    candidates.push_back(directory + "../Resources/" + fileName);
    candidates.push_back(directory + "Resources/" + fileName);
  }
  return candidates;
}

}  // namespace

void AppDelegate::onHelp(const platform::MenuItem&) {
  std::string language = Localization::current.load() == Localization::Lang::de ? "de" : "en";
  for (const auto& candidate : helpCandidates("help_" + language + ".html")) {
    if (!isFile(candidate)) continue;
    platform::Workspace::shared().openURL(fileURL(candidate));
    return;
  }
  platform::Alert guide;
  guide.messageText = text("Profil erstellen", "Create a profile");
  guide.informativeText = text(
      "1. Ordne deine Desktop-Icons wie gewünscht an.\n2. Einstellungen › Profil speichern › Neues Profil.\n3. Name, "
      "Emoji und Inhalte wählen.\n4. Profil über das Menü oder das Widget wiederherstellen.",
      "1. Arrange your desktop icons as desired.\n2. Settings › Save profile › New profile.\n3. Choose name, emoji "
      "and contents.\n4. Restore the profile via the menu or the widget.");
  inForeground([&] { platform::Alerts::shared().runModal(guide); });
}

void AppDelegate::onAbout(const platform::MenuItem&) {
  platform::Alert about;
  about.messageText = text("Über Kivora", "About Kivora");
  about.informativeText = text(
      "Arbeitsumgebungs-Manager für macOS:\n• Desktop-Icon-Positionen speichern/wiederherstellen\n• Icons einzeln "
      "verstecken\n• Desktop-Hintergrund pro Profil\n• Apps inkl. Fensterposition/-größe starten\n\nHinweis: Für "
      "Fensterposition/-größe muss die App in den Systemeinstellungen unter „Datenschutz & Sicherheit › "
      "Bedienungshilfen“ erlaubt sein.",
      "Work environment manager for macOS:\n• Save/restore desktop icon positions\n• Hide individual icons\n• "
      "Desktop wallpaper per profile\n• Launch apps incl. window position/size\n\nNote: For window position/size, "
      "the app must be allowed in System Settings under “Privacy & Security › Accessibility”.");
  about.buttons = {text("MIT-Lizenz anzeigen", "Show MIT License"), text("Schließen", "Close")};
  inForeground([&] {
    if (platform::Alerts::shared().runModal(about) == platform::Alerts::firstButton) showMITLicense();
  });
}

void AppDelegate::showMITLicense() {
  platform::Rect bounds{0, 0, 560, 320};
  auto scroll = std::make_shared<platform::ScrollView>(bounds);
  scroll->hasVerticalScroller = true;
  scroll->autohidesScrollers = true;
  scroll->bezelBorder = true;
  auto textView = std::make_shared<platform::TextView>(bounds);
  textView->editable = false;
  textView->selectable = true;
  textView->drawsBackground = false;
  textView->font = platform::Font::system(platform::Font::smallSystemSize);
  textView->textContainerInset = {8, 8};
  textView->verticallyResizable = true;
  textView->horizontallyResizable = false;
  textView->setAutoresizingMask(platform::View::widthSizable);
  textView->widthTracksTextView = true;
  textView->setString(LicenseText::mit());
  scroll->setDocumentView(textView);

  platform::Alert license;
  license.messageText = text("MIT-Lizenz", "MIT License");
  license.informativeText = text("Vollständiger Lizenztext", "Full license text");
  license.buttons = {text("Schließen", "Close")};
  license.accessoryView = scroll;
  platform::Alerts::shared().runModal(license);
}

// An import or export in the switch log.
void AppDelegate::logNotice(const std::string& kind, const std::string& profile, const std::string& file,
                            const Profiles::Notice& notice) {
  SwitchLog::Record record{kind, "", profile, {}, {}, notice.failed ? "failed" : "success", notice.message, {}, {}, {}};
  record.paths.emplace_back("file", file);
  SwitchLog::append(record);
}

void AppDelegate::onImportProfile(const platform::MenuItem&) {
  platform::OpenPanelOptions options;
  options.title = text("Profil importieren", "Import profile");
  options.allowedExtensions = {"json"};
  options.canChooseFiles = true;
  options.canChooseDirectories = false;
  options.allowsMultipleSelection = false;
  auto path = inForeground([&] { return platform::Alerts::shared().runOpenPanel(options); });
  if (!path) return;
  // The picked file may be large: it is read and parsed off the main thread.
  std::weak_ptr<AppDelegate> weak = weak_from_this();
  operations.run<Profiles::Notice>(
      {"import", "", "Der Import", "The import", {}}, platform::Dispatch::shared().global(platform::QoS::userInitiated),
      [importProfile = pipeline.importProfile, path = *path] { return importProfile(path); },
      [weak, path = *path](Profiles::Notice& notice) {
        auto self = weak.lock();
        if (!self) return;
        self->logNotice("import", "", path, notice);
        Notifier::notify(notice.title, notice.message);
        self->buildMenu();
      });
}

void AppDelegate::onExportProfile(const platform::MenuItem& sender) {
  const std::string* name = sender.representedString();
  if (!name || !Profiles::validatedName(*name)) return;
  auto source = Profiles::exportablePath(*name);
  if (!source) return;
  platform::SavePanelOptions options;
  options.title = text("Profil exportieren", "Export profile");
  options.nameFieldStringValue = *name + ".json";
  options.allowedExtensions = {"json"};
  auto destination = inForeground([&] { return platform::Alerts::shared().runSavePanel(options); });
  if (!destination) return;
  // Copying a large profile takes a while: off the main thread.
  operations.run<Profiles::Notice>(
      {"export", *name, "Der Export von '" + *name + "'", "Exporting '" + *name + "'", {}},
      platform::Dispatch::shared().global(platform::QoS::userInitiated),
      [exportProfile = pipeline.exportProfile, source = *source, destination = *destination, name = *name] {
        return exportProfile(source, destination, name);
      },
      [name = *name, destination = *destination](Profiles::Notice& notice) {
        logNotice("export", name, destination, notice);
        Notifier::notify(notice.title, notice.message);
      });
}
