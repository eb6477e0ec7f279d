#include "Platform/Sim/View/MacView.h"
#include "Platform/Sim/View/ViewText.h"

#include <QContextMenuEvent>
#include <QDateTime>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <filesystem>
#include <cmath>
#include <map>

#include "Platform/Sim/UserActions.h"
#include "Platform/Sim/View/MacPicture.h"

namespace sim::view {

namespace {

QString quoted(const std::string& text) { return QString::fromUtf8("“") + qs(text) + QString::fromUtf8("”"); }

int rounded(double value) { return static_cast<int>(std::lround(value)); }

// The Kivora shortcut keys a person presses: the digits 1 to 9 (their key
// codes) with each modifier combination the app offers.
struct Modifiers {
  const char* symbol;
  long flags;
};
constexpr Modifiers modifierChoices[] = {
    {"⌘⌃", (1L << 20) | (1L << 18)}, {"⌃", 1L << 18}, {"⌥⌘", (1L << 19) | (1L << 20)}, {"⌃⇧", (1L << 18) | (1L << 17)}};
constexpr int digitKeyCodes[] = {18, 19, 20, 21, 23, 22, 26, 28, 25};

constexpr double dockRevealEdge = 6;

}  // namespace

MacView::MacView(std::string root, std::string desktopFolder, QWidget* parent)
    : QWidget(parent), state_(std::move(root)), desktopFolder_(std::move(desktopFolder)) {
  setWindowTitle(QString("Simulated Mac — %1").arg(qs(state_.root())));
  setAttribute(Qt::WA_OpaquePaintEvent);
  reloadSoon_.setSingleShot(true);
  reloadSoon_.setInterval(0);
  connect(&reloadSoon_, &QTimer::timeout, this, &MacView::reload);
  bannerTimer_.setSingleShot(true);
  connect(&bannerTimer_, &QTimer::timeout, this, [this] {
    auto now = std::chrono::steady_clock::now();
    std::erase_if(banners_, [&](const Shown& shown) { return shown.until <= now; });
    relayout();
    armBannerTimer();
  });
  pendingTimer_.setSingleShot(true);
  connect(&pendingTimer_, &QTimer::timeout, this, &MacView::reload);
  clockTimer_.setSingleShot(true);
  connect(&clockTimer_, &QTimer::timeout, this, [this] {
    relayout();
    armClockTimer();
  });
  connect(&watcher_, &QFileSystemWatcher::fileChanged, this, [this] { reloadSoon_.start(); });
  connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { reloadSoon_.start(); });
  // A view opened before the Mac exists sees it arrive.
  std::error_code ignored;
  std::filesystem::create_directories(state_.root(), ignored);
  reload();
  armClockTimer();
}

void MacView::watch() {
  // mac.json is replaced, not rewritten, so its watch ends with each change:
  // the root folder's change says so and the file is watched anew.
  QStringList wanted{qs(state_.root()), qs(state_.statePath()), qs(desktopFolder_)};
  QStringList watched = watcher_.files() + watcher_.directories();
  for (const QString& path : wanted)
    if (!watched.contains(path) && QFileInfo::exists(path)) watcher_.addPath(path);
}

void MacView::reload() {
  watch();
  if (drag_) {
    reloadAfterDrag_ = true;
    return;
  }
  Mac fresh;
  try {
    fresh = state_.read();
  } catch (const std::exception& error) {
    say(error.what());
    return;
  }
  std::vector<DesktopItem> items = fresh.desktopItems(desktopFolder_);
  const bool same =
      !firstRead_ && fresh == mac_ &&
      std::equal(items.begin(), items.end(), items_.begin(), items_.end(), [](const auto& a, const auto& b) {
        return a.name == b.name && a.hidden == b.hidden && a.isFolder == b.isFolder && a.position == b.position;
      });
  if (same) return armPendingTimer();
  // Banners for the notifications delivered since the last look.
  if (firstRead_ || fresh.notifications.size() < notificationsSeen_) notificationsSeen_ = fresh.notifications.size();
  auto until = std::chrono::steady_clock::now() + bannerTime;
  for (std::size_t i = notificationsSeen_; i < fresh.notifications.size(); ++i)
    if (!fresh.notifications[i].silenced)  // Do Not Disturb: in the list, no banner
      banners_.insert(banners_.begin(), Shown{fresh.notifications[i], until});
  notificationsSeen_ = fresh.notifications.size();
  firstRead_ = false;
  mac_ = std::move(fresh);
  items_ = std::move(items);
  setMouseTracking(mac_.dock.autohide);
  relayout();
  armBannerTimer();
  armPendingTimer();
  emit reloaded();
}

