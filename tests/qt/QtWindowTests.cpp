#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTextEdit>
#include <QtTest/QTest>

#include "Platform/Qt/QtPlatform.h"
#include "Platform/Qt/QtWindow.h"
#include "QtTestSupport.h"

using namespace platform;

namespace {

int screenHeight() { return QGuiApplication::primaryScreen()->geometry().height(); }

// A small dialog shaped like the setup dialog: 400 × 300 at (100, 200).
struct Dialog {
  std::shared_ptr<Window> window = std::make_shared<Window>(Rect{100, 200, 400, 300}, Window::Style{});
  std::shared_ptr<Label> label = std::make_shared<Label>(Rect{16, 250, 200, 20}, "Name");
  std::shared_ptr<TextField> name = std::make_shared<TextField>(Rect{16, 220, 200, 24});
  std::shared_ptr<Button> apps = std::make_shared<Button>(Rect{16, 180, 200, 20}, "Apps", Button::Kind::checkBox);
  std::shared_ptr<PopUpButton> network = std::make_shared<PopUpButton>(Rect{16, 140, 200, 26});
  std::shared_ptr<View> group = std::make_shared<View>(Rect{220, 60, 160, 100});
  std::shared_ptr<Label> inner = std::make_shared<Label>(Rect{10, 60, 100, 20}, "Inside");
  std::shared_ptr<Button> create = std::make_shared<Button>(Rect{296, 16, 88, 32}, "Create");
  std::vector<std::string> confirmed;

  Dialog() {
    window->setTitle("New profile");
    name->setPlaceholder("Profile name");
    network->setItems({"No assignment", "Wi-Fi", "Cable"});
    create->setKeyEquivalent("\r");
    create->setAction([this](Control&) {
      confirmed.push_back(name->stringValue() + "|" + (apps->isOn() ? "apps" : "-") + "|" +
                          std::to_string(network->selectedIndex()));
    });
    group->addSubview(inner);
    for (std::shared_ptr<View> view : std::vector<std::shared_ptr<View>>{label, name, apps, network, group, create})
      window->contentView()->addSubview(view);
  }

  template <class Widget>
  Widget* widget(qtbackend::QtPlatform& qt, const std::shared_ptr<View>& view) {
    return dynamic_cast<Widget*>(qt.application.mirror(*window)->views().widgetFor(view.get()));
  }
};

// Where a widget sits in its top-level window.
QRect inWindow(QWidget* widget) { return {widget->mapTo(widget->window(), QPoint(0, 0)), widget->size()}; }

}  // namespace

TEST(QtWindow, WidgetsSitAtTheirFramesWithYFlipped) {
  qtbackend::QtPlatform qt;
  Dialog dialog;
  dialog.window->makeKeyAndOrderFront();
  qtbackend::WindowMirror* mirror = qt.application.mirror(*dialog.window);
  ASSERT_NE(mirror, nullptr);
  EXPECT_TRUE(mirror->isVisible());
  EXPECT_EQ(mirror->windowTitle(), "New profile");
  EXPECT_EQ(mirror->geometry(), QRect(100, screenHeight() - 500, 400, 300));
  // Not resizable.
  EXPECT_EQ(mirror->minimumSize(), mirror->maximumSize());

  auto* label = dialog.widget<QLabel>(qt, dialog.label);
  auto* name = dialog.widget<QLineEdit>(qt, dialog.name);
  auto* apps = dialog.widget<QCheckBox>(qt, dialog.apps);
  auto* network = dialog.widget<QComboBox>(qt, dialog.network);
  auto* inner = dialog.widget<QLabel>(qt, dialog.inner);
  auto* create = dialog.widget<QPushButton>(qt, dialog.create);
  ASSERT_TRUE(label && name && apps && network && inner && create);
  EXPECT_EQ(inWindow(label), QRect(16, 30, 200, 20));
  EXPECT_EQ(inWindow(name), QRect(16, 56, 200, 24));
  EXPECT_EQ(inWindow(apps), QRect(16, 100, 200, 20));
  EXPECT_EQ(inWindow(network), QRect(16, 134, 200, 26));
  // Flipped within its superview, which is flipped within the window.
  EXPECT_EQ(inWindow(inner), QRect(230, 160, 100, 20));
  EXPECT_EQ(inWindow(create), QRect(296, 252, 88, 32));

  EXPECT_EQ(label->text(), "Name");
  EXPECT_EQ(name->placeholderText(), "Profile name");
  EXPECT_EQ(apps->text(), "Apps");
  EXPECT_FALSE(network->isEditable());
  EXPECT_EQ(network->count(), 3);
  EXPECT_EQ(network->currentIndex(), 0);
  EXPECT_TRUE(create->isDefault());
}

