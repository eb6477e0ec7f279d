#include <gtest/gtest.h>
#include <unistd.h>
#include <sys/socket.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "LicenseText.h"
#include "Platform/Headless/HeadlessPlatform.h"
#include "UpdateManager.h"
#include "support/LocalServer.h"
#include "support/RecordingRunner.h"
#include "support/TemporaryHome.h"
#include "support/UpdateDownload.h"

namespace {

namespace fs = std::filesystem;
using UpdateManager::Release;
using UpdateManager::SystemError;
using UpdateManager::UpdateError;

const std::string latestPath = "/repos/kivora/kivora/releases/latest";

std::string oneShotSHA256(const std::string& data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(data.data(), data.size(), digest, &length, EVP_sha256(), nullptr);
  std::ostringstream hex;
  for (unsigned i = 0; i < length; ++i) {
    static const char digits[] = "0123456789abcdef";
    hex << digits[digest[i] >> 4] << digits[digest[i] & 15];
  }
  return hex.str();
}

std::string upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

JSON asset(const std::string& name, const std::string& url, std::optional<std::string> digest = std::nullopt,
           JSON size = nullptr) {
  JSON value = {{"name", name}, {"browser_download_url", url}};
  if (digest) value["digest"] = *digest;
  if (!size.is_null()) value["size"] = size;
  return value;
}

std::string releaseDocument(const std::string& tag, JSON assets = JSON::array()) {
  return JSON{{"tag_name", tag}, {"assets", std::move(assets)}}.dump();
}

template <class Alternative, class Variant>
std::optional<Alternative> alternative(const Variant& value) {
  if (const auto* found = std::get_if<Alternative>(&value)) return *found;
  return std::nullopt;
}

std::optional<UpdateError> updateError(const UpdateManager::Error& error) { return alternative<UpdateError>(error); }

// ---- Pure rules ----

TEST(UpdateVersionTest, InstalledVersionIsThisBuild) { EXPECT_EQ(UpdateManager::installedVersion, "1.6.0"); }

TEST(UpdateVersionTest, VersionsCompareNumberByNumber) {
  struct Case {
    const char* a;
    const char* b;
    bool greater;
  };
  const Case cases[] = {
      {"1.6.0", "1.6", false},       {"1.6", "1.6.0", false},       {"1.6.0", "1.6.0", false},
      {"1.10.0", "1.9.9", true},     {"1.9.9", "1.10.0", false},    {"1.6.0.1", "1.6.0", true},
      {"1.7.0-beta", "1.6.0", true}, {"1.6.1-rc1", "1.6.1", false}, {"1.6.1", "1.6.1-rc1", true},
      {"2", "1.99.99", true},        {"1..7", "1.6", true},         {"", "0.0", false},
      {"1.6.0", "1.5.99", true},     {"1.x.1", "1.0.0", true},      {"1.+2", "1.1", true},
      {"1.-2", "1.0", false},
  };
  for (const auto& c : cases) EXPECT_EQ(UpdateManager::versionGreater(c.a, c.b), c.greater) << c.a << " vs " << c.b;
}

TEST(UpdateReleaseTest, TagIsTrimmedOfSpaceAndV) {
  struct Case {
    JSON tag;
    std::optional<std::string> version;
  };
  const Case cases[] = {
      {"v1.7.0", "1.7.0"}, {"  V2.0 \n", "2.0"}, {"\u00a0\u2003v1.8\u2028", "1.8"},
      {"vV1.9vv", "1.9"},  {"v", std::nullopt},  {" \t", std::nullopt},
      {"", std::nullopt},  {17, std::nullopt},   {nullptr, std::nullopt},
  };
  for (const auto& c : cases) {
    auto found = UpdateManager::release(JSON{{"tag_name", c.tag}}.dump());
    EXPECT_EQ(found ? std::optional(found->version) : std::nullopt, c.version) << c.tag.dump();
  }
}

TEST(UpdateReleaseTest, DocumentsThatAreNotReleaseObjectsGiveNothing) {
  for (std::string document : {"", "{", "[]", "\"v1.7.0\"", "{\"name\": \"v1.7.0\"}", "{\"tag_name\": \"v1\",}"})
    EXPECT_EQ(UpdateManager::release(document), std::nullopt) << document;
}

TEST(UpdateReleaseTest, ADeepReplyOrDigestIsRefusedWithoutACrash) {
  auto deep = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  const std::string asset = R"({"name": "Kivora.dmg", "browser_download_url": "https://h/Kivora.dmg", "digest": )";
  EXPECT_EQ(UpdateManager::release(R"({"tag_name": "v1.7.0", "assets": [)" + asset + deep(100000) + "}]}"),
            std::nullopt);
  // Within the limit a digest that is no string is simply no checksum.
  auto found = UpdateManager::release(R"({"tag_name": "v1.7.0", "assets": [)" + asset + deep(400) + "}]}");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->downloadURL, "https://h/Kivora.dmg");
  EXPECT_EQ(found->sha256, std::nullopt);
}

