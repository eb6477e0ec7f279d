#include "Platform/Qt/QtWindow.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainterPath>

#include "Platform/Qt/QtConvert.h"

namespace qtbackend {

Qt::WindowFlags windowFlagsFor(const platform::Window& window) {
  const platform::Window::Style& style = window.style();
  Qt::WindowFlags flags;
  if (style.nonactivatingPanel) {
    flags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus;
  } else if (!style.titled) {
    flags = Qt::Window | Qt::FramelessWindowHint;
  } else {
    flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (style.closable) flags |= Qt::WindowCloseButtonHint;
    if (style.miniaturizable) flags |= Qt::WindowMinimizeButtonHint;
    if (style.resizable) flags |= Qt::WindowMaximizeButtonHint;
  }
  if (window.level >= platform::Window::floatingLevel || window.isFloatingPanel) flags |= Qt::WindowStaysOnTopHint;
  return flags;
}

WindowMirror::WindowMirror(platform::Window& window, bool compositing)
    : QWidget(nullptr, windowFlagsFor(window)),
      weak_(window.weak_from_this()),
      views_(*this, [this] { scheduleSync(); }),
      requestedFlags_(windowFlagsFor(window)) {
  // An empty weak pointer without an owner behind it: a window on the stack.
  if (!weak_.owner_before(std::weak_ptr<platform::Window>{}) && !std::weak_ptr<platform::Window>{}.owner_before(weak_))
    unowned_ = &window;
  if (window.style().nonactivatingPanel) setAttribute(Qt::WA_ShowWithoutActivating);
  if (!window.opaque || window.backgroundColor == platform::SystemColor::clear) {
    if (compositing) {
      setAttribute(Qt::WA_TranslucentBackground);
      setAttribute(Qt::WA_NoSystemBackground);
    } else {
      // Translucency without a compositor shows black.
      opaqueStandIn_ = true;
      setAutoFillBackground(true);
    }
  }
}

void WindowMirror::applyShape(platform::Window& window) {
  if (!opaqueStandIn_) return;
  double radius = window.contentView()->layer().cornerRadius;
  QRegion shape;
  if (radius > 0) {
    QPainterPath path;
    path.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size())), radius, radius);
    shape = QRegion(path.toFillPolygon().toPolygon());
  }
  if (shape == shape_) return;
  shape_ = shape;
  if (shape.isEmpty()) clearMask();
  else setMask(shape);
}

std::shared_ptr<platform::Window> WindowMirror::model() const {
  if (unowned_) return std::shared_ptr<platform::Window>(std::shared_ptr<platform::Window>{}, unowned_);
  return weak_.lock();
}

bool WindowMirror::mirrors(const platform::Window& window) const { return model().get() == &window; }

void WindowMirror::scheduleSync() {
  if (syncPending_) return;
  syncPending_ = true;
  QMetaObject::invokeMethod(
      this, [this] { syncNow(); }, Qt::QueuedConnection);
}

void WindowMirror::syncNow() {
  syncPending_ = false;
  auto window = model();
  if (!window || !window->isVisible()) return;
  applying_ = true;
  applyWindow(*window);
  views_.sync(*window->contentView());
  applyShape(*window);
  if (!isVisible()) show();
  applying_ = false;
  bool nonactivating = window->style().nonactivatingPanel;
  if (window->isKey() && !wasKey_ && !nonactivating) {
    raise();
    activateWindow();
  }
  wasKey_ = window->isKey();
  if (window->firstResponder() != focused_) {
    focused_ = window->firstResponder();
    if (QWidget* widget = views_.widgetFor(focused_)) widget->setFocus(Qt::OtherFocusReason);
  }
}

void WindowMirror::applyWindow(platform::Window& window) {
  // Against what we asked for last: Qt adds hints of its own to windowFlags(),
  // and setting them anew hides the window, closing a popup such as the palette.
  Qt::WindowFlags flags = windowFlagsFor(window);
  if (flags != requestedFlags_) {
    requestedFlags_ = flags;
    setWindowFlags(flags);  // hides it; syncNow shows it again
  }
  QString title = qt(window.title());
  if (windowTitle() != title) setWindowTitle(title);
  QRect rect = toQtScreenRect(window.frame());
  applied_ = rect;
  if (window.style().resizable) {
    setMinimumSize(static_cast<int>(window.minSize.width), static_cast<int>(window.minSize.height));
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  } else {
    setFixedSize(rect.size());
  }
  if (geometry() != rect) setGeometry(rect);
}

// Geometry we did not give the widget came from the user or the window system.
void WindowMirror::reportUserGeometry() {
  QRect now = geometry();
  if (applying_ || now == applied_ || !isVisible()) return;
  auto window = model();
  if (!window || !window->isVisible()) return;
  QRect before = applied_;
  applied_ = now;
  platform::Rect frame = fromQtScreenRect(now);
  if (now.size() != before.size()) window->userResized(frame.size());
  if (frame.origin() != window->frame().origin()) window->userMoved(frame.origin());
}

void WindowMirror::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  reportUserGeometry();
}

void WindowMirror::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  reportUserGeometry();
}

void WindowMirror::closeEvent(QCloseEvent* event) {
  // The model decides; its close hides this mirror.
  event->ignore();
  auto window = model();
  if (window && window->style().closable) window->close();
}

platform::Button* WindowMirror::buttonFor(platform::Window& window, const std::string& key) {
  platform::Button* found = nullptr;
  window.contentView()->forEach([&](platform::View& view) {
    auto* button = dynamic_cast<platform::Button*>(&view);
    if (!found && button && button->kind() == platform::Button::Kind::push && button->keyEquivalent() == key &&
        button->isEnabled() && !button->isHidden())
      found = button;
  });
  return found;
}

void WindowMirror::keyPressEvent(QKeyEvent* event) {
  // Keys no control took: Return and Escape answer the buttons bound to them.
  std::string key;
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) key = "\r";
  else if (event->key() == Qt::Key_Escape) key = "\x1b";
  auto window = model();
  if (!key.empty() && window && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    if (platform::Button* button = buttonFor(*window, key)) {
      auto keepAlive = button->shared_from_this();
      button->performClick();
      return;
    }
    // Without a cancel button, Escape closes as the close button does: nothing is applied.
    if (key == "\x1b" && window->style().titled && window->style().closable) {
      window->close();
      return;
    }
  }
  QWidget::keyPressEvent(event);
}

}  // namespace qtbackend
