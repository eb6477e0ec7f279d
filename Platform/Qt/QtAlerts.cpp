#include "Platform/Qt/QtAlerts.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "Platform/FileSystem.h"
#include "Platform/Qt/QtApplication.h"
#include "Platform/Qt/QtConvert.h"
#include "Platform/Qt/QtViews.h"
#include "Platform/Qt/QtWindow.h"

namespace qtbackend {

namespace {

// How surely a button title leaves an alert without acting (1 surest); 0 for none.
int dismissRank(const std::string& title) {
  if (title == "Cancel" || title == "Abbrechen") return 1;
  if (title == "Later" || title == "Später") return 2;
  if (title == "Close" || title == "Schließen") return 3;
  return 0;
}

class AlertDialog final : public QDialog {
 public:
  AlertDialog(const platform::Alert& alert, QWidget* parent)
      : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), alert_(alert) {
    setWindowTitle(QApplication::applicationDisplayName());
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(20, 20, 20, 16);
    outer->setSpacing(16);
    if (QIcon icon = QApplication::windowIcon(); !icon.isNull()) {
      auto* picture = new QLabel(this);
      picture->setPixmap(icon.pixmap(64, 64));
      picture->setAlignment(Qt::AlignTop);
      outer->addWidget(picture, 0, Qt::AlignTop);
    }
    auto* column = new QVBoxLayout;
    column->setSpacing(10);
    outer->addLayout(column);

    const auto& accessory = alert_.accessoryView;
    int width = std::max(300, accessory ? static_cast<int>(accessory->frame().width) : 0);
    auto text = [&](const std::string& value, bool bold) {
      auto* label = new QLabel(this);
      label->setTextFormat(Qt::PlainText);
      label->setWordWrap(true);
      label->setFixedWidth(width);
      label->setTextInteractionFlags(Qt::TextSelectableByMouse);
      QFont font = label->font();
      font.setBold(bold);
      label->setFont(font);
      // A word too long for a line (a long profile name) is shortened in the
      // middle instead of cut off; the tool tip has the whole text.
      const QString whole = qt(value);
      const QString shown = elideLongWords(whole, font, width);
      label->setText(shown);
      if (shown != whole) label->setToolTip(whole);
      column->addWidget(label);
    };
    text(alert_.messageText, true);
    if (!alert_.informativeText.empty()) text(alert_.informativeText, false);

    if (accessory) {
      auto* host = new QWidget(this);
      host->setFixedSize(static_cast<int>(accessory->frame().width), static_cast<int>(accessory->frame().height));
      mirror_ = std::make_unique<ViewMirror>(*host, [this] { scheduleSync(); });
      mirror_->sync(*accessory);
      column->addWidget(host);
    }

    auto* row = new QHBoxLayout;
    row->addStretch(1);
    int cancelRank = 0;
    std::vector<std::string> titles = alert_.buttons.empty() ? std::vector<std::string>{"OK"} : alert_.buttons;
    // The first button sits rightmost and answers Return.
    for (std::size_t i = titles.size(); i-- > 0;) {
      auto* button = new QPushButton(literalTitle(titles[i]), this);
      button->setAutoDefault(false);
      if (i == 0) button->setDefault(true);
      // A lone button is the way out as well.
      int rank = titles.size() == 1 ? 4 : dismissRank(titles[i]);
      if (rank > 0 && (!cancel_ || rank < cancelRank)) {
        cancel_ = button;
        cancelRank = rank;
      }
      int result = platform::Alerts::firstButton + static_cast<int>(i);
      connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
      row->addWidget(button);
    }
    column->addSpacing(6);
    column->addLayout(row);
  }

  void done(int result) override {
    // The caller reads the accessory's values once the alert returns.
    if (mirror_) mirror_->commitEdits();
    QDialog::done(result);
  }

  // Escape answers the button that leaves without acting: Cancel, else Later,
  // else Close, else a lone button; with none of them it does nothing.
  void reject() override {
    if (cancel_) cancel_->click();
  }

 private:
  void scheduleSync() {
    if (syncPending_) return;
    syncPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
          syncPending_ = false;
          mirror_->sync(*alert_.accessoryView);
        },
        Qt::QueuedConnection);
  }

  platform::Alert alert_;
  std::unique_ptr<ViewMirror> mirror_;
  QPushButton* cancel_ = nullptr;
  bool syncPending_ = false;
};

QString nameFilter(const std::vector<std::string>& extensions) {
  QStringList names, patterns;
  for (const auto& extension : extensions) {
    names.push_back(qt(extension).toUpper());
    patterns.push_back(QStringLiteral("*.") + qt(extension));
  }
  return names.join(QStringLiteral(", ")) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

QString startFolder() {
  if (auto* files = platform::FileSystem::installed()) return qt(files->homeDirectory());
  return QDir::homePath();
}

std::optional<std::string> chosenPath(QFileDialog& dialog) {
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  QStringList files = dialog.selectedFiles();
  if (files.isEmpty()) return std::nullopt;
  return utf8(files.front());
}

}  // namespace

int QtAlerts::runModal(const platform::Alert& alert) {
  AlertDialog dialog(alert, nullptr);
  open_ = &dialog;
  // Not a button's value (0) when the event loop was ended under it.
  return dialog.exec();
}

void QtAlerts::beginSheet(const platform::Alert& alert, platform::Window& window, std::function<void(int)> completion) {
  QWidget* parent = application_.mirror(window);
  auto* dialog = new AlertDialog(alert, parent);
  dialog->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  QObject::connect(dialog, &QDialog::finished, dialog, [completion = std::move(completion)](int result) {
    if (completion) completion(result);
  });
  open_ = dialog;
  dialog->open();
}

std::optional<std::string> QtAlerts::runOpenPanel(const platform::OpenPanelOptions& options) {
  QFileDialog dialog(nullptr, qt(options.title), startFolder());
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  if (options.canChooseDirectories && !options.canChooseFiles) {
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
  } else {
    dialog.setFileMode(options.allowsMultipleSelection ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  }
  if (!options.allowedExtensions.empty()) dialog.setNameFilter(nameFilter(options.allowedExtensions));
  open_ = &dialog;
  return chosenPath(dialog);
}

std::optional<std::string> QtAlerts::runSavePanel(const platform::SavePanelOptions& options) {
  QFileDialog dialog(nullptr, qt(options.title), startFolder());
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  if (!options.allowedExtensions.empty()) {
    dialog.setNameFilter(nameFilter(options.allowedExtensions));
    dialog.setDefaultSuffix(qt(options.allowedExtensions.front()));
  }
  dialog.selectFile(qt(options.nameFieldStringValue));
  open_ = &dialog;
  return chosenPath(dialog);
}

}  // namespace qtbackend
