#pragma once

// STAND-IN until the network mode lands: the members the profile code uses.

#include <cstdint>
#include <optional>
#include <string>

#include "JSONNumber.h"

class NetworkMode {
 public:
  enum Case : std::uint8_t { none, wifi, ethernet, both };

  constexpr NetworkMode(Case value) : value_(value) {}
  constexpr operator Case() const { return value_; }

  static std::optional<NetworkMode> fromRawValue(const std::string& raw) {
    for (Case c : {none, wifi, ethernet, both})
      if (NetworkMode(c).rawValue() == raw) return NetworkMode(c);
    return std::nullopt;
  }

  std::string rawValue() const {
    switch (value_) {
      case wifi: return "wifi";
      case ethernet: return "ethernet";
      case both: return "both";
      case none: break;
    }
    return "none";
  }

  bool usesWiFi() const { return value_ == wifi || value_ == both; }

  static NetworkMode from(const JSON& settings) {
    const JSON* ssidValue = JSONNumber::member(settings, "wifi_ssid");
    std::string ssid = ssidValue && ssidValue->is_string() ? ssidValue->get<std::string>() : "";
    const char* blanks = " \t\r\n";
    auto first = ssid.find_first_not_of(blanks);
    bool hasSSID = first != std::string::npos;
    const JSON* modeValue = JSONNumber::member(settings, "network_mode");
    if (modeValue && modeValue->is_string()) {
      if (auto mode = fromRawValue(modeValue->get<std::string>())) {
        if (*mode == wifi && !hasSSID) return none;
        if (*mode == both && !hasSSID) return ethernet;
        return *mode;
      }
    }
    return hasSSID ? wifi : none;
  }

 private:
  Case value_;
};
