#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <iterator>
#include <memory>

#include "Platform/Clock.h"
#include "Platform/FileSystem.h"
#include "Profiles.h"

namespace Profiles {

JSON settingsObject(const SaveOptions& options, const std::optional<std::vector<std::string>>& includedApps) {
  JSON settings = JSON::object();
  settings["capture_positions"] = options.withPositions;
  settings["capture_hidden"] = options.withHidden;
  settings["capture_wallpaper"] = options.withWallpaper;
  settings["capture_apps"] = options.withApps;
  settings["capture_browser_tabs"] = options.withBrowserTabs;
  settings["restore_positions"] = options.withPositions;
  settings["restore_wallpaper"] = options.withWallpaper;
  settings["restore_apps"] = options.withApps;
  settings["restore_browser_tabs"] = options.withBrowserTabs;
  settings["included_apps"] = includedApps ? JSON(*includedApps) : JSON(nullptr);
  settings["system_state_keys"] = options.systemStateKeys;
  settings["emoji"] = options.emoji;
  settings["wifi_ssid"] = options.networkMode.usesWiFi() ? options.wifiSSID : std::string();
  settings["network_mode"] = options.networkMode.rawValue();
  settings["network_switch_wifi"] = options.networkMode != NetworkMode::none && options.switchWiFi;
  return settings;
}

JSON frameObject(const IntDict& frame) {
  JSON object = JSON::object();
  for (const auto& key : JSONNumber::frameKeys())
    if (auto it = frame.find(key); it != frame.end()) object[key] = it->second;
  for (const auto& [key, value] : frame)
    if (!object.contains(key)) object[key] = value;
  return object;
}

JSON appObject(const Apps::AppInfo& app) {
  JSON record = JSON::object();
  record["name"] = app.name;
  record["bundle_id"] = app.bundleID ? JSON(*app.bundleID) : JSON(nullptr);
  record["path"] = app.path;
  JSON windows = JSON::array();
  for (const auto& window : app.windows) windows.push_back(frameObject(window));
  record["windows"] = std::move(windows);
  if (!app.windowTitles.empty()) record["window_titles"] = app.windowTitles;
  if (!app.windowScreens.empty()) record["window_screens"] = app.windowScreens;
  return record;
}

std::vector<Apps::AppInfo> parseApps(const JSON* value) {
  std::vector<Apps::AppInfo> apps;
  if (!value || !value->is_array()) return apps;
  for (const auto& element : *value)
    if (!element.is_object()) return {};
  auto string = [](const JSON* member) -> std::optional<std::string> {
    if (member && member->is_string()) return member->get<std::string>();
    return std::nullopt;
  };
  for (const auto& element : *value) {
    Apps::AppInfo app;
    app.name = string(JSONNumber::member(element, "name")).value_or("");
    app.bundleID = string(JSONNumber::member(element, "bundle_id"));
    app.path = string(JSONNumber::member(element, "path")).value_or("");
    app.windows = JSONNumber::intDicts(JSONNumber::member(element, "windows"), JSONNumber::frameKeys());
    // Titles that no longer line up with the readable windows are of no use.
    if (auto titles = stringArray(JSONNumber::member(element, "window_titles"));
        titles && titles->size() == app.windows.size())
      app.windowTitles = *titles;
    if (auto screens = stringArray(JSONNumber::member(element, "window_screens"));
        screens && screens->size() == app.windows.size())
      app.windowScreens = *screens;
    apps.push_back(std::move(app));
  }
  return apps;
}

PositionMap parsePositions(const JSON* value) {
  PositionMap positions;
  if (!value || !value->is_object()) return positions;
  static const std::vector<std::string> keys{"x", "y"};
  for (const auto& [name, position] : value->items())
    if (auto point = JSONNumber::intDict(&position, keys)) positions[name] = {point->at("x"), point->at("y")};
  return positions;
}

std::optional<bool> plainBool(const JSON* value) {
  if (!value) return std::nullopt;
  if (value->is_boolean()) return value->get<bool>();
  if (value->is_number()) {
    double number = value->get<double>();
    if (number == 0) return false;
    if (number == 1) return true;
  }
  return std::nullopt;
}

bool flag(const JSON& settings, const std::string& key, bool fallback) {
  return plainBool(JSONNumber::member(settings, key)).value_or(fallback);
}

std::optional<std::vector<std::string>> stringArray(const JSON* value) {
  if (!value || !value->is_array()) return std::nullopt;
  std::vector<std::string> strings;
  strings.reserve(value->size());
  for (const auto& element : *value) {
    if (!element.is_string()) return std::nullopt;
    strings.push_back(element.get<std::string>());
  }
  return strings;
}

std::string timestamp(double secondsSince1970) {
  auto milliseconds = static_cast<std::int64_t>(std::llround(secondsSince1970 * 1000.0));
  std::int64_t seconds = milliseconds / 1000, fraction = milliseconds % 1000;
  if (fraction < 0) {
    fraction += 1000;
    --seconds;
  }
  auto time = static_cast<std::time_t>(seconds);
  std::tm utc{};
  gmtime_r(&time, &utc);
  char text[96];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(fraction));
  return text;
}

