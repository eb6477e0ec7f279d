#pragma once

#include <string>

class Config;
namespace Profiles {
struct SaveOptions;
}

// Where the setup dialog hands what it collected. Main thread only.
class ProfileSetupDelegate {
 public:
  virtual ~ProfileSetupDelegate() = default;

  // The settings the dialog starts from (the excluded applications).
  virtual Config& configuration() = 0;
  // Confirmed in create mode: saves a new profile, never replacing one.
  virtual void saveNewProfile(const std::string& name, const Profiles::SaveOptions& options) = 0;
  // Confirmed in edit mode: `oldName` becomes `newName` with these options.
  virtual void applyProfileEdit(const std::string& oldName, const std::string& newName,
                                const Profiles::SaveOptions& options) = 0;
};
