#include "Platform/ThreadRule.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>

#include "Platform/Dispatch.h"

namespace platform {

#if !defined(NDEBUG) || defined(KIVORA_THREAD_CHECKS)
void requireMainThread(const char* interface) {
  const Dispatch* dispatch = Dispatch::installed();
  if (!dispatch || dispatch->isMainThread()) return;
  const char* queue = currentQueueLabel();
  std::fprintf(stderr, "Kivora: %s may only be used on the main thread; called on %s%s (thread %zu)\n", interface,
               queue ? "queue " : "a thread outside any queue", queue ? queue : "",
               std::hash<std::thread::id>{}(std::this_thread::get_id()));
  std::abort();
}

void requireOffMainThread(const char* interface) {
  const Dispatch* dispatch = Dispatch::installed();
  if (!dispatch || !dispatch->isMainThread()) return;
  std::fprintf(stderr, "Kivora: %s may wait for the user and must not be used on the main thread\n", interface);
  std::abort();
}
#else
void requireMainThread(const char*) {}
void requireOffMainThread(const char*) {}
#endif

}  // namespace platform