std::string currentTimestamp() { return timestamp(platform::Clock::shared().now()); }

std::optional<JSON> parseDocument(std::string_view text) {
  auto value = JSONNumber::parseFromOutside(text);
  if (!value || !value->is_object()) return std::nullopt;
  return value;
}

namespace {

// Builds a document from parser events as nlohmann's own tree builder does,
// except for the members of the top-level "positions" object: those go
// straight into a position map (or nowhere), so a big profile never holds
// its icons as a tree. The map follows parsePositions: the last of repeated
// names or members wins, and a name whose value is no object with integer
// "x" and "y" is left out.
class DocumentEvents {
 public:
  DocumentEvents(JSON& root, PositionMap* positions) : root_(root), positions_(positions) {}

  bool null() { return scalar(JSON(nullptr)); }
  bool boolean(bool value) { return scalar(JSON(value)); }
  bool number_integer(std::int64_t value) { return scalar(JSON(value)); }
  bool number_unsigned(std::uint64_t value) { return scalar(JSON(value)); }
  bool number_float(double value, const std::string&) { return scalar(JSON(value)); }
  bool string(std::string& value) { return scalar(JSON(std::move(value))); }
  bool binary(JSON::binary_t&) { return false; }  // text JSON has none

  bool start_object(std::size_t) { return open(true); }
  bool start_array(std::size_t) { return open(false); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }

  bool key(std::string& key) {
    if (inPositions_) {
      if (depth_ == positionsDepth_) name_ = std::move(key);
      else if (depth_ == positionsDepth_ + 1) member_ = key == "x" ? Member::x : key == "y" ? Member::y : Member::other;
      return true;
    }
    if (depth_ == 1 && key == "positions") nextIsPositions_ = true;
    slot_ = &(*stack_.back())[std::move(key)];
    return true;
  }

  template <class Exception>
  bool parse_error(std::size_t, const std::string&, const Exception&) {
    return false;
  }

 private:
  enum class Member { x, y, other };

  bool scalar(JSON value) {
    if (inPositions_) {
      if (depth_ == positionsDepth_) forget();  // a name whose value is no object
      else if (depth_ == positionsDepth_ + 1 && inPosition_) setMember(JSONNumber::int_(value));
      return true;
    }
    if (nextIsPositions_) {
      nextIsPositions_ = false;
      if (positions_) positions_->clear();
    }
    place(std::move(value));
    return true;
  }

  bool open(bool object) {
    if (++depth_ > JSONNumber::maxDepth) return false;
    if (inPositions_) {
      if (depth_ == positionsDepth_ + 1) {
        inPosition_ = object;
        x_ = y_ = std::nullopt;
        if (!object) forget();
      } else if (depth_ == positionsDepth_ + 2 && inPosition_) {
        setMember(std::nullopt);  // "x" or "y" holding an object or array
      }
      return true;
    }
    if (nextIsPositions_) {
      nextIsPositions_ = false;
      if (positions_) positions_->clear();
      if (object) {
        // Later members of the document find an empty object in its place.
        place(JSON::object());
        inPositions_ = true;
        positionsDepth_ = depth_;
        return true;
      }
    }
    stack_.push_back(place(object ? JSON::object() : JSON::array()));
    return true;
  }