TEST(QtWindow, TypingClickingAndChoosingGoBackIntoTheModel) {
  qtbackend::QtPlatform qt;
  Dialog dialog;
  dialog.window->makeKeyAndOrderFront();
  auto* name = dialog.widget<QLineEdit>(qt, dialog.name);
  auto* apps = dialog.widget<QCheckBox>(qt, dialog.apps);
  auto* network = dialog.widget<QComboBox>(qt, dialog.network);
  auto* create = dialog.widget<QPushButton>(qt, dialog.create);
  ASSERT_TRUE(name && apps && network && create);

  QTest::keyClicks(name, "Office");
  EXPECT_EQ(dialog.name->stringValue(), "Office");
  QTest::mouseClick(apps, Qt::LeftButton, {}, QPoint(5, 10));
  EXPECT_TRUE(dialog.apps->isOn());
  int chosen = -1;
  dialog.network->setAction([&](Control& control) { chosen = dynamic_cast<PopUpButton&>(control).selectedIndex(); });
  network->setCurrentIndex(2);
  emit network->activated(2);  // what a choice in the open list sends
  EXPECT_EQ(chosen, 2);
  QTest::mouseClick(create, Qt::LeftButton);
  // Return answers the button bound to it.
  QTest::keyClick(name, Qt::Key_Return);
  EXPECT_EQ(dialog.confirmed, (std::vector<std::string>{"Office|apps|2", "Office|apps|2"}));

  // A disabled control sends nothing.
  dialog.create->setEnabled(false);
  qt.processEvents();
  EXPECT_FALSE(create->isEnabled());
  QTest::mouseClick(create, Qt::LeftButton);
  EXPECT_EQ(dialog.confirmed.size(), 2u);
}

// Escape, typed in a field, answers the button bound to it; without one a
// closable window closes unapplied; the widget's panel is no dialog and stays.
TEST(QtWindow, EscapeCancelsOrClosesADialog) {
  qtbackend::QtPlatform qt;
  struct Case {
    const char* what;
    bool cancelButton, closable, titled;
    bool closes;
  };
  for (const Case& c : {Case{"cancel button", true, true, true, true}, Case{"close button", false, true, true, true},
                        Case{"panel", false, false, false, false}}) {
    Dialog dialog;
    Window::Style style;
    style.closable = c.closable;
    style.titled = c.titled;
    dialog.window = std::make_shared<Window>(Rect{100, 200, 400, 300}, style);
    for (auto& view : std::vector<std::shared_ptr<View>>{dialog.name, dialog.create})
      dialog.window->contentView()->addSubview(view);
    bool cancelled = false;
    if (c.cancelButton) {
      auto cancel = std::make_shared<Button>(Rect{200, 16, 88, 32}, "Cancel");
      cancel->setKeyEquivalent("\x1b");
      cancel->setAction([&](Control&) {
        cancelled = true;
        dialog.window->close();
      });
      dialog.window->contentView()->addSubview(cancel);
    }
    dialog.window->makeKeyAndOrderFront();
    dialog.window->makeFirstResponder(dialog.name.get());
    auto* name = dialog.widget<QLineEdit>(qt, dialog.name);
    ASSERT_NE(name, nullptr) << c.what;
    QTest::keyClicks(name, "Office");
    QTest::keyClick(name, Qt::Key_Escape);
    qt.processEvents();
    EXPECT_EQ(!dialog.window->isVisible(), c.closes) << c.what;
    EXPECT_EQ(cancelled, c.cancelButton) << c.what;
    EXPECT_TRUE(dialog.confirmed.empty()) << c.what;
    if (dialog.window->isVisible()) dialog.window->close();
  }
}

