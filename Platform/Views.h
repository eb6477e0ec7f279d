#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Geometry.h"

namespace platform {

// The system's named colours the app uses.
enum class SystemColor { none, accent, separator, tertiaryLabel, clear };

struct Font {
  double size = 13;
  bool bold = false;
  static constexpr double smallSystemSize = 11;
  static Font system(double size) { return {size, false}; }
  static Font boldSystem(double size) { return {size, true}; }
  bool operator==(const Font&) const = default;
};

enum class TextAlignment { natural, left, center, right };

// An image file that loaded: its path and pixel size.
struct Image {
  std::string path;
  Size size;
  // Nothing unless the file exists and is a PNG image.
  static std::optional<Image> load(const std::string& path);
};

class Window;

// The views are a plain object model: the app builds and changes them, tests
// read and operate them, and a backend mirrors them on screen. Frames are in
// points with the origin at the bottom left of the superview. Views and windows
// are used on the main thread only.
class View : public std::enable_shared_from_this<View> {
 public:
  enum Autoresizing : unsigned { fixed = 0, widthSizable = 1u << 1, heightSizable = 1u << 4 };

  struct Layer {
    bool wanted = false;
    SystemColor background = SystemColor::none;
    double backgroundAlpha = 1;
    double cornerRadius = 0;
    double borderWidth = 0;
    SystemColor borderColor = SystemColor::none;
    double borderAlpha = 1;
  };

  explicit View(Rect frame = {}) : frame_(frame) {}
  virtual ~View() = default;
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  const Rect& frame() const { return frame_; }
  void setFrame(Rect frame);
  bool isHidden() const { return hidden_; }
  void setHidden(bool hidden);
  const std::string& toolTip() const { return toolTip_; }
  void setToolTip(std::string toolTip);
  unsigned autoresizingMask() const { return autoresizing_; }
  void setAutoresizingMask(unsigned mask) { autoresizing_ = mask; }
  const Layer& layer() const { return layer_; }
  void setLayer(Layer layer);
  // A mouse-down on this view drags its window (the widget's drag strip).
  bool dragsWindow() const { return dragsWindow_; }
  void setDragsWindow(bool drags) { dragsWindow_ = drags; }

  void addSubview(std::shared_ptr<View> view);
  void removeAllSubviews();
  const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
  View* superview() const { return superview_; }
  Window* window() const;

  // Every view below this one, depth first, this one included.
  void forEach(const std::function<void(View&)>& visit);

 protected:
  void changed();

 private:
  friend class Window;
  friend class ScrollView;
  Rect frame_;
  bool hidden_ = false;
  std::string toolTip_;
  unsigned autoresizing_ = fixed;
  Layer layer_;
  bool dragsWindow_ = false;
  std::vector<std::shared_ptr<View>> subviews_;
  View* superview_ = nullptr;
  Window* window_ = nullptr;  // set on the content view only
};

class Control : public View {
 public:
  using View::View;
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled);
  const Font& font() const { return font_; }
  void setFont(Font font);
  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }
  // What a screen reader says for the control. Empty: the backend takes its
  // title without leading symbols, else its tool tip.
  const std::string& accessibilityLabel() const { return accessibilityLabel_; }
  void setAccessibilityLabel(std::string label) {
    accessibilityLabel_ = std::move(label);
    changed();
  }
  void setAction(std::function<void(Control&)> action) { action_ = std::move(action); }
  bool hasAction() const { return static_cast<bool>(action_); }
  // What a click or a choice by the user does: runs the action when enabled.
  virtual void performClick();

 protected:
  void sendAction();

 private:
  bool enabled_ = true;
  Font font_;
  int tag_ = 0;
  std::string accessibilityLabel_;
  std::function<void(Control&)> action_;
};

// Static text.
class Label : public Control {
 public:
  Label(Rect frame, std::string text) : Control(frame), text_(std::move(text)) {}
  const std::string& text() const { return text_; }
  void setText(std::string text);
  TextAlignment alignment() const { return alignment_; }
  void setAlignment(TextAlignment alignment);

 private:
  std::string text_;
  TextAlignment alignment_ = TextAlignment::natural;
};

// An editable one-line text field.
class TextField : public Control {
 public:
  using Control::Control;
  const std::string& stringValue() const { return value_; }
  // Also what the backend calls when the user types.
  void setStringValue(std::string value);
  const std::string& placeholder() const { return placeholder_; }
  void setPlaceholder(std::string placeholder);
  TextAlignment alignment() const { return alignment_; }
  void setAlignment(TextAlignment alignment);

 private:
  std::string value_;
  std::string placeholder_;
  TextAlignment alignment_ = TextAlignment::natural;
};