  bool close() {
    if (inPositions_) {
      if (depth_ == positionsDepth_ + 1 && inPosition_) remember();
      if (depth_ == positionsDepth_) inPositions_ = false;
      --depth_;
      return true;
    }
    --depth_;
    stack_.pop_back();
    return true;
  }

  JSON* place(JSON value) {
    if (stack_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    JSON& container = *stack_.back();
    if (container.is_array()) {
      container.push_back(std::move(value));
      return &container.back();
    }
    *slot_ = std::move(value);
    return slot_;
  }

  void setMember(std::optional<std::int64_t> number) {
    if (member_ == Member::x) x_ = number;
    else if (member_ == Member::y) y_ = number;
  }
  void remember() {
    if (positions_) {
      if (x_ && y_) (*positions_)[name_] = {*x_, *y_};
      else positions_->erase(name_);
    }
    x_ = y_ = std::nullopt;
  }
  void forget() {
    if (positions_) positions_->erase(name_);
  }

  JSON& root_;
  PositionMap* positions_;
  std::vector<JSON*> stack_;
  JSON* slot_ = nullptr;
  int depth_ = 0;
  bool nextIsPositions_ = false;
  bool inPositions_ = false;
  int positionsDepth_ = 0;
  std::string name_;
  Member member_ = Member::other;
  bool inPosition_ = false;  // the value of the current name is an object
  std::optional<std::int64_t> x_, y_;
};

// A file's bytes one at a time for the parser, a buffer at a time from the
// file, so that the text is never held whole beside what is built from it.
class ReaderBytes {
 public:
  explicit ReaderBytes(platform::FileReader& reader) : reader_(reader) {}
  bool atEnd() {
    if (at_ == size_) {
      size_ = reader_.read(buffer_.get(), bufferSize);
      at_ = 0;
    }
    return size_ == 0;
  }
  char current() const { return buffer_[at_]; }
  void advance() { ++at_; }

 private:
  platform::FileReader& reader_;
  static constexpr std::size_t bufferSize = std::size_t{1} << 16;
  // Not zeroed: a listing reads hundreds of small files, each with its own buffer.
  std::unique_ptr<char[]> buffer_ = std::make_unique_for_overwrite<char[]>(bufferSize);
  std::size_t at_ = 0, size_ = 0;
};

class ReaderIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = char;

  ReaderIterator() = default;
  explicit ReaderIterator(ReaderBytes* bytes) : bytes_(bytes) {}
  char operator*() const { return bytes_->current(); }
  ReaderIterator& operator++() {
    bytes_->advance();
    return *this;
  }
  ReaderIterator operator++(int) {
    ReaderIterator before = *this;
    bytes_->advance();
    return before;
  }
  // Only the end is ever compared with.
  bool operator==(const ReaderIterator& other) const { return atEnd() == other.atEnd(); }

 private:
  bool atEnd() const { return !bytes_ || bytes_->atEnd(); }
  ReaderBytes* bytes_ = nullptr;
};

}  // namespace

std::optional<ParsedDocument> parseDocumentAndPositions(platform::FileReader& reader, bool withPositions) {
  if (!reader.isOpen()) return std::nullopt;
  ParsedDocument parsed;
  DocumentEvents events(parsed.document, withPositions ? &parsed.positions : nullptr);
  ReaderBytes bytes(reader);
  if (!JSON::sax_parse(ReaderIterator(&bytes), ReaderIterator(), &events) || reader.failed() ||
      !parsed.document.is_object())
    return std::nullopt;
  return parsed;
}

std::optional<ParsedDocument> parseDocumentAndPositions(std::string_view text, bool withPositions) {
  ParsedDocument parsed;
  PositionMap* positions = withPositions ? &parsed.positions : nullptr;
  DocumentEvents events(parsed.document, positions);
  if (!JSON::sax_parse(text.begin(), text.end(), &events) || !parsed.document.is_object()) return std::nullopt;
  return parsed;
}

}  // namespace Profiles
