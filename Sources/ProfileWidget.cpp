#include "ProfileWidget.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>

#include "Config.h"
#include "LicenseText.h"
#include "Platform/Dispatch.h"
#include "Platform/Screens.h"
#include "Profiles.h"

namespace {

using platform::Rect;
using platform::SystemColor;

constexpr double dragStripHeight = 20;
constexpr double buttonSpacing = 6;
constexpr double margin = 12;
constexpr double positionSaveDelay = 0.5;

struct Metrics {
  double width, buttonHeight, fontSize;
};

Metrics metrics(bool compact) { return compact ? Metrics{88, 64, 42} : Metrics{280, 46, 19}; }

double panelHeight(const Metrics& m, std::size_t profiles) {
  double n = static_cast<double>(std::max<std::size_t>(profiles, 1));
  return m.buttonHeight * n + dragStripHeight + (n - 1) * buttonSpacing + 2 * margin;
}

// The first user-perceived character in upper case ("ä" gives "Ä").
std::string upperCasedFirstCharacter(const std::string& name) {
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(name);
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> characters(
      icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  int32_t end = text.length() > 0 ? 1 : 0;
  if (U_SUCCESS(status) && characters) {
    characters->setText(text);
    characters->first();
    int32_t next = characters->next();
    if (next != icu::BreakIterator::DONE) end = next;
  }
  icu::UnicodeString first(text, 0, end);
  first.toUpper(icu::Locale::getRoot());
  std::string result;
  first.toUTF8String(result);
  return result;
}

std::shared_ptr<platform::View> dragStrip(double width, double height) {
  auto strip = std::make_shared<WidgetDragHandle>(Rect{0, height - dragStripHeight, width, dragStripHeight});
  auto grip = std::make_shared<platform::View>(Rect{width / 2 - 18, 8, 36, 4});
  platform::View::Layer gripLayer;
  gripLayer.wanted = true;
  gripLayer.background = SystemColor::tertiaryLabel;
  gripLayer.cornerRadius = 2;
  grip->setLayer(gripLayer);
  strip->addSubview(grip);
  strip->setToolTip(Localization::text("Zum Verschieben hier ziehen", "Drag here to move"));
  return strip;
}

// Around a button, behind it.
std::shared_ptr<platform::View> switchingRing(const Rect& button) {
  auto ring = std::make_shared<platform::View>(Rect{button.x - 3, button.y - 3, button.width + 6, button.height + 6});
  platform::View::Layer layer;
  layer.wanted = true;
  layer.cornerRadius = 9;
  layer.borderWidth = 2.5;
  layer.borderColor = SystemColor::accent;
  ring->setLayer(layer);
  return ring;
}

}  // namespace

ProfileWidget::ProfileWidget(std::weak_ptr<ProfileWidgetDelegate> app_) : app(std::move(app_)) {}

void ProfileWidget::rebuild() {
  auto controller = app.lock();
  if (!controller) return;
  auto profiles = Profiles::cachedList();
  bool compact = controller->configuration().get(Settings::widgetCompact);
  Metrics m = metrics(compact);
  double width = m.width, height = panelHeight(m, profiles.size());

  if (panel) {
    // Keep the top-right corner where the user left it.
    Rect old = panel->frame();
    panel->setContentSize({width, height});
    panel->setFrameOrigin({old.x + old.width - width, old.y + old.height - height});
  } else {
    createPanel({width, height});
  }

  auto& content = *panel->contentView();
  platform::View::Layer layer;
  layer.wanted = true;
  layer.background = SystemColor::clear;
  layer.cornerRadius = 12;
  layer.borderWidth = 1;
  layer.borderColor = SystemColor::separator;
  layer.borderAlpha = 0.5;
  content.setLayer(layer);
  content.removeAllSubviews();

  profileNames.clear();
  for (const auto& profile : profiles) profileNames.push_back(profile.name);

  content.addSubview(dragStrip(width, height));

  if (profiles.empty()) {
    auto placeholder = std::make_shared<platform::Label>(
        Rect{margin, (height - dragStripHeight) / 2 - 10, width - 24, 20},
        controller->isProfileListRead() ? Localization::text("(keine Profile)", "(no profiles)")
                                        : Localization::text("(Profile werden gelesen …)", "(reading profiles …)"));
    placeholder->setAlignment(platform::TextAlignment::center);
    placeholder->setFont(platform::Font::system(12));
    content.addSubview(placeholder);
    return;
  }

  bool switching = controller->isSwitchActive();
  const auto active = controller->activeProfileName();
  const auto switchingTo = controller->profileBeingSwitchedTo();
  double top = height - dragStripHeight - margin;
  std::weak_ptr<ProfileWidget> weak = weak_from_this();
  for (std::size_t i = 0; i < profiles.size(); ++i) {
    const auto& profile = profiles[i];
    double index = static_cast<double>(i);
    Rect frame{margin, top - m.buttonHeight * (index + 1) - buttonSpacing * index, width - 24, m.buttonHeight};
    std::string title;
    if (compact) title = profile.emoji.empty() ? upperCasedFirstCharacter(profile.name) : profile.emoji;
    else title = (profile.emoji.empty() ? "" : profile.emoji + " ") + profile.name;
    auto button = std::make_shared<platform::Button>(frame, title);
    button->setTag(static_cast<int>(i));
    button->setAccessibilityLabel(profile.name);
    button->setAction([weak](platform::Control& sender) {
      if (auto self = weak.lock()) self->onProfileButton(sender);
    });
    button->setEnabled(!switching);
    button->setFont(platform::Font::system(m.fontSize));
    if (compact) button->setToolTip(profile.name);
    if (active == profile.name) button->setBezelColor(SystemColor::accent);
    // The profile being switched to wears an accent ring and says so.
    if (switchingTo == profile.name) {
      content.addSubview(switchingRing(frame));
      button->setToolTip(controller->switchingToolTip(profile.name));
    }
    content.addSubview(button);
  }
}

void ProfileWidget::createPanel(platform::Size size) {
  platform::Window::Style style;
  style.titled = false;
  style.closable = false;
  style.nonactivatingPanel = true;
  panel = std::make_shared<platform::Window>(Rect{0, 0, size.width, size.height}, style);
  panel->level = platform::Window::floatingLevel;
  panel->isFloatingPanel = true;
  panel->becomesKeyOnlyIfNeeded = true;
  panel->hidesOnDeactivate = false;
  panel->opaque = false;
  panel->backgroundColor = SystemColor::clear;
  panel->hasShadow = true;
  panel->movableByWindowBackground = true;
  std::weak_ptr<ProfileWidget> weak = weak_from_this();
  panel->onDidMove = [weak] {
    if (auto self = weak.lock()) self->windowDidMove();
  };
  panel->onWillClose = [weak] {
    if (auto self = weak.lock()) self->windowWillClose();
  };

  std::vector<platform::Screen> screens = platform::Screens::shared().screens();
  std::vector<Rect> visibleFrames;
  for (const auto& screen : screens) visibleFrames.push_back(screen.visibleFrame);

  auto controller = app.lock();
  const JSON* stored = controller ? controller->configuration().stored(Settings::widgetPos) : nullptr;
  if (stored && stored->is_array() && stored->size() == 2 && (*stored)[0].is_number() && (*stored)[1].is_number()) {
    platform::Point origin{(*stored)[0].get<double>(), (*stored)[1].get<double>()};
    if (isVisible(origin, size, visibleFrames)) {
      panel->setFrameOrigin(origin);
      return;
    }
  }
  if (!screens.empty()) {
    const Rect& area = screens.front().visibleFrame;
    panel->setFrameOrigin({area.maxX() - size.width - 20, area.maxY() - size.height - 20});
  }
}

void ProfileWidget::onProfileButton(const platform::Control& sender) {
  int tag = sender.tag();
  if (tag < 0 || tag >= static_cast<int>(profileNames.size())) return;
  auto controller = app.lock();
  if (!controller) return;
  // The restore rebuilds this widget and with it profileNames.
  std::string name = profileNames[static_cast<std::size_t>(tag)];
  controller->restoreProfile(name);
}

void ProfileWidget::windowDidMove() {
  if (savePositionWork) savePositionWork->cancel();
  auto work = std::make_shared<PendingWork>();
  std::weak_ptr<ProfileWidget> weak = weak_from_this();
  work->body = [weak] {
    auto self = weak.lock();
    if (!self) return;
    auto controller = self->app.lock();
    if (!controller) return;
    if (self->panel) {
      Rect frame = self->panel->frame();
      controller->configuration().set(Settings::widgetPos, JSON::array({frame.x, frame.y}));
    }
    controller->configuration().save();
  };
  savePositionWork = work;
  platform::Dispatch::shared().asyncAfterOnMain(positionSaveDelay, [work] { work->run(); });
}

void ProfileWidget::windowWillClose() {
  if (savePositionWork) {
    if (savePositionWork->isPending()) savePositionWork->run();
    savePositionWork->cancel();
    savePositionWork.reset();
  }
  panel.reset();
  if (auto controller = app.lock()) controller->widgetClosed();
}

bool ProfileWidget::isVisible(platform::Point origin, platform::Size size, const std::vector<Rect>& screens) {
  Rect rect{origin.x, origin.y, size.width, size.height};
  return std::any_of(screens.begin(), screens.end(), [&](const Rect& screen) {
    Rect overlap = screen.intersection(rect);
    return overlap.width >= 40 && overlap.height >= 20;
  });
}
