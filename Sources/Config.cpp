#include "Config.h"

#include "Platform/FileSystem.h"

namespace Paths {

// Computed at each call from the platform's home directory, so a test can point it elsewhere.
std::string profilesDir() { return platform::FileSystem::shared().homeDirectory() + "/.harbend"; }

std::string configPath() { return profilesDir() + "/_config.json"; }

}  // namespace Paths
