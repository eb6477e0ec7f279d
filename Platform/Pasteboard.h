#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "Platform/Service.h"

namespace platform {

// The general pasteboard, for plain text. Main thread only.
class Pasteboard : public Service<Pasteboard> {
 public:
  virtual ~Pasteboard() = default;
  // Replaces what the pasteboard holds.
  virtual void setString(const std::string& text) = 0;
  virtual std::optional<std::string> string() const = 0;
};

// A pasteboard of this process alone (tests, and where the system has none).
class MemoryPasteboard final : public Pasteboard {
 public:
  void setString(const std::string& text) override {
    std::lock_guard lock(mutex_);
    text_ = text;
  }
  std::optional<std::string> string() const override {
    std::lock_guard lock(mutex_);
    return text_;
  }

 private:
  mutable std::mutex mutex_;
  std::optional<std::string> text_;
};

}  // namespace platform
