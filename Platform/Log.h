#pragma once

#include <string>

#include "Platform/Service.h"

namespace platform {

// The system log. Any thread.
class Log : public Service<Log> {
 public:
  virtual ~Log() = default;
  virtual void write(const std::string& line) = 0;
};

class StderrLog final : public Log {
 public:
  void write(const std::string& line) override;
};

}  // namespace platform
