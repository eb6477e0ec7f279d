#pragma once

class Config;

// What the app selection dialog works on. Main thread only.
class AppSelectionDelegate {
 public:
  virtual ~AppSelectionDelegate() = default;

  // The settings that hold the excluded applications; the dialog writes them.
  virtual Config& configuration() = 0;
};
