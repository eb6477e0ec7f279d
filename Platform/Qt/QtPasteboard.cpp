#include "Platform/Qt/QtPasteboard.h"

#include <QClipboard>
#include <QGuiApplication>

#include "Platform/ThreadRule.h"

namespace qtbackend {

void QtPasteboard::setString(const std::string& text) {
  platform::requireMainThread("Pasteboard");
  QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}

std::optional<std::string> QtPasteboard::string() const {
  platform::requireMainThread("Pasteboard");
  const QString text = QGuiApplication::clipboard()->text();
  if (text.isNull()) return std::nullopt;
  return text.toStdString();
}

}  // namespace qtbackend