TEST(QtWindow, ModelChangesUpdateTheSameWidgets) {
  qtbackend::QtPlatform qt;
  Dialog dialog;
  dialog.window->makeKeyAndOrderFront();
  auto* name = dialog.widget<QLineEdit>(qt, dialog.name);
  QTest::keyClicks(name, "Off");
  dialog.name->setStringValue("Office");
  dialog.label->setText("Profile name");
  dialog.apps->setHidden(true);
  dialog.network->selectIndex(1);
  dialog.window->setTitle("Edit profile");
  qt.processEvents();
  EXPECT_EQ(dialog.widget<QLineEdit>(qt, dialog.name), name);
  EXPECT_EQ(name->text(), "Office");
  auto* label = dialog.widget<QLabel>(qt, dialog.label);
  auto* apps = dialog.widget<QCheckBox>(qt, dialog.apps);
  auto* network = dialog.widget<QComboBox>(qt, dialog.network);
  ASSERT_TRUE(label && apps && network);
  EXPECT_EQ(label->text(), "Profile name");
  EXPECT_TRUE(apps->isHidden());
  EXPECT_EQ(network->currentIndex(), 1);
  EXPECT_EQ(qt.application.mirror(*dialog.window)->windowTitle(), "Edit profile");

  // A rebuilt tree drops the old widgets.
  QPointer<QWidget> old = name;
  dialog.window->contentView()->removeAllSubviews();
  auto replacement = std::make_shared<TextField>(Rect{16, 220, 200, 24});
  dialog.window->contentView()->addSubview(replacement);
  qt.processEvents();
  EXPECT_TRUE(old.isNull());
  EXPECT_NE(dialog.widget<QLineEdit>(qt, replacement), nullptr);
}

TEST(QtWindow, FirstResponderBecomesFocusAndTheCharacterPaletteTypesIntoIt) {
  qtbackend::QtPlatform qt;
  Dialog dialog;
  dialog.window->makeKeyAndOrderFront();
  dialog.name->setStringValue("Home ");
  dialog.window->makeFirstResponder(dialog.name.get());
  qtbackend::WindowMirror* mirror = qt.application.mirror(*dialog.window);
  auto* name = dialog.widget<QLineEdit>(qt, dialog.name);
  EXPECT_EQ(mirror->focusWidget(), name);

  qt.application.orderFrontCharacterPalette();
  QWidget* palette = qt.application.characterPalette();
  ASSERT_NE(palette, nullptr);
  QAbstractButton* smile = qttest::findButton(*palette, QString::fromUtf8("😀"));
  ASSERT_NE(smile, nullptr);
  smile->click();
  EXPECT_EQ(dialog.name->stringValue(), "Home 😀");
  EXPECT_EQ(qt.application.characterPalette(), nullptr);
}

TEST(QtWindow, UserMovesResizesAndClosesReachTheModel) {
  qtbackend::QtPlatform qt;
  Window::Style style;
  style.resizable = true;
  auto window = std::make_shared<Window>(Rect{100, 200, 400, 300}, style);
  window->minSize = {300, 200};
  auto list = std::make_shared<ScrollView>(Rect{0, 50, 400, 250});
  list->setAutoresizingMask(View::widthSizable | View::heightSizable);
  window->contentView()->addSubview(list);
  int moves = 0, closes = 0;
  window->onDidMove = [&] { ++moves; };
  window->onWillClose = [&] { ++closes; };
  window->makeKeyAndOrderFront();
  QWidget* mirror = qt.application.mirror(*window);

  // Where the window system puts the content after a drag of the title bar.
  mirror->setGeometry(150, 120, 400, 300);
  EXPECT_EQ(window->frame().origin(), (Point{150, static_cast<double>(screenHeight() - 420)}));
  EXPECT_EQ(moves, 1);

  // Growing at the bottom edge moves our bottom-left origin down.
  mirror->resize(500, 400);
  EXPECT_EQ(window->frame(), (Rect{150, static_cast<double>(screenHeight() - 520), 500, 400}));
  EXPECT_EQ(list->frame(), (Rect{0, 50, 500, 350}));
  qt.processEvents();
  EXPECT_EQ(qt.application.mirror(*window)->views().widgetFor(list.get())->size(), QSize(500, 350));

  mirror->close();
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(window->isVisible());
  EXPECT_FALSE(mirror->isVisible());
  EXPECT_EQ(qt.application.mirror(*window), nullptr);
}

