// Placeholder until the pipelines land; never merged.
#include "Profiles.h"
namespace Profiles {
SaveResult save(const std::string&, const std::vector<std::string>&, const SaveOptions&, bool) { return {0, {}, "pending", {}}; }
std::optional<std::string> applyEdit(const std::string&, const std::string&, const SaveOptions&) { return "pending"; }
RestoreResult restore(const std::string&, bool, bool, bool, bool, double, bool, const std::function<bool()>&) { return {0, 0, "pending", {}}; }
}  // namespace Profiles
