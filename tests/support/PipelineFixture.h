#pragma once

#include "LicenseText.h"
#include "Profiles.h"
#include "support/ProfilesFixture.h"
#include "support/ScriptedMac.h"

// A temporary home on a scripted Mac, with the interface in English, for the
// save, edit and restore pipelines.
class PipelineFixture : public ProfilesFixture {
 protected:
  PipelineFixture() : language_(Localization::current.load()) { Localization::current = Localization::Lang::en; }
  ~PipelineFixture() override { Localization::current = language_; }

  // Every capture off, no choice of applications, no network binding.
  static Profiles::SaveOptions captureNothing() {
    return {false, false, false, false, false, std::nullopt, {}, "", "", NetworkMode::none, false};
  }

  void writeProfile(const std::string& name, const JSON& document) {
    writeProfileFile(name + ".json", document.dump(2));
  }
  std::string profileText(const std::string& name) const { return readFile(dir + "/" + name + ".json"); }
  JSON storedDocument(const std::string& name) const { return JSON::parse(profileText(name)); }

  ScriptedMac mac{platform};

 private:
  Localization::Lang language_;
};