TEST(QtWindow, ScrollViewsHoldTheirDocuments) {
  qtbackend::QtPlatform qt;
  auto window = std::make_shared<Window>(Rect{100, 100, 420, 320}, Window::Style{});
  auto licence = std::make_shared<ScrollView>(Rect{10, 170, 400, 140});
  licence->bezelBorder = true;
  auto text = std::make_shared<TextView>(Rect{0, 0, 400, 140});
  text->setString("Permission is hereby granted\nfree of charge");
  text->editable = false;
  licence->setDocumentView(text);
  auto items = std::make_shared<ScrollView>(Rect{10, 10, 400, 150});
  auto document = std::make_shared<View>(Rect{0, 0, 380, 300});
  auto item = std::make_shared<Button>(Rect{8, 270, 200, 20}, "notes.txt", Button::Kind::checkBox);
  document->addSubview(item);
  items->setDocumentView(document);
  window->contentView()->addSubview(licence);
  window->contentView()->addSubview(items);
  window->makeKeyAndOrderFront();
  auto& views = qt.application.mirror(*window)->views();

  auto* textEdit = dynamic_cast<QTextEdit*>(views.widgetFor(text.get()));
  ASSERT_NE(textEdit, nullptr);
  EXPECT_EQ(textEdit->toPlainText(), "Permission is hereby granted\nfree of charge");
  EXPECT_TRUE(textEdit->isReadOnly());
  EXPECT_TRUE(textEdit->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));

  auto* area = dynamic_cast<QScrollArea*>(views.widgetFor(items.get()));
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area->widget(), views.widgetFor(document.get()));
  EXPECT_EQ(area->widget()->size(), QSize(380, 300));
  EXPECT_EQ(views.widgetFor(item.get())->geometry(), QRect(8, 10, 200, 20));
  QTest::mouseClick(views.widgetFor(item.get()), Qt::LeftButton, {}, QPoint(5, 10));
  EXPECT_TRUE(item->isOn());
}

TEST(QtWindow, ThePanelIsAFramelessAlwaysOnTopToolWindowThatFollowsTheModel) {
  qtbackend::QtPlatform qt;
  Window::Style style;
  style.titled = false;
  style.closable = false;
  style.nonactivatingPanel = true;
  auto panel = std::make_shared<Window>(Rect{500, 300, 140, 200}, style);
  panel->level = Window::floatingLevel;
  panel->isFloatingPanel = true;
  panel->opaque = false;
  panel->backgroundColor = SystemColor::clear;
  auto strip = std::make_shared<View>(Rect{0, 180, 140, 20});
  strip->setDragsWindow(true);
  auto button = std::make_shared<Button>(Rect{12, 120, 116, 44}, "🏠 Home");
  panel->contentView()->addSubview(strip);
  panel->contentView()->addSubview(button);
  int moves = 0;
  panel->onDidMove = [&] { ++moves; };
  panel->orderFront();
  QWidget* mirror = qt.application.mirror(*panel);
  ASSERT_NE(mirror, nullptr);

  Qt::WindowFlags flags = mirror->windowFlags();
  EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
  EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
  EXPECT_TRUE(mirror->testAttribute(Qt::WA_TranslucentBackground));
  EXPECT_TRUE(mirror->testAttribute(Qt::WA_ShowWithoutActivating));
  EXPECT_EQ(mirror->geometry(), QRect(500, screenHeight() - 500, 140, 200));

  // One more profile: taller, and placed anew.
  panel->setContentSize({140, 250});
  panel->setFrameOrigin({480, 280});
  qt.processEvents();
  EXPECT_EQ(mirror->geometry(), QRect(480, screenHeight() - 530, 140, 250));
  EXPECT_EQ(moves, 0);

  // Dragging the strip moves the panel and tells the delegate.
  QWidget* handle = qt.application.mirror(*panel)->views().widgetFor(strip.get());
  QPoint start = handle->mapToGlobal(QPoint(10, 10));
  qttest::sendMouse(*handle, QEvent::MouseButtonPress, QPoint(10, 10), start, Qt::LeftButton);
  qttest::sendMouse(*handle, QEvent::MouseMove, QPoint(60, 40), start + QPoint(50, 30), Qt::LeftButton);
  qttest::sendMouse(*handle, QEvent::MouseButtonRelease, QPoint(60, 40), start + QPoint(50, 30), Qt::NoButton);
  EXPECT_EQ(panel->frame().origin(), (Point{530, 250}));
  EXPECT_GE(moves, 1);
}

