// The backend contract on the simulated Mac: its services over a sim root,
// acted on from outside as the sim's tools and kivora-sim do.
#include <filesystem>

#include "Platform/Headless/HeadlessPlatform.h"
#include "Platform/Sim/Demo.h"
#include "Platform/Sim/SimServices.h"
#include "contract/BackendContract.h"
#include "sim/SimTestSupport.h"

namespace contract {
namespace {

class SimBackend final : public Backend {
 public:
  SimBackend() : scratch_(box_.base + "/scratch") {
    box_.state.write(sim::demoMac(box_.root));
    std::filesystem::create_directories(scratch_);
  }
  bool runUntil(const std::function<bool()>& done, double seconds) override {
    return platform_.runUntil(done, seconds);
  }
  void advance(double seconds) override { platform_.advance(seconds); }
  void changeScreens(const std::vector<platform::Screen>& screens) override {
    box_.state.change([&](sim::Mac& mac) {
      mac.screens.clear();
      auto frame = [](const platform::Rect& r) { return sim::Frame{r.x, r.y, r.width, r.height}; };
      for (const auto& screen : screens)
        mac.screens.push_back(
            sim::Screen{frame(screen.frame), frame(screen.visibleFrame), screen.displayID, screen.uuid, screen.name});
    });
    box_.state.post({{"event", "screens"}});
  }
  void openURL(const std::string& url) override {
    box_.state.post({{"event", "url"}, {"url", url}, {"bundleID", "com.kivora.app"}});
  }
  std::string scratchFolder() const override { return scratch_; }

 private:
  simtest::SimSandbox box_;
  std::string scratch_;
  headless::HeadlessPlatform platform_;
  sim::SimServices services_{box_.root};
};

INSTANTIATE_TEST_SUITE_P(Sim, BackendContract,
                         testing::Values(BackendMaker{"Sim", [] { return std::make_unique<SimBackend>(); }}),
                         backendName);

}  // namespace
}  // namespace contract
