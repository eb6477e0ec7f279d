#include "UpdateManager.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "LicenseText.h"
#include "Notifier.h"
#include "Platform/Alert.h"
#include "Platform/Application.h"
#include "Platform/Clock.h"
#include "Platform/Dispatch.h"
#include "Platform/FileSystem.h"
#include "Platform/Workspace.h"
#include "SwitchLog.h"
#include "Text.h"

namespace UpdateManager {

namespace {

// A download that moves no data for this long has stalled (the URL loader's idle limit).
constexpr long stalledSeconds = 60;
constexpr std::size_t hashChunkSize = 1 << 20;

bool hasDMGExtension(const std::string& name) { return Text::lowercased(name).ends_with(".dmg"); }

// ---- URLs and transfers ----

struct CurlURLDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct CurlDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct HeaderListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// The lower-case scheme of `text` when it makes an absolute URL.
std::optional<std::string> urlScheme(const std::string& text) {
  std::unique_ptr<CURLU, CurlURLDeleter> url(curl_url());
  if (!url || curl_url_set(url.get(), CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
    return std::nullopt;
  char* scheme = nullptr;
  if (curl_url_get(url.get(), CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK) return std::nullopt;
  std::string result = Text::lowercased(scheme);
  curl_free(scheme);
  return result;
}

// Whether the host of `text` is this machine: plain http is allowed there only (a test server).
bool hasLoopbackHost(const std::string& text) {
  std::unique_ptr<CURLU, CurlURLDeleter> url(curl_url());
  if (!url || curl_url_set(url.get(), CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) return false;
  char* host = nullptr;
  if (curl_url_get(url.get(), CURLUPART_HOST, &host, 0) != CURLUE_OK) return false;
  std::string name = Text::lowercased(host);
  curl_free(host);
  if (name.size() > 2 && name.front() == '[' && name.back() == ']') name = name.substr(1, name.size() - 2);
  in_addr v4{};
  in6_addr v6{};
  if (inet_pton(AF_INET, name.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  if (inet_pton(AF_INET6, name.c_str(), &v6) == 1) return IN6_IS_ADDR_LOOPBACK(&v6);
  return name == "localhost";
}

std::unique_ptr<CURL, CurlDeleter> makeTransfer(const std::string& url, const char* protocols,
                                                const Settings& settings) {
  static std::once_flag initialised;
  std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  std::unique_ptr<CURL, CurlDeleter> handle(curl_easy_init());
  if (!handle) return handle;
  CURL* h = handle.get();
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, maxRedirects);
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, protocols);
  // Release assets are served through redirects; none may leave TLS.
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  if (settings.caFile) curl_easy_setopt(h, CURLOPT_CAINFO, settings.caFile->c_str());
  return handle;
}

struct Outcome {
  bool completed = false;
  CURLcode code = CURLE_OK;
  long status = 0;  // 0: no HTTP response
  std::string error;
};

Outcome perform(CURL* handle) {
  char message[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, message);
  CURLcode code = curl_easy_perform(handle);
  Outcome outcome;
  outcome.code = code;
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &outcome.status);
  outcome.completed = code == CURLE_OK;
  if (!outcome.completed) outcome.error = message[0] ? message : curl_easy_strerror(code);
  curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, nullptr);
  return outcome;
}

bool isSuccess(long status) { return status >= 200 && status <= 299; }

// A body held in memory up to a limit.
struct StringSink {
  std::string body;
  std::size_t limit;
  bool tooLarge = false;
};

std::size_t appendToString(char* data, std::size_t size, std::size_t count, void* context) {
  auto* sink = static_cast<StringSink*>(context);
  std::size_t total = size * count;
  if (sink->body.size() + total > sink->limit) {
    sink->tooLarge = true;
    return 0;  // makes the transfer fail
  }
  sink->body.append(data, total);
  return total;
}

struct FileSink {
  int fd = -1;
  int error = 0;
  std::int64_t limit = 0;
  std::int64_t received = 0;
  bool tooLarge = false;
};

std::size_t writeToFile(char* data, std::size_t size, std::size_t count, void* context) {
  auto* sink = static_cast<FileSink*>(context);
  std::size_t total = size * count;
  if (static_cast<std::int64_t>(total) > sink->limit - sink->received) {
    sink->tooLarge = true;
    return 0;
  }
  sink->received += static_cast<std::int64_t>(total);
  for (std::size_t written = 0; written < total;) {
    ssize_t n = ::write(sink->fd, data + written, total - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      sink->error = errno;
      return 0;  // makes the transfer fail
    }
    written += static_cast<std::size_t>(n);
  }
  return total;
}

// Ends a transfer that has run past its deadline on the platform clock; the
// network library calls it at least once a second, data or not.
struct Deadline {
  double at;
  bool passed = false;
};

int checkDeadline(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* deadline = static_cast<Deadline*>(context);
  if (platform::Clock::shared().now() < deadline->at) return 0;
  deadline->passed = true;
  return 1;
}

Error updateError(UpdateError::Case kind, int statusCode = 0) { return UpdateError{kind, statusCode}; }

// The failure of a transfer the network library did not complete: the common
// ones in the user's language, the rare rest in the library's own words.
Error transferError(const Outcome& outcome) {
  switch (outcome.code) {
    case CURLE_TOO_MANY_REDIRECTS: return updateError(UpdateError::tooManyRedirects);
    case CURLE_OPERATION_TIMEDOUT:
      return SystemError{Localization::text("Der Update-Server hat nicht rechtzeitig geantwortet.",
                                            "The update server did not answer in time.")};
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CACERT_BADFILE:
      return SystemError{Localization::text(
          "Die Verbindung zum Update-Server ist nicht sicher: sein Zertifikat wurde nicht anerkannt.",
          "The connection to the update server is not secure: its certificate was not accepted.")};
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return SystemError{Localization::text("Der Update-Server wurde nicht gefunden. Besteht eine Internetverbindung?",
                                            "The update server was not found. Is there an internet connection?")};
    case CURLE_COULDNT_CONNECT:
      return SystemError{
          Localization::text("Der Update-Server ist nicht erreichbar.", "The update server cannot be reached.")};
    default: return SystemError{outcome.error};
  }
}

FetchResult requestLatest(const std::string& address, const Settings& settings) {
  auto scheme = urlScheme(address);
  if (!scheme || (*scheme != "https" && !(*scheme == "http" && hasLoopbackHost(address))))
    return updateError(UpdateError::invalidURL);
  auto handle = makeTransfer(address, scheme->c_str(), settings);
  if (!handle) return SystemError{"The network library could not start a request."};
  std::unique_ptr<curl_slist, HeaderListDeleter> headers(
      curl_slist_append(nullptr, "Accept: application/vnd.github+json"));
  if (headers) headers.reset(curl_slist_append(headers.release(), "User-Agent: Kivora"));
  StringSink sink{{}, static_cast<std::size_t>(releaseReplyLimit)};
  curl_easy_setopt(handle.get(), CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(handle.get(), CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(handle.get(), CURLOPT_TIMEOUT_MS, static_cast<long>(settings.checkTimeoutSeconds * 1000));
  curl_easy_setopt(handle.get(), CURLOPT_MAXFILESIZE_LARGE, curl_off_t{releaseReplyLimit});
  curl_easy_setopt(handle.get(), CURLOPT_WRITEFUNCTION, appendToString);
  curl_easy_setopt(handle.get(), CURLOPT_WRITEDATA, &sink);

  Outcome outcome = perform(handle.get());
  if (sink.tooLarge || outcome.code == CURLE_FILESIZE_EXCEEDED) return updateError(UpdateError::replyTooLarge);
  if (!outcome.completed) return transferError(outcome);
  const std::string& body = sink.body;
  if (outcome.status == 0) return updateError(UpdateError::invalidResponse);
  if (!isSuccess(outcome.status)) return updateError(UpdateError::unexpectedStatus, static_cast<int>(outcome.status));
  if (body.empty()) return updateError(UpdateError::invalidRelease);
  auto found = release(body);
  if (!found) return updateError(UpdateError::invalidRelease);
  return *found;
}

// ---- Files ----

// The name after the last slash, trailing slashes ignored, so that an asset
// name can never reach outside the Downloads folder.
std::string lastPathComponent(std::string name) {
  while (!name.empty() && name.back() == '/') name.pop_back();
  return name.substr(name.rfind('/') + 1);  // npos + 1 is 0
}

// "name (n).ext": the extension is what follows the last dot of a name that does not begin with it.
std::string numberedName(const std::string& name, int n) {
  auto dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return name + " (" + std::to_string(n) + ")";
  return name.substr(0, dot) + " (" + std::to_string(n) + ")" + name.substr(dot);
}

// Moves `from` to the first free name in `folder`; an existing file is never replaced.
DownloadResult moveToFreeName(const std::string& from, const std::string& folder, const std::string& name) {
  const platform::FileSystem& files = platform::FileSystem::shared();
  for (int n = 1;; ++n) {
    std::string candidate = folder + "/" + (n == 1 ? name : numberedName(name, n));
    if (files.fileExists(candidate)) continue;
    platform::FileError error = files.moveNoReplace(from, candidate);
    if (!error) return candidate;
    if (!files.fileExists(candidate)) return SystemError{*error};
    // Taken in the meantime: try the next name.
  }
}

// A file in the Downloads folder that receives the download; removed unless kept.
class PartialFile {
 public:
  explicit PartialFile(const std::string& folder) {
    std::string pattern = folder + "/.kivora-download-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (int refused = platform::FileSystem::shared().protectedWriteError(pattern); refused != 0) {
      errno_ = refused;
    } else {
      fd_ = ::mkostemp(name.data(), O_CLOEXEC);
      if (fd_ < 0) errno_ = errno;
      else path_ = name.data();
    }
    if (fd_ < 0) error_ = platform::FileSystem::describeErrno(errno_, folder);
  }
  ~PartialFile() {
    close();
    if (!kept_ && !path_.empty()) ::unlink(path_.c_str());
  }
  PartialFile(const PartialFile&) = delete;
  PartialFile& operator=(const PartialFile&) = delete;

  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  const std::string& openError() const { return error_; }
  // The privacy protection's refusal of the folder, not a disk fault.
  bool refused() const { return errno_ == EPERM; }
  // Flushes and closes; a failure is the file's error.
  platform::FileError close() {
    if (fd_ < 0) return std::nullopt;
    int result = ::close(fd_);
    fd_ = -1;
    if (result != 0) return platform::FileSystem::describeErrno(errno, path_);
    return std::nullopt;
  }
  void keep() { kept_ = true; }

 private:
  int fd_ = -1;
  int errno_ = 0;
  std::string path_;
  std::string error_;
  bool kept_ = false;
};

DownloadResult download(const Release& release, const Settings& settings) {
  const std::string name = release.assetName ? lastPathComponent(*release.assetName) : std::string();
  if (!release.downloadURL || name.empty() || !hasDMGExtension(name)) return updateError(UpdateError::missingDMG);

  // The download lands in the Downloads folder itself, so the final move is a
  // rename on one volume.
  const platform::FileSystem& files = platform::FileSystem::shared();
  const std::string folder = files.downloadsDirectory();
  if (auto error = files.createDirectories(folder)) return SystemError{*error};
  PartialFile partial(folder);
  if (partial.refused()) return updateError(UpdateError::downloadsFolderRefused);
  if (partial.fd() < 0) return SystemError{partial.openError()};

  auto handle = makeTransfer(*release.downloadURL, "https", settings);
  if (!handle) return SystemError{"The network library could not start a download."};
  const std::int64_t limit = release.size ? std::min(*release.size, downloadCeiling) : downloadCeiling;
  FileSink sink{partial.fd(), 0, limit};
  Deadline deadline{platform::Clock::shared().now() + downloadTimeLimit};
  curl_easy_setopt(handle.get(), CURLOPT_WRITEFUNCTION, writeToFile);
  curl_easy_setopt(handle.get(), CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(handle.get(), CURLOPT_MAXFILESIZE_LARGE, curl_off_t{limit});
  curl_easy_setopt(handle.get(), CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(handle.get(), CURLOPT_LOW_SPEED_TIME, stalledSeconds);
  curl_easy_setopt(handle.get(), CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(handle.get(), CURLOPT_XFERINFOFUNCTION, checkDeadline);
  curl_easy_setopt(handle.get(), CURLOPT_XFERINFODATA, &deadline);

  Outcome outcome = perform(handle.get());
  if (sink.error) return SystemError{platform::FileSystem::describeErrno(sink.error, partial.path())};
  if (sink.tooLarge || outcome.code == CURLE_FILESIZE_EXCEEDED) return updateError(UpdateError::downloadTooLarge);
  if (deadline.passed) return updateError(UpdateError::downloadTimedOut);
  if (!outcome.completed) return transferError(outcome);
  if (!isSuccess(outcome.status)) return updateError(UpdateError::invalidResponse);
  // A shorter image than declared is incomplete.
  if (release.size && sink.received != *release.size) return updateError(UpdateError::invalidResponse);
  if (auto error = partial.close()) return SystemError{*error};

  if (release.sha256) {
    HashResult digest = sha256Hex(partial.path());
    if (auto* error = std::get_if<SystemError>(&digest)) return *error;
    if (std::get<std::string>(digest) != *release.sha256) return updateError(UpdateError::checksumMismatch);
  }
  DownloadResult saved = moveToFreeName(partial.path(), folder, name);
  if (std::holds_alternative<std::string>(saved)) partial.keep();
  return saved;
}

// ---- Release documents ----

// Whitespace and newlines, then "v" and "V", trimmed from both ends.
std::string versionFromTag(const std::string& tag) {
  std::string trimmed = Text::trimmedWhitespaceAndNewlines(tag);
  std::string_view version = trimmed;
  auto isV = [](char c) { return c == 'v' || c == 'V'; };
  while (!version.empty() && isV(version.front())) version.remove_prefix(1);
  while (!version.empty() && isV(version.back())) version.remove_suffix(1);
  return std::string(version);
}

const std::string* stringMember(const JSON& object, const char* key) {
  return JSONNumber::string_(JSONNumber::member(object, key));
}

bool isOfferedAsset(const JSON& asset) {
  const std::string* name = stringMember(asset, "name");
  const std::string* url = stringMember(asset, "browser_download_url");
  return name && url && hasDMGExtension(*name) && urlScheme(*url) == "https";
}

// ---- Versions ----

// The pieces between dots, empty ones skipped; a piece that is no decimal
// integer within 64 bits counts as 0.
std::vector<std::int64_t> versionNumbers(const std::string& version) {
  std::vector<std::int64_t> numbers;
  for (const auto& piece : Text::nonEmptyPieces(version, "."))
    numbers.push_back(Text::decimalInteger<std::int64_t>(piece).value_or(0));
  return numbers;
}

// ---- Dialogs ----

void runAlert(const std::string& message, const std::string& informative, std::vector<std::string> buttons = {}) {
  platform::Alerts::shared().runModal({message, informative, std::move(buttons), nullptr});
}

void offer(const Release& release, const Settings& settings) {
  const std::string installed(installedVersion);
  if (!versionGreater(release.version, installed)) {
    runAlert(Localization::text("Keine Updates", "No updates"),
             Localization::text("Du verwendest bereits die neueste Version (v" + installed + ").",
                                "You are already using the latest version (v" + installed + ")."));
    return;
  }
  const bool hasDMG = release.downloadURL && release.assetName;
  // An image without a checksum is downloaded but never opened: the texts say so.
  const bool verifiable = release.sha256.has_value();
  std::string de = "Version v" + release.version + " ist verfügbar (installiert: v" + installed +
                   (!hasDMG      ? "). Für dieses Release wurde keine DMG-Datei gefunden."
                    : verifiable ? "). Das DMG wird nach der Bestätigung geladen und geöffnet."
                                 : "). Das DMG wird nach der Bestätigung geladen; ohne Prüfsumme wird es nicht "
                                   "geöffnet.");
  std::string en =
      "Version v" + release.version + " is available (installed: v" + installed +
      (!hasDMG      ? "). No DMG file was found for this release."
       : verifiable ? "). The DMG will be downloaded and opened after confirmation."
                    : "). The DMG will be downloaded after confirmation; without a checksum it will not be "
                      "opened.");
  int response =
      platform::Alerts::shared().runModal({Localization::text("Update verfügbar", "Update available"),
                                           Localization::text(de, en),
                                           {!hasDMG      ? Localization::text("Releases öffnen", "Open releases")
                                            : verifiable ? Localization::text("Laden und öffnen", "Download and open")
                                                         : Localization::text("Laden", "Download"),
                                            Localization::text("Abbrechen", "Cancel")},
                                           nullptr});
  if (response != platform::Alerts::firstButton) return;
  if (hasDMG) {
    Notifier::notify(Localization::text("Update-Download gestartet", "Update download started"),
                     verifiable ? Localization::text("Das DMG wird geladen und danach geöffnet.",
                                                     "The DMG will be downloaded and then opened.")
                                : Localization::text("Das DMG wird geladen; ohne Prüfsumme wird es nicht geöffnet.",
                                                     "The DMG will be downloaded; without a checksum it will not be "
                                                     "opened."));
    startUpdateDownload(release, settings);
    return;
  }
  std::string releasesPage = settings.webBaseURL + "/" + settings.repository + "/releases";
  if (urlScheme(releasesPage)) platform::Workspace::shared().openURL(releasesPage);
}

}  // namespace

std::string UpdateError::errorDescription() const {
  switch (kind) {
    case unexpectedStatus:
      return Localization::text("Update-Server antwortete mit Status " + std::to_string(statusCode) + ".",
                                "Update server responded with status " + std::to_string(statusCode) + ".");
    case invalidURL: return Localization::text("Ungültige Update-Adresse.", "Invalid update address.");
    case invalidResponse:
      return Localization::text("Ungültige Antwort vom Update-Server.", "Invalid response from the update server.");
    case invalidRelease:
      return Localization::text("Die Release-Informationen sind unvollständig.",
                                "The release information is incomplete.");
    case missingDMG:
      return Localization::text("Dieses Release enthält keine DMG-Datei.", "This release does not contain a DMG file.");
    case checksumMismatch:
      return Localization::text("Die Prüfsumme der heruntergeladenen Datei stimmt nicht. Die Datei wurde verworfen.",
                                "The checksum of the downloaded file does not match. The file was discarded.");
    case tooManyRedirects:
      return Localization::text("Der Update-Server hat zu oft weitergeleitet.",
                                "The update server redirected too many times.");
    case replyTooLarge:
      return Localization::text("Die Antwort des Update-Servers ist zu groß.",
                                "The update server's reply is too large.");
    case downloadTooLarge:
      return Localization::text("Die heruntergeladene Datei ist größer als angegeben. Die Datei wurde verworfen.",
                                "The downloaded file is larger than declared. The file was discarded.");
    case downloadTimedOut:
      return Localization::text("Der Download hat zu lange gedauert und wurde abgebrochen.",
                                "The download took too long and was cancelled.");
    case downloadsFolderRefused:
      return Localization::text(
          "„Kivora“ darf nicht in den Ordner „Downloads“ schreiben (Vorgang nicht erlaubt). Erlaube es unter "
          "„Systemeinstellungen › Datenschutz & Sicherheit › Dateien und Ordner“.",
          "“Kivora” may not write to the Downloads folder (Operation not permitted). Allow it in “System Settings › "
          "Privacy & Security › Files and Folders”.");
  }
  return {};
}

std::string errorDescription(const Error& error) {
  if (auto* own = std::get_if<UpdateError>(&error)) return own->errorDescription();
  return std::get<SystemError>(error).description;
}

void fetchLatest(const std::string& repo, std::function<void(FetchResult)> completion, const Settings& settings) {
  std::string address = settings.apiBaseURL + "/repos/" + repo + "/releases/latest";
  platform::Dispatch::shared()
      .global(platform::QoS::defaultQoS)
      .async([address = std::move(address), completion = std::move(completion), settings] {
        completion(requestLatest(address, settings));
      });
}

std::optional<Release> release(std::string_view data) {
  // A reply nested too deep is refused like any unreadable one.
  auto parsed = JSONNumber::parseFromOutside(data);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  const JSON& document = *parsed;
  const std::string* tag = stringMember(document, "tag_name");
  if (!tag) return std::nullopt;
  Release result{versionFromTag(*tag), std::nullopt, std::nullopt, std::nullopt};
  if (result.version.empty()) return std::nullopt;

  const JSON* assets = JSONNumber::member(document, "assets");
  if (!assets || !assets->is_array()) return result;
  auto chosen = std::find_if(assets->begin(), assets->end(), isOfferedAsset);
  if (chosen == assets->end()) return result;
  result.assetName = *stringMember(*chosen, "name");
  result.downloadURL = *stringMember(*chosen, "browser_download_url");
  const JSON* digest = JSONNumber::member(*chosen, "digest");
  // Read where it stands: a copy of a deep value recurses.
  if (digest) result.sha256 = sha256(*digest);
  if (const JSON* size = JSONNumber::member(*chosen, "size"); size && size->is_number_integer()) {
    auto bytes = JSONNumber::int_(size);
    if (bytes && *bytes >= 0) result.size = bytes;
  }
  return result;
}

std::optional<std::string> sha256(const JSON& digest) {
  if (!digest.is_string()) return std::nullopt;
  const std::string& text = digest.get_ref<const std::string&>();
  auto colon = text.find(':');
  if (colon == 0 || colon == std::string::npos || colon + 1 == text.size()) return std::nullopt;
  if (Text::lowercased(text.substr(0, colon)) != "sha256") return std::nullopt;
  std::string hex = Text::lowercased(text.substr(colon + 1));
  bool valid = hex.size() == 64 && std::all_of(hex.begin(), hex.end(),
                                               [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
  if (!valid) return std::nullopt;
  return hex;
}

void downloadDMG(const Release& release, std::function<void(DownloadResult)> completion, const Settings& settings) {
  platform::Dispatch::shared()
      .global(platform::QoS::defaultQoS)
      .async([release, completion = std::move(completion), settings] { completion(download(release, settings)); });
}

HashResult sha256Hex(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return SystemError{platform::FileSystem::describeErrno(errno, path)};
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};

  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
    return SystemError{"SHA-256 is not available."};
  auto chunk = std::make_unique_for_overwrite<unsigned char[]>(hashChunkSize);
  for (;;) {
    ssize_t n = ::read(fd, chunk.get(), hashChunkSize);
    if (n < 0) {
      if (errno == EINTR) continue;
      return SystemError{platform::FileSystem::describeErrno(errno, path)};
    }
    if (n == 0) break;
    EVP_DigestUpdate(context.get(), chunk.get(), static_cast<std::size_t>(n));
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_DigestFinal_ex(context.get(), digest, &length);

  static const char digits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(2 * std::size_t{length});
  for (unsigned int i = 0; i < length; ++i) {
    hex.push_back(digits[digest[i] >> 4]);
    hex.push_back(digits[digest[i] & 0x0F]);
  }
  return hex;
}

bool versionGreater(const std::string& version, const std::string& than) {
  std::vector<std::int64_t> a = versionNumbers(version);
  std::vector<std::int64_t> b = versionNumbers(than);
  for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    std::int64_t x = i < a.size() ? a[i] : 0;
    std::int64_t y = i < b.size() ? b[i] : 0;
    if (x != y) return x > y;
  }
  return false;
}

void showUpdateResult(const FetchResult& result, const Settings& settings) {
  platform::Application& application = platform::Application::shared();
  application.setActivationPolicy(platform::ActivationPolicy::regular);
  application.activate(true);
  if (const auto* found = std::get_if<Release>(&result)) offer(*found, settings);
  else
    runAlert(Localization::text("Update-Prüfung fehlgeschlagen", "Update check failed"),
             Localization::text("Die Update-Informationen konnten nicht abgerufen werden.",
                                "Could not fetch update information."));
  application.setActivationPolicy(platform::ActivationPolicy::accessory);
}

void startUpdateDownload(const Release& release, const Settings& settings) {
  downloadDMG(
      release,
      [verified = release.sha256.has_value()](DownloadResult result) {
        platform::Dispatch::shared().main().async([verified, result = std::move(result)] {
          SwitchLog::Record record{"update_download", "", "", {}, {}, "success", std::nullopt, {}, {}, {}};
          if (const auto* path = std::get_if<std::string>(&result)) {
            record.paths.emplace_back("file", *path);
            if (!verified) record.message = "not verified, not opened";
          } else {
            record.outcome = "failed";
            record.message = errorDescription(std::get<Error>(result));
          }
          SwitchLog::append(record);
          if (const auto* path = std::get_if<std::string>(&result); path && !verified) {
            // Nothing unchecked is mounted on the user's behalf.
            Notifier::notify(
                Localization::text("Update geladen", "Update downloaded"),
                Localization::text("Die DMG konnte nicht geprüft werden und wurde nicht geöffnet: " + *path,
                                   "The DMG could not be verified and was not opened: " + *path));
          } else if (path) {
            platform::Workspace::shared().openURL(*path);
            Notifier::notify(Localization::text("Update bereit", "Update ready"),
                             Localization::text("Die DMG wurde geöffnet. Ziehe die App nach „Programme“ und "
                                                "starte sie anschließend neu.",
                                                "The DMG was opened. Drag the app to Applications, then restart it."));
          } else if (std::get<Error>(result) == Error{UpdateError{UpdateError::downloadsFolderRefused}}) {
            // Trying later would not help: the user has to allow the folder.
            Notifier::notify(Localization::text("Update-Download fehlgeschlagen", "Update download failed"),
                             errorDescription(std::get<Error>(result)));
          } else {
            Notifier::notify(Localization::text("Update-Download fehlgeschlagen", "Update download failed"),
                             Localization::text("Das DMG konnte nicht heruntergeladen werden. Bitte versuche es "
                                                "später erneut.",
                                                "The DMG could not be downloaded. Please try again later."));
          }
        });
      },
      settings);
}

namespace {
// The check in the switch log: the version found, or why there is none.
void logCheck(const FetchResult& result, const Settings& settings) {
  SwitchLog::Record record{"update_check", "", "", {}, {}, "success", std::nullopt, {}, {}, {}};
  if (const auto* found = std::get_if<Release>(&result)) {
    record.message = "latest " + found->version + ", installed " + std::string(installedVersion);
  } else {
    record.outcome = "failed";
    record.message = errorDescription(std::get<Error>(result));
  }
  record.addresses.emplace_back("service", settings.apiBaseURL);
  SwitchLog::append(record);
}
}  // namespace

void checkForUpdates(const Settings& settings) {
  fetchLatest(
      settings.repository,
      [settings](FetchResult result) {
        platform::Dispatch::shared().main().async([settings, result = std::move(result)] {
          logCheck(result, settings);
          showUpdateResult(result, settings);
        });
      },
      settings);
}

}  // namespace UpdateManager
