#include "Platform/Qt/QtApplication.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QScreen>
#include <QToolButton>
#include <algorithm>
#include <cstdlib>

#if defined(KIVORA_HAS_XCB)
#include <QGuiApplication>
#include <xcb/xcb.h>
#endif

#include "Platform/Qt/QtMenu.h"
#include "Platform/Qt/QtWindow.h"

namespace qtbackend {

namespace {

QWidget* makePalette(const std::function<void(const QString&)>& pick) {
  auto* frame = new QFrame(nullptr, Qt::Popup);
  frame->setFrameShape(QFrame::StyledPanel);
  auto* grid = new QGridLayout(frame);
  grid->setContentsMargins(6, 6, 6, 6);
  grid->setSpacing(2);
  const auto& emojis = QtApplication::paletteEmojis();
  constexpr int columns = 8;
  QFont font = QApplication::font();
  font.setPixelSize(20);
  for (std::size_t i = 0; i < emojis.size(); ++i) {
    auto* button = new QToolButton(frame);
    button->setText(emojis[i]);
    button->setFont(font);
    button->setAutoRaise(true);
    button->setFixedSize(34, 34);
    QString emoji = emojis[i];
    QObject::connect(button, &QToolButton::clicked, frame, [frame, emoji, pick] {
      frame->hide();
      pick(emoji);
    });
    grid->addWidget(button, static_cast<int>(i) / columns, static_cast<int>(i) % columns);
  }
  return frame;
}

}  // namespace

const std::vector<QString>& QtApplication::paletteEmojis() {
  static const std::vector<QString> emojis = [] {
    std::vector<QString> list;
    for (const char* emoji :
         {"😀", "😃",       "😊", "🙂", "😎", "🤓", "🥳",   "😴",       "🤔", "😇", "❤️", "⭐",
          "🔥", "✨",       "🎉", "🚀",    "💼", "🏠",    "🏢",      "🏖️", "🎮",    "🎵", "🎨",      "📚",
          "💻", "🖥️", "📱", "☕",    "🍕", "🌙",    "☀️", "🌈",       "🌲",    "🐱", "🐶",      "⚽",
          "🏃", "✈️",  "🚗", "🗂", "📁", "📝",    "📊",      "🔧",       "🔒",    "⏰", "🧘",   "🎬"})
      list.push_back(QString::fromUtf8(emoji));
    return list;
  }();
  return emojis;
}

namespace {

// On X11 a compositing manager owns the _NET_WM_CM_S<screen> selection.
bool desktopComposites() {
#if defined(KIVORA_HAS_XCB)
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return true;
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
  if (!connection) return true;
  QByteArray name = "_NET_WM_CM_S" + QByteArray::number(0);
  xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.data()), nullptr);
  if (!atom) return false;
  xcb_get_selection_owner_reply_t* owner =
      xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
  bool owned = owner && owner->owner != XCB_NONE;
  std::free(owner);
  std::free(atom);
  return owned;
#else
  return true;
#endif
}

}  // namespace

QtApplication::QtApplication() : compositing_(desktopComposites) {
  focusConnection_ =
      QObject::connect(qApp, &QApplication::focusChanged, [this](QWidget*, QWidget* now) { focusChanged(now); });
}

QtApplication::~QtApplication() {
  QObject::disconnect(focusConnection_);
  for (auto& mirror : mirrors_) delete mirror.data();
  delete palette_.data();
}

void QtApplication::activate(bool) {
  WindowMirror* last = nullptr;
  for (auto& mirror : mirrors_) {
    auto window = mirror ? mirror->model() : nullptr;
    if (!window || !window->isVisible() || window->style().nonactivatingPanel) continue;
    mirror->raise();
    last = mirror;
  }
  if (last) last->activateWindow();
}

void QtApplication::terminate() {
  if (terminated_) return;
  terminated_ = true;
  if (willTerminate_) willTerminate_();
  // Ends every event loop running, modal ones included.
  QCoreApplication::exit(0);
}

