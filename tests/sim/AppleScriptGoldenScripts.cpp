#include "sim/AppleScriptGoldenScripts.h"

#include "Shell.h"

namespace golden {

namespace {

std::string escaped(const std::string& text) { return Shell::escapeForAppleScript(text); }

const std::vector<std::pair<std::string, std::string>> arrangementCodes = {
    {"not arranged", "narr"},
    {"snap to grid", "grda"},
    {"arranged by name", "nama"},
    {"arranged by modification date", "mdta"},
    {"arranged by creation date", "cdta"},
    {"arranged by size", "siza"},
    {"arranged by kind", "kina"},
    {"arranged by label", "laba"},
};

}  // namespace

std::string joinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i) text += '\n';
    text += lines[i];
  }
  return text;
}

const std::string desktopPositions = joinLines({
    "tell application \"Finder\"",
    "    set output to \"positions\" & linefeed",
    "    set itemNames to name of every item of desktop",
    "    set itemPositions to desktop position of every item of desktop",
    "    if (length of itemNames) is not (length of itemPositions) then error \"The desktop changed while it was "
    "read.\"",
    "    repeat with i from 1 to length of itemNames",
    "        set itemName to item i of itemNames as text",
    "        set itemPos to item i of itemPositions",
    "        set x to item 1 of itemPos",
    "        set y to item 2 of itemPos",
    "        set output to output & itemName & \"||\" & x & \"||\" & y & linefeed",
    "    end repeat",
    "    return output",
    "end tell",
});

std::string placeIcons(const std::vector<std::tuple<std::string, int, int>>& targets) {
  std::string list;
  for (const auto& [name, x, y] : targets) {
    if (!list.empty()) list += ", ";
    list += "{\"" + escaped(name) + "\", " + std::to_string(x) + ", " + std::to_string(y) + "}";
  }
  return "set targets to {" + list + "}\n" +
         joinLines({
             "set successCount to 0",
             "set failedCount to 0",
             "set inPlaceCount to 0",
             "tell application \"Finder\"",
             "    set itemNames to name of every item of desktop",
             "    set itemPositions to desktop position of every item of desktop",
             "    repeat with t in targets",
             "        set tName to item 1 of t",
             "        set tX to item 2 of t",
             "        set tY to item 3 of t",
             "        set current to missing value",
             "        if (length of itemNames) is (length of itemPositions) then",
             "            repeat with i from 1 to length of itemNames",
             "                if (item i of itemNames as text) is tName then",
             "                    set current to item i of itemPositions",
             "                    exit repeat",
             "                end if",
             "            end repeat",
             "        end if",
             "        try",
             "            if current is {tX, tY} then",
             "                set inPlaceCount to inPlaceCount + 1",
             "            else",
             "                set desktop position of item tName of desktop to {tX, tY}",
             "            end if",
             "            set successCount to successCount + 1",
             "        on error",
             "            set failedCount to failedCount + 1",
             "        end try",
             "    end repeat",
             "end tell",
             "return (successCount as text) & \"|\" & (failedCount as text) & \"|\" & (inPlaceCount as text)",
         });
}

std::string refreshDesktop(const std::string& desktopPath) {
  return "set desktopFolder to (POSIX file \"" + escaped(desktopPath) + "\") as alias\n" +
         "tell application \"Finder\"\n" + "    update desktopFolder\n" + "end tell";
}

const std::string desktopPictures = joinLines({
    "tell application \"System Events\"",
    "    set output to \"\"",
    "    set desktopPictures to picture of every desktop",
    "    repeat with i from 1 to length of desktopPictures",
    "        set output to output & (item i of desktopPictures) & linefeed",
    "    end repeat",
    "    return output & \"pictures\"",
    "end tell",
});

std::string setDesktopPictures(const std::vector<std::pair<int, std::string>>& pictures) {
  std::vector<std::string> lines = {"tell application \"System Events\"", "  set ds to every desktop"};
  for (const auto& [k, path] : pictures) {
    lines.push_back("  try");
    lines.push_back("    set picture of (item " + std::to_string(k) + " of ds) to \"" + escaped(path) + "\"");
    lines.push_back("  end try");
  }
  lines.push_back("end tell");
  return joinLines(lines);
}

const std::string windowListing = joinLines({
    "tell application \"System Events\"",
    "    set output to \"\"",
    "    repeat with proc in (every process whose background only is false)",
    "        set procID to 0",
    "        try",
    "            with timeout of 3 seconds",
    "                set procID to unix id of proc",
    "                set windowPositions to position of every window of proc",
    "                set windowSizes to size of every window of proc",
    "                set windowNames to {}",
    "                try",
    "                    set windowNames to name of every window of proc",
    "                end try",
    "                repeat with i from 1 to length of windowPositions",
    "                    set p to item i of windowPositions",
    "                    set s to item i of windowSizes",
    "                    set t to \"\"",
    "                    try",
    "                        set t to item i of windowNames",
    "                        if t is missing value then set t to \"\"",
    "                    end try",
    "                    set output to output & procID & \"||\" & (item 1 of p) & \"||\" & (item 2 of p) & \"||\" & "
    "(item 1 of s) & \"||\" & (item 2 of s) & \"||\" & t & linefeed",
    "                end repeat",
    "            end timeout",
    "        on error errorText number errorNumber",
    "            if errorNumber is -1712 then set output to output & \"unanswered||\" & procID & linefeed",
    "        end try",
    "    end repeat",
    "    return output",
    "end tell",
});

