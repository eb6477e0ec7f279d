#include "JSONNumber.h"

// Placeholder until the readers land.
namespace JSONNumber {
const std::vector<std::string>& frameKeys() {
  static const std::vector<std::string> keys{"x", "y", "w", "h"};
  return keys;
}
}  // namespace JSONNumber
