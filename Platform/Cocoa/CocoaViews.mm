// The model's windows and views mirrored by AppKit. The model stays the
// truth: a sync makes the native views match it, and what the user does
// (typing, clicks, choices, moving and resizing a window, closing it) goes
// back through the calls a user's action makes on the model. A view keeps its
// native view from sync to sync, so focus and typing survive a model change.
// Frames need no flipping: both are in points, origin at the bottom left.
#include "Platform/Cocoa/CocoaWindows.h"

#import <AppKit/AppKit.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "Platform/Cocoa/CocoaConvert.h"
#include "Platform/Cocoa/CocoaColors.h"
#include "Platform/ThreadRule.h"

namespace cocoa {
class ViewTree;
}

// A plain view: draws its layer (background, corners, border) and may drag its window.
@interface KivoraPlainView : NSView {
 @public
  platform::View::Layer layerStyle;
  BOOL dragsWindow;
}
@end

@implementation KivoraPlainView
- (void)drawRect:(NSRect)dirtyRect {
  (void)dirtyRect;
  if (!layerStyle.wanted) return;
  NSRect bounds = self.bounds;
  const double inset = layerStyle.borderWidth / 2;
  NSBezierPath* path = [NSBezierPath bezierPathWithRoundedRect:NSInsetRect(bounds, inset, inset)
                                                       xRadius:layerStyle.cornerRadius
                                                       yRadius:layerStyle.cornerRadius];
  if (NSColor* fill = cocoa::nativeColor(layerStyle.background, layerStyle.backgroundAlpha)) {
    [fill setFill];
    [path fill];
  }
  if (layerStyle.borderWidth > 0) {
    if (NSColor* stroke = cocoa::nativeColor(layerStyle.borderColor, layerStyle.borderAlpha)) {
      [stroke setStroke];
      path.lineWidth = layerStyle.borderWidth;
      [path stroke];
    }
  }
}
- (BOOL)mouseDownCanMoveWindow {
  return dragsWindow;
}
- (void)mouseDown:(NSEvent*)event {
  // A window without a title bar is only dragged where we ask for it.
  if (dragsWindow) [self.window performWindowDragWithEvent:event];
  else [super mouseDown:event];
}
@end

// The target of one control's actions and the delegate of its text.
@interface KivoraControlTarget : NSObject <NSTextFieldDelegate, NSComboBoxDelegate, NSTextViewDelegate> {
 @public
  std::weak_ptr<platform::View> model;
  cocoa::ViewTree* tree;
}
- (void)clicked:(id)sender;
- (void)chosen:(id)sender;
@end

namespace cocoa {

// Mirrors a view tree below one host view.
class ViewTree {
 public:
  explicit ViewTree(std::function<void()> userDidAct) : userDidAct_(std::move(userDidAct)) {}

  void sync(platform::View& root, NSView* host) {
    ++generation_;
    pushing_ = true;
    NSView* native = place(root, host);
    native.frame = host.bounds;
    native.autoresizingMask = NSViewWidthSizable | NSViewHeightSizable;
    pushing_ = false;
    for (auto it = entries_.begin(); it != entries_.end();) {
      if (it->second.generation != generation_) {
        [it->second.native removeFromSuperview];
        it = entries_.erase(it);
      } else {
        ++it;
      }
    }
  }

  NSView* nativeFor(const platform::View* view) const {
    auto found = entries_.find(view);
    return found == entries_.end() ? nil : found->second.native;
  }

  // Text typed into a field but not yet reported goes to the model.
  void commitEdits() {
    for (auto& [key, entry] : entries_) {
      auto view = entry.view.lock();
      if (!view) continue;
      if (auto* field = dynamic_cast<platform::TextField*>(view.get())) {
        if ([entry.native isKindOfClass:[NSTextField class]]) {
          std::string text = fromNS(static_cast<NSTextField*>(entry.native).stringValue);
          if (text != field->stringValue()) userTyped(*field, text);
        }
      }
    }
  }

  bool isPushing() const { return pushing_; }

