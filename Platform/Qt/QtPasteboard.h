#pragma once

#include "Platform/Pasteboard.h"

namespace qtbackend {

// The desktop's clipboard, so a copied report can be pasted anywhere.
class QtPasteboard final : public platform::Pasteboard {
 public:
  void setString(const std::string& text) override;
  std::optional<std::string> string() const override;
};

}  // namespace qtbackend
