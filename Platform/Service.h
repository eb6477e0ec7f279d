#pragma once

#include <atomic>
#include <cassert>

namespace platform {

// Every platform interface is reached through one process-wide instance that
// a backend (or a test) installs before the app starts; the app never knows
// which backend it runs on.
template <class Interface>
class Service {
 public:
  static Interface& shared() {
    Interface* instance = slot().load(std::memory_order_acquire);
    assert(instance && "platform service used before a backend installed it");
    return *instance;
  }
  static Interface* installed() { return slot().load(std::memory_order_acquire); }
  static void install(Interface* instance) { slot().store(instance, std::memory_order_release); }

 protected:
  Service() = default;
  ~Service() = default;

 private:
  static std::atomic<Interface*>& slot() {
    static std::atomic<Interface*> instance{nullptr};
    return instance;
  }
};

// Installs a service for the lifetime of a scope and puts the previous one back.
template <class Interface>
class ScopedService {
 public:
  explicit ScopedService(Interface* instance) : previous_(Interface::installed()) { Interface::install(instance); }
  ~ScopedService() { Interface::install(previous_); }
  ScopedService(const ScopedService&) = delete;
  ScopedService& operator=(const ScopedService&) = delete;

 private:
  Interface* previous_;
};

}  // namespace platform
