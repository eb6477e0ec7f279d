#include "Platform/Qt/QtStatusBar.h"

#include <QApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QVBoxLayout>
#include <cstdio>
#include <cstdlib>

#include "Platform/Qt/QtConvert.h"
#include "Platform/Qt/QtMenu.h"

namespace qtbackend {

namespace {

constexpr int barHeight = 24;
constexpr int iconSize = 18;
constexpr int trayCheckMilliseconds = 2000;
constexpr int spinnerMilliseconds = 100;
constexpr int messageMilliseconds = 6000;
constexpr int messageWidth = 320;

QPixmap imagePixmap(const platform::Image& image) {
  QPixmap pixmap(qt(image.path));
  if (pixmap.isNull()) return pixmap;
  return pixmap.scaledToHeight(iconSize, Qt::SmoothTransformation);
}

// A tray icon needs a picture; a title-only item gets its text drawn.
QPixmap titlePixmap(const std::string& title) {
  QPixmap pixmap(22, 22);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  QFont font = QApplication::font();
  font.setPixelSize(16);
  painter.setFont(font);
  painter.setPen(QApplication::palette().color(QPalette::WindowText));
  painter.drawText(pixmap.rect(), Qt::AlignCenter, qt(title));
  return pixmap;
}

// The item's picture; while busy, dimmed under an accent arc turned by `frame`.
QPixmap itemPixmap(const platform::StatusItem& item, int frame) {
  QPixmap picture = item.image() ? imagePixmap(*item.image()) : QPixmap();
  if (picture.isNull()) picture = titlePixmap(item.title());
  if (!item.isBusy()) return picture;
  QPixmap busy(picture.size());
  busy.fill(Qt::transparent);
  QPainter painter(&busy);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setOpacity(0.45);
  painter.drawPixmap(0, 0, picture);
  painter.setOpacity(1);
  QPen pen(systemColor(platform::SystemColor::accent), 2.5);
  pen.setCapStyle(Qt::RoundCap);
  painter.setPen(pen);
  QRectF ring = QRectF(busy.rect()).adjusted(2, 2, -2, -2);
  // Qt counts sixteenths of a degree, counter-clockwise; the arc turns clockwise.
  painter.drawArc(ring, -frame * 30 * 16, 270 * 16);
  return busy;
}

QString toolTipOf(const platform::StatusItem& item) {
  return item.toolTip().empty() ? QStringLiteral("Kivora") : qt(item.toolTip());
}

// The top right of the primary screen, where the menu bar's items are.
QRect menuBarArea() {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

// Stands in for the menu bar where there is no tray.
class BarWindow final : public QWidget {
 public:
  explicit BarWindow(QMenu& menu)
      : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
        menu_(menu),
        label_(new QLabel(this)) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    // The bar never becomes the active window, where Qt shows tool tips only.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setWindowTitle(QStringLiteral("Kivora"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 0, 8, 0);
    layout->addWidget(label_);
    label_->setTextFormat(Qt::PlainText);
    label_->setAlignment(Qt::AlignCenter);
    QFont font = QApplication::font();
    font.setPixelSize(15);
    label_->setFont(font);
  }

  void present(const platform::StatusItem& item, int frame) {
    if (item.image() || item.isBusy()) {
      label_->setPixmap(itemPixmap(item, frame));
    } else {
      label_->setPixmap(QPixmap());
      label_->setText(qt(item.title()));
    }
    setToolTip(toolTipOf(item));
    setAccessibleName(QStringLiteral("Kivora"));
    setAccessibleDescription(item.toolTip().empty() ? QString() : qt(item.toolTip()));
    adjustSize();
    resize(std::max(width(), barHeight), barHeight);
    QRect area = menuBarArea();
    move(area.right() - width() - 8, area.top());
    QWidget::show();
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton) return;
    // Where the click landed on the screen, not where Qt believes the window is: a window
    // manager may still be moving a window that was only just placed.
    const QPoint topLeft = event->globalPosition().toPoint() - event->position().toPoint();
    menu_.popup(topLeft + QPoint(0, height()));
  }