void MacView::armPendingTimer() {
  double due = 0;
  auto sooner = [&due](double at) {
    if (at > 0 && (due == 0 || at < due)) due = at;
  };
  for (const RunningApp& app : mac_.running) {
    sooner(app.readyAt);
    sooner(app.quitsAt);
  }
  for (const auto& restart : mac_.launchd.restarting) sooner(restart.at);
  if (due == 0) {
    pendingTimer_.stop();
    return;
  }
  // A little after, so the read finds it happened; at most a minute, as the clock may be the root's.
  const double wait = std::clamp(due - state_.now() + 0.02, 0.0, 60.0);
  pendingTimer_.start(static_cast<int>(wait * 1000));
}

void MacView::relayout() {
  SceneOptions options;
  options.clock = fixedClock_.isEmpty() ? clockText() : fixedClock_;
  for (const Shown& shown : banners_) options.banners.push_back(shown.notification);
  options.revealDock = revealDock_;
  scene_ = sim::view::layout(mac_, items_, options);
  update();
}

void MacView::setClock(const QString& text) {
  fixedClock_ = text;
  relayout();
  armClockTimer();
}

void MacView::armBannerTimer() {
  if (banners_.empty()) {
    bannerTimer_.stop();
    return;
  }
  auto next = std::min_element(banners_.begin(), banners_.end(), [](const Shown& a, const Shown& b) {
                return a.until < b.until;
              })->until;
  auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - std::chrono::steady_clock::now());
  bannerTimer_.start(std::max<std::chrono::milliseconds>(wait, std::chrono::milliseconds(1)));
}

void MacView::armClockTimer() {
  if (!fixedClock_.isEmpty()) {
    clockTimer_.stop();
    return;
  }
  // Wake once a minute, just after the minute turns.
  const QTime now = QTime::currentTime();
  clockTimer_.start((60 - now.second()) * 1000 - now.msec() + 50);
}

void MacView::say(const std::string& message) {
  banners_.insert(banners_.begin(),
                  Shown{Notification{"Simulated Mac", "", message}, std::chrono::steady_clock::now() + bannerTime});
  relayout();
  armBannerTimer();
}

void MacView::change(const std::function<void(Mac&)>& fn) {
  try {
    state_.change(fn);
  } catch (const std::exception& error) {
    say(error.what());
  }
  // The watcher reports the change too; reading now keeps the view in step at once.
  reload();
}

void MacView::post(const nlohmann::json& event) {
  try {
    state_.post(event);
  } catch (const std::exception& error) {
    say(error.what());
  }
}

QTransform MacView::toWidget() const {
  QTransform transform;
  const QRectF bounds = scene_.bounds;
  if (bounds.isEmpty() || width() <= 0 || height() <= 0) return transform;
  const double scale = std::min(width() / bounds.width(), height() / bounds.height());
  transform.translate((width() - bounds.width() * scale) / 2, (height() - bounds.height() * scale) / 2);
  transform.scale(scale, scale);
  transform.translate(-bounds.left(), -bounds.top());
  return transform;
}

QPointF MacView::toMac(QPointF widgetPoint) const { return toWidget().inverted().map(widgetPoint); }

QSize MacView::sizeHint() const {
  QRectF bounds = scene_.bounds.isEmpty() ? QRectF(0, 0, 1440, 900) : scene_.bounds;
  QSize available = screen() ? screen()->availableGeometry().size() * 0.85 : QSize(1280, 720);
  double scale = std::min({1.0, available.width() / bounds.width(), available.height() / bounds.height()});
  return QSize(rounded(bounds.width() * scale), rounded(bounds.height() * scale));
}

void MacView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (scene_.screens.empty()) {
    p.fillRect(rect(), QColor(24, 24, 24));
    p.setPen(QColor(220, 220, 220));
    p.drawText(rect(), Qt::AlignCenter,
               QString("No simulated Mac in %1 yet.\nkivora-sim demo creates one.").arg(qs(state_.root())));
    return;
  }
  painter_.paint(p, scene_, toWidget());
}

void MacView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPointF at = toMac(event->position());
  Hit hit = hitTest(scene_, at);
  Drag drag{hit, at, {}, false};
  switch (hit.kind) {
    case Hit::Kind::icon: drag.original = scene_.icons[hit.index].image; break;
    case Hit::Kind::window:
    case Hit::Kind::titleBar:
    case Hit::Kind::resize: {
      // The window comes to the front at once, as the click does on a Mac.
      SceneWindow window = scene_.windows[hit.index];
      scene_.windows.erase(scene_.windows.begin() + static_cast<std::ptrdiff_t>(hit.index));
      scene_.windows.push_back(window);
      drag.hit.index = scene_.windows.size() - 1;
      drag.original = window.frame;
      update();
      break;
    }
    default: break;
  }
  drag_ = drag;
}

