// Alerts, sheets and the file panels. An agent app is not frontmost when the
// user picks a menu item, so the app is activated before each modal run, or
// the alert would open behind the front app's windows.
#include "Platform/Cocoa/CocoaConvert.h"
#include "Platform/Cocoa/CocoaServices.h"
#include "Platform/Cocoa/CocoaWindows.h"

#import <AppKit/AppKit.h>
#import <UniformTypeIdentifiers/UniformTypeIdentifiers.h>

#include "Platform/ThreadRule.h"

namespace cocoa {
namespace {

void activateForModal() {
  if (@available(macOS 14.0, *)) [NSApp activate];
  else [NSApp activateIgnoringOtherApps:YES];
}

NSArray<UTType*>* contentTypesForExtensions(const std::vector<std::string>& extensions) {
  NSMutableArray<UTType*>* types = [NSMutableArray array];
  for (const auto& extension : extensions)
    if (UTType* type = [UTType typeWithFilenameExtension:toNS(extension)]) [types addObject:type];
  return types;
}

// An alert and the mirror of its accessory view, which must outlive the run.
struct PreparedAlert {
  NSAlert* alert = nil;
  std::unique_ptr<DetachedView> accessory;
};

PreparedAlert prepareNativeAlert(const platform::Alert& model) {
  PreparedAlert prepared;
  prepared.alert = [[NSAlert alloc] init];
  prepared.alert.messageText = toNS(model.messageText);
  prepared.alert.informativeText = toNS(model.informativeText);
  for (const auto& title : model.buttons) [prepared.alert addButtonWithTitle:toNS(title)];
  if (model.accessoryView) {
    prepared.accessory = std::make_unique<DetachedView>(model.accessoryView);
    prepared.alert.accessoryView = (__bridge NSView*)prepared.accessory->nativeView();
  }
  return prepared;
}

class AppKitAlerts final : public platform::Alerts {
 public:
  int runModal(const platform::Alert& alert) override {
    platform::requireMainThread("Alerts");
    PreparedAlert prepared = prepareNativeAlert(alert);
    activateForModal();
    [prepared.alert layout];
    if (prepared.accessory) [prepared.alert.window makeFirstResponder:prepared.alert.accessoryView];
    const NSModalResponse response = [prepared.alert runModal];
    if (prepared.accessory) prepared.accessory->commitEdits();
    return static_cast<int>(response);  // NSAlertFirstButtonReturn is 1000, as ours
  }

  void beginSheet(const platform::Alert& alert, platform::Window& window,
                  std::function<void(int)> completion) override {
    platform::requireMainThread("Alerts");
    NSWindow* native = (__bridge NSWindow*)sharedWindowMirrors().nativeWindow(window);
    if (!native) {
      // Not on screen (yet): a modal alert answers the same question.
      const int response = runModal(alert);
      if (completion) completion(response);
      return;
    }
    auto prepared = std::make_shared<PreparedAlert>(prepareNativeAlert(alert));
    activateForModal();
    [prepared->alert beginSheetModalForWindow:native
                            completionHandler:^(NSModalResponse response) {
                              if (prepared->accessory) prepared->accessory->commitEdits();
                              if (completion) completion(static_cast<int>(response));
                            }];
  }

  std::optional<std::string> runOpenPanel(const platform::OpenPanelOptions& options) override {
    platform::requireMainThread("Alerts (open panel)");
    NSOpenPanel* panel = [NSOpenPanel openPanel];
    panel.title = toNS(options.title);
    panel.message = toNS(options.title);
    panel.canChooseFiles = options.canChooseFiles;
    panel.canChooseDirectories = options.canChooseDirectories;
    panel.allowsMultipleSelection = options.allowsMultipleSelection;
    if (!options.allowedExtensions.empty())
      panel.allowedContentTypes = contentTypesForExtensions(options.allowedExtensions);
    activateForModal();
    if ([panel runModal] != NSModalResponseOK) return std::nullopt;
    NSURL* url = panel.URLs.firstObject;
    if (!url.path) return std::nullopt;
    return fromNS(url.path);
  }

  std::optional<std::string> runSavePanel(const platform::SavePanelOptions& options) override {
    platform::requireMainThread("Alerts (save panel)");
    NSSavePanel* panel = [NSSavePanel savePanel];
    panel.title = toNS(options.title);
    panel.nameFieldStringValue = toNS(options.nameFieldStringValue);
    if (!options.allowedExtensions.empty())
      panel.allowedContentTypes = contentTypesForExtensions(options.allowedExtensions);
    activateForModal();
    if ([panel runModal] != NSModalResponseOK) return std::nullopt;
    if (!panel.URL.path) return std::nullopt;
    return fromNS(panel.URL.path);
  }
};

}  // namespace

std::unique_ptr<platform::Alerts> makeAlerts() { return std::make_unique<AppKitAlerts>(); }

}  // namespace cocoa
