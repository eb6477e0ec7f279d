// The controller's dialogs on the Qt backend as a person works them with the keyboard.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QtTest/QTest>

#include "AppFixture.h"
#include "AppSelectionWindow.h"
#include "DesktopIcons.h"
#include "Platform/Qt/QtWindow.h"
#include "VisibilityWindow.h"
#include "qt/QtTestSupport.h"

namespace {

class AppDialogs : public QtAppFixture {
 protected:
  // Escape where the keyboard is: the focused control, else the window.
  void pressEscape(platform::Window& window) {
    qtbackend::WindowMirror* mirror = qt.application.mirror(window);
    ASSERT_NE(mirror, nullptr);
    QWidget* focused = mirror->focusWidget();
    QTest::keyClick(focused ? focused : mirror, Qt::Key_Escape);
    qt.processEvents();
  }

  std::vector<std::string> profileNames() {
    qt.dispatch.drainBackground();
    qt.processEvents();
    std::vector<std::string> names;
    for (const auto& profile : Profiles::list()) names.push_back(profile.name);
    return names;
  }
};

TEST_F(AppDialogs, EscapeInTheSetupDialogCancelsItWithoutSaving) {
  delegate->openSetupWindow(std::nullopt);
  ASSERT_TRUE(delegate->setupWindow && delegate->setupWindow->window);
  std::shared_ptr<platform::Window> window = delegate->setupWindow->window;
  auto* name = dynamic_cast<QLineEdit*>(
      qt.application.mirror(*window)->views().widgetFor(delegate->setupWindow->nameField.get()));
  ASSERT_NE(name, nullptr);
  name->setFocus();
  QTest::keyClicks(name, "Studio");
  pressEscape(*window);
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(profileNames(), (std::vector<std::string>{"Home", "Office"}));
}

TEST_F(AppDialogs, EscapeClosesTheCheckboxListsWithoutApplying) {
  auto hiddenItems = [] {
    std::vector<std::string> hidden;
    for (const auto& item : DesktopIcons::getAllItems())
      if (item.hidden) hidden.push_back(item.name);
    return hidden;
  };
  const auto hiddenBefore = hiddenItems();
  const JSON configBefore = delegate->config.values();

  delegate->onOpenVisibility(platform::MenuItem{});
  // The desktop is listed in the background.
  ASSERT_TRUE(qt.runUntil([&] { return delegate->visibilityWindow && delegate->visibilityWindow->window; }));
  ASSERT_FALSE(delegate->visibilityWindow->checkboxes.empty());
  for (auto& row : delegate->visibilityWindow->checkboxes) row.button->setOn(!row.button->isOn());
  std::shared_ptr<platform::Window> visibility = delegate->visibilityWindow->window;
  pressEscape(*visibility);
  EXPECT_FALSE(visibility->isVisible());

  delegate->onOpenAppSelection(platform::MenuItem{});
  ASSERT_TRUE(delegate->appSelectionWindow && delegate->appSelectionWindow->window);
  for (auto& row : delegate->appSelectionWindow->checkboxes) row.button->setOn(!row.button->isOn());
  std::shared_ptr<platform::Window> apps = delegate->appSelectionWindow->window;
  pressEscape(*apps);
  EXPECT_FALSE(apps->isVisible());

  qt.dispatch.drainBackground();
  qt.processEvents();
  EXPECT_EQ(hiddenItems(), hiddenBefore);
  EXPECT_EQ(delegate->config.values(), configBefore);
}

}  // namespace

namespace {

// A click on 😀 opens the palette beside the emoji field; a pick lands in the field at its cursor.
TEST_F(AppDialogs, TheEmojiButtonOpensThePaletteBesideTheFieldAndTypesThePick) {
  delegate->openSetupWindow(std::nullopt);
  ASSERT_TRUE(delegate->setupWindow && delegate->setupWindow->window);
  platform::Window& window = *delegate->setupWindow->window;
  qtbackend::WindowMirror* mirror = qt.application.mirror(window);
  ASSERT_NE(mirror, nullptr);
  QAbstractButton* emojiButton = nullptr;
  for (auto* button : mirror->findChildren<QAbstractButton*>())
    if (button->text() == QString::fromUtf8("😀")) emojiButton = button;
  ASSERT_NE(emojiButton, nullptr);
  auto* field = dynamic_cast<QLineEdit*>(mirror->views().widgetFor(delegate->setupWindow->emojiField.get()));
  ASSERT_NE(field, nullptr);

  QTest::mouseClick(emojiButton, Qt::LeftButton);
  qt.processEvents();
  QWidget* palette = qt.application.characterPalette();
  ASSERT_NE(palette, nullptr) << "the palette is up after the click and the sync that follows it";
  const QRect beside(field->mapToGlobal(QPoint(0, 0)), field->size());
  EXPECT_LE(std::abs(palette->geometry().top() - beside.bottom()), 8);
  EXPECT_LE(std::abs(palette->geometry().left() - beside.left()), 8);

  QAbstractButton* party = qttest::findButton(*palette, QString::fromUtf8("🥳"));
  ASSERT_NE(party, nullptr);
  party->click();
  qt.processEvents();
  EXPECT_EQ(delegate->setupWindow->emojiField->stringValue(), "🥳");
  EXPECT_EQ(field->text(), QString::fromUtf8("🥳"));
  EXPECT_EQ(qt.application.characterPalette(), nullptr);
}

}  // namespace
