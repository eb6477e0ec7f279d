#pragma once

// STAND-IN until the system-state adapter lands: the option list and a
// sanitiser covering the scalar keys (the Dock and desktop-view members are
// passed through as objects).

#include <algorithm>
#include <string>
#include <vector>

#include "JSONNumber.h"

namespace SystemState {

struct Option {
  std::string key, de, en;
};

inline const std::vector<Option>& optionOrder() {
  static const std::vector<Option> options{
      {"appearance", "Erscheinungsbild (hell/dunkel)", "Appearance (light/dark)"},
      {"volume", "Lautstärke", "Volume"},
      {"brightness", "Bildschirmhelligkeit", "Screen brightness"},
      {"dock", "Dock-Konfiguration", "Dock configuration"},
      {"desktop_view", "Icon-Anzeige (Größe/Anordnung)", "Icon view (size/arrangement)"},
  };
  return options;
}

inline JSON sanitize(const JSON& state) {
  JSON result = JSON::object();
  if (!state.is_object()) return result;
  for (const auto& [key, value] : state.items()) {
    if ((key == "appearance" || key == "dnd") && value.is_boolean()) {
      result[key] = value;
    } else if (key == "volume") {
      if (auto volume = JSONNumber::int_(&value))
        result[key] = std::clamp<std::int64_t>(*volume, 0, 100);
    } else if (key == "brightness" && value.is_number()) {
      result[key] = std::clamp(value.get<double>(), 0.0, 1.0);
    } else if ((key == "dock" || key == "desktop_view") && value.is_object() && !value.empty()) {
      result[key] = value;
    }
  }
  return result;
}

}  // namespace SystemState
