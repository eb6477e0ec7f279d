// Drawing the demo Mac, as the view draws each frame: a frame must fit in
// 16 ms. The main screen at full size, the whole arrangement at the size the
// view opens with, and a frame after a change (layout from mac.json's state and
// the desktop folder, then the drawing).

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <filesystem>
#include <string>

#include "Platform/Sim/Demo.h"
#include "Platform/Sim/View/MacPainter.h"
#include "Platform/Sim/View/MacPicture.h"

namespace {

struct DemoMac {
  DemoMac() {
    char pattern[] = "/tmp/kivora-simview-bench-XXXXXX";
    root = mkdtemp(pattern);
    desktop = root + "/home/Desktop";
    if (auto error = sim::createDemoFiles(root, desktop)) throw std::runtime_error(*error);
    mac = sim::demoMac(root);
    mac.deliverNotification("Kivora", "Profile 'Home'", "4 icons restored");
  }
  ~DemoMac() { std::filesystem::remove_all(root); }
  std::string root, desktop;
  sim::Mac mac;
};

sim::view::SceneOptions options(const sim::Mac& mac) {
  sim::view::SceneOptions result;
  result.clock = "Mon 9:41";
  result.banners = {mac.notifications.back()};
  return result;
}

void drawFrame(benchmark::State& state, QRectF area, QSize device, bool relayout) {
  DemoMac demo;
  sim::view::MacPainter painter;
  sim::view::Scene scene = sim::view::sceneOf(demo.mac, demo.desktop, options(demo.mac));
  QImage target(device, QImage::Format_RGB32);  // as a window's backing store
  const double scale = std::min(device.width() / area.width(), device.height() / area.height());
  QTransform toDevice;
  toDevice.scale(scale, scale);
  toDevice.translate(-area.left(), -area.top());
  for (auto _ : state) {
    if (relayout) scene = sim::view::sceneOf(demo.mac, demo.desktop, options(demo.mac));
    QPainter p(&target);
    painter.paint(p, scene, toDevice);
    p.end();
    benchmark::DoNotOptimize(target.constBits());
  }
}

void BM_DrawMainScreen(benchmark::State& state) { drawFrame(state, {0, 0, 1440, 900}, {1440, 900}, false); }
void BM_DrawArrangementInTheView(benchmark::State& state) {
  drawFrame(state, {0, -180, 3360, 1080}, {1360, 437}, false);
}
void BM_DrawMainScreenAfterAChange(benchmark::State& state) { drawFrame(state, {0, 0, 1440, 900}, {1440, 900}, true); }

BENCHMARK(BM_DrawMainScreen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawArrangementInTheView)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawMainScreenAfterAChange)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Drawing needs fonts but no display.
  if (!getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
