#include "WelcomeWindow.h"

#include "DesktopIcons.h"
#include "LicenseText.h"
#include "Platform/Application.h"
#include "Platform/Dispatch.h"

using Localization::text;
using platform::AutomationPermission;
using platform::Rect;

namespace {

constexpr double welcomeWidth = 520;
constexpr double welcomeHeight = 400;

std::shared_ptr<platform::Label> welcomeLabel(Rect frame, std::string title, platform::Font font) {
  auto made = std::make_shared<platform::Label>(frame, std::move(title));
  made->setFont(font);
  return made;
}

}  // namespace

WelcomeWindow::WelcomeWindow(std::weak_ptr<WelcomeDelegate> app_) : app(std::move(app_)) {}

std::string WelcomeWindow::introText() {
  return text(
      "Kivora speichert deine Arbeitsumgebung als Profile: Schreibtisch-Symbole, Hintergrundbilder, Apps mit ihren "
      "Fenstern und Browser-Tabs.\n"
      "Ein Klick im Menü, ein Kurzbefehl oder eine Regel stellt ein Profil wieder her.\n"
      "Alles bleibt auf diesem Mac, im Ordner ~/.harbend.",
      "Kivora saves your work environment as profiles: desktop icons, wallpapers, apps with their windows and "
      "browser tabs.\n"
      "One click in the menu, a shortcut or a rule brings a profile back.\n"
      "Everything stays on this Mac, in the folder ~/.harbend.");
}

std::string WelcomeWindow::asksText() {
  return text(
      "macOS fragt dich, ob Kivora …\n"
      "• den Finder, System Events und deine Browser steuern darf: für Symbole, Fenster und Tabs;\n"
      "• den Ordner „Schreibtisch“ lesen darf: welche Objekte dort liegen und welche ausgeblendet sind;\n"
      "• die Bedienungshilfen nutzen darf: nur wenn du die Kurzbefehle einschaltest oder Apps mit ihren Fenstern "
      "sicherst;\n"
      "• deinen Standort sehen darf: nur wenn du eine WLAN-Regel anlegst, denn erst dann zeigt macOS "
      "Netzwerknamen.",
      "macOS will ask you whether Kivora may …\n"
      "• control the Finder, System Events and your browsers: for icons, windows and tabs;\n"
      "• read the Desktop folder: which items are there and which are hidden;\n"
      "• use accessibility features: only when you switch the shortcuts on, or save apps with their windows;\n"
      "• see your location: only when you make a Wi-Fi rule, since only then does macOS show network names.");
}

void WelcomeWindow::show() {
  platform::Window::Style style;
  window = std::make_shared<platform::Window>(Rect{200, 200, welcomeWidth, welcomeHeight}, style);
  window->setTitle(text("Willkommen bei Kivora", "Welcome to Kivora"));
  std::weak_ptr<WelcomeWindow> weak = weak_from_this();
  window->onWillClose = [weak] {
    if (auto self = weak.lock()) self->windowWillClose();
  };
  auto& content = *window->contentView();
  content.addSubview(welcomeLabel({20, 360, 480, 28}, text("Willkommen bei Kivora", "Welcome to Kivora"),
                                  platform::Font::boldSystem(17)));
  content.addSubview(welcomeLabel({20, 272, 480, 82}, introText(), platform::Font::system(13)));
  content.addSubview(welcomeLabel({20, 112, 480, 150}, asksText(), platform::Font::system(12)));
  statusLabel = welcomeLabel({20, 56, 480, 48},
                             text("Am besten erlaubst du es jetzt, dann kommen die Fragen nicht mitten im ersten "
                                  "Profilwechsel.",
                                  "Best allow it now, so the questions do not come in the middle of the first "
                                  "switch."),
                             platform::Font::system(12));
  content.addSubview(statusLabel);

  laterButton = std::make_shared<platform::Button>(Rect{20, 14, 140, 30}, text("Später", "Later"));
  laterButton->setAction([weak](platform::Control&) {
    if (auto self = weak.lock()) self->onLater();
  });
  content.addSubview(laterButton);
  askButton = std::make_shared<platform::Button>(Rect{280, 14, 220, 30},
                                                 text("Berechtigungen jetzt anfragen", "Ask for permissions now"));
  askButton->setKeyEquivalent("\r");
  askButton->setBezelColor(platform::SystemColor::accent);
  askButton->setAction([weak](platform::Control&) {
    if (auto self = weak.lock()) self->onAsk();
  });
  content.addSubview(askButton);

  auto& application = platform::Application::shared();
  application.setActivationPolicy(platform::ActivationPolicy::regular);
  window->center();
  window->makeKeyAndOrderFront();
  application.activate(true);
}

void WelcomeWindow::onAsk() {
  if (isAsking) return;
  isAsking = true;
  askButton->setEnabled(false);
  statusLabel->setText(text("macOS fragt jetzt nach – bitte beantworte jede Frage.",
                            "macOS is asking now – please answer each question."));
  std::weak_ptr<WelcomeWindow> weak = weak_from_this();
  // The system's prompts wait for the person: never on the main thread.
  platform::Dispatch::shared().global(platform::QoS::userInitiated).async([weak] {
    Permissions::Facts facts;
    try {
      facts = Permissions::gather(true);
      // The first listing of the desktop raises the folder's prompt.
      DesktopIcons::readAllItems();
      facts.desktopRefused = DesktopIcons::desktopFolderRefused();
    } catch (...) {
      // answered as far as it got; the menu's line says what is still missing
    }
    platform::Dispatch::shared().main().async([weak, facts] {
      if (auto self = weak.lock()) self->asked(facts);
    });
  });
}

std::string WelcomeWindow::answersText(const Permissions::Facts& facts) {
  std::string de, en;
  for (const auto& [target, permission] : facts.automation) {
    std::string stateDE, stateEN;
    switch (permission) {
      case AutomationPermission::allowed:
        stateDE = "erlaubt";
        stateEN = "allowed";
        break;
      case AutomationPermission::refused:
        stateDE = "nicht erlaubt";
        stateEN = "not allowed";
        break;
      case AutomationPermission::wouldAsk:
        stateDE = "noch offen";
        stateEN = "not answered yet";
        break;
      case AutomationPermission::notRunning:
        stateDE = "wird beim ersten Gebrauch gefragt";
        stateEN = "asked at first use";
        break;
    }
    de += (de.empty() ? "" : ", ") + target.name + ": " + stateDE;
    en += (en.empty() ? "" : ", ") + target.name + ": " + stateEN;
  }
  const bool desktop = !facts.desktopRefused;
  de += std::string(de.empty() ? "" : ", ") + "Schreibtisch: " + (desktop ? "erlaubt" : "nicht erlaubt");
  en += std::string(en.empty() ? "" : ", ") + "Desktop: " + (desktop ? "allowed" : "not allowed");
  return text(de + ".", en + ".");
}

void WelcomeWindow::asked(const Permissions::Facts& facts) {
  isAsking = false;
  if (auto delegate = app.lock()) delegate->permissionsAnswered(facts);
  if (!window) return;
  statusLabel->setText(answersText(facts));
  askButton->setEnabled(true);
  laterButton->setTitle(text("Fertig", "Done"));
}

void WelcomeWindow::onLater() {
  if (window) window->close();
}

void WelcomeWindow::windowWillClose() {
  platform::Application::shared().setActivationPolicy(platform::ActivationPolicy::accessory);
  window.reset();
}
