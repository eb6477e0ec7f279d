#pragma once

#include <string>
#include <vector>

#include "Platform/Service.h"

namespace platform {

// This process: arguments, uptime, languages, identity. Any thread.
class ProcessInfo : public Service<ProcessInfo> {
 public:
  virtual ~ProcessInfo() = default;
  virtual std::vector<std::string> arguments() const = 0;
  // Seconds the system has been awake since it booted (time asleep does not count).
  virtual double systemUptime() const = 0;
  // The user's preferred languages, most preferred first, as BCP 47 tags ("de-CH", "en").
  virtual std::vector<std::string> preferredLanguages() const = 0;
  virtual int processIdentifier() const = 0;
  virtual unsigned userID() const = 0;
  // The system's name and version, for reports ("Linux 6.1.0").
  virtual std::string operatingSystemVersion() const;
};

// This process on Linux; the preferred languages come from the locale environment.
class LinuxProcessInfo final : public ProcessInfo {
 public:
  explicit LinuxProcessInfo(std::vector<std::string> arguments) : arguments_(std::move(arguments)) {}
  std::vector<std::string> arguments() const override { return arguments_; }
  double systemUptime() const override;
  std::vector<std::string> preferredLanguages() const override;
  int processIdentifier() const override;
  unsigned userID() const override;

  // LANGUAGE ("de_CH:en"), then LC_ALL, LC_MESSAGES, LANG; "C" and "POSIX" name no language.
  static std::vector<std::string> languagesFromEnvironment(const char* language, const char* lcAll,
                                                           const char* lcMessages, const char* lang);

 private:
  std::vector<std::string> arguments_;
};

}  // namespace platform