TEST(UpdateReleaseTest, FirstHTTPSDiskImageIsChosen) {
  const std::string hex(64, 'a');
  struct Case {
    const char* what;
    JSON assets;
    std::optional<std::string> name, url, sha256;
    std::optional<std::int64_t> size = std::nullopt;
  };
  const Case cases[] = {
      {"zip first, upper-case DMG second",
       JSON::array({asset("Kivora.zip", "https://h/Kivora.zip", "sha256:" + std::string(64, 'b')),
                    asset("Kivora-1.7.0.DMG", "https://h/Kivora-1.7.0.DMG", "sha256:" + hex)}),
       "Kivora-1.7.0.DMG", "https://h/Kivora-1.7.0.DMG", hex},
      {"plain http skipped", JSON::array({asset("a.dmg", "http://h/a.dmg"), asset("b.dmg", "HTTPS://h/b.dmg")}),
       "b.dmg", "HTTPS://h/b.dmg", std::nullopt},
      {"only plain http", JSON::array({asset("a.dmg", "http://h/a.dmg")}), std::nullopt, std::nullopt, std::nullopt},
      {"unusable entries skipped",
       JSON::array({42, JSON{{"name", "x.dmg"}}, JSON{{"name", 3}, {"browser_download_url", "https://h/3.dmg"}},
                    asset("bad.dmg", "https://h a/bad.dmg"), asset("ok.dmg", "https://h/ok.dmg")}),
       "ok.dmg", "https://h/ok.dmg", std::nullopt},
      {"no DMG", JSON::array({asset("Kivora.zip", "https://h/Kivora.zip")}), std::nullopt, std::nullopt, std::nullopt},
      {"assets not a list", JSON{{"name", "a.dmg"}}, std::nullopt, std::nullopt, std::nullopt},
      {"declared size", JSON::array({asset("a.dmg", "https://h/a.dmg", std::nullopt, 123456)}), "a.dmg",
       "https://h/a.dmg", std::nullopt, 123456},
      {"size as text ignored", JSON::array({asset("a.dmg", "https://h/a.dmg", std::nullopt, "12")}), "a.dmg",
       "https://h/a.dmg", std::nullopt},
      {"negative size ignored", JSON::array({asset("a.dmg", "https://h/a.dmg", std::nullopt, -1)}), "a.dmg",
       "https://h/a.dmg", std::nullopt},
      {"fractional size ignored", JSON::array({asset("a.dmg", "https://h/a.dmg", std::nullopt, 1.5)}), "a.dmg",
       "https://h/a.dmg", std::nullopt},
  };
  for (const auto& c : cases) {
    auto found = UpdateManager::release(JSON{{"tag_name", "v1.7.0"}, {"assets", c.assets}}.dump());
    ASSERT_TRUE(found) << c.what;
    EXPECT_EQ(*found, (Release{"1.7.0", c.url, c.name, c.sha256, c.size})) << c.what;
  }
  EXPECT_EQ(UpdateManager::release(R"({"tag_name": "1.7.0"})"),
            (Release{"1.7.0", std::nullopt, std::nullopt, std::nullopt}));
}