 private:
  QMenu& menu_;
  QLabel* label_;
};

// A message at the status item: title in bold, the text below, for a few seconds.
class MessageWindow final : public QFrame {
 public:
  MessageWindow()
      : QFrame(nullptr,
               Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
        title_(new QLabel(this)),
        body_(new QLabel(this)) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(2);
    for (QLabel* label : {title_, body_}) {
      label->setTextFormat(Qt::PlainText);
      label->setWordWrap(true);
      label->setMaximumWidth(messageWidth);
      layout->addWidget(label);
    }
    QFont bold = title_->font();
    bold.setBold(true);
    title_->setFont(bold);
  }

  void present(const QString& title, const QString& body, const QRect& under) {
    title_->setText(title);
    body_->setText(body);
    body_->setVisible(!body.isEmpty());
    // Wrapping labels choose narrow lines; a short text keeps its line.
    for (QLabel* label : {title_, body_}) {
      int widest = 0;
      for (const QString& line : label->text().split(QLatin1Char('\n')))
        widest = std::max(widest, label->fontMetrics().horizontalAdvance(line));
      label->setMinimumWidth(std::min(widest + 2, messageWidth));
    }
    setAccessibleName(title);
    setAccessibleDescription(body);
    adjustSize();
    QRect area = menuBarArea();
    int x = std::clamp(under.right() - width(), area.left(), std::max(area.left(), area.right() - width()));
    move(x, under.bottom() + 4);
    show();
    raise();
  }

  QString text() const { return title_->text() + QLatin1Char('\n') + body_->text(); }

 private:
  QLabel* title_;
  QLabel* body_;
};

// With KIVORA_READY_LINE set, one line on standard error once a status menu
// is first rendered: the app's launch is done by then (the render waits for
// the event loop), which tests and the startup benchmark wait for.
void announceReady() {
  static bool announced = false;
  if (announced || !std::getenv("KIVORA_READY_LINE")) return;
  announced = true;
  std::fputs("kivora: menu ready\n", stderr);
  std::fflush(stderr);
}

}  // namespace

class QtStatusBar::ItemMirror {
 public:
  explicit ItemMirror(std::shared_ptr<platform::StatusItem> item) : item_(std::move(item)) {
    spinner_.setInterval(spinnerMilliseconds);
    QObject::connect(&spinner_, &QTimer::timeout, &menu_, [this] {
      ++frame_;
      presentIcon();
    });
  }

  const platform::StatusItem& item() const { return *item_; }

  // In the tray or in the bar; the other one goes.
  void place(bool inTray) {
    if (inTray) {
      if (!tray_) {
        tray_ = std::make_unique<QSystemTrayIcon>();
        tray_->setContextMenu(&menu_);
        QObject::connect(tray_.get(), &QSystemTrayIcon::activated, &menu_,
                         [this](QSystemTrayIcon::ActivationReason why) {
                           if (why == QSystemTrayIcon::Trigger) menu_.popup(QCursor::pos());
                         });
      }
      if (bar_) bar_->hide();
    } else {
      if (tray_) tray_->hide();
      if (!bar_) bar_ = std::make_unique<BarWindow>(menu_);
    }
    inTray_ = inTray;
    placed_ = true;
    scheduleRender();
  }
  bool isPlaced() const { return placed_; }
  bool inTray() const { return inTray_; }

  void scheduleRender() {
    if (pending_) return;
    pending_ = true;
    QMetaObject::invokeMethod(
        &menu_, [this] { renderNow(); }, Qt::QueuedConnection);
  }

  void flush() {
    if (pending_) renderNow();
  }

  QMenu& menu() { return menu_; }
  QWidget* bar() { return inTray_ || !bar_ ? nullptr : bar_.get(); }
  QSystemTrayIcon* tray() { return inTray_ ? tray_.get() : nullptr; }
  // Where a message shows: under the bar, or under the tray icon's place.
  QRect anchor() const {
    if (!inTray_ && bar_ && bar_->isVisible()) return bar_->frameGeometry();
    if (inTray_ && tray_ && tray_->geometry().isValid()) return tray_->geometry();
    QRect area = menuBarArea();
    return {area.right() - barHeight - 8, area.top(), barHeight, barHeight};
  }