TEST(QtWindow, AComboBoxIsAnEditableListWhoseChoiceAndTypingReachTheModel) {
  qtbackend::QtPlatform qt;
  auto window = std::make_shared<Window>(Rect{100, 100, 300, 80}, Window::Style{});
  auto network = std::make_shared<ComboBox>(Rect{16, 28, 268, 26});
  network->setItems({"HomeNet", "OfficeNet", "Café"});
  network->setCompletes(true);
  network->setVisibleItemCount(8);
  network->setPlaceholder("Network name");
  window->contentView()->addSubview(network);
  window->makeKeyAndOrderFront();
  auto* box = dynamic_cast<QComboBox*>(qt.application.mirror(*window)->views().widgetFor(network.get()));
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isEditable());
  EXPECT_EQ(box->count(), 3);
  EXPECT_EQ(box->maxVisibleItems(), 8);
  EXPECT_NE(box->completer(), nullptr);
  EXPECT_EQ(box->lineEdit()->placeholderText(), "Network name");

  box->setCurrentIndex(1);
  emit box->activated(1);
  EXPECT_EQ(network->stringValue(), "OfficeNet");
  box->lineEdit()->clear();
  QTest::keyClicks(box->lineEdit(), "Guest");
  EXPECT_EQ(network->stringValue(), "Guest");
  // Typing does not add to the list.
  QTest::keyClick(box->lineEdit(), Qt::Key_Return);
  EXPECT_EQ(box->count(), 3);

  network->setCompletes(false);
  network->setItems({"HomeNet"});
  qt.processEvents();
  EXPECT_EQ(box->completer(), nullptr);
  EXPECT_EQ(box->count(), 1);
  EXPECT_EQ(box->currentText(), "Guest");
}

TEST(QtWindow, AButtonMayCloseAndReleaseItsOwnWindow) {
  qtbackend::QtPlatform qt;
  auto dialog = std::make_unique<Dialog>();
  bool closed = false;
  dialog->window->onWillClose = [&] { closed = true; };
  // As a dialog's confirm does: close, then the controller drops the dialog.
  dialog->create->setAction([&](Control&) {
    dialog->window->close();
    dialog.reset();
  });
  dialog->window->makeKeyAndOrderFront();
  QPointer<QWidget> mirror = qt.application.mirror(*dialog->window);
  auto* create = dialog->widget<QPushButton>(qt, dialog->create);
  ASSERT_NE(create, nullptr);
  QTest::mouseClick(create, Qt::LeftButton);
  EXPECT_TRUE(closed);
  EXPECT_EQ(dialog, nullptr);
  qt.processEvents();
  EXPECT_TRUE(mirror.isNull());
}

namespace {

// Pixels of `image` inside `area` with a clear colour (emoji, accents), whatever the hue.
int colourfulPixels(const QImage& image, const QRect& area) {
  int count = 0;
  QRect bounded = area.intersected(image.rect());
  for (int y = bounded.top(); y <= bounded.bottom(); ++y)
    for (int x = bounded.left(); x <= bounded.right(); ++x)
      if (QColor pixel = image.pixelColor(x, y); pixel.alpha() > 128 && pixel.hsvSaturation() > 80) ++count;
  return count;
}

struct OneWindow {
  std::shared_ptr<Window> window = std::make_shared<Window>(Rect{100, 200, 360, 200}, Window::Style{});
  template <class Control>
  std::shared_ptr<Control> add(std::shared_ptr<Control> control) {
    window->contentView()->addSubview(control);
    return control;
  }
};

}  // namespace

TEST(QtWindow, ControlsAreNamedForScreenReadersWithoutTheirEmoji) {
  qtbackend::QtPlatform qt;
  OneWindow dialog;
  struct Case {
    std::shared_ptr<Control> control;
    QString name;
  };
  auto emojiOnly = std::make_shared<Button>(Rect{16, 150, 30, 24}, "😀");
  emojiOnly->setToolTip("Pick emoji");
  auto compact = std::make_shared<Button>(Rect{60, 150, 60, 40}, "🏠");
  compact->setAccessibilityLabel("Home");
  const std::vector<Case> cases{
      {std::make_shared<Button>(Rect{16, 100, 200, 32}, "💾 Save profile"), "Save profile"},
      {std::make_shared<Button>(Rect{16, 60, 200, 20}, "🖼️ Wallpaper", Button::Kind::checkBox), "Wallpaper"},
      {std::make_shared<Button>(Rect{16, 20, 200, 32}, "▶︎ 🏠 Home"), "Home"},
      {std::make_shared<Label>(Rect{220, 20, 120, 20}, "Name"), "Name"},
      {emojiOnly, "Pick emoji"},
      {compact, "Home"}};
  for (const auto& c : cases) dialog.add(c.control);
  dialog.window->makeKeyAndOrderFront();
  qtbackend::WindowMirror* mirror = qt.application.mirror(*dialog.window);
  for (const auto& c : cases) {
    QWidget* widget = mirror->views().widgetFor(c.control.get());
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->accessibleName(), c.name);
  }
  // What is shown stays as the model has it.
  EXPECT_EQ(static_cast<QAbstractButton*>(mirror->views().widgetFor(cases[0].control.get()))->text(),
            QString::fromUtf8("💾 Save profile"));
}