TEST(UpdateReleaseTest, DigestGivesALowerCaseSHA256OrNothing) {
  const std::string hex = "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08";
  struct Case {
    JSON digest;
    std::optional<std::string> sha256;
  };
  const Case cases[] = {
      {"sha256:" + hex, hex},
      {"sha256:" + upper(hex), hex},
      {"SHA256:" + hex, hex},
      {"sha256:" + hex.substr(1), std::nullopt},
      {"sha256:" + hex + "0", std::nullopt},
      {"sha512:" + hex, std::nullopt},
      {"sha1:" + hex, std::nullopt},
      {"sha256:" + hex.substr(1) + "g", std::nullopt},
      {"sha256:" + hex.substr(0, 32) + ":" + hex.substr(33), std::nullopt},
      {hex, std::nullopt},
      {"sha256:", std::nullopt},
      {":" + hex, std::nullopt},
      {JSON{{"sha256", hex}}, std::nullopt},
      {nullptr, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(UpdateManager::sha256(c.digest), c.sha256) << c.digest.dump();
}

TEST(UpdateHashTest, FileDigestMatchesTheStandardAcrossChunkBoundaries) {
  TemporaryHome home;
  struct Case {
    const char* what;
    std::string data;
  };
  std::string large(3 * 1024 * 1024 + 17, '\0');
  for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 31 + (i >> 12));
  const Case cases[] = {
      {"empty", ""}, {"abc", "abc"}, {"one chunk", large.substr(0, 1 << 20)}, {"several chunks", large}};
  for (const auto& c : cases) {
    std::string path = home.path() + "/file";
    std::ofstream(path, std::ios::binary) << c.data;
    EXPECT_EQ(alternative<std::string>(UpdateManager::sha256Hex(path)), oneShotSHA256(c.data)) << c.what;
  }
  std::string path = home.path() + "/abc";
  std::ofstream(path, std::ios::binary) << "abc";
  EXPECT_EQ(alternative<std::string>(UpdateManager::sha256Hex(path)),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_TRUE(alternative<SystemError>(UpdateManager::sha256Hex(home.path() + "/missing")));
}

// ---- Against local servers ----

class UpdateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Localization::current = Localization::Lang::en;
    mac.bundle.identifier = "com.kivora.app";  // notifications go to the notification centre
    mac.application.setActivationPolicy(platform::ActivationPolicy::accessory);
    mac.application.policyChanges.clear();
    settings.apiBaseURL = api.baseURL();
    // Both servers' certificates, trusted instead of the system's store.
    std::ofstream(trusted) << contents(api.certificateFile()) << contents(files.certificateFile());
    settings.caFile = trusted;
  }

  void TearDown() override { mac.settle(); }

  std::string downloads() const { return home.path() + "/Downloads"; }

  // Every name in Downloads, hidden ones too, sorted.
  std::vector<std::string> downloadedNames() const {
    std::vector<std::string> names;
    if (!fs::exists(downloads())) return names;
    for (const auto& entry : fs::directory_iterator(downloads())) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  static std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // Serves an image and a release offering it; returns the release as parsed.
  Release publish(const std::string& tag, const std::string& assetName, const std::string& image,
                  std::optional<std::string> digest) {
    files.serve("/download/" + assetName, 200, image);
    std::string url = files.baseURL() + "/download/" + assetName;
    std::string document = releaseDocument(tag, JSON::array({asset(assetName, url, digest)}));
    api.serve(latestPath, 200, document);
    return *UpdateManager::release(document);
  }

  UpdateManager::FetchResult fetch(const std::string& repo = "kivora/kivora") {
    std::optional<UpdateManager::FetchResult> result;
    std::mutex lock;
    UpdateManager::fetchLatest(
        repo,
        [&](UpdateManager::FetchResult value) {
          std::lock_guard guard(lock);
          result = std::move(value);
        },
        settings);
    mac.settle();
    std::lock_guard guard(lock);
    return *result;
  }

  UpdateManager::DownloadResult download(const Release& release) { return downloadAndWait(release, settings, mac); }

  // The subtitles (our titles) and bodies of the delivered notifications.
  std::vector<std::pair<std::string, std::string>> notifications() const {
    std::vector<std::pair<std::string, std::string>> result;
    for (const auto& n : mac.notifications.delivered()) result.emplace_back(n.subtitle, n.body);
    return result;
  }

  const std::pair<std::string, std::string> started{"Update download started",
                                                    "The DMG will be downloaded and then opened."};
  const std::pair<std::string, std::string> ready{"Update ready",
                                                  "The DMG was opened. Drag the app to Applications, then restart it."};
  const std::pair<std::string, std::string> failed{"Update download failed",
                                                   "The DMG could not be downloaded. Please try again later."};

  // Starts a download and returns at once; the result arrives in `pending`.
  struct Pending {
    std::mutex lock;
    std::optional<UpdateManager::DownloadResult> result;
  };
  void startDownload(const Release& release, Pending& pending) {
    UpdateManager::downloadDMG(
        release,
        [&pending](UpdateManager::DownloadResult value) {
          std::lock_guard guard(pending.lock);
          pending.result = std::move(value);
        },
        settings);
  }

  TemporaryHome home;
  const std::string trusted = home.path() + "/trusted.pem";
  headless::HeadlessPlatform mac;
  RecordingRunner runner;
  LocalServer api{LocalServer::Scheme::https};
  LocalServer files{LocalServer::Scheme::https};
  UpdateManager::Settings settings;
};

TEST_F(UpdateTest, CheckAsksForTheLatestReleaseAsTheServiceExpects) {
  publish("v1.7.0", "Kivora-1.7.0.dmg", "image", "sha256:" + oneShotSHA256("image"));
  auto result = fetch("kivora/kivora");
  auto release = alternative<Release>(result);
  ASSERT_TRUE(release);
  EXPECT_EQ(release->version, "1.7.0");
  EXPECT_EQ(release->assetName, "Kivora-1.7.0.dmg");
  EXPECT_EQ(release->sha256, oneShotSHA256("image"));

  auto requests = api.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].path, latestPath);
  EXPECT_EQ(requests[0].header("Accept"), "application/vnd.github+json");
  EXPECT_EQ(requests[0].header("User-Agent"), "Kivora");
}