  // What the user did, handed to the model.
  void userTyped(platform::View& view, const std::string& text) {
    if (pushing_) return;
    if (auto* entry = entryOf(&view)) entry->known = text;
    if (auto* field = dynamic_cast<platform::TextField*>(&view)) field->setStringValue(text);
    if (auto* textView = dynamic_cast<platform::TextView*>(&view)) textView->setString(text);
    if (userDidAct_) userDidAct_();
  }
  void userActed(const std::function<void()>& act) {
    if (pushing_) return;
    act();
    if (userDidAct_) userDidAct_();
  }

 private:
  struct Entry {
    std::weak_ptr<platform::View> view;
    NSView* native = nil;
    KivoraControlTarget* target = nil;
    std::string known;  // the text last exchanged with the model
    std::vector<std::string> items;
    unsigned generation = 0;
  };

  Entry* entryOf(const platform::View* view) {
    auto found = entries_.find(view);
    return found == entries_.end() ? nullptr : &found->second;
  }

  NSView* place(platform::View& view, NSView* parent) {
    Entry& entry = entryFor(view);
    entry.generation = generation_;
    apply(view, entry);
    NSView* native = entry.native;
    if (native.superview != parent) [parent addSubview:native];
    if (auto* scroll = dynamic_cast<platform::ScrollView*>(&view)) {
      NSScrollView* nativeScroll = static_cast<NSScrollView*>(native);
      if (const auto& document = scroll->documentView()) {
        Entry& documentEntry = entryFor(*document);
        documentEntry.generation = generation_;
        apply(*document, documentEntry);
        if (nativeScroll.documentView != documentEntry.native) nativeScroll.documentView = documentEntry.native;
        placeChildren(*document, documentEntry.native);
      } else {
        nativeScroll.documentView = nil;
      }
    } else {
      placeChildren(view, native);
    }
    return native;
  }

  // A plain view holds only the model's children, in the model's order. A
  // control or text view has subviews of its own, which stay untouched.
  void placeChildren(platform::View& view, NSView* native) {
    NSMutableArray<NSView*>* order = [NSMutableArray array];
    for (const auto& child : view.subviews()) [order addObject:place(*child, native)];
    if ([native isKindOfClass:[KivoraPlainView class]] && ![native.subviews isEqualToArray:order])
      native.subviews = order;
  }

  Entry& entryFor(platform::View& view) {
    auto found = entries_.find(&view);
    if (found != entries_.end() && !found->second.view.expired()) return found->second;
    if (found != entries_.end()) {
      [found->second.native removeFromSuperview];
      entries_.erase(found);
    }
    Entry entry;
    entry.view = view.weak_from_this();
    entry.native = create(view, entry);
    return entries_.emplace(&view, std::move(entry)).first->second;
  }

  KivoraControlTarget* targetFor(platform::View& view, Entry& entry) {
    KivoraControlTarget* target = [[KivoraControlTarget alloc] init];
    target->model = view.weak_from_this();
    target->tree = this;
    entry.target = target;  // controls hold their targets weakly
    return target;
  }

  NSView* create(platform::View& view, Entry& entry) {
    const NSRect frame = nativeRect(view.frame());
    if (dynamic_cast<platform::ComboBox*>(&view)) {
      NSComboBox* box = [[NSComboBox alloc] initWithFrame:frame];
      box.delegate = targetFor(view, entry);
      return box;
    }
    if (dynamic_cast<platform::TextField*>(&view)) {
      NSTextField* field = [[NSTextField alloc] initWithFrame:frame];
      KivoraControlTarget* target = targetFor(view, entry);
      field.delegate = target;
      field.target = target;
      field.action = @selector(clicked:);
      return field;
    }
    if (auto* label = dynamic_cast<platform::Label*>(&view)) {
      NSTextField* text = [NSTextField labelWithString:toNS(label->text())];
      text.frame = frame;
      return text;
    }
    if (auto* button = dynamic_cast<platform::Button*>(&view)) {
      NSButton* native = [[NSButton alloc] initWithFrame:frame];
      if (button->kind() == platform::Button::Kind::checkBox) {
        [native setButtonType:NSButtonTypeSwitch];
      } else {
        [native setButtonType:NSButtonTypeMomentaryPushIn];
        native.bezelStyle = NSBezelStyleRounded;
      }
      native.target = targetFor(view, entry);
      native.action = @selector(clicked:);
      return native;
    }
    if (dynamic_cast<platform::PopUpButton*>(&view)) {
      NSPopUpButton* popUp = [[NSPopUpButton alloc] initWithFrame:frame pullsDown:NO];
      popUp.target = targetFor(view, entry);
      popUp.action = @selector(chosen:);
      return popUp;
    }
    if (dynamic_cast<platform::ScrollView*>(&view)) return [[NSScrollView alloc] initWithFrame:frame];
    if (dynamic_cast<platform::TextView*>(&view)) {
      NSTextView* text = [[NSTextView alloc] initWithFrame:frame];
      text.delegate = targetFor(view, entry);
      return text;
    }
    return [[KivoraPlainView alloc] initWithFrame:frame];
  }

