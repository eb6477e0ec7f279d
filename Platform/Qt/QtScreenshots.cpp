#include "Platform/Qt/QtScreenshots.h"

#include <QPixmap>
#include <QWidget>

#include "Platform/Qt/QtApplication.h"
#include "Platform/Qt/QtConvert.h"
#include "Platform/Qt/QtMenu.h"
#include "Platform/Qt/QtWindow.h"

namespace qtbackend {

bool grabWidget(QWidget& widget, const std::string& path) {
  widget.ensurePolished();
  QPixmap picture = widget.grab();
  return !picture.isNull() && picture.save(qt(path), "PNG");
}

bool grabWindow(platform::Window& window, const std::string& path) {
  auto* application = dynamic_cast<QtApplication*>(platform::Application::installed());
  WindowMirror* mirror = application ? application->mirror(window) : nullptr;
  return mirror && grabWidget(*mirror, path);
}

bool grabMenu(const platform::Menu& menu, const std::string& path) {
  MenuView view;
  renderMenu(view, menu);
  view.ensurePolished();
  view.resize(view.sizeHint());
  return grabWidget(view, path);
}

}  // namespace qtbackend