void MacView::mouseMoveEvent(QMouseEvent* event) {
  const QPointF at = toMac(event->position());
  if (!drag_) {
    if (!mac_.dock.autohide || scene_.screens.empty()) return;
    const QRectF main = scene_.screens.front().rect;
    const std::string& side = mac_.dock.orientation;
    bool reveal = side == "left"    ? at.x() - main.left() < dockRevealEdge
                  : side == "right" ? main.right() - at.x() < dockRevealEdge
                                    : main.bottom() - at.y() < dockRevealEdge;
    if (revealDock_ && scene_.dock.contains(at)) reveal = true;
    if (reveal != revealDock_) {
      revealDock_ = reveal;
      relayout();
    }
    return;
  }
  const QPointF delta = at - drag_->start;
  if (!drag_->moved && std::hypot(delta.x(), delta.y()) * toWidget().m11() < 3) return;
  drag_->moved = true;
  switch (drag_->hit.kind) {
    case Hit::Kind::icon: {
      SceneIcon& icon = scene_.icons[drag_->hit.index];
      const QPointF shift = drag_->original.topLeft() + delta - icon.image.topLeft();
      icon.image.translate(shift);
      icon.label.translate(shift);
      break;
    }
    case Hit::Kind::titleBar: scene_.windows[drag_->hit.index].frame = drag_->original.translated(delta); break;
    case Hit::Kind::resize: {
      QRectF frame = drag_->original;
      frame.setWidth(std::max(160.0, frame.width() + delta.x()));
      frame.setHeight(std::max(80.0, frame.height() + delta.y()));
      scene_.windows[drag_->hit.index].frame = frame;
      break;
    }
    default: return;
  }
  update();
}

void MacView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !drag_) return;
  const Drag drag = *drag_;
  drag_.reset();
  const Hit& hit = drag.hit;
  switch (hit.kind) {
    case Hit::Kind::icon:
      if (drag.moved) {
        const SceneIcon& icon = scene_.icons[hit.index];
        const QPointF centre = icon.image.center();
        change([&](Mac& mac) { user::placeIcon(mac, icon.item.name, rounded(centre.x()), rounded(centre.y())); });
      }
      break;
    case Hit::Kind::window:
    case Hit::Kind::titleBar:
    case Hit::Kind::resize: {
      const SceneWindow& window = scene_.windows[hit.index];
      const QRectF frame = window.frame;
      const bool moved = drag.moved && hit.kind != Hit::Kind::window;
      change([&](Mac& mac) {
        user::raiseWindow(mac, window.pid, window.index);
        if (moved)
          user::setWindowFrame(mac, window.pid, 0, rounded(frame.x()), rounded(frame.y()), rounded(frame.width()),
                               rounded(frame.height()));
      });
      break;
    }
    case Hit::Kind::dockTile:
      if (!drag.moved) {
        const DockTile tile = scene_.tiles[hit.index];
        change([&](Mac& mac) { user::openApp(mac, tile.bundleID.empty() ? tile.name : tile.bundleID); });
      }
      break;
    case Hit::Kind::promptRefuse:
    case Hit::Kind::promptAccept:
      if (scene_.prompt) {
        const std::string id = scene_.prompt->prompt.id;
        const bool allow = hit.kind == Hit::Kind::promptAccept;
        change([&](Mac& mac) { user::answerPrompt(mac, id, allow); });
      }
      break;
    default: break;
  }
  if (reloadAfterDrag_) {
    reloadAfterDrag_ = false;
    reload();
  }
}

std::vector<std::string> MacView::hiddenItemNames() const { return mac_.hiddenDesktopNames(desktopFolder_); }