  static NSRect nativeRect(const platform::Rect& rect) { return NSMakeRect(rect.x, rect.y, rect.width, rect.height); }

  static NSTextAlignment nativeAlignment(platform::TextAlignment alignment) {
    switch (alignment) {
      case platform::TextAlignment::natural: return NSTextAlignmentNatural;
      case platform::TextAlignment::left: return NSTextAlignmentLeft;
      case platform::TextAlignment::center: return NSTextAlignmentCenter;
      case platform::TextAlignment::right: return NSTextAlignmentRight;
    }
    return NSTextAlignmentNatural;
  }

  static NSFont* nativeFont(const platform::Font& font) {
    return font.bold ? [NSFont boldSystemFontOfSize:font.size] : [NSFont systemFontOfSize:font.size];
  }

  static NSArray<NSString*>* nativeStrings(const std::vector<std::string>& items) {
    NSMutableArray<NSString*>* result = [NSMutableArray arrayWithCapacity:items.size()];
    for (const auto& item : items) [result addObject:toNS(item)];
    return result;
  }

  void apply(platform::View& view, Entry& entry) {
    NSView* native = entry.native;
    const NSRect frame = nativeRect(view.frame());
    if (!NSEqualRects(native.frame, frame)) native.frame = frame;
    native.autoresizingMask = NSViewNotSizable;  // the model lays itself out on a resize
    native.hidden = view.isHidden();
    native.toolTip = view.toolTip().empty() ? nil : toNS(view.toolTip());

    if (auto* control = dynamic_cast<platform::Control*>(&view)) {
      NSControl* nativeControl = static_cast<NSControl*>(native);
      nativeControl.enabled = control->isEnabled();
      nativeControl.font = nativeFont(control->font());
      nativeControl.tag = control->tag();
      if (!control->accessibilityLabel().empty()) [native setAccessibilityLabel:toNS(control->accessibilityLabel())];
    }

    if (auto* combo = dynamic_cast<platform::ComboBox*>(&view)) {
      NSComboBox* box = static_cast<NSComboBox*>(native);
      if (entry.items != combo->items()) {
        entry.items = combo->items();
        [box removeAllItems];
        [box addItemsWithObjectValues:nativeStrings(entry.items)];
      }
      box.completes = combo->completes();
      box.numberOfVisibleItems = combo->visibleItemCount();
    }
    if (auto* field = dynamic_cast<platform::TextField*>(&view)) {
      NSTextField* text = static_cast<NSTextField*>(native);
      if (field->stringValue() != entry.known) {
        entry.known = field->stringValue();
        text.stringValue = toNS(entry.known);
      }
      text.placeholderString = field->placeholder().empty() ? nil : toNS(field->placeholder());
      text.alignment = nativeAlignment(field->alignment());
    } else if (auto* label = dynamic_cast<platform::Label*>(&view)) {
      NSTextField* text = static_cast<NSTextField*>(native);
      text.stringValue = toNS(label->text());
      text.alignment = nativeAlignment(label->alignment());
    } else if (auto* button = dynamic_cast<platform::Button*>(&view)) {
      NSButton* nativeButton = static_cast<NSButton*>(native);
      nativeButton.title = toNS(button->title());
      nativeButton.state = button->isOn() ? NSControlStateValueOn : NSControlStateValueOff;
      nativeButton.keyEquivalent = toNS(button->keyEquivalent());
      if (button->bezelColor() != platform::SystemColor::none)
        nativeButton.bezelColor = nativeColor(button->bezelColor(), 1);
    } else if (auto* popUp = dynamic_cast<platform::PopUpButton*>(&view)) {
      NSPopUpButton* nativePopUp = static_cast<NSPopUpButton*>(native);
      if (entry.items != popUp->items()) {
        entry.items = popUp->items();
        [nativePopUp removeAllItems];
        [nativePopUp addItemsWithTitles:nativeStrings(entry.items)];
      }
      [nativePopUp selectItemAtIndex:popUp->selectedIndex()];
    } else if (auto* scroll = dynamic_cast<platform::ScrollView*>(&view)) {
      NSScrollView* nativeScroll = static_cast<NSScrollView*>(native);
      nativeScroll.hasVerticalScroller = scroll->hasVerticalScroller;
      nativeScroll.autohidesScrollers = scroll->autohidesScrollers;
      nativeScroll.borderType = scroll->bezelBorder ? NSBezelBorder : NSNoBorder;
    } else if (auto* textView = dynamic_cast<platform::TextView*>(&view)) {
      NSTextView* text = static_cast<NSTextView*>(native);
      if (textView->string() != entry.known) {
        entry.known = textView->string();
        text.string = toNS(entry.known);
      }
      text.editable = textView->editable;
      text.selectable = textView->selectable;
      text.drawsBackground = textView->drawsBackground;
      text.font = nativeFont(textView->font);
      text.textContainerInset = NSMakeSize(textView->textContainerInset.width, textView->textContainerInset.height);
      text.verticallyResizable = textView->verticallyResizable;
      text.horizontallyResizable = textView->horizontallyResizable;
      text.textContainer.widthTracksTextView = textView->widthTracksTextView;
    } else if ([native isKindOfClass:[KivoraPlainView class]]) {
      KivoraPlainView* plain = static_cast<KivoraPlainView*>(native);
      plain->layerStyle = view.layer();
      plain->dragsWindow = view.dragsWindow();
      [plain setNeedsDisplay:YES];
    }
  }

