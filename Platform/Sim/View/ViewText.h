#pragma once

#include <QString>

#include <string>

namespace sim::view {

// Our texts are UTF-8.
inline QString qs(const std::string& text) { return QString::fromStdString(text); }

}  // namespace sim::view
