#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace platform {

// Observers and monitors by token, safe from any thread. Callers take a
// snapshot before calling out, so a handler may add or remove others.
template <class Handler>
class HandlerRegistry {
 public:
  using Token = std::uint64_t;

  Token add(Handler handler) {
    std::lock_guard lock(mutex_);
    Token token = next_++;
    handlers_.emplace(token, std::move(handler));
    return token;
  }

  void remove(Token token) {
    std::lock_guard lock(mutex_);
    handlers_.erase(token);
  }

  // Every handler, in the order they were added.
  std::vector<Handler> handlers() const {
    std::lock_guard lock(mutex_);
    std::vector<Handler> result;
    for (const auto& [token, handler] : handlers_) result.push_back(handler);
    return result;
  }

  std::vector<Token> tokens() const {
    std::lock_guard lock(mutex_);
    std::vector<Token> result;
    for (const auto& [token, handler] : handlers_) result.push_back(token);
    return result;
  }

  // The handler still registered under `token`, if any.
  std::optional<Handler> find(Token token) const {
    std::lock_guard lock(mutex_);
    auto found = handlers_.find(token);
    if (found == handlers_.end()) return std::nullopt;
    return found->second;
  }

  std::size_t size() const {
    std::lock_guard lock(mutex_);
    return handlers_.size();
  }

 private:
  mutable std::mutex mutex_;
  std::map<Token, Handler> handlers_;
  Token next_ = 1;
};

}  // namespace platform
