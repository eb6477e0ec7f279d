#include "Platform/Views.h"

#include <fstream>

#include "Platform/Application.h"
#include "Platform/Screens.h"

namespace platform {

std::optional<Image> Image::load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char header[24] = {};
  if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return std::nullopt;
  static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  for (int i = 0; i < 8; ++i)
    if (header[i] != signature[i]) return std::nullopt;
  // The first chunk is IHDR: big-endian width and height.
  if (header[12] != 'I' || header[13] != 'H' || header[14] != 'D' || header[15] != 'R') return std::nullopt;
  auto be32 = [&](int at) {
    return (static_cast<unsigned>(header[at]) << 24) | (static_cast<unsigned>(header[at + 1]) << 16) |
           (static_cast<unsigned>(header[at + 2]) << 8) | static_cast<unsigned>(header[at + 3]);
  };
  unsigned width = be32(16), height = be32(20);
  if (width == 0 || height == 0) return std::nullopt;
  return Image{path, {static_cast<double>(width), static_cast<double>(height)}};
}

void View::setFrame(Rect frame) {
  frame_ = frame;
  changed();
}

void View::setHidden(bool hidden) {
  hidden_ = hidden;
  changed();
}

void View::setToolTip(std::string toolTip) {
  toolTip_ = std::move(toolTip);
  changed();
}

void View::setLayer(Layer layer) {
  layer_ = layer;
  changed();
}

void View::addSubview(std::shared_ptr<View> view) {
  if (!view) return;
  view->superview_ = this;
  subviews_.push_back(std::move(view));
  changed();
}

void View::removeAllSubviews() {
  for (auto& view : subviews_) view->superview_ = nullptr;
  subviews_.clear();
  changed();
}

Window* View::window() const {
  const View* view = this;
  while (view->superview_) view = view->superview_;
  return view->window_;
}

void View::forEach(const std::function<void(View&)>& visit) {
  visit(*this);
  for (auto& view : subviews_) view->forEach(visit);
  if (auto* scroll = dynamic_cast<ScrollView*>(this); scroll && scroll->documentView())
    scroll->documentView()->forEach(visit);
}

void View::changed() {
  if (Window* w = window()) w->contentDidChange();
}

void Control::setEnabled(bool enabled) {
  enabled_ = enabled;
  changed();
}

void Control::setFont(Font font) {
  font_ = font;
  changed();
}

void Control::performClick() {
  if (isEnabled() && !isHidden()) sendAction();
}

void Control::sendAction() {
  if (!action_) return;
  // The action may rebuild the view tree this control lives in.
  auto keepAlive = shared_from_this();
  auto action = action_;
  action(*this);
}

void Label::setText(std::string text) {
  text_ = std::move(text);
  changed();
}

void Label::setAlignment(TextAlignment alignment) {
  alignment_ = alignment;
  changed();
}

void TextField::setStringValue(std::string value) {
  value_ = std::move(value);
  changed();
}

void TextField::setPlaceholder(std::string placeholder) {
  placeholder_ = std::move(placeholder);
  changed();
}

void TextField::setAlignment(TextAlignment alignment) {
  alignment_ = alignment;
  changed();
}

void ComboBox::setItems(std::vector<std::string> items) {
  items_ = std::move(items);
  changed();
}

void ComboBox::selectItem(std::size_t index) {
  if (index < items_.size()) setStringValue(items_[index]);
}

void Button::setTitle(std::string title) {
  title_ = std::move(title);
  changed();
}

void Button::setOn(bool on) {
  on_ = on;
  changed();
}

void Button::setBezelColor(SystemColor color) {
  bezelColor_ = color;
  changed();
}

void Button::performClick() {
  if (!isEnabled() || isHidden()) return;
  if (kind_ == Kind::checkBox) setOn(!on_);
  sendAction();
}

void PopUpButton::setItems(std::vector<std::string> items) {
  items_ = std::move(items);
  if (selected_ >= static_cast<int>(items_.size())) selected_ = items_.empty() ? -1 : 0;
  if (selected_ < 0 && !items_.empty()) selected_ = 0;
  changed();
}

