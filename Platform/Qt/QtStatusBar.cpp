#include "Platform/Qt/QtStatusBar.h"

#include <QApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSystemTrayIcon>
#include <cstdio>
#include <cstdlib>

#include "Platform/Qt/QtConvert.h"
#include "Platform/Qt/QtMenu.h"

namespace qtbackend {

namespace {

constexpr int barHeight = 24;
constexpr int iconSize = 18;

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

// Stands in for the menu bar where there is no tray.
class BarWindow final : public QWidget {
 public:
  explicit BarWindow(QMenu& menu)
      : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
        menu_(menu),
        label_(new QLabel(this)) {
    setAttribute(Qt::WA_ShowWithoutActivating);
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

  void present(const platform::StatusItem& item) {
    QPixmap picture = item.image() ? imagePixmap(*item.image()) : QPixmap();
    if (!picture.isNull()) {
      label_->setPixmap(picture);
    } else {
      label_->setPixmap(QPixmap());
      label_->setText(qt(item.title()));
    }
    adjustSize();
    resize(std::max(width(), barHeight), barHeight);
    // At the right of the primary screen's top edge, where the menu bar's items are.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
      QRect area = screen->availableGeometry();
      move(area.right() - width() - 8, area.top());
    }
    QWidget::show();
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton) return;
    menu_.popup(mapToGlobal(QPoint(0, height())));
  }

 private:
  QMenu& menu_;
  QLabel* label_;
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
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
      tray_ = std::make_unique<QSystemTrayIcon>();
      tray_->setContextMenu(&menu_);
      QObject::connect(tray_.get(), &QSystemTrayIcon::activated, &menu_, [this](QSystemTrayIcon::ActivationReason why) {
        if (why == QSystemTrayIcon::Trigger) menu_.popup(QCursor::pos());
      });
    } else {
      bar_ = std::make_unique<BarWindow>(menu_);
    }
  }

  const platform::StatusItem& item() const { return *item_; }
  const std::shared_ptr<platform::StatusItem>& shared() const { return item_; }

  void scheduleRender() {
    if (pending_) return;
    pending_ = true;
    QMetaObject::invokeMethod(&menu_, [this] { renderNow(); }, Qt::QueuedConnection);
  }

  void flush() {
    if (pending_) renderNow();
  }

  QMenu& menu() { return menu_; }
  QWidget* bar() { return bar_.get(); }

 private:
  void renderNow() {
    pending_ = false;
    // Held, so the items' submenus stay alive as long as they are shown.
    menuTree_ = item_->menu();
    renderMenu(menu_, menuTree_ ? *menuTree_ : platform::Menu{});
    if (menuTree_ && !menuTree_->items.empty()) announceReady();
    if (tray_) {
      QPixmap picture = item_->image() ? imagePixmap(*item_->image()) : QPixmap();
      tray_->setIcon(QIcon(picture.isNull() ? titlePixmap(item_->title()) : picture));
      tray_->setToolTip(QStringLiteral("Kivora"));
      tray_->show();
    } else {
      bar_->present(*item_);
    }
  }

  std::shared_ptr<platform::StatusItem> item_;
  std::shared_ptr<platform::Menu> menuTree_;
  MenuView menu_;
  std::unique_ptr<QSystemTrayIcon> tray_;
  std::unique_ptr<BarWindow> bar_;
  bool pending_ = false;
};

QtStatusBar::QtStatusBar() = default;
QtStatusBar::~QtStatusBar() = default;

std::shared_ptr<platform::StatusItem> QtStatusBar::statusItem(double) {
  auto item = std::make_shared<platform::StatusItem>(*this);
  items_.push_back(std::make_unique<ItemMirror>(item));
  items_.back()->scheduleRender();
  return item;
}

QtStatusBar::ItemMirror* QtStatusBar::find(const platform::StatusItem& item) const {
  for (const auto& mirror : items_)
    if (&mirror->item() == &item) return mirror.get();
  return nullptr;
}

void QtStatusBar::itemDidChange(platform::StatusItem& item) {
  if (ItemMirror* mirror = find(item)) mirror->scheduleRender();
}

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

}  // namespace qtbackend