TEST_F(UpdateTest, CheckFailuresAreReported) {
  struct Case {
    const char* what;
    int status;
    std::string body;
    UpdateError error;
    std::string description;
  };
  const Case cases[] = {
      {"forbidden",
       403,
       "{\"message\": \"rate limited\"}",
       {UpdateError::unexpectedStatus, 403},
       "Update server responded with status 403."},
      {"server error",
       500,
       releaseDocument("v9.0"),
       {UpdateError::unexpectedStatus, 500},
       "Update server responded with status 500."},
      {"empty body", 200, "", {UpdateError::invalidRelease}, "The release information is incomplete."},
      {"malformed", 200, "{\"tag_name\": ", {UpdateError::invalidRelease}, "The release information is incomplete."},
      {"tag v alone",
       200,
       releaseDocument("v"),
       {UpdateError::invalidRelease},
       "The release information is incomplete."},
  };
  for (const auto& c : cases) {
    api.serve(latestPath, c.status, c.body);
    auto error = alternative<UpdateManager::Error>(fetch());
    ASSERT_TRUE(error) << c.what;
    EXPECT_EQ(updateError(*error), c.error) << c.what;
    EXPECT_EQ(UpdateManager::errorDescription(*error), c.description) << c.what;
  }

  // Plain http only reaches this machine.
  for (const char* base : {"http://exa mple.com", "http://192.0.2.1", "http://api.example.com", "ftp://127.0.0.1"}) {
    settings.apiBaseURL = base;
    auto invalid = alternative<UpdateManager::Error>(fetch());
    ASSERT_TRUE(invalid) << base;
    EXPECT_EQ(updateError(*invalid), UpdateError{UpdateError::invalidURL}) << base;
  }
  Localization::current = Localization::Lang::de;
  EXPECT_EQ(UpdateManager::errorDescription(UpdateError{UpdateError::invalidURL}), "Ungültige Update-Adresse.");
}

TEST_F(UpdateTest, PlainHTTPIsAcceptedFromThisMachine) {
  LocalServer plain(LocalServer::Scheme::http);
  plain.serve(latestPath, 200, releaseDocument("v1.7.0"));
  for (std::string base :
       {plain.baseURL(), "http://localhost:" + plain.baseURL().substr(plain.baseURL().rfind(':') + 1)}) {
    settings.apiBaseURL = base;
    auto release = alternative<Release>(fetch());
    ASSERT_TRUE(release) << base;
    EXPECT_EQ(release->version, "1.7.0");
  }
}

TEST_F(UpdateTest, CheckLimitsEndHostileRepliesQuickly) {
  const std::string tooLarge(static_cast<std::size_t>(UpdateManager::releaseReplyLimit) + 1, ' ');
  struct Case {
    const char* what;
    std::function<void()> arrange;
    UpdateError error;
    std::string description;
  };
  const Case cases[] = {
      {"redirect loop",
       [&] { api.redirect(latestPath, latestPath); },
       {UpdateError::tooManyRedirects},
       "The update server redirected too many times."},
      {"reply over the limit",
       [&] { api.serve(latestPath, 200, tooLarge); },
       {UpdateError::replyTooLarge},
       "The update server's reply is too large."},
      {"reply over the limit, length not announced",
       [&] { api.serveChunked(latestPath, tooLarge); },
       {UpdateError::replyTooLarge},
       "The update server's reply is too large."},
  };
  for (const auto& c : cases) {
    c.arrange();
    std::size_t before = api.requests().size();
    auto error = alternative<UpdateManager::Error>(fetch());
    ASSERT_TRUE(error) << c.what;
    EXPECT_EQ(updateError(*error), c.error) << c.what;
    EXPECT_EQ(UpdateManager::errorDescription(*error), c.description) << c.what;
    EXPECT_LE(api.requests().size() - before, 1u + UpdateManager::maxRedirects) << c.what;
  }
  // Just within the limit is read.
  api.serve(latestPath, 200, releaseDocument("v1.7.0") + std::string(UpdateManager::releaseReplyLimit - 100, ' '));
  EXPECT_TRUE(alternative<Release>(fetch()));
}

