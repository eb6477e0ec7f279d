#include "OperationRunner.h"

#include "LicenseText.h"
#include "Notifier.h"
#include "Platform/Log.h"
#include "SwitchLog.h"

using Localization::text;

OperationReport OperationRunner::stoppedReport(const Operation& operation, const std::string& what) {
  return {
      true, text("Fehler", "Error"),
      text(operation.de + " wurde unerwartet abgebrochen: " + what, operation.en + " stopped unexpectedly: " + what)};
}

void OperationRunner::start(Operation operation, platform::Queue& queue, std::function<void()> work,
                            std::function<void()> done, Failed failed) {
  auto shared = std::make_shared<Operation>(std::move(operation));
  queue.async([shared, work = std::move(work), done = std::move(done), failed = std::move(failed)]() mutable {
    std::optional<OperationReport> stopped;
    try {
      work();
    } catch (...) {
      const std::string what = platform::describeCurrentException();
      platform::Log::shared().write("Kivora: " + shared->kind + " ended with an exception: " + what);
      stopped = stoppedReport(*shared, what);
      SwitchLog::append({shared->kind, "", shared->profile, {}, {}, "failed", stopped->message, {}, {}, {}});
    }
    // Handed over whatever happened above, so the busy state always ends.
    platform::Dispatch::shared().main().async(
        [shared, stopped = std::move(stopped), done = std::move(done), failed = std::move(failed)] {
          if (auto endBusy = std::exchange(shared->endBusy, nullptr)) endBusy();
          if (!stopped) {
            done();
            return;
          }
          Notifier::notify(stopped->title, stopped->message);
          if (failed) failed(*stopped);
        });
  });
}
