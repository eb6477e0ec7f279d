#pragma once

// What every sim service does around mac.json: services never throw into the
// app, so a broken state reads as a blank Mac and a failed change as a refusal.

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "Platform/Sim/MacState.h"

namespace sim {

// A text the system leaves empty when it has none.
inline std::optional<std::string> present(const std::string& text) {
  if (text.empty()) return std::nullopt;
  return text;
}

inline Mac snapshot(const MacState& state) {
  try {
    return state.read();
  } catch (const MacStateError&) {
    return Mac{};
  }
}

template <class Fn>
bool changeOrFail(const MacState& state, Fn&& fn) {
  try {
    return state.change(std::forward<Fn>(fn));
  } catch (const MacStateError&) {
    return false;
  }
}

// Waits, in real time as the person answers, until `answer` reads something
// other than "notDetermined" from the Mac or `timeout` seconds have passed;
// `raise` puts the prompt up (once) while none is. Returns the last answer.
std::string awaitAnswer(const MacState& state, const std::function<std::string(const Mac&)>& answer,
                        const std::function<bool(Mac&)>& raise, const std::function<double(const Mac&)>& timeout);

// Runs `work` on the main queue of the installed dispatch, or at once when no
// backend installed one (a tool or test without a run loop).
void onMain(std::function<void()> work);

}  // namespace sim