TEST_F(UpdateTest, UnreachableServiceIsATransportError) {
  {
    LocalServer gone(LocalServer::Scheme::http);
    settings.apiBaseURL = gone.baseURL();
  }
  auto error = alternative<UpdateManager::Error>(fetch());
  ASSERT_TRUE(error);
  auto transport = alternative<SystemError>(*error);
  ASSERT_TRUE(transport);
  EXPECT_FALSE(transport->description.empty());
}

// The failures a person meets most are told in their language, not the network library's.
TEST_F(UpdateTest, TimeOutsAndCertificatesAreToldInTheUsersLanguage) {
  // A server that takes the connection and never answers; the wait is short for the test.
  int silent = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(silent, 4), 0);
  socklen_t size = sizeof address;
  ASSERT_EQ(::getsockname(silent, reinterpret_cast<sockaddr*>(&address), &size), 0);
  const std::string silentBase = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));

  struct Case {
    const char* what;
    std::function<void()> arrange;
    const char *de, *en;
  };
  const Case cases[] = {
      {"time-out",
       [&] {
         settings.apiBaseURL = silentBase;
         settings.checkTimeoutSeconds = 0.2;
       },
       "Der Update-Server hat nicht rechtzeitig geantwortet.", "The update server did not answer in time."},
      {"certificate", [&] { settings.caFile.reset(); },
       "Die Verbindung zum Update-Server ist nicht sicher: sein Zertifikat wurde nicht anerkannt.",
       "The connection to the update server is not secure: its certificate was not accepted."},
  };
  api.serve(latestPath, 200, releaseDocument("v1.7.0"));
  for (const auto& c : cases) {
    for (auto language : {Localization::Lang::de, Localization::Lang::en}) {
      Localization::current = language;
      const UpdateManager::Settings usual = settings;
      c.arrange();
      auto error = alternative<UpdateManager::Error>(fetch());
      settings = usual;
      ASSERT_TRUE(error) << c.what;
      EXPECT_EQ(UpdateManager::errorDescription(*error), language == Localization::Lang::de ? c.de : c.en) << c.what;
    }
  }
  ::close(silent);
}

TEST_F(UpdateTest, Status403EndsInTheFailedCheckAlert) {
  api.serve(latestPath, 403, "{}");
  UpdateManager::checkForUpdates(settings);
  EXPECT_TRUE(mac.alerts.shown.empty());  // the request runs in the background
  mac.settle();

  ASSERT_EQ(mac.alerts.shown.size(), 1u);
  const auto& alert = mac.alerts.shown[0].alert;
  EXPECT_EQ(alert.messageText, "Update check failed");
  EXPECT_EQ(alert.informativeText, "Could not fetch update information.");
  EXPECT_TRUE(alert.buttons.empty());
  EXPECT_FALSE(mac.alerts.shown[0].asSheet);
  EXPECT_EQ(mac.application.policyChanges,
            (std::vector{platform::ActivationPolicy::regular, platform::ActivationPolicy::accessory}));
  EXPECT_EQ(mac.application.activations, 1);
  EXPECT_TRUE(notifications().empty());
}

TEST_F(UpdateTest, NewerReleaseIsDownloadedVerifiedAndOpened) {
  const std::string image = "a disk image";
  publish("v1.7.0", "Kivora-1.7.0.dmg", image, "sha256:" + upper(oneShotSHA256(image)));
  mac.alerts.answerNext(platform::Alerts::firstButton);
  UpdateManager::checkForUpdates(settings);
  mac.settle();

  ASSERT_EQ(mac.alerts.shown.size(), 1u);
  const auto& alert = mac.alerts.shown[0].alert;
  EXPECT_EQ(alert.messageText, "Update available");
  EXPECT_EQ(
      alert.informativeText,
      "Version v1.7.0 is available (installed: v1.6.0). The DMG will be downloaded and opened after confirmation.");
  EXPECT_EQ(alert.buttons, (std::vector<std::string>{"Download and open", "Cancel"}));
  EXPECT_EQ(mac.application.policyChanges.back(), platform::ActivationPolicy::accessory);

  const std::string saved = downloads() + "/Kivora-1.7.0.dmg";
  EXPECT_EQ(downloadedNames(), std::vector<std::string>{"Kivora-1.7.0.dmg"});
  EXPECT_EQ(contents(saved), image);
  EXPECT_EQ(mac.workspace.openedURLs(), std::vector<std::string>{saved});
  EXPECT_EQ(notifications(), (std::vector{started, ready}));
}

