#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>
#include <QTimer>
#include <QtTest/QTest>

#include "Platform/Qt/QtPlatform.h"
#include "Platform/Qt/QtWindow.h"
#include "QtTestSupport.h"

using namespace platform;

namespace {

// Answers the next alert by clicking the button titled `title`, once it is up.
void clickWhenShown(qtbackend::QtAlerts& alerts, const QString& title, std::function<void(QDialog&)> before = nullptr) {
  QTimer::singleShot(0, [&alerts, title, before] {
    QDialog* dialog = alerts.openDialog();
    ASSERT_NE(dialog, nullptr);
    if (before) before(*dialog);
    QAbstractButton* button = qttest::findButton(*dialog, title);
    ASSERT_NE(button, nullptr) << title.toStdString();
    button->click();
  });
}

}  // namespace

TEST(QtAlerts, ButtonsAnswerInOrderFromTheFirstOne) {
  qtbackend::QtPlatform qt;
  Alert alert{"Delete profile?", "“Home” will be removed.", {"Delete", "Cancel"}, nullptr};
  clickWhenShown(qt.alerts, "Delete", [](QDialog& dialog) {
    QStringList texts;
    for (auto* label : dialog.findChildren<QLabel*>()) texts.push_back(label->text());
    EXPECT_TRUE(texts.contains("Delete profile?"));
    EXPECT_TRUE(texts.contains(QString::fromUtf8("“Home” will be removed.")));
  });
  EXPECT_EQ(qt.alerts.runModal(alert), Alerts::firstButton);
  clickWhenShown(qt.alerts, "Cancel");
  EXPECT_EQ(qt.alerts.runModal(alert), Alerts::firstButton + 1);
}

// Escape answers the button that leaves without acting, in either language.
TEST(QtAlerts, EscapeAnswersTheButtonThatLeavesWithoutActing) {
  qtbackend::QtPlatform qt;
  struct Case {
    std::vector<std::string> buttons;
    int answer;
  };
  for (const Case& c : std::vector<Case>{{{"Delete", "Cancel"}, Alerts::firstButton + 1},
                                         {{"Löschen", "Abbrechen"}, Alerts::firstButton + 1},
                                         {{"OK", "Cancel"}, Alerts::firstButton + 1},
                                         {{"Show MIT License", "Close"}, Alerts::firstButton + 1},
                                         {{"Open System Settings", "Later"}, Alerts::firstButton + 1},
                                         {{"Download", "Später", "Schließen"}, Alerts::firstButton + 1},
                                         {{"Close"}, Alerts::firstButton},
                                         {{}, Alerts::firstButton}}) {
    QTimer::singleShot(0, [&] {
      QDialog* dialog = qt.alerts.openDialog();
      ASSERT_NE(dialog, nullptr);
      QTest::keyClick(dialog, Qt::Key_Escape);
    });
    EXPECT_EQ(qt.alerts.runModal(Alert{"Message", "", c.buttons, nullptr}), c.answer)
        << (c.buttons.empty() ? "(none)" : c.buttons.front());
  }
  // With two buttons that both act, Escape leaves the alert up.
  QTimer::singleShot(0, [&] {
    QDialog* dialog = qt.alerts.openDialog();
    ASSERT_NE(dialog, nullptr);
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog->isVisible());
    qttest::findButton(*dialog, "Replace")->click();
  });
  EXPECT_EQ(qt.alerts.runModal(Alert{"Name taken", "", {"Replace", "Keep both"}, nullptr}), Alerts::firstButton);
}

TEST(QtAlerts, WithoutButtonsThereIsOneOK) {
  qtbackend::QtPlatform qt;
  Alert alert{"Create a profile", "1. Arrange your desktop icons as desired.", {}, nullptr};
  clickWhenShown(qt.alerts, "OK");
  EXPECT_EQ(qt.alerts.runModal(alert), Alerts::firstButton);
}