void PopUpButton::selectIndex(int index) {
  selected_ = (index >= 0 && index < static_cast<int>(items_.size())) ? index : -1;
  changed();
}

void PopUpButton::choose(int index) {
  if (!isEnabled()) return;
  selectIndex(index);
  sendAction();
}

void ScrollView::setDocumentView(std::shared_ptr<View> view) {
  if (document_) document_->superview_ = nullptr;
  document_ = std::move(view);
  if (document_) document_->superview_ = this;
  changed();
}

void TextView::setString(std::string text) {
  text_ = std::move(text);
  changed();
}

Window::Window(Rect contentRect, Style style)
    : style_(style),
      frame_(contentRect),
      content_(std::make_shared<View>(Rect{0, 0, contentRect.width, contentRect.height})) {
  content_->window_ = this;
}

Window::~Window() { content_->window_ = nullptr; }

void Window::setTitle(std::string title) {
  title_ = std::move(title);
  contentDidChange();
}

void Window::setContentSize(Size size) {
  Size old = frame_.size();
  frame_.width = size.width;
  frame_.height = size.height;
  resizeContent(old);
  contentDidChange();
}

void Window::setFrameOrigin(Point origin) {
  frame_.x = origin.x;
  frame_.y = origin.y;
  contentDidChange();
}

void Window::center() {
  auto* screens = Screens::installed();
  if (!screens) return;
  auto all = screens->screens();
  if (all.empty()) return;
  const Rect& area = all.front().visibleFrame;
  setFrameOrigin({area.x + (area.width - frame_.width) / 2, area.y + (area.height - frame_.height) / 2});
}

void Window::makeKeyAndOrderFront() {
  key_ = true;
  orderFront();
}

void Window::orderFront() {
  bool wasVisible = visible_;
  visible_ = true;
  if (auto* app = Application::installed()) {
    if (wasVisible) app->windowDidChange(*this);
    else app->windowDidShow(*this);
  }
}

void Window::close() {
  if (closing_) return;
  closing_ = true;
  auto keepAlive = shared_from_this();
  if (onWillClose) {
    auto willClose = onWillClose;
    willClose();
  }
  bool wasVisible = visible_;
  visible_ = false;
  key_ = false;
  firstResponder_ = nullptr;
  if (wasVisible)
    if (auto* app = Application::installed()) app->windowDidClose(*this);
  closing_ = false;
}

void Window::makeFirstResponder(View* view) {
  firstResponder_ = view;
  contentDidChange();
}

void Window::userMoved(Point origin) {
  frame_.x = origin.x;
  frame_.y = origin.y;
  if (onDidMove) {
    auto didMove = onDidMove;
    didMove();
  }
}

void Window::userResized(Size size) {
  Size old = frame_.size();
  frame_.width = std::max(size.width, minSize.width);
  frame_.height = std::max(size.height, minSize.height);
  resizeContent(old);
  contentDidChange();
}

namespace {
// Grows the views that follow their superview's size, and their own sizable subviews.
void autoresize(View& view, double dw, double dh) {
  for (auto& child : view.subviews()) {
    unsigned mask = child->autoresizingMask();
    double cw = (mask & View::widthSizable) ? dw : 0;
    double ch = (mask & View::heightSizable) ? dh : 0;
    if (cw == 0 && ch == 0) continue;
    Rect f = child->frame();
    child->setFrame({f.x, f.y, f.width + cw, f.height + ch});
    autoresize(*child, cw, ch);
  }
}
}  // namespace

void Window::resizeContent(Size oldSize) {
  double dw = frame_.width - oldSize.width, dh = frame_.height - oldSize.height;
  content_->setFrame({0, 0, frame_.width, frame_.height});
  if (dw != 0 || dh != 0) autoresize(*content_, dw, dh);
}

void Window::contentDidChange() {
  if (!visible_) return;
  if (auto* app = Application::installed()) app->windowDidChange(*this);
}

}  // namespace platform