TEST_F(UpdateTest, UpdateAlertSpeaksGerman) {
  Localization::current = Localization::Lang::de;
  publish("v1.7.0", "Kivora.dmg", "x", "sha256:" + oneShotSHA256("x"));
  mac.alerts.answerNext(platform::Alerts::firstButton + 1);
  UpdateManager::checkForUpdates(settings);
  mac.settle();
  ASSERT_EQ(mac.alerts.shown.size(), 1u);
  const auto& alert = mac.alerts.shown[0].alert;
  EXPECT_EQ(alert.messageText, "Update verfügbar");
  EXPECT_EQ(
      alert.informativeText,
      "Version v1.7.0 ist verfügbar (installiert: v1.6.0). Das DMG wird nach der Bestätigung geladen und geöffnet.");
  EXPECT_EQ(alert.buttons, (std::vector<std::string>{"Laden und öffnen", "Abbrechen"}));
  EXPECT_TRUE(downloadedNames().empty());  // cancelled
  EXPECT_TRUE(files.requests().empty());
}

TEST_F(UpdateTest, NewerReleaseWithoutADiskImageOffersTheReleasesPage) {
  api.serve(latestPath, 200,
            releaseDocument("2.0", JSON::array({asset("Kivora.dmg", "http://127.0.0.1:1/Kivora.dmg"),
                                                asset("Kivora.zip", files.baseURL() + "/Kivora.zip")})));
  for (int answer : {platform::Alerts::firstButton + 1, platform::Alerts::firstButton}) {
    mac.alerts.answerNext(answer);
    UpdateManager::checkForUpdates(settings);
    mac.settle();
  }
  ASSERT_EQ(mac.alerts.shown.size(), 2u);
  const auto& alert = mac.alerts.shown[0].alert;
  EXPECT_EQ(alert.informativeText,
            "Version v2.0 is available (installed: v1.6.0). No DMG file was found for this release.");
  EXPECT_EQ(alert.buttons, (std::vector<std::string>{"Open releases", "Cancel"}));
  // Only the confirmed alert opens the page, at the service's web address.
  EXPECT_EQ(mac.workspace.openedURLs(), std::vector<std::string>{"https://github.com/kivora/kivora/releases"});
  EXPECT_TRUE(notifications().empty());
  EXPECT_TRUE(files.requests().empty());
}

TEST_F(UpdateTest, SameOrOlderReleaseIsNoUpdate) {
  for (const char* tag : {"v1.6", "1.6.0", "v1.5.9"}) {
    mac.alerts.shown.clear();
    publish(tag, "Kivora.dmg", "x", std::nullopt);
    UpdateManager::checkForUpdates(settings);
    mac.settle();
    ASSERT_EQ(mac.alerts.shown.size(), 1u) << tag;
    const auto& alert = mac.alerts.shown[0].alert;
    EXPECT_EQ(alert.messageText, "No updates") << tag;
    EXPECT_EQ(alert.informativeText, "You are already using the latest version (v1.6.0).") << tag;
    EXPECT_TRUE(alert.buttons.empty());
  }
  EXPECT_TRUE(files.requests().empty());
  EXPECT_TRUE(mac.workspace.openedURLs().empty());
}

TEST_F(UpdateTest, ChecksumMismatchDiscardsTheFileAndReportsFailure) {
  Release release = publish("v1.7.0", "Kivora.dmg", "tampered image", "sha256:" + oneShotSHA256("genuine image"));
  auto error = alternative<UpdateManager::Error>(download(release));
  ASSERT_TRUE(error);
  EXPECT_EQ(updateError(*error), UpdateError{UpdateError::checksumMismatch});
  EXPECT_EQ(UpdateManager::errorDescription(*error),
            "The checksum of the downloaded file does not match. The file was discarded.");
  EXPECT_TRUE(downloadedNames().empty());

  UpdateManager::startUpdateDownload(release, settings);
  mac.settle();
  EXPECT_TRUE(downloadedNames().empty());
  EXPECT_TRUE(mac.workspace.openedURLs().empty());
  EXPECT_EQ(notifications(), std::vector{failed});
}

