// The backend contract on the headless backend.
#include <stdlib.h>

#include <filesystem>

#include "Platform/Headless/HeadlessPlatform.h"
#include "contract/BackendContract.h"

namespace contract {
namespace {

class HeadlessBackend final : public Backend {
 public:
  HeadlessBackend() {
    char templ[] = "/tmp/kivora-contract-XXXXXX";
    scratch_ = ::mkdtemp(templ);
  }
  ~HeadlessBackend() override {
    std::error_code ec;
    std::filesystem::remove_all(scratch_, ec);
  }
  bool runUntil(const std::function<bool()>& done, double seconds) override { return mac_.runUntil(done, seconds); }
  void advance(double seconds) override { mac_.advance(seconds); }
  void changeScreens(const std::vector<platform::Screen>& screens) override { mac_.screens.setScreens(screens); }
  void openURL(const std::string& url) override { mac_.urlEvents.open(url); }
  std::string scratchFolder() const override { return scratch_; }

 private:
  std::string scratch_;
  headless::HeadlessPlatform mac_;
};

INSTANTIATE_TEST_SUITE_P(Headless, BackendContract,
                         testing::Values(BackendMaker{"Headless", [] { return std::make_unique<HeadlessBackend>(); }}),
                         backendName);

}  // namespace
}  // namespace contract