 private:
  void renderNow() {
    pending_ = false;
    // Held, so the items' submenus stay alive as long as they are shown.
    menuTree_ = item_->menu();
    renderMenu(menu_, menuTree_ ? *menuTree_ : platform::Menu{});
    if (menuTree_ && !menuTree_->items.empty()) announceReady();
    if (item_->isBusy() && !spinner_.isActive()) spinner_.start();
    if (!item_->isBusy()) {
      spinner_.stop();
      frame_ = 0;
    }
    presentIcon();
  }

  void presentIcon() {
    if (inTray_ && tray_) {
      tray_->setIcon(QIcon(itemPixmap(*item_, frame_)));
      tray_->setToolTip(toolTipOf(*item_));
      tray_->show();
    } else if (bar_) {
      bar_->present(*item_, frame_);
    }
  }

  std::shared_ptr<platform::StatusItem> item_;
  std::shared_ptr<platform::Menu> menuTree_;
  MenuView menu_;
  std::unique_ptr<QSystemTrayIcon> tray_;
  std::unique_ptr<BarWindow> bar_;
  QTimer spinner_;
  int frame_ = 0;
  bool inTray_ = false;
  bool placed_ = false;
  bool pending_ = false;
};

QtStatusBar::QtStatusBar()
    : trayAvailable_([] { return QSystemTrayIcon::isSystemTrayAvailable(); }),
      trayShowsMessages_([] { return QSystemTrayIcon::supportsMessages(); }) {
  trayWatch_.setInterval(trayCheckMilliseconds);
  QObject::connect(&trayWatch_, &QTimer::timeout, [this] { followTray(); });
  messageTimer_.setSingleShot(true);
  QObject::connect(&messageTimer_, &QTimer::timeout, [this] {
    if (message_) message_->hide();
  });
}

QtStatusBar::~QtStatusBar() = default;

std::shared_ptr<platform::StatusItem> QtStatusBar::statusItem(double) {
  auto item = std::make_shared<platform::StatusItem>(*this);
  items_.push_back(std::make_unique<ItemMirror>(item));
  items_.back()->place(trayAvailable_());
  if (!trayWatch_.isActive()) trayWatch_.start();
  return item;
}

void QtStatusBar::followTray() {
  bool available = trayAvailable_();
  for (const auto& mirror : items_)
    if (!mirror->isPlaced() || mirror->inTray() != available) mirror->place(available);
}

void QtStatusBar::setTrayAvailability(std::function<bool()> available) {
  trayAvailable_ = std::move(available);
  followTray();
}

void QtStatusBar::setTrayShowsMessages(std::function<bool()> shows) { trayShowsMessages_ = std::move(shows); }

QtStatusBar::ItemMirror* QtStatusBar::find(const platform::StatusItem& item) const {
  for (const auto& mirror : items_)
    if (&mirror->item() == &item) return mirror.get();
  return nullptr;
}

void QtStatusBar::itemDidChange(platform::StatusItem& item) {
  if (ItemMirror* mirror = find(item)) mirror->scheduleRender();
}

void QtStatusBar::showMessage(const std::string& title, const std::string& body) {
  if (items_.empty()) return;
  ItemMirror& first = *items_.front();
  first.flush();
  if (QSystemTrayIcon* tray = first.tray(); tray && trayShowsMessages_()) {
    tray->showMessage(qt(title), qt(body), QSystemTrayIcon::Information, messageMilliseconds);
    return;
  }
  if (!message_) message_ = std::make_unique<MessageWindow>();
  static_cast<MessageWindow&>(*message_).present(qt(title), qt(body), first.anchor());
  messageTimer_.start(messageMilliseconds);
}

QWidget* QtStatusBar::messageWindow() const { return message_ && message_->isVisible() ? message_.get() : nullptr; }

QMenu* QtStatusBar::menu(const platform::StatusItem& item) {
  ItemMirror* mirror = find(item);
  if (!mirror) return nullptr;
  mirror->flush();
  return &mirror->menu();
}

QWidget* QtStatusBar::barWindow(const platform::StatusItem& item) {
  ItemMirror* mirror = find(item);
  if (!mirror) return nullptr;
  mirror->flush();
  return mirror->bar();
}

QSystemTrayIcon* QtStatusBar::trayIcon(const platform::StatusItem& item) {
  ItemMirror* mirror = find(item);
  if (!mirror) return nullptr;
  mirror->flush();
  return mirror->tray();
}

}  // namespace qtbackend
