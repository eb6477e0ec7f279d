#pragma once

#include <QRect>
#include <QRegion>
#include <QWidget>
#include <memory>

#include "Platform/Qt/QtViews.h"
#include "Platform/Views.h"

namespace qtbackend {

// One model window on screen: a top-level widget at the window's frame with
// its views inside. What the user does to it (move, resize, close, type,
// click) goes back into the model.
class WindowMirror : public QWidget {
 public:
  // Without `compositing` (a desktop that cannot blend windows) a clear
  // window is drawn opaque in the window colour, cut to its rounded corners.
  explicit WindowMirror(platform::Window& window, bool compositing = true);

  // The model, or nothing once it was released.
  std::shared_ptr<platform::Window> model() const;
  bool mirrors(const platform::Window& window) const;
  ViewMirror& views() { return views_; }

  // Coalesces changes into one sync on the event loop.
  void scheduleSync();
  void syncNow();
  // Called when the model's focus follows the user's.
  void noteFirstResponder(const platform::View* view) { focused_ = view; }
  // Whether the model window was key at the last sync.
  bool wasKey() const { return wasKey_; }

 protected:
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void applyWindow(platform::Window& window);
  // The opaque stand-in for a clear window's see-through corners.
  void applyShape(platform::Window& window);
  void reportUserGeometry();
  // The enabled, visible push button answering `key` ("\r").
  platform::Button* buttonFor(platform::Window& window, const std::string& key);

  std::weak_ptr<platform::Window> weak_;
  // A window not owned by a shared pointer is trusted to close before it goes.
  platform::Window* unowned_ = nullptr;
  ViewMirror views_;
  QRect applied_;  // the geometry we last gave it
  Qt::WindowFlags requestedFlags_;
  bool opaqueStandIn_ = false;
  QRegion shape_;
  bool syncPending_ = false;
  bool applying_ = false;  // geometry changes now are ours
  bool wasKey_ = false;
  const platform::View* focused_ = nullptr;
};

Qt::WindowFlags windowFlagsFor(const platform::Window& window);

}  // namespace qtbackend