TEST(QtWindow, ALongButtonTitleIsShortenedInTheMiddleWithTheWholeTitleAsToolTip) {
  qtbackend::QtPlatform qt;
  OneWindow dialog;
  const std::string title = "🏠 Project " + std::string(220, 'x') + " final";
  auto button = dialog.add(std::make_shared<Button>(Rect{12, 100, 256, 46}, title));
  auto shortOne = dialog.add(std::make_shared<Button>(Rect{12, 40, 256, 46}, "💼 Office"));
  dialog.window->makeKeyAndOrderFront();
  auto* shown = static_cast<QPushButton*>(qt.application.mirror(*dialog.window)->views().widgetFor(button.get()));
  EXPECT_TRUE(shown->text().startsWith(QString::fromUtf8("🏠 Project x")));
  EXPECT_TRUE(shown->text().endsWith("x final"));
  EXPECT_TRUE(shown->text().contains(QChar(0x2026)));
  EXPECT_LE(shown->fontMetrics().horizontalAdvance(shown->text()), 256);
  EXPECT_EQ(shown->toolTip(), qtbackend::qt(title));
  EXPECT_EQ(button->title(), title);
  auto* office = static_cast<QPushButton*>(qt.application.mirror(*dialog.window)->views().widgetFor(shortOne.get()));
  EXPECT_EQ(office->text(), QString::fromUtf8("💼 Office"));
  EXPECT_EQ(office->toolTip(), "");
}

// Disabled while a switch runs: faded as a whole, the accent gone, emoji dimmed.
TEST(QtWindow, ADisabledButtonLooksDisabled) {
  qtbackend::QtPlatform qt;
  OneWindow dialog;
  auto active = dialog.add(std::make_shared<Button>(Rect{12, 110, 256, 46}, "🏠 Home"));
  active->setBezelColor(SystemColor::accent);
  auto other = dialog.add(std::make_shared<Button>(Rect{12, 50, 256, 46}, "🌈 🔥 Office"));
  dialog.window->makeKeyAndOrderFront();
  auto picture = [&](const std::shared_ptr<Button>& button) {
    qtbackend::WindowMirror* mirror = qt.application.mirror(*dialog.window);
    QWidget* widget = mirror->views().widgetFor(button.get());
    return std::pair{mirror->grab().toImage(), QRect(widget->mapTo(mirror, QPoint(0, 0)), widget->size())};
  };
  QColor accent = qtbackend::systemColor(SystemColor::accent);
  auto [enabledActive, activeArea] = picture(active);
  auto [enabledOther, otherArea] = picture(other);
  const int accentBefore = qttest::pixelsOfHue(enabledActive, activeArea, accent);
  const int colourBefore = colourfulPixels(enabledOther, otherArea);
  ASSERT_GT(accentBefore, 500);
  ASSERT_GT(colourBefore, 40);

  active->setEnabled(false);
  other->setEnabled(false);
  qt.processEvents();
  EXPECT_LT(qttest::pixelsOfHue(picture(active).first, activeArea, accent), accentBefore / 10);
  EXPECT_LT(colourfulPixels(picture(other).first, otherArea), colourBefore / 2);

  active->setEnabled(true);
  qt.processEvents();
  EXPECT_EQ(qttest::pixelsOfHue(picture(active).first, activeArea, accent), accentBefore);
}

// Without a compositor a see-through panel would be black: it is drawn in the
// window colour instead, cut to its rounded corners.
TEST(QtWindow, WithoutACompositorAClearPanelIsOpaqueWithRoundedCorners) {
  qtbackend::QtPlatform qt;
  qt.application.setCompositing([] { return false; });
  auto panel = qttest::clearPanel(Rect{500, 300, 140, 200});
  panel->orderFront();
  QWidget* mirror = qt.application.mirror(*panel);
  ASSERT_NE(mirror, nullptr);
  EXPECT_FALSE(mirror->testAttribute(Qt::WA_TranslucentBackground));
  EXPECT_FALSE(mirror->mask().isEmpty());
  EXPECT_FALSE(mirror->mask().contains(QPoint(0, 0)));
  EXPECT_TRUE(mirror->mask().contains(QPoint(70, 100)));
  QImage picture = mirror->grab().toImage();
  QColor middle = picture.pixelColor(70, 100);
  EXPECT_EQ(middle.alpha(), 255);
  EXPECT_EQ(middle, QApplication::palette().color(QPalette::Window));
}
