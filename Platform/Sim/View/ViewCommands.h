#pragma once

#include <string>
#include <vector>

// kivora-sim's view and picture commands; each returns the exit code.
namespace sim::view {

int viewCommand(const std::string& root, const std::string& desktopFolder, const std::vector<std::string>& args);
int pictureCommand(const std::string& root, const std::string& desktopFolder, const std::vector<std::string>& args);

}  // namespace sim::view
