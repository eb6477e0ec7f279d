#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Shell.h"

// The Finder desktop: the items of ~/Desktop with their hidden attribute, and
// the positions of their icons as the Finder reports them. Every operation
// blocks while its scripts run; call them off the main thread.
namespace DesktopIcons {

struct DesktopItem {
  std::string name;  // the entry's file name, extension included
  bool hidden = false;
  bool operator==(const DesktopItem&) const = default;
};

// Whether the item called `name` should be hidden or shown.
struct VisibilityWish {
  std::string name;
  bool hidden = false;
  bool operator==(const VisibilityWish&) const = default;
};

// An icon's place in the Finder's own desktop coordinates.
struct Position {
  std::int64_t x = 0;
  std::int64_t y = 0;
  bool operator==(const Position&) const = default;
};

// Item name to icon position.
using PositionMap = std::map<std::string, Position>;

struct Counts {
  int success = 0;
  int failed = 0;
  bool operator==(const Counts&) const = default;
};

// Sorted by name (code points of the composed forms, case-sensitive); dot
// files are never items. Empty when the desktop folder cannot be listed.
std::vector<DesktopItem> getAllItems();
// As getAllItems, but absent when the desktop folder cannot be listed, with
// the reason (an errno value; EPERM: the user refused the app the folder) in `error`.
std::optional<std::vector<DesktopItem>> readAllItems(int* error = nullptr);
// The names of the hidden items, in the order of getAllItems.
std::vector<std::string> getHiddenItems();
// As getHiddenItems, but absent when the desktop folder cannot be listed.
std::optional<std::vector<std::string>> readHiddenItems(int* error = nullptr);
// The last listing of the desktop folder was refused by the system's privacy
// protection ("Operation not permitted"); a later allowed listing clears it.
bool desktopFolderRefused();

// Empty when the Finder cannot be asked.
PositionMap getPositions();
// As getPositions, but absent when the Finder could not be asked (the script
// failed or timed out), which an empty desktop is not.
std::optional<PositionMap> readPositions();
// Places the icons, then verifies against the Finder and retries twice what
// is not in place. An icon counts as placed only when the Finder reports it
// at exactly the requested position.
Counts setPositions(const PositionMap& desired, const Shell::CancelCheck& shouldCancel = {});

// Whether the desktop uses Stacks (View › Use Stacks): the Finder then groups
// the icons and no position can be set.
bool desktopUsesStacks();
// Reads the GroupBy of the Finder's desktop view settings as `defaults read` prints them.
bool groupsIntoStacks(const std::string& desktopViewSettings);

// The wishes, in their order, whose item is unknown or differs in `current`.
std::vector<VisibilityWish> visibilityChanges(const std::vector<VisibilityWish>& desired,
                                              const std::vector<DesktopItem>& current);
// Sets the hidden attribute of each item that needs it; wishes already
// fulfilled count as successes, vanished items as failures.
Counts applyVisibility(const std::vector<VisibilityWish>& wishes);

}  // namespace DesktopIcons
