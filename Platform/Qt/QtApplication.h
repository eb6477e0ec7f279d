#pragma once

#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

#include "Platform/Application.h"

class QWidget;

namespace qtbackend {

class WindowMirror;

// The application object on Qt: mirrors the model's windows while they are
// on screen and offers an emoji picker of its own as the character palette.
class QtApplication final : public platform::Application {
 public:
  QtApplication();
  ~QtApplication() override;

  void setActivationPolicy(platform::ActivationPolicy policy) override { policy_ = policy; }
  platform::ActivationPolicy activationPolicy() const override { return policy_; }
  void activate(bool ignoringOtherApps) override;
  void setWillTerminateHandler(std::function<void()> handler) override { willTerminate_ = std::move(handler); }
  void terminate() override;
  void orderFrontCharacterPalette() override;
  void setInterfaceLanguage(const std::string& code) override;
  void windowDidShow(platform::Window& window) override;
  void windowDidChange(platform::Window& window) override;
  void windowDidClose(platform::Window& window) override;

  // The widget mirroring a window on screen, after pending changes were applied.
  WindowMirror* mirror(const platform::Window& window);
  // The window the user works in: the active one, else the last key window shown.
  platform::Window* keyWindow() const;
  // The emoji picker while it is open.
  QWidget* characterPalette() const;
  bool isTerminated() const { return terminated_; }
  // The emojis the picker offers.
  static const std::vector<QString>& paletteEmojis();
  // Whether the desktop composites windows, so that a clear window may be
  // see-through: on X11 while a compositing manager runs, elsewhere always.
  bool hasCompositor() const { return compositing_(); }
  // Decides it instead of the desktop (for windows shown from now on).
  void setCompositing(std::function<bool()> compositing) { compositing_ = std::move(compositing); }

 private:
  WindowMirror* find(const platform::Window& window) const;
  void insertIntoFirstResponder(const QString& text);
  void focusChanged(QWidget* now);

  platform::ActivationPolicy policy_ = platform::ActivationPolicy::regular;
  std::function<void()> willTerminate_;
  bool terminated_ = false;
  // In the order they were shown or last made key.
  std::vector<QPointer<WindowMirror>> mirrors_;
  QPointer<QWidget> palette_;
  std::function<bool()> compositing_;
  QMetaObject::Connection focusConnection_;
};

}  // namespace qtbackend
