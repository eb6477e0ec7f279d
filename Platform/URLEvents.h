#pragma once

#include <functional>
#include <string>

#include "Platform/Service.h"

namespace platform {

// Addresses of the URL schemes the app declares, handed to it by the system
// when someone opens one (`open kivora://...`, a link, a launcher): the "get
// URL" Apple event on macOS. The handler runs on the main thread; a URL that
// arrives before a handler is set is dropped. Main thread only.
class URLEvents : public Service<URLEvents> {
 public:
  using Handler = std::function<void(const std::string& url)>;
  virtual ~URLEvents() = default;
  virtual void setHandler(Handler handler) = 0;
};

}  // namespace platform