// An editable text field with a drop-down list of choices.
class ComboBox : public TextField {
 public:
  using TextField::TextField;
  const std::vector<std::string>& items() const { return items_; }
  void setItems(std::vector<std::string> items);
  bool completes() const { return completes_; }
  void setCompletes(bool completes) { completes_ = completes; }
  int visibleItemCount() const { return visibleItems_; }
  void setVisibleItemCount(int count) { visibleItems_ = count; }
  // The user picks an item from the list.
  void selectItem(std::size_t index);

 private:
  std::vector<std::string> items_;
  bool completes_ = false;
  int visibleItems_ = 5;
};

class Button : public Control {
 public:
  enum class Kind { push, checkBox };
  Button(Rect frame, std::string title, Kind kind = Kind::push)
      : Control(frame), title_(std::move(title)), kind_(kind) {}
  Kind kind() const { return kind_; }
  const std::string& title() const { return title_; }
  void setTitle(std::string title);
  bool isOn() const { return on_; }
  void setOn(bool on);
  // "\r" for Return.
  const std::string& keyEquivalent() const { return keyEquivalent_; }
  void setKeyEquivalent(std::string key) { keyEquivalent_ = std::move(key); }
  SystemColor bezelColor() const { return bezelColor_; }
  void setBezelColor(SystemColor color);
  // A check box flips its state first.
  void performClick() override;

 private:
  std::string title_;
  Kind kind_;
  bool on_ = false;
  std::string keyEquivalent_;
  SystemColor bezelColor_ = SystemColor::none;
};

class PopUpButton : public Control {
 public:
  using Control::Control;
  const std::vector<std::string>& items() const { return items_; }
  void setItems(std::vector<std::string> items);
  // -1 when nothing is selected.
  int selectedIndex() const { return selected_; }
  void selectIndex(int index);
  // The user picks an item: selects it, then runs the action.
  void choose(int index);

 private:
  std::vector<std::string> items_;
  int selected_ = -1;
};

class ScrollView : public View {
 public:
  using View::View;
  const std::shared_ptr<View>& documentView() const { return document_; }
  void setDocumentView(std::shared_ptr<View> view);
  bool hasVerticalScroller = true;
  bool autohidesScrollers = false;
  bool bezelBorder = false;

 private:
  std::shared_ptr<View> document_;
};

class TextView : public View {
 public:
  using View::View;
  const std::string& string() const { return text_; }
  void setString(std::string text);
  bool editable = true;
  bool selectable = true;
  bool drawsBackground = true;
  Font font;
  Size textContainerInset;
  bool verticallyResizable = true;
  bool horizontallyResizable = false;
  bool widthTracksTextView = true;

 private:
  std::string text_;
};

// A window or a panel. Only its content area is modelled: frame() is the
// content rectangle in screen points, origin at the bottom left.
class Window : public std::enable_shared_from_this<Window> {
 public:
  struct Style {
    bool titled = true;
    bool closable = true;
    bool resizable = false;
    bool miniaturizable = false;
    bool nonactivatingPanel = false;  // the widget: no title bar, never activates the app
  };
  enum Level { normalLevel = 0, floatingLevel = 3 };

  Window(Rect contentRect, Style style);
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  const Style& style() const { return style_; }
  const Rect& frame() const { return frame_; }
  const std::string& title() const { return title_; }
  void setTitle(std::string title);
  Size minSize;
  int level = normalLevel;
  bool isFloatingPanel = false;
  bool becomesKeyOnlyIfNeeded = false;
  bool hidesOnDeactivate = false;
  bool opaque = true;
  SystemColor backgroundColor = SystemColor::none;
  bool hasShadow = true;
  bool movableByWindowBackground = false;

  const std::shared_ptr<View>& contentView() const { return content_; }

  void setContentSize(Size size);
  void setFrameOrigin(Point origin);
  // Centres the window on the main screen's visible frame.
  void center();
  void makeKeyAndOrderFront();
  void orderFront();
  bool isVisible() const { return visible_; }
  bool isKey() const { return key_; }
  // Calls the will-close delegate first; the window may be released by it.
  void close();

  View* firstResponder() const { return firstResponder_; }
  void makeFirstResponder(View* view);

  // Delegate callbacks.
  std::function<void()> onWillClose;
  std::function<void()> onDidMove;

  // The backend reports a move by the user (a drag): moves and tells the delegate.
  void userMoved(Point origin);
  // The backend reports a resize by the user: lays the content out anew.
  void userResized(Size size);

  // Called by the views when something changed.
  void contentDidChange();

 private:
  void resizeContent(Size oldSize);

  Style style_;
  Rect frame_;
  std::string title_;
  std::shared_ptr<View> content_;
  bool visible_ = false;
  bool key_ = false;
  bool closing_ = false;
  View* firstResponder_ = nullptr;
};

}  // namespace platform