void QtApplication::orderFrontCharacterPalette() {
  if (!palette_) palette_ = makePalette([this](const QString& emoji) { insertIntoFirstResponder(emoji); });
  QWidget* palette = palette_;
  if (!palette) return;
  palette->adjustSize();
  QPoint at;
  platform::Window* window = keyWindow();
  WindowMirror* shown = window ? mirror(*window) : nullptr;
  if (QWidget* field = shown ? shown->views().widgetFor(window->firstResponder()) : nullptr) {
    at = field->mapToGlobal(QPoint(0, field->height()));
  } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
    at = screen->availableGeometry().center() - QPoint(palette->width() / 2, palette->height() / 2);
  }
  palette->move(at);
  palette->show();
}

void QtApplication::setInterfaceLanguage(const std::string& code) { setShortcutLanguage(code); }

void QtApplication::insertIntoFirstResponder(const QString& text) {
  platform::Window* window = keyWindow();
  if (!window) return;
  auto* field = dynamic_cast<platform::TextField*>(window->firstResponder());
  WindowMirror* shown = mirror(*window);
  if (field && shown) shown->views().insertText(*field, text);
}

QWidget* QtApplication::characterPalette() const {
  QWidget* palette = palette_;
  return palette && palette->isVisible() ? palette : nullptr;
}

WindowMirror* QtApplication::find(const platform::Window& window) const {
  for (const auto& mirror : mirrors_)
    if (mirror && mirror->mirrors(window)) return mirror;
  return nullptr;
}

void QtApplication::windowDidShow(platform::Window& window) {
  // Mirrors of windows released without closing go first.
  mirrors_.erase(std::remove_if(mirrors_.begin(), mirrors_.end(),
                                [](QPointer<WindowMirror>& mirror) {
                                  if (!mirror) return true;
                                  if (mirror->model()) return false;
                                  mirror->hide();
                                  mirror->deleteLater();
                                  return true;
                                }),
                 mirrors_.end());
  WindowMirror* shown = find(window);
  if (shown) mirrors_.erase(std::find(mirrors_.begin(), mirrors_.end(), shown));
  else shown = new WindowMirror(window, hasCompositor());
  mirrors_.push_back(shown);
  shown->syncNow();
}

void QtApplication::windowDidChange(platform::Window& window) {
  WindowMirror* shown = find(window);
  if (!shown) {
    if (window.isVisible()) windowDidShow(window);
    return;
  }
  if (window.isKey() && !shown->wasKey()) {
    mirrors_.erase(std::find(mirrors_.begin(), mirrors_.end(), shown));
    mirrors_.push_back(shown);
  }
  shown->scheduleSync();
}

void QtApplication::windowDidClose(platform::Window& window) {
  WindowMirror* shown = find(window);
  if (!shown) return;
  mirrors_.erase(std::find(mirrors_.begin(), mirrors_.end(), shown));
  shown->hide();
  // Deferred: the close may come from one of its own widgets' handlers.
  shown->deleteLater();
}

WindowMirror* QtApplication::mirror(const platform::Window& window) {
  WindowMirror* shown = find(window);
  if (shown) shown->syncNow();
  return shown;
}

platform::Window* QtApplication::keyWindow() const {
  QWidget* active = QApplication::activeWindow();
  for (const auto& mirror : mirrors_) {
    if (!mirror || mirror != active) continue;
    auto window = mirror->model();
    if (window && window->isVisible()) return window.get();
  }
  for (auto it = mirrors_.rbegin(); it != mirrors_.rend(); ++it) {
    auto window = *it ? (*it)->model() : nullptr;
    if (window && window->isVisible() && window->isKey()) return window.get();
  }
  return nullptr;
}

void QtApplication::focusChanged(QWidget* now) {
  if (!now) return;
  for (const auto& mirror : mirrors_) {
    if (!mirror || mirror != now->window()) continue;
    auto window = mirror->model();
    platform::View* view = mirror->views().viewAt(now);
    bool editable = dynamic_cast<platform::TextField*>(view) || dynamic_cast<platform::TextView*>(view);
    if (window && editable && window->firstResponder() != view) {
      mirror->noteFirstResponder(view);
      window->makeFirstResponder(view);
    }
    return;
  }
}

}  // namespace qtbackend