  std::function<void()> userDidAct_;
  std::unordered_map<const platform::View*, Entry> entries_;
  unsigned generation_ = 0;
  bool pushing_ = false;
};

}  // namespace cocoa

@implementation KivoraControlTarget
- (void)clicked:(id)sender {
  (void)sender;
  auto view = model.lock();
  if (!view || !tree) return;
  if (auto* field = dynamic_cast<platform::TextField*>(view.get())) {
    // Return in a field: the typed text first, then the field's own action.
    tree->userTyped(*field, cocoa::fromNS(static_cast<NSTextField*>(sender).stringValue));
    if (!field->hasAction()) return;
  }
  if (auto* control = dynamic_cast<platform::Control*>(view.get()))
    tree->userActed([control] { control->performClick(); });
}
- (void)chosen:(id)sender {
  auto view = model.lock();
  auto* popUp = dynamic_cast<platform::PopUpButton*>(view.get());
  if (!popUp || !tree) return;
  const int index = static_cast<int>(static_cast<NSPopUpButton*>(sender).indexOfSelectedItem);
  tree->userActed([popUp, index] { popUp->choose(index); });
}
- (void)controlTextDidChange:(NSNotification*)notification {
  auto view = model.lock();
  if (!view || !tree) return;
  NSTextField* field = static_cast<NSTextField*>(notification.object);
  tree->userTyped(*view, cocoa::fromNS(field.stringValue));
}
- (void)comboBoxSelectionDidChange:(NSNotification*)notification {
  auto view = model.lock();
  auto* combo = dynamic_cast<platform::ComboBox*>(view.get());
  if (!combo || !tree) return;
  const NSInteger index = static_cast<NSComboBox*>(notification.object).indexOfSelectedItem;
  if (index < 0) return;
  tree->userActed([combo, index] { combo->selectItem(static_cast<std::size_t>(index)); });
}
- (void)textDidChange:(NSNotification*)notification {
  auto view = model.lock();
  if (!view || !tree) return;
  NSTextView* text = static_cast<NSTextView*>(notification.object);
  tree->userTyped(*view, cocoa::fromNS(text.string));
}
@end

namespace cocoa {
struct WindowMirror;
}