std::vector<MacView::Action> MacView::actionsAt(QPointF widgetPoint) {
  std::vector<Action> actions;
  auto add = [&](QString path, std::function<void(Mac&)> fn) {
    actions.push_back(Action{std::move(path), [this, fn = std::move(fn)] { change(fn); }});
  };
  // The last part holds a name of the Mac's, taken as it is.
  auto addNamed = [&](QStringList parts, std::function<void(Mac&)> fn) {
    QString path = parts.join('/');
    actions.push_back(Action{std::move(path), [this, fn = std::move(fn)] { change(fn); }, std::move(parts)});
  };
  const Hit hit = hitTest(scene_, toMac(widgetPoint));
  auto appActions = [&](std::int32_t pid, const std::string& name, bool hidden) {
    if (hidden)
      addNamed({"Show " + qs(name)}, [pid](Mac& mac) {
        if (RunningApp* app = mac.runningByPid(pid)) app->hidden = false;
      });
    else addNamed({"Hide " + qs(name)}, [pid](Mac& mac) { user::hideApp(mac, pid); });
    addNamed({"Quit " + qs(name)}, [pid](Mac& mac) { user::quitApp(mac, pid, false); });
    addNamed({"Force Quit " + qs(name)}, [pid](Mac& mac) { user::quitApp(mac, pid, true); });
  };

  if (hit.kind == Hit::Kind::icon) {
    const DesktopItem item = scene_.icons[hit.index].item;
    addNamed({(item.hidden ? "Show " : "Hide ") + quoted(item.name)},
             [item](Mac& mac) { mac.setHidden(item.path, !item.hidden); });
  } else if (hit.kind == Hit::Kind::window || hit.kind == Hit::Kind::titleBar || hit.kind == Hit::Kind::resize) {
    const SceneWindow window = scene_.windows[hit.index];
    const std::string title = window.window.title.empty() ? window.appName : window.window.title;
    addNamed({"Bring " + quoted(title) + " to Front"},
             [window](Mac& mac) { user::raiseWindow(mac, window.pid, window.index); });
    addNamed({"Close " + quoted(title)}, [window](Mac& mac) { user::closeWindow(mac, window.pid, window.index); });
    appActions(window.pid, window.appName, false);
  } else if (hit.kind == Hit::Kind::dockTile) {
    const DockTile tile = scene_.tiles[hit.index];
    const std::string app = tile.bundleID.empty() ? tile.name : tile.bundleID;
    addNamed({(tile.pid ? "Bring Forward " : "Open ") + qs(tile.name)}, [app](Mac& mac) { user::openApp(mac, app); });
    if (tile.pid) appActions(tile.pid, tile.name, tile.hidden);
  }

  for (const auto& name : hiddenItemNames())
    addNamed({"Show Hidden Item", qs(name)},
             [path = desktopFolder_ + "/" + name](Mac& mac) { mac.setHidden(path, false); });
  const bool hasPort = std::any_of(mac_.network.services.begin(), mac_.network.services.end(),
                                   [](const NetworkService& s) { return s.type == "Ethernet"; });
  if (hasPort) {
    const bool plugged = mac_.cableConnected();
    add(plugged ? "Pull the Network Cable" : "Plug In the Network Cable",
        [plugged](Mac& mac) { user::setCable(mac, !plugged); });
  }
  if (!mac_.wifi.interfaces.empty()) {
    const bool on = mac_.wifi.interfaces.front().power;
    add(on ? "Wi-Fi/Turn Wi-Fi Off" : "Wi-Fi/Turn Wi-Fi On", [on](Mac& mac) { user::firstWiFi(mac).power = !on; });
    for (const auto& ssid : mac_.wifi.knownNetworks)
      addNamed({"Wi-Fi", "Join", qs(ssid)}, [ssid](Mac& mac) { mac.joinNetwork(user::firstWiFi(mac).name, ssid); });
    if (!mac_.wifi.interfaces.front().ssid.empty())
      addNamed({"Wi-Fi", "Leave " + qs(mac_.wifi.interfaces.front().ssid)},
               [](Mac& mac) { user::firstWiFi(mac).ssid.clear(); });
  }
  add(mac_.system.dark ? "Appearance/Light" : "Appearance/Dark",
      [dark = !mac_.system.dark](Mac& mac) { mac.system.dark = dark; });
  actions.push_back(Action{"Send Wake", [this] { post({{"event", "wake"}}); }});
  for (const auto& modifiers : modifierChoices)
    for (int digit = 1; digit <= 9; ++digit) {
      QString combination = QString::fromUtf8(modifiers.symbol) + QString::number(digit);
      nlohmann::json event{{"event", "key"}, {"modifierFlags", modifiers.flags}, {"keyCode", digitKeyCodes[digit - 1]}};
      actions.push_back(Action{"Press Keys/" + QString::fromUtf8(modifiers.symbol) + "/" + combination,
                               [this, event] { post(event); }});
    }
  return actions;
}

void MacView::contextMenuEvent(QContextMenuEvent* event) {
  std::vector<Action> actions = actionsAt(event->pos());
  QMenu menu(this);
  std::map<QString, QMenu*> submenus;
  for (const Action& action : actions) {
    QStringList parts = action.parts.isEmpty() ? action.path.split('/') : action.parts;
    QMenu* parent = &menu;
    QString prefix;
    for (int i = 0; i + 1 < parts.size(); ++i) {
      prefix += parts[i] + "/";
      QMenu*& sub = submenus[prefix];
      if (!sub) sub = parent->addMenu(parts[i]);
      parent = sub;
    }
    parent->addAction(parts.back(), this, action.run);
  }
  menu.exec(event->globalPos());
}

}  // namespace sim::view
