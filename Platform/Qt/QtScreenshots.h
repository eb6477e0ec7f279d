#pragma once

#include <string>

#include "Platform/StatusBar.h"
#include "Platform/Views.h"

class QWidget;

// PNG pictures of what the Qt backend shows, for tests and the documentation.
// Each returns whether the file was written.
namespace qtbackend {

// The window's mirror as it is on screen, with pending changes applied.
bool grabWindow(platform::Window& window, const std::string& path);
// The menu as it opens from the status item.
bool grabMenu(const platform::Menu& menu, const std::string& path);
bool grabWidget(QWidget& widget, const std::string& path);

}  // namespace qtbackend