TEST_F(UpdateTest, LaterDownloadsOfTheSameAssetGetNumberedNames) {
  Release release = publish("v1.7.0", "Kivora-1.7.0.dmg", "first", std::nullopt);
  EXPECT_EQ(alternative<std::string>(download(release)), downloads() + "/Kivora-1.7.0.dmg");
  files.serve("/download/Kivora-1.7.0.dmg", 200, "second");
  EXPECT_EQ(alternative<std::string>(download(release)), downloads() + "/Kivora-1.7.0 (2).dmg");
  files.serve("/download/Kivora-1.7.0.dmg", 200, "third");
  EXPECT_EQ(alternative<std::string>(download(release)), downloads() + "/Kivora-1.7.0 (3).dmg");

  EXPECT_EQ(downloadedNames(),
            (std::vector<std::string>{"Kivora-1.7.0 (2).dmg", "Kivora-1.7.0 (3).dmg", "Kivora-1.7.0.dmg"}));
  EXPECT_EQ(contents(downloads() + "/Kivora-1.7.0.dmg"), "first");
  EXPECT_EQ(contents(downloads() + "/Kivora-1.7.0 (2).dmg"), "second");
}

TEST_F(UpdateTest, AssetNameCannotLeaveTheDownloadsFolder) {
  struct Case {
    std::string assetName, savedAs;
  };
  const Case cases[] = {
      {"../../evil.dmg", "evil.dmg"}, {"/tmp/x/abs.dmg", "abs.dmg"}, {"a/b/trailing.dmg/", "trailing.dmg"}};
  files.serve("/download/image", 200, "payload");
  for (const auto& c : cases) {
    Release release{"1.7.0", files.baseURL() + "/download/image", c.assetName, std::nullopt};
    EXPECT_EQ(alternative<std::string>(download(release)), downloads() + "/" + c.savedAs) << c.assetName;
  }
  EXPECT_EQ(downloadedNames(), (std::vector<std::string>{"abs.dmg", "evil.dmg", "trailing.dmg"}));
  EXPECT_FALSE(fs::exists(home.path() + "/evil.dmg"));
  EXPECT_FALSE(fs::exists("/tmp/x/abs.dmg"));
}

TEST_F(UpdateTest, WithoutAUsableDiskImageNameNothingIsDownloaded) {
  const std::string url = files.baseURL() + "/download/image";
  const Release cases[] = {
      {"1.7.0", std::nullopt, "Kivora.dmg", std::nullopt}, {"1.7.0", url, std::nullopt, std::nullopt},
      {"1.7.0", url, "Kivora.zip", std::nullopt},          {"1.7.0", url, "..", std::nullopt},
      {"1.7.0", url, "Kivora.dmg/..", std::nullopt},       {"1.7.0", url, "/", std::nullopt},
  };
  for (const auto& release : cases) {
    auto error = alternative<UpdateManager::Error>(download(release));
    ASSERT_TRUE(error) << release.assetName.value_or("(none)");
    EXPECT_EQ(updateError(*error), UpdateError{UpdateError::missingDMG});
  }
  EXPECT_TRUE(files.requests().empty());
  EXPECT_TRUE(downloadedNames().empty());
}

TEST_F(UpdateTest, ImagesAreFetchedOnlyOverVerifiedTLS) {
  LocalServer server(LocalServer::Scheme::http);
  server.serve("/Kivora.dmg", 200, "image over plain http");
  Release plain{"1.7.0", server.baseURL() + "/Kivora.dmg", "Kivora.dmg", std::nullopt};
  auto refused = alternative<UpdateManager::Error>(download(plain));
  ASSERT_TRUE(refused);
  EXPECT_TRUE(alternative<SystemError>(*refused));
  EXPECT_TRUE(server.requests().empty());

  Release secure = publish("v1.7.0", "Kivora.dmg", "image", std::nullopt);
  settings.caFile.reset();  // the test server's certificate is not trusted by the system
  auto untrusted = alternative<UpdateManager::Error>(download(secure));
  ASSERT_TRUE(untrusted);
  EXPECT_TRUE(alternative<SystemError>(*untrusted));
  EXPECT_TRUE(downloadedNames().empty());
}

TEST_F(UpdateTest, DownloadThatIsNotASuccessLeavesNothingBehind) {
  Release release = publish("v1.7.0", "Kivora.dmg", "image", std::nullopt);
  files.serve("/download/Kivora.dmg", 404, "not found");
  auto error = alternative<UpdateManager::Error>(download(release));
  ASSERT_TRUE(error);
  EXPECT_EQ(updateError(*error), UpdateError{UpdateError::invalidResponse});
  EXPECT_EQ(downloadedNames(), std::vector<std::string>{});
}

