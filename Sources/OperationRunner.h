#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "Platform/Dispatch.h"

// How a piece of work the user waited for ended: the title and text of its
// notification (sent or not). `failed` marks an error, never its title.
// `failed`: nothing was done; `partial`: done, but some item failed or was
// skipped for a missing permission.
struct [[nodiscard]] OperationReport {
  bool failed = false;
  std::string title, message;
  bool partial = false;
};

// The one path for background work the user waits for (save, edit, import,
// export, visibility changes, diagnostics, the reads of profiles for the
// commands, the overwrite and the launch): the work runs on the queue it is
// given, whatever it throws becomes an error report, a log line and a
// switch-log record, and on every path the busy state it was started with
// ends on the main thread before the completion runs. Owned by the
// controller; started and completed on the main thread.
class OperationRunner {
 public:
  struct Operation {
    std::string kind;     // the switch log's kind: "save", "edit", "import", ...
    std::string profile;  // the profile worked on, "" for none
    // The work in the user's words for an error: "Saving 'Home'" / "Sichern von 'Home'".
    std::string de, en;
    // Ends what the caller marked busy; run once, on the main thread.
    std::function<void()> endBusy;
  };
  using Failed = std::function<void(const OperationReport&)>;

  // `work` runs on `queue` and may throw. Its result goes to `done` on the
  // main thread. After an exception the error is notified and handed to
  // `failed`; `done` is not called.
  // The check misses the moves below in a template.
  // NOLINTBEGIN(performance-unnecessary-value-param)
  template <class Result>
  void run(Operation operation, platform::Queue& queue, std::function<Result()> work, std::function<void(Result&)> done,
           Failed failed = {}) {
    // NOLINTEND(performance-unnecessary-value-param)
    auto result = std::make_shared<std::optional<Result>>();
    start(
        std::move(operation), queue, [work = std::move(work), result] { result->emplace(work()); },
        [done = std::move(done), result] {
          if (done) done(**result);
        },
        std::move(failed));
  }

  // The report an exception becomes.
  [[nodiscard]] static OperationReport stoppedReport(const Operation& operation, const std::string& what);

 private:
  void start(Operation operation, platform::Queue& queue, std::function<void()> work, std::function<void()> done,
             Failed failed);
};