std::string restoreWindows(const std::string& bundleID, const std::string& name,
                           const std::vector<WindowFrame>& frames) {
  const std::string process = bundleID.empty()
                                  ? "process \"" + escaped(name) + "\""
                                  : "first process whose bundle identifier is \"" + escaped(bundleID) + "\"";
  const std::string timedOut = "      if errorNumber is -1712 then error \"" + escaped(name) +
                               " got an error: AppleEvent timed out.\" number -1712";
  std::vector<std::string> lines = {"tell application \"System Events\"", "  set output to \"\"",
                                    "  with timeout of 3 seconds", "  tell " + process};
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const std::string number = std::to_string(i + 1);
    const WindowFrame& f = frames[i];
    const std::string size =
        "      set size of window " + number + " to {" + std::to_string(f.w) + ", " + std::to_string(f.h) + "}";
    const std::string position =
        "      set position of window " + number + " to {" + std::to_string(f.x) + ", " + std::to_string(f.y) + "}";
    for (const std::string& step : {size, position, size}) {
      lines.push_back("    try");
      lines.push_back(step);
      lines.push_back("    on error errorText number errorNumber");
      lines.push_back(timedOut);
      lines.push_back("    end try");
    }
    lines.push_back("    try");
    lines.push_back("      set p to position of window " + number);
    lines.push_back("      set s to size of window " + number);
    lines.push_back("      set output to output & \"" + number +
                    "||\" & (item 1 of p) & \"||\" & (item 2 of p) & \"||\" & (item 1 of s) & \"||\" & (item 2 of s) & "
                    "linefeed");
    lines.push_back("    on error errorText number errorNumber");
    lines.push_back(timedOut);
    lines.push_back("    end try");
  }
  lines.push_back("  end tell");
  lines.push_back("  end timeout");
  lines.push_back("  return output");
  lines.push_back("end tell");
  return joinLines(lines);
}

std::string setVisible(const std::vector<std::string>& names, bool visible) {
  std::vector<std::string> lines = {"tell application \"System Events\""};
  for (const std::string& name : names) {
    lines.push_back("  try");
    lines.push_back("    set visible of process \"" + escaped(name) + "\" to " + (visible ? "true" : "false"));
    lines.push_back("  end try");
  }
  lines.push_back("end tell");
  return joinLines(lines);
}

const std::string hideFinderWindows = joinLines({
    "tell application \"Finder\"",
    "    repeat with finderWindow in windows",
    "        try",
    "            set visible of finderWindow to false",
    "        end try",
    "    end repeat",
    "end tell",
    "tell application \"System Events\" to set visible of process \"Finder\" to true",
});

std::string browserTabs(const std::string& browserName) {
  return joinLines({
      "with timeout of 5 seconds",
      "tell application \"" + escaped(browserName) + "\"",
      "    set output to \"\"",
      "    repeat with w in windows",
      "        set isPrivate to false",
      "        try",
      "            if (mode of w as string) is \"incognito\" then set isPrivate to true",
      "        end try",
      "        if not isPrivate then",
      "            try",
      "                set tabURLs to URL of every tab of w",
      "            on error",
      "                set tabURLs to {}",
      "                repeat with t in tabs of w",
      "                    try",
      "                        set tabURLs to tabURLs & {URL of t}",
      "                    end try",
      "                end repeat",
      "            end try",
      "            repeat with i from 1 to length of tabURLs",
      "                set output to output & (item i of tabURLs) & linefeed",
      "            end repeat",
      "        end if",
      "    end repeat",
      "    return output",
      "end tell",
      "end timeout",
  });
}

std::string quitBrowser(const std::string& browserName) {
  return joinLines(
      {"ignoring application responses", "    tell application \"" + browserName + "\" to quit", "end ignoring"});
}

const std::string darkModeQuery =
    "tell application \"System Events\" to tell appearance preferences to return dark mode";

std::string setDarkMode(bool dark) {
  return std::string("tell application \"System Events\" to tell appearance preferences to set dark mode to ") +
         (dark ? "true" : "false");
}

const std::string volumeQuery = "return output volume of (get volume settings)";

std::string setVolume(int volume) { return "set volume output volume " + std::to_string(volume); }

std::string desktopViewQuery() {
  std::vector<std::string> lines = {"tell application \"Finder\"", "  set o to icon view options of window of desktop",
                                    "  set ag to arrangement of o", "  set s to \"\""};
  for (std::size_t i = 0; i < arrangementCodes.size(); ++i) {
    const auto& [name, code] = arrangementCodes[i];
    lines.push_back(std::string("  ") + (i == 0 ? "if" : "else if") + " ag is «constant ****" + code + "» then");
    lines.push_back("    set s to \"" + name + "\"");
  }
  lines.push_back("  end if");
  lines.push_back("  return s & \"||\" & ((icon size of o) as integer as string)");
  lines.push_back("end tell");
  return joinLines(lines);
}

std::string setDesktopView(const std::optional<std::string>& arrangementCode, const std::optional<int>& iconSize) {
  std::vector<std::string> lines = {"tell application \"Finder\"", "  set o to icon view options of window of desktop"};
  if (arrangementCode) {
    lines.push_back("  try");
    lines.push_back("    set arrangement of o to «constant ****" + *arrangementCode + "»");
    lines.push_back("  end try");
  }
  if (iconSize) lines.push_back("  set icon size of o to " + std::to_string(*iconSize));
  lines.push_back("end tell");
  return joinLines(lines);
}

std::string notification(const std::string& title, const std::string& message) {
  std::string flattened = message;
  for (char& c : flattened) {
    if (c == '\n') c = ' ';
  }
  return "display notification \"" + escaped(flattened) + "\" with title \"Kivora\" subtitle \"" + escaped(title) +
         "\"";
}

}  // namespace golden