TEST_F(UpdateTest, DownloadLimitsKeepNothing) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::optional<std::int64_t> declaredSize;
    UpdateError error;
    std::string description;
  };
  const Case cases[] = {
      {"redirect loop",
       [&] { files.redirect("/download/Kivora.dmg", "/download/Kivora.dmg"); },
       std::nullopt,
       {UpdateError::tooManyRedirects},
       "The update server redirected too many times."},
      {"larger than declared",
       [&] { files.serve("/download/Kivora.dmg", 200, "ten bytes!"); },
       5,
       {UpdateError::downloadTooLarge},
       "The downloaded file is larger than declared. The file was discarded."},
      {"larger than declared, length not announced",
       [&] { files.serveChunked("/download/Kivora.dmg", "ten bytes!"); },
       5,
       {UpdateError::downloadTooLarge},
       "The downloaded file is larger than declared. The file was discarded."},
      {"shorter than declared",
       [&] { files.serveChunked("/download/Kivora.dmg", "ten bytes!"); },
       11,
       {UpdateError::invalidResponse},
       "Invalid response from the update server."},
  };
  for (const auto& c : cases) {
    c.arrange();
    std::size_t before = files.requests().size();
    Release release{"1.7.0", files.baseURL() + "/download/Kivora.dmg", "Kivora.dmg", std::nullopt, c.declaredSize};
    auto error = alternative<UpdateManager::Error>(download(release));
    ASSERT_TRUE(error) << c.what;
    EXPECT_EQ(updateError(*error), c.error) << c.what;
    EXPECT_EQ(UpdateManager::errorDescription(*error), c.description) << c.what;
    EXPECT_LE(files.requests().size() - before, 1u + UpdateManager::maxRedirects) << c.what;
    EXPECT_TRUE(downloadedNames().empty()) << c.what;
  }
  files.serve("/download/Kivora.dmg", 200, "ten bytes!");
  Release exact{"1.7.0", files.baseURL() + "/download/Kivora.dmg", "Kivora.dmg", std::nullopt, 10};
  EXPECT_EQ(alternative<std::string>(download(exact)), downloads() + "/Kivora.dmg");
}

TEST_F(UpdateTest, ADownloadThatNeverEndsStopsAtTheTimeLimit) {
  files.serveStalled("/download/Kivora.dmg", 1000, "a");
  Release release{"1.7.0", files.baseURL() + "/download/Kivora.dmg", "Kivora.dmg", std::nullopt};
  Pending pending;
  startDownload(release, pending);
  ASSERT_TRUE(files.waitUntilStalled(30));
  {
    std::lock_guard guard(pending.lock);
    EXPECT_FALSE(pending.result) << "a silent server alone does not end it";
  }
  mac.advance(UpdateManager::downloadTimeLimit + 1);
  mac.settle();  // the transfer looks at the clock at least once a second
  std::lock_guard guard(pending.lock);
  ASSERT_TRUE(pending.result);
  auto error = alternative<UpdateManager::Error>(*pending.result);
  ASSERT_TRUE(error);
  EXPECT_EQ(updateError(*error), UpdateError{UpdateError::downloadTimedOut});
  EXPECT_EQ(UpdateManager::errorDescription(*error), "The download took too long and was cancelled.");
  EXPECT_TRUE(downloadedNames().empty());
}

TEST_F(UpdateTest, AnImageWithoutADigestIsKeptButNotOpened) {
  publish("v1.7.0", "Kivora-1.7.0.dmg", "unverified image", std::nullopt);
  mac.alerts.answerNext(platform::Alerts::firstButton);
  UpdateManager::checkForUpdates(settings);
  mac.settle();
  // Nothing promises to open what will not be opened.
  ASSERT_EQ(mac.alerts.shown.size(), 1u);
  const auto& alert = mac.alerts.shown[0].alert;
  EXPECT_EQ(alert.informativeText,
            "Version v1.7.0 is available (installed: v1.6.0). The DMG will be downloaded after confirmation; without a "
            "checksum it will not be opened.");
  EXPECT_EQ(alert.buttons, (std::vector<std::string>{"Download", "Cancel"}));
  const std::pair<std::string, std::string> unverifiedStart{
      "Update download started", "The DMG will be downloaded; without a checksum it will not be opened."};
  const std::string saved = downloads() + "/Kivora-1.7.0.dmg";
  EXPECT_EQ(contents(saved), "unverified image");
  EXPECT_TRUE(mac.workspace.openedURLs().empty());
  EXPECT_EQ(notifications(),
            (std::vector{unverifiedStart,
                         std::pair<std::string, std::string>{
                             "Update downloaded", "The DMG could not be verified and was not opened: " + saved}}));
}

}  // namespace