// Hands the user's moves, resizes and closes to the model.
@interface KivoraWindowDelegate : NSObject <NSWindowDelegate> {
 @public
  cocoa::WindowMirror* mirror;
}
@end

namespace cocoa {

namespace {

NSWindowStyleMask styleMaskFor(const platform::Window::Style& style) {
  NSWindowStyleMask mask = style.titled ? NSWindowStyleMaskTitled : NSWindowStyleMaskBorderless;
  if (style.titled && style.closable) mask |= NSWindowStyleMaskClosable;
  if (style.resizable) mask |= NSWindowStyleMaskResizable;
  if (style.titled && style.miniaturizable) mask |= NSWindowStyleMaskMiniaturizable;
  if (style.nonactivatingPanel) mask |= NSWindowStyleMaskNonactivatingPanel;
  return mask;
}

}  // namespace

struct WindowMirror {
  WindowMirror(platform::Window& window)
      : model(window.weak_from_this()), unowned(model.expired() ? &window : nullptr), tree([this] { scheduleSync(); }) {
    const platform::Rect& frame = window.frame();
    const NSRect content = NSMakeRect(frame.x, frame.y, frame.width, frame.height);
    const NSWindowStyleMask mask = styleMaskFor(window.style());
    if (window.style().nonactivatingPanel || window.isFloatingPanel)
      native = [[NSPanel alloc] initWithContentRect:content styleMask:mask backing:NSBackingStoreBuffered defer:NO];
    else native = [[NSWindow alloc] initWithContentRect:content styleMask:mask backing:NSBackingStoreBuffered defer:NO];
    native.releasedWhenClosed = NO;
    delegate = [[KivoraWindowDelegate alloc] init];
    delegate->mirror = this;
    native.delegate = delegate;
  }
  ~WindowMirror() {
    native.delegate = nil;
    [native orderOut:nil];
  }

  platform::Window* window() const {
    if (unowned) return unowned;
    auto locked = model.lock();
    return locked.get();  // the caller holds no lock: only used on the main thread, synchronously
  }

  void scheduleSync() {
    if (syncPending) return;
    syncPending = true;
    std::weak_ptr<bool> alive = aliveToken;
    dispatch_async(dispatch_get_main_queue(), ^{
      if (alive.expired()) return;
      syncPending = false;
      syncNow();
    });
  }

  void syncNow() {
    std::shared_ptr<platform::Window> keep = model.lock();
    platform::Window* window = keep ? keep.get() : unowned;
    if (!window) return;
    applying = true;
    native.title = toNS(window->title());
    native.contentMinSize = NSMakeSize(window->minSize.width, window->minSize.height);
    native.level = window->level == platform::Window::floatingLevel ? NSFloatingWindowLevel : NSNormalWindowLevel;
    if ([native isKindOfClass:[NSPanel class]]) {
      NSPanel* panel = static_cast<NSPanel*>(native);
      panel.floatingPanel = window->isFloatingPanel;
      panel.becomesKeyOnlyIfNeeded = window->becomesKeyOnlyIfNeeded;
    }
    native.hidesOnDeactivate = window->hidesOnDeactivate;
    native.opaque = window->opaque;
    NSColor* background = nativeColor(window->backgroundColor, 1);
    native.backgroundColor = background ? background : NSColor.windowBackgroundColor;
    native.hasShadow = window->hasShadow;
    native.movableByWindowBackground = window->movableByWindowBackground;
    const platform::Rect& frame = window->frame();
    const NSRect content = NSMakeRect(frame.x, frame.y, frame.width, frame.height);
    if (!NSEqualRects([native contentRectForFrameRect:native.frame], content))
      [native setFrame:[native frameRectForContentRect:content] display:YES];
    tree.sync(*window->contentView(), native.contentView);
    if (window->isKey() && !wasKey) [native makeKeyAndOrderFront:nil];
    else if (!native.visible) [native orderFront:nil];
    wasKey = window->isKey();
    if (window->firstResponder() != focused) {
      focused = window->firstResponder();
      if (NSView* target = tree.nativeFor(focused)) [native makeFirstResponder:target];
    }
    applying = false;
  }

