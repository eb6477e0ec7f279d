#include "CheckboxListWindow.h"

#include <algorithm>

#include "Platform/Application.h"

namespace {
constexpr double width = 420;
constexpr double rowHeight = 26;
}  // namespace

void CheckboxListWindow::build(const Layout& layout, const std::vector<std::pair<std::string, bool>>& rows) {
  using platform::Rect;
  platform::Window::Style style;
  style.resizable = true;
  window = std::make_shared<platform::Window>(Rect{200, 200, width, layout.height}, style);
  window->setTitle(layout.title);
  window->minSize = {350, 250};
  std::weak_ptr<CheckboxListWindow> weak = weak_from_this();
  window->onWillClose = [weak] {
    if (auto self = weak.lock()) self->windowWillClose();
  };
  auto& content = *window->contentView();

  auto scroll = std::make_shared<platform::ScrollView>(Rect{0, 50, width, layout.scrollHeight});
  scroll->hasVerticalScroller = true;
  scroll->setAutoresizingMask(platform::View::widthSizable | platform::View::heightSizable);
  double documentHeight = std::max(rowHeight * static_cast<double>(rows.size()), layout.scrollHeight);
  auto list = std::make_shared<platform::View>(Rect{0, 0, 400, documentHeight});
  checkboxes.clear();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    auto box = std::make_shared<platform::Button>(
        Rect{16, documentHeight - static_cast<double>(i + 1) * rowHeight, 388, rowHeight}, rows[i].first,
        platform::Button::Kind::checkBox);
    box->setOn(rows[i].second);
    list->addSubview(box);
    checkboxes.push_back({rows[i].first, box});
  }
  scroll->setDocumentView(list);
  content.addSubview(scroll);

  auto selectAll = std::make_shared<platform::Button>(Rect{16, 12, 120, 28}, layout.selectAllTitle);
  selectAll->setAction([weak](platform::Control&) {
    if (auto self = weak.lock()) self->onSelectAll();
  });
  content.addSubview(selectAll);

  auto apply = std::make_shared<platform::Button>(Rect{284, 12, 120, 28}, layout.applyTitle);
  apply->setKeyEquivalent("\r");
  apply->setAction([weak](platform::Control&) {
    if (auto self = weak.lock()) self->onApply();
  });
  content.addSubview(apply);
}

void CheckboxListWindow::present() {
  auto& application = platform::Application::shared();
  application.setActivationPolicy(platform::ActivationPolicy::regular);
  window->center();
  window->makeKeyAndOrderFront();
  application.activate(true);
}

void CheckboxListWindow::onSelectAll() {
  for (auto& row : checkboxes) row.button->setOn(true);
}

void CheckboxListWindow::windowWillClose() {
  platform::Application::shared().setActivationPolicy(platform::ActivationPolicy::accessory);
  window.reset();
}
