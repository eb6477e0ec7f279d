#pragma once

#include <deque>
#include <functional>
#include <string>
#include <utility>

#include "Platform/Service.h"
#include "Platform/ThreadRule.h"

namespace platform {

// Addresses of the URL schemes the app declares, handed to it by the system
// when someone opens one (`open kivora://...`, a link, a launcher): the "get
// URL" Apple event on macOS. A URL that arrives before a handler is set is
// kept, in order, and handed to the handler as soon as it is set, before any
// later one: the URL that launched the app is not lost. Main thread only.
class URLEvents : public Service<URLEvents> {
 public:
  using Handler = std::function<void(const std::string& url)>;
  virtual ~URLEvents() = default;

  // Sets the handler, then hands it the URLs kept so far. An empty handler
  // keeps what comes from now on. A backend that overrides this calls it.
  virtual void setHandler(Handler handler) {
    requireMainThread("URLEvents");
    handler_ = std::move(handler);
    while (handler_ && !kept_.empty()) {
      std::string url = std::move(kept_.front());
      kept_.pop_front();
      Handler current = handler_;  // the handler may replace itself
      current(url);
    }
  }

 protected:
  // A backend reports each URL here, on the main thread: the handler gets it
  // at once, or it is kept until there is one. True when handled at once.
  bool deliver(const std::string& url) {
    requireMainThread("URLEvents");
    if (!handler_ || !kept_.empty()) {
      kept_.push_back(url);
      return false;
    }
    Handler current = handler_;
    current(url);
    return true;
  }

 private:
  Handler handler_;
  std::deque<std::string> kept_;
};

}  // namespace platform
