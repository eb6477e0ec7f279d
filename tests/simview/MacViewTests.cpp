// The live view: it follows mac.json and changes it as a person's hands would.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTimer>

#include <filesystem>

#include "Platform/Sim/View/MacView.h"
#include "sim/SimTestSupport.h"
#include "simview/SimViewSupport.h"

using namespace simviewtest;
using sim::view::MacView;

namespace {

class MacViewTest : public testing::Test {
 protected:
  MacViewTest() {
    box.touch("Desktop/Notes.txt", "text\n");
    sim::Mac mac = plainMac();
    mac.finder.icons["Notes.txt"] = {400, 300};
    mac.running.front().windows = {window("Letter", 600, 200, 500, 300)};
    sim::InstalledApp notes;
    notes.name = "Notes";
    notes.bundleID = "com.apple.Notes";
    notes.path = "/System/Applications/Notes.app";
    mac.installed = {notes};
    box.state.write(mac);
    view = std::make_unique<MacView>(box.root, box.desktop);
    view->setClock("Mon 9:41");
    view->resize(720, 450);  // half the main screen's size
  }

  QPointF at(QPointF macPoint) const { return view->toWidget().map(macPoint); }

  void mouse(QEvent::Type type, QPointF macPoint, Qt::MouseButtons buttons) {
    const QPointF point = at(macPoint);
    QMouseEvent event(type, point, view->mapToGlobal(point), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(view.get(), &event);
  }
  void dragFrom(QPointF from, QPointF to) {
    mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
    mouse(QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
    mouse(QEvent::MouseMove, to, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
  }
  void click(QPointF where) {
    mouse(QEvent::MouseButtonPress, where, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, where, Qt::NoButton);
  }
  void runAction(QPointF macPoint, const QString& path) {
    for (const auto& action : view->actionsAt(at(macPoint)))
      if (action.path == path) return action.run();
    ADD_FAILURE() << "no action " << path.toStdString();
  }
  sim::Mac mac() const { return box.state.read(); }

  simtest::SimSandbox box;
  std::unique_ptr<MacView> view;
};

TEST_F(MacViewTest, ADraggedIconLandsInMacJsonAtTheDropPoint) {
  dragFrom({400, 300}, {900, 650});
  EXPECT_EQ(mac().finder.icons.at("Notes.txt"), (sim::IconPosition{900, 650}));
  // Grabbed off its centre, it keeps the offset to the pointer.
  dragFrom({910, 640}, {1010, 740});
  EXPECT_EQ(mac().finder.icons.at("Notes.txt"), (sim::IconPosition{1000, 750}));
}

TEST_F(MacViewTest, AWindowMovesByItsTitleBarAndSizesAtItsCorner) {
  struct Case {
    const char* name;
    QPointF grab;
    sim::Window expected;
  } cases[] = {{"title bar", {700, 210}, window("Letter", 700, 300, 500, 300)},
               {"corner", {1196, 596}, window("Letter", 700, 300, 600, 400)},
               {"content: only comes forward", {900, 500}, window("Letter", 700, 300, 600, 400)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dragFrom(c.grab, c.grab + QPointF(100, 100));
    const sim::Mac now = mac();
    const sim::Window& w = now.running.front().windows.front();
    EXPECT_EQ((std::array{w.x, w.y, w.w, w.h}), (std::array{c.expected.x, c.expected.y, c.expected.w, c.expected.h}));
    // The scene follows.
    ASSERT_EQ(view->scene().windows.size(), 1u);
    EXPECT_EQ(view->scene().windows.front().frame, QRectF(c.expected.x, c.expected.y, c.expected.w, c.expected.h));
  }
}

TEST_F(MacViewTest, AClickOnADockIconStartsTheAppOrBringsItForward) {
  ASSERT_EQ(view->scene().tiles.size(), 1u);
  const QPointF notes = view->scene().tiles.front().rect.center();
  click(notes);
  const sim::Mac afterClick = mac();
  const sim::RunningApp* started = afterClick.runningByName("Notes");
  ASSERT_NE(started, nullptr);
  EXPECT_EQ(afterClick.frontmost, started->pid);

  box.state.change([](sim::Mac& m) {
    m.runningByName("Notes")->hidden = true;
    m.frontmost = 500;
  });
  ASSERT_TRUE(QSignalSpy(view.get(), &MacView::reloaded).wait(5000));
  click(notes);
  const sim::Mac afterSecondClick = mac();
  EXPECT_FALSE(afterSecondClick.runningByName("Notes")->hidden);
  EXPECT_EQ(afterSecondClick.frontmost, started->pid);
}

// The system's prompts come up in front of everything and a click answers
// them, one after the other; a click beside the buttons changes nothing.
TEST_F(MacViewTest, APromptIsADialogThePersonAnswersWithAClick) {
  QSignalSpy reloaded(view.get(), &MacView::reloaded);
  box.state.change([](sim::Mac& m) {
    m.automation.asking = {"Finder"};
    m.accessibility.trusted = false;
    m.accessibility.asking = true;
  });
  ASSERT_TRUE(reloaded.wait(5000));
  ASSERT_TRUE(view->scene().prompt);
  EXPECT_EQ(view->scene().prompt->prompt.id, "automation:Finder");
  EXPECT_EQ(view->scene().prompt->waiting, 1u);
  EXPECT_EQ(sim::view::hitTest(view->scene(), view->scene().prompt->rect.center()).kind, sim::view::Hit::Kind::prompt);

  click(view->scene().prompt->rect.topLeft() + QPointF(20, 20));
  EXPECT_EQ(mac().automation.asking, (std::vector<std::string>{"Finder"})) << "not a button";
  reloaded.clear();
  click(view->scene().prompt->refuse.center());
  EXPECT_EQ(mac().appleEventConsent("Finder"), "denied");

  // The view's own change may have reloaded it already.
  ASSERT_TRUE(!reloaded.isEmpty() || reloaded.wait(5000));
  ASSERT_TRUE(view->scene().prompt);
  EXPECT_EQ(view->scene().prompt->prompt.accept, "Open System Settings");
  reloaded.clear();
  click(view->scene().prompt->accept.center());
  EXPECT_TRUE(mac().accessibility.trusted);
  ASSERT_TRUE(!reloaded.isEmpty() || reloaded.wait(5000));
  EXPECT_FALSE(view->scene().prompt);
}

// Changes by anyone else (the app, kivora-sim) show without polling, each one,
// though mac.json is replaced by a new file every time.
TEST_F(MacViewTest, ItFollowsMacJsonAsItIsReplaced) {
  QSignalSpy reloaded(view.get(), &MacView::reloaded);
  for (int x : {100, 200, 300}) {
    box.state.change([&](sim::Mac& m) { m.finder.icons["Notes.txt"] = {x, 500}; });
    ASSERT_TRUE(reloaded.wait(5000)) << x;
    ASSERT_EQ(view->scene().icons.size(), 1u);
    EXPECT_EQ(view->scene().icons.front().image.center(), QPointF(x, 500));
  }
  // A new desktop item shows too.
  box.touch("Desktop/Later.txt");
  ASSERT_TRUE(reloaded.wait(5000));
  EXPECT_EQ(view->scene().icons.size(), 2u);
}

// A quit takes its time: when it comes due the window goes, though no file changed then.
TEST_F(MacViewTest, AQuitThatComesDueIsDrawnWithoutAFileChanging) {
  const std::string app = mac().running.front().name;
  box.state.change([&](sim::Mac& m) { m.running.front().quitsAt = box.state.now() + 0.2; });
  QSignalSpy reloaded(view.get(), &MacView::reloaded);
  ASSERT_TRUE(reloaded.wait(5000));
  ASSERT_FALSE(view->scene().windows.empty()) << "still quitting";
  ASSERT_TRUE(reloaded.wait(5000)) << "no redraw when the quit came due";
  EXPECT_TRUE(view->scene().windows.empty()) << app;
}

TEST_F(MacViewTest, AViewOpenedBeforeTheMacExistsSeesItArrive) {
  const std::string root = box.base + "/later";
  MacView early(root, box.desktop);
  EXPECT_TRUE(early.scene().screens.empty());
  sim::MacState(root).write(plainMac());
  ASSERT_TRUE(QSignalSpy(&early, &MacView::reloaded).wait(5000));
  EXPECT_EQ(early.scene().screens.size(), 1u);
}

// Idle, the view has nothing to do: with a fixed clock no timer runs at all.
// A delivered notification shows as a banner for a few seconds, on one timer.
TEST_F(MacViewTest, IdleItRunsNoTimersAndABannerEndsOnItsOwn) {
  auto activeTimers = [&] {
    std::vector<QTimer*> active;
    for (QTimer* timer : view->findChildren<QTimer*>())
      if (timer->isActive()) active.push_back(timer);
    return active;
  };
  QApplication::processEvents();
  EXPECT_TRUE(activeTimers().empty());

  box.state.change([](sim::Mac& m) { m.deliverNotification("Kivora", "Profile 'Home'", "4 icons restored"); });
  ASSERT_TRUE(QSignalSpy(view.get(), &MacView::reloaded).wait(5000));
  ASSERT_EQ(view->scene().banners.size(), 1u);
  EXPECT_EQ(view->scene().banners.front().notification.body, "4 icons restored");
  auto active = activeTimers();
  ASSERT_EQ(active.size(), 1u);
  EXPECT_TRUE(active.front()->isSingleShot());
  EXPECT_LE(active.front()->interval(), MacView::bannerTime.count());
}

TEST_F(MacViewTest, ItsContextMenuDoesWhatAPersonDoesByHand) {
  box.state.change([](sim::Mac& m) {
    sim::NetworkService ethernet;
    ethernet.name = "Ethernet";
    ethernet.device = "en5";
    m.network.services = {ethernet};
    m.wifi.interfaces = {sim::WiFiInterface{"en0", true, "Home"}};
  });
  ASSERT_TRUE(QSignalSpy(view.get(), &MacView::reloaded).wait(5000));
  const QPointF desktop(200, 700), icon(400, 300), letter(800, 400);

  runAction(desktop, "Plug In the Network Cable");
  EXPECT_TRUE(mac().cableConnected());
  runAction(desktop, "Wi-Fi/Turn Wi-Fi Off");
  EXPECT_FALSE(mac().wifi.interfaces.front().power);
  runAction(icon, QString::fromUtf8("Hide “Notes.txt”"));
  EXPECT_TRUE(mac().isHidden(box.desktop + "/Notes.txt"));
  EXPECT_TRUE(view->scene().icons.empty());
  runAction(desktop, "Show Hidden Item/Notes.txt");
  EXPECT_FALSE(mac().isHidden(box.desktop + "/Notes.txt"));
  runAction(letter, QString::fromUtf8("Close “Letter”"));
  EXPECT_TRUE(mac().running.front().windows.empty());
  runAction(desktop, "Send Wake");
  runAction(desktop, QString::fromUtf8("Press Keys/⌘⌃/⌘⌃1"));
  std::uint64_t offset = 0;
  auto events = box.state.eventsSince(offset);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0], (nlohmann::json{{"event", "wake"}}));
  EXPECT_EQ(events[1], (nlohmann::json{{"event", "key"}, {"modifierFlags", (1 << 20) | (1 << 18)}, {"keyCode", 18}}));
}

// A browser window titled with its address: the '/' of the name splits no submenu.
TEST_F(MacViewTest, ANameWithASlashStaysOneEntry) {
  box.state.change([](sim::Mac& m) { m.running.front().windows.front().title = "https://example.com/a"; });
  ASSERT_TRUE(QSignalSpy(view.get(), &MacView::reloaded).wait(5000));
  bool found = false;
  for (const auto& action : view->actionsAt(at({800, 400})))
    if (action.path.startsWith("Close ")) {
      found = true;
      EXPECT_EQ(action.parts, QStringList{QString::fromUtf8("Close “https://example.com/a”")});
    }
  EXPECT_TRUE(found);
}

TEST_F(MacViewTest, AQuitThatIsIgnoredIsSaidAndChangesNothing) {
  box.state.change([](sim::Mac& m) { m.faults.ignoresQuit = {"com.apple.TextEdit"}; });
  ASSERT_TRUE(QSignalSpy(view.get(), &MacView::reloaded).wait(5000));
  runAction({800, 400}, "Quit TextEdit");
  EXPECT_NE(mac().runningByName("TextEdit"), nullptr);
  ASSERT_FALSE(view->scene().banners.empty());
  EXPECT_EQ(view->scene().banners.front().notification.body, "TextEdit ignores the quit request");
  runAction({800, 400}, "Force Quit TextEdit");
  EXPECT_EQ(mac().runningByName("TextEdit"), nullptr);
}

}  // namespace