TEST(QtAlerts, TheAccessoryViewIsMirroredAndWrittenBack) {
  qtbackend::QtPlatform qt;
  auto accessory = std::make_shared<View>(Rect{0, 0, 300, 60});
  auto name = std::make_shared<TextField>(Rect{0, 34, 300, 24});
  name->setStringValue("Home");
  auto choice = std::make_shared<PopUpButton>(Rect{0, 0, 300, 26});
  choice->setItems({"Home", "Office"});
  accessory->addSubview(name);
  accessory->addSubview(choice);
  Alert alert{"Rename profile", "", {"Rename", "Cancel"}, accessory};
  clickWhenShown(qt.alerts, "Rename", [](QDialog& dialog) {
    auto* field = dialog.findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), "Home");
    field->selectAll();
    QTest::keyClicks(field, "Studio");
    auto* box = dialog.findChild<QComboBox*>();
    ASSERT_NE(box, nullptr);
    box->setCurrentIndex(1);
    emit box->activated(1);
  });
  EXPECT_EQ(qt.alerts.runModal(alert), Alerts::firstButton);
  EXPECT_EQ(name->stringValue(), "Studio");
  EXPECT_EQ(choice->selectedIndex(), 1);
}

TEST(QtAlerts, ASheetIsModalToItsWindowAndCompletesWithTheButton) {
  qtbackend::QtPlatform qt;
  auto window = std::make_shared<Window>(Rect{100, 100, 400, 300}, Window::Style{});
  window->makeKeyAndOrderFront();
  std::optional<int> answer;
  qt.alerts.beginSheet(Alert{"Name taken", "", {"Replace", "Cancel"}, nullptr}, *window,
                       [&](int response) { answer = response; });
  QDialog* sheet = qt.alerts.openDialog();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->parentWidget(), static_cast<QWidget*>(qt.application.mirror(*window)));
  EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
  EXPECT_FALSE(answer);
  qttest::findButton(*sheet, "Cancel")->click();
  EXPECT_EQ(answer, Alerts::firstButton + 1);
}

TEST(QtAlerts, TheSavePanelAddsTheAllowedExtension) {
  qtbackend::QtPlatform qt;
  QString folder = QDir::tempPath();
  QTimer::singleShot(0, [&] {
    auto* panel = dynamic_cast<QFileDialog*>(qt.alerts.openDialog());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->windowTitle(), "Export profile");
    EXPECT_TRUE(panel->nameFilters().front().contains("*.json"));
    panel->setDirectory(folder);
    panel->selectFile(folder + "/Home");
    static_cast<QDialog*>(panel)->accept();
  });
  auto path = qt.alerts.runSavePanel({"Export profile", "Home.json", {"json"}});
  EXPECT_EQ(path, qtbackend::utf8(folder + "/Home.json"));
}

// The licence alert: a scroll view holding a read-only text view is the accessory itself.
TEST(QtAlerts, AScrollViewAccessoryShowsItsTextDocument) {
  qtbackend::QtPlatform qt;
  auto scroll = std::make_shared<ScrollView>(Rect{0, 0, 560, 320});
  auto text = std::make_shared<TextView>(Rect{0, 0, 560, 320});
  text->editable = false;
  text->setString("MIT License\n\nPermission is hereby granted");
  scroll->setDocumentView(text);
  clickWhenShown(qt.alerts, "Close", [](QDialog& dialog) {
    auto* edit = dialog.findChild<QTextEdit*>();
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->isVisibleTo(&dialog));
    EXPECT_EQ(edit->toPlainText(), "MIT License\n\nPermission is hereby granted");
    EXPECT_TRUE(edit->isReadOnly());
  });
  EXPECT_EQ(qt.alerts.runModal(Alert{"MIT License", "Full license text", {"Close"}, scroll}), Alerts::firstButton);
}

// A 240-character profile name is shortened in the middle, not cut off; the tool tip has it whole.
TEST(QtAlerts, ALongNameInTheMessageIsShortenedInTheMiddle) {
  qtbackend::QtPlatform qt;
  const std::string name = "Project" + std::string(233, 'x');
  const std::string message = "Delete profile '" + name + "'?";
  clickWhenShown(qt.alerts, "Cancel", [&](QDialog& dialog) {
    QLabel* shown = nullptr;
    for (auto* label : dialog.findChildren<QLabel*>())
      if (label->text().startsWith("Delete profile")) shown = label;
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->text().startsWith("Delete profile 'Projectx"));
    EXPECT_TRUE(shown->text().endsWith("xx'?"));
    EXPECT_TRUE(shown->text().contains(QChar(0x2026)));
    EXPECT_LE(shown->fontMetrics().horizontalAdvance(shown->text().section(' ', 2)), shown->width());
    EXPECT_EQ(shown->toolTip(), qtbackend::qt(message));
  });
  qt.alerts.runModal(Alert{message, "This cannot be undone.", {"Delete", "Cancel"}, nullptr});
}