  std::weak_ptr<platform::Window> model;
  platform::Window* unowned;  // a window no shared pointer owns closes before it goes
  ViewTree tree;
  NSWindow* native = nil;
  KivoraWindowDelegate* delegate = nil;
  bool syncPending = false;
  bool applying = false;
  bool wasKey = false;
  const platform::View* focused = nullptr;
  std::shared_ptr<bool> aliveToken = std::make_shared<bool>(true);
};

struct WindowMirrors::State {
  std::unordered_map<const platform::Window*, std::unique_ptr<WindowMirror>> mirrors;
};

WindowMirrors::WindowMirrors() : state_(std::make_unique<State>()) {}
WindowMirrors::~WindowMirrors() = default;

void WindowMirrors::show(platform::Window& window) {
  platform::requireMainThread("Application (windows)");
  auto& slot = state_->mirrors[&window];
  if (!slot || (!slot->unowned && slot->model.expired())) slot = std::make_unique<WindowMirror>(window);
  slot->syncNow();
}

void WindowMirrors::change(platform::Window& window) {
  platform::requireMainThread("Application (windows)");
  auto found = state_->mirrors.find(&window);
  if (found == state_->mirrors.end()) return show(window);
  found->second->scheduleSync();
}

// The window leaves the screen at once; its objects go on the next turn of the
// run loop, since the close may come from inside the native window's own
// close button or a control's action.
void WindowMirrors::close(platform::Window& window) {
  platform::requireMainThread("Application (windows)");
  auto found = state_->mirrors.find(&window);
  if (found == state_->mirrors.end()) return;
  std::shared_ptr<WindowMirror> closing = std::move(found->second);
  state_->mirrors.erase(found);
  closing->aliveToken.reset();  // no sync of it is run any more
  closing->unowned = nullptr;
  closing->model.reset();
  [closing->native orderOut:nil];
  dispatch_async(dispatch_get_main_queue(), ^{
    (void)closing;
  });
}

void* WindowMirrors::nativeWindow(const platform::Window& window) const {
  auto found = state_->mirrors.find(&window);
  if (found == state_->mirrors.end()) return nullptr;
  return (__bridge void*)found->second->native;
}

void WindowMirrors::commitEdits() {
  for (auto& [window, mirror] : state_->mirrors) mirror->tree.commitEdits();
}

WindowMirrors& sharedWindowMirrors() {
  static WindowMirrors* mirrors = new WindowMirrors;  // lives as long as the application
  return *mirrors;
}

struct DetachedView::State {
  std::shared_ptr<platform::View> view;
  ViewTree tree{nullptr};
  NSView* host = nil;
};

DetachedView::DetachedView(std::shared_ptr<platform::View> view) : state_(std::make_unique<State>()) {
  platform::requireMainThread("Alerts (accessory view)");
  state_->view = std::move(view);
  const platform::Rect& frame = state_->view->frame();
  state_->host = [[NSView alloc] initWithFrame:NSMakeRect(0, 0, frame.width, frame.height)];
  sync();
}

DetachedView::~DetachedView() = default;

void* DetachedView::nativeView() const { return (__bridge void*)state_->host; }

void DetachedView::sync() { state_->tree.sync(*state_->view, state_->host); }

void DetachedView::commitEdits() { state_->tree.commitEdits(); }

}  // namespace cocoa

@implementation KivoraWindowDelegate
- (BOOL)windowShouldClose:(NSWindow*)sender {
  (void)sender;
  // The model decides; its close() takes the native window down through windowDidClose.
  if (mirror) {
    if (platform::Window* window = mirror->window()) {
      auto keep = mirror->model.lock();
      window->close();
    }
  }
  return NO;
}
- (void)windowDidMove:(NSNotification*)notification {
  (void)notification;
  if (!mirror || mirror->applying) return;
  platform::Window* window = mirror->window();
  if (!window) return;
  NSRect content = [mirror->native contentRectForFrameRect:mirror->native.frame];
  window->userMoved({content.origin.x, content.origin.y});
}
- (void)windowDidResize:(NSNotification*)notification {
  (void)notification;
  if (!mirror || mirror->applying) return;
  platform::Window* window = mirror->window();
  if (!window) return;
  NSRect content = [mirror->native contentRectForFrameRect:mirror->native.frame];
  window->userResized({content.size.width, content.size.height});
}
@end
