#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "JSONNumber.h"

// Asks the release service for the latest release of the app's repository,
// offers its disk image, downloads it into Downloads and checks its SHA-256.
// Stateless: network work runs on a global queue, dialogs and notifications on
// the main thread.
namespace UpdateManager {

// The version of this build.
inline constexpr std::string_view installedVersion = KIVORA_VERSION;

// Limits that keep a hostile or broken server from holding the app.
inline constexpr long maxRedirects = 5;
inline constexpr std::int64_t releaseReplyLimit = 4 << 20;
// The largest download whatever the release declares.
inline constexpr std::int64_t downloadCeiling = std::int64_t{2} << 30;
// A whole download, on the platform clock.
inline constexpr double downloadTimeLimit = 30 * 60;

// Where releases are looked up. Tests point the addresses at a local server.
struct Settings {
  std::string apiBaseURL = "https://api.github.com";
  std::string webBaseURL = "https://github.com";
  // owner/name of the repository whose releases are offered.
  std::string repository = "kivora/kivora";
  // A PEM file of certificates to trust instead of the system's store (a private
  // test server); peers are always verified.
  std::optional<std::string> caFile;
  // How long the check waits for the release service as a whole.
  double checkTimeoutSeconds = 20;
};

struct Release {
  std::string version;  // without a leading or trailing "v"
  std::optional<std::string> downloadURL;
  std::optional<std::string> assetName;
  std::optional<std::string> sha256;                // 64 lower-case hexadecimal digits
  std::optional<std::int64_t> size = std::nullopt;  // bytes, as the asset declares them
  bool operator==(const Release&) const = default;
};

struct UpdateError {
  enum Case {
    unexpectedStatus,
    invalidURL,
    invalidResponse,
    invalidRelease,
    missingDMG,
    checksumMismatch,
    tooManyRedirects,
    replyTooLarge,
    downloadTooLarge,
    downloadTimedOut,
    downloadsFolderRefused,
  };
  Case kind;
  int statusCode = 0;  // for unexpectedStatus
  std::string errorDescription() const;
  bool operator==(const UpdateError&) const = default;
};

// A transport or file failure, described by the layer that failed.
struct SystemError {
  std::string description;
  bool operator==(const SystemError&) const = default;
};

using Error = std::variant<UpdateError, SystemError>;
std::string errorDescription(const Error& error);

using FetchResult = std::variant<Release, Error>;
// The saved file's path, or why there is none.
using DownloadResult = std::variant<std::string, Error>;
using HashResult = std::variant<std::string, SystemError>;

// The latest release of `repo`. The completion runs on a background queue.
void fetchLatest(const std::string& repo, std::function<void(FetchResult)> completion, const Settings& settings = {});

// A release document of the service; nothing unless it is an object with a usable tag.
// The asset is the first https DMG; without one the release has no download.
// Its "size" counts only as a whole number of bytes.
std::optional<Release> release(std::string_view data);

// "sha256:<64 hexadecimal digits>" as lower-case digits; null and anything else give nothing.
std::optional<std::string> sha256(const JSON& digest);

// Saves the release's disk image in Downloads under a name not yet taken there.
// The image may be no larger than its declared size and the ceiling, and must
// arrive within the time limit; otherwise nothing is kept. The completion runs
// on a background queue.
void downloadDMG(const Release& release, std::function<void(DownloadResult)> completion, const Settings& settings = {});

// SHA-256 of a file read in 1 MiB chunks, as 64 lower-case hexadecimal digits.
HashResult sha256Hex(const std::string& path);

// Dot-separated numbers compared position by position; a missing or non-numeric piece counts as 0.
bool versionGreater(const std::string& version, const std::string& than);

// Main thread: tells the user what the check found and offers the download.
void showUpdateResult(const FetchResult& result, const Settings& settings = {});

// Main thread: downloads, then opens the image and notifies, or notifies the failure.
// An image the release gives no digest for is kept but not opened.
void startUpdateDownload(const Release& release, const Settings& settings = {});

// Main thread: the whole menu action, check, alert, download; returns at once.
void checkForUpdates(const Settings& settings = {});

}  // namespace UpdateManager
