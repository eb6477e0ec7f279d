#include "Platform/Sim/View/MacPainter.h"
#include "Platform/Sim/View/ViewText.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <functional>

namespace sim::view {

namespace {

QFont font(double pixels, bool bold = false) {
  QFont f;
  f.setPixelSize(std::max(1, static_cast<int>(std::lround(pixels))));
  f.setBold(bold);
  return f;
}

// A stable colour for a name, so each app and picture keeps its own.
QColor hashed(const std::string& text, int saturation = 150, int value = 200) {
  auto hash = std::hash<std::string>{}(text);
  return QColor::fromHsv(static_cast<int>(hash % 360), saturation, value);
}

struct Palette {
  QColor titleBar, titleText, content, contentText, line, chrome, menuBar, menuText, dock;
};

Palette palette(bool dark) {
  if (dark)
    return {QColor(58, 58, 60),      QColor(225, 225, 225), QColor(30, 30, 32),
            QColor(220, 220, 220),   QColor(80, 80, 84),    QColor(44, 44, 46),
            QColor(28, 28, 30, 215), QColor(240, 240, 240), QColor(40, 40, 42, 190)};
  return {QColor(232, 232, 232),      QColor(50, 50, 50),    QColor(255, 255, 255),
          QColor(30, 30, 30),         QColor(200, 200, 200), QColor(246, 246, 246),
          QColor(246, 246, 246, 215), QColor(20, 20, 20),    QColor(250, 250, 250, 150)};
}

// --- Desktop icons ---

std::string extensionOf(const std::string& name) {
  auto dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return "";
  std::string ext = name.substr(dot + 1);
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return ext;
}

bool isPictureName(const std::string& ext) {
  return ext == "png" || ext == "jpg" || ext == "jpeg" || ext == "gif" || ext == "heic" || ext == "tiff" ||
         ext == "bmp";
}

void drawFolder(QPainter& p, const QRectF& r) {
  const double w = r.width(), h = r.height();
  QPainterPath back;
  back.addRoundedRect(QRectF(r.left() + w * 0.06, r.top() + h * 0.18, w * 0.88, h * 0.7), w * 0.05, w * 0.05);
  back.addRoundedRect(QRectF(r.left() + w * 0.06, r.top() + h * 0.12, w * 0.36, h * 0.14), w * 0.04, w * 0.04);
  p.fillPath(back, QColor(78, 150, 220));
  QPainterPath front;
  front.addRoundedRect(QRectF(r.left() + w * 0.06, r.top() + h * 0.28, w * 0.88, h * 0.6), w * 0.05, w * 0.05);
  p.fillPath(front, QColor(110, 180, 240));
}

void drawDocument(QPainter& p, const QRectF& r, const std::string& ext) {
  const double w = r.width(), h = r.height();
  QRectF page(r.left() + w * 0.18, r.top() + h * 0.06, w * 0.64, h * 0.88);
  const double fold = w * 0.18;
  QPainterPath sheet;
  sheet.moveTo(page.topLeft());
  sheet.lineTo(page.right() - fold, page.top());
  sheet.lineTo(page.right(), page.top() + fold);
  sheet.lineTo(page.bottomRight());
  sheet.lineTo(page.bottomLeft());
  sheet.closeSubpath();
  p.fillPath(sheet, Qt::white);
  p.setPen(QPen(QColor(150, 150, 150), std::max(0.5, w / 64)));
  p.drawPath(sheet);
  if (ext == "pdf") {
    p.fillRect(QRectF(page.left(), page.bottom() - h * 0.3, page.width(), h * 0.16), QColor(220, 60, 50));
  } else {
    for (int i = 0; i < 5; ++i) {
      double y = page.top() + h * (0.24 + 0.11 * i);
      p.drawLine(QPointF(page.left() + w * 0.08, y), QPointF(page.right() - w * 0.08, y));
    }
  }
  if (!ext.empty()) {
    p.setPen(ext == "pdf" ? Qt::white : QColor(90, 90, 90));
    p.setFont(font(h * 0.13, true));
    QRectF band(page.left(), page.bottom() - h * 0.3, page.width(), h * 0.16);
    p.drawText(band, Qt::AlignCenter, qs(ext).toUpper());
  }
}

void drawLabel(QPainter& p, const QRectF& r, const QString& text, bool selected) {
  p.setFont(font(12));
  QFontMetricsF metrics(p.font());
  QString elided = metrics.elidedText(text, Qt::ElideMiddle, r.width() * 2 - 8);
  QRectF textRect = metrics.boundingRect(r, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, elided);
  if (selected) {
    QPainterPath back;
    back.addRoundedRect(textRect.adjusted(-4, -1, 4, 1), 4, 4);
    p.fillPath(back, QColor(40, 100, 220));
  }
  p.setPen(QColor(0, 0, 0, 160));
  p.drawText(r.translated(0.8, 0.8), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, elided);
  p.setPen(Qt::white);
  p.drawText(r, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, elided);
}

// --- Apps ---

QColor appColour(const std::string& bundleID, const std::string& name) {
  static const std::map<std::string, QColor> known{
      {"com.apple.finder", QColor(60, 150, 235)},    {"com.apple.Safari", QColor(30, 130, 230)},
      {"com.google.Chrome", QColor(230, 70, 60)},    {"com.microsoft.edgemac", QColor(20, 150, 160)},
      {"com.apple.TextEdit", QColor(235, 235, 235)}, {"com.apple.Notes", QColor(250, 205, 60)},
      {"com.apple.iCal", QColor(250, 250, 250)},     {"com.apple.Terminal", QColor(40, 40, 40)},
  };
  auto it = known.find(bundleID);
  return it != known.end() ? it->second : hashed(bundleID.empty() ? name : bundleID);
}

void drawAppIcon(QPainter& p, const QRectF& r, const std::string& bundleID, const std::string& name) {
  QColor colour = appColour(bundleID, name);
  QLinearGradient gradient(r.topLeft(), r.bottomLeft());
  gradient.setColorAt(0, colour.lighter(115));
  gradient.setColorAt(1, colour.darker(120));
  QPainterPath tile;
  tile.addRoundedRect(r, r.width() * 0.22, r.width() * 0.22);
  p.fillPath(tile, gradient);
  p.setPen(colour.lightness() > 170 ? QColor(40, 40, 40) : Qt::white);
  p.setFont(font(r.height() * 0.5, true));
  p.drawText(r, Qt::AlignCenter, qs(name).left(1).toUpper());
}

// --- Windows ---

// An opaque rounded rectangle: plain rectangles inside, only the corners
// antialiased, which is much cheaper than a path the size of a window.
void fillRounded(QPainter& p, const QRectF& r, double radius, const QColor& colour) {
  radius = std::min({radius, r.width() / 2, r.height() / 2});
  p.setRenderHint(QPainter::Antialiasing, false);
  p.fillRect(r.adjusted(radius, 0, -radius, 0), colour);
  p.fillRect(r.adjusted(0, radius, 0, -radius), colour);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  for (QPointF corner :
       {r.topLeft(), QPointF(r.right() - 2 * radius, r.top()), QPointF(r.left(), r.bottom() - 2 * radius),
        QPointF(r.right() - 2 * radius, r.bottom() - 2 * radius)})
    p.drawEllipse(QRectF(corner, QSizeF(2 * radius, 2 * radius)));
}

void drawTrafficLights(QPainter& p, const QRectF& bar, bool key) {
  const QColor colours[] = {QColor(255, 95, 87), QColor(254, 188, 46), QColor(40, 200, 64)};
  for (int i = 0; i < 3; ++i) {
    p.setBrush(key ? colours[i] : QColor(160, 160, 160, 140));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(bar.left() + 14 + i * 20, bar.center().y()), 6, 6);
  }
}

void drawContentLines(QPainter& p, const QRectF& area, const Palette& colours, const QString& heading) {
  if (area.height() < 20 || area.width() < 40) return;
  p.setPen(colours.contentText);
  p.setFont(font(18, true));
  p.drawText(area.adjusted(20, 16, -20, 0), Qt::AlignLeft | Qt::AlignTop, heading);
  p.setPen(Qt::NoPen);
  p.setBrush(colours.line);
  for (int i = 0; i < 8; ++i) {
    double y = area.top() + 56 + i * 22;
    if (y + 10 > area.bottom()) break;
    double width = (area.width() - 40) * (i % 3 == 2 ? 0.6 : 0.9);
    p.drawRoundedRect(QRectF(area.left() + 20, y, width, 9), 4, 4);
  }
}

void drawBrowserChrome(QPainter& p, const SceneWindow& w, const QRectF& body, bool incognito, const Palette& base) {
  const Window& win = w.window;
  const QColor strip = incognito ? QColor(50, 40, 70) : base.titleBar.darker(106);
  const QColor active = incognito ? QColor(80, 66, 110) : base.chrome;
  const QColor text = incognito ? QColor(235, 230, 245) : base.titleText;
  QRectF tabs(body.left(), body.top(), body.width(), std::min(tabStripHeight, body.height()));
  p.fillRect(tabs, strip);
  const auto count = static_cast<double>(std::max<std::size_t>(1, win.tabs.size()));
  const double tabWidth = std::min(220.0, (tabs.width() - 16) / count);
  p.setFont(font(12));
  QFontMetricsF metrics(p.font());
  for (std::size_t i = 0; i < win.tabs.size(); ++i) {
    QRectF tab(tabs.left() + 8 + static_cast<double>(i) * tabWidth, tabs.top() + 4, tabWidth - 2, tabs.height() - 4);
    const bool isActive = static_cast<int>(i) + 1 == win.activeTab;
    QPainterPath shape;
    shape.addRoundedRect(tab.adjusted(0, 0, 0, 6), 7, 7);
    p.save();
    p.setClipRect(tab);
    p.fillPath(shape, isActive ? active : strip.lighter(incognito ? 115 : 103));
    p.restore();
    p.setPen(text);
    const std::string& title = win.tabs[i].title.empty() ? win.tabs[i].url : win.tabs[i].title;
    p.drawText(tab.adjusted(10, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft,
               metrics.elidedText(qs(title), Qt::ElideRight, tab.width() - 16));
  }
  QRectF toolbar(body.left(), tabs.bottom(), body.width(), std::min(toolbarHeight, body.bottom() - tabs.bottom()));
  if (toolbar.height() <= 0) return;
  p.fillRect(toolbar, active);
  QRectF field = toolbar.adjusted(70, 5, -16, -5);
  QPainterPath address;
  address.addRoundedRect(field, field.height() / 2, field.height() / 2);
  p.fillPath(address,
             incognito ? QColor(36, 28, 52) : (base.content == Qt::white ? QColor(236, 236, 236) : QColor(24, 24, 26)));
  p.setPen(text);
  std::string url;
  if (win.activeTab >= 1 && static_cast<std::size_t>(win.activeTab) <= win.tabs.size())
    url = win.tabs[static_cast<std::size_t>(win.activeTab - 1)].url;
  p.drawText(field.adjusted(14, 0, -10, 0), Qt::AlignVCenter | Qt::AlignLeft,
             metrics.elidedText(qs(url), Qt::ElideRight, field.width() - 24));
}

void drawWindow(QPainter& p, const SceneWindow& w, const Palette& colours) {
  const QRectF frame = w.frame;
  const bool incognito = w.window.mode == "incognito";
  constexpr double radius = 10;
  // A soft shadow along the edges, never under the window, so a big window
  // costs only its edge.
  const double spread = w.key ? 14 : 9;
  auto shade = [&](const QRectF& strip, QPointF from, QPointF to) {
    QLinearGradient gradient(from, to);
    gradient.setColorAt(0, QColor(0, 0, 0, w.key ? 70 : 45));
    gradient.setColorAt(1, QColor(0, 0, 0, 0));
    p.fillRect(strip, gradient);
  };
  shade(QRectF(frame.left() + radius, frame.bottom(), frame.width() - 2 * radius, spread), {0, frame.bottom()},
        {0, frame.bottom() + spread});
  shade(QRectF(frame.left() - spread / 2, frame.top() + radius, spread / 2, frame.height() - radius), {frame.left(), 0},
        {frame.left() - spread / 2, 0});
  shade(QRectF(frame.right(), frame.top() + radius, spread / 2, frame.height() - radius), {frame.right(), 0},
        {frame.right() + spread / 2, 0});
  QPainterPath outline;
  outline.addRoundedRect(frame, radius, radius);
  const QColor content = incognito ? QColor(26, 22, 36) : colours.content;
  fillRounded(p, frame, radius, content);
  // The title bar: rounded at the top only.
  const QRectF bar = w.titleBar();
  fillRounded(p, QRectF(bar.left(), bar.top(), bar.width(), std::min(bar.height() + radius, frame.height())), radius,
              incognito ? QColor(38, 30, 54) : colours.titleBar);
  if (frame.height() > bar.height() + radius)
    p.fillRect(QRectF(bar.left(), bar.bottom(), bar.width(), radius), content);
  drawTrafficLights(p, bar, w.key);
  p.setPen(incognito ? QColor(235, 230, 245) : colours.titleText);
  p.setFont(font(13, w.key));
  QString title = qs(w.window.title.empty() ? w.appName : w.window.title);
  if (w.finder && !w.window.target.empty()) title = QFileInfo(qs(w.window.target)).fileName();
  if (incognito) title += "  (Incognito)";
  QFontMetricsF metrics(p.font());
  p.drawText(bar.adjusted(70, 0, -10, 0), Qt::AlignCenter,
             metrics.elidedText(title, Qt::ElideMiddle, bar.width() - 90));

  // Below the title bar, kept off the rounded bottom corners.
  QRectF body(frame.left(), bar.bottom(), frame.width(), std::max(0.0, frame.bottom() - radius - bar.bottom()));
  p.save();
  p.setClipRect(QRectF(frame.left(), bar.bottom(), frame.width(), frame.bottom() - bar.bottom()));
  if (w.browser && body.height() > 0) {
    drawBrowserChrome(p, w, body, incognito, colours);
    QRectF page = body.adjusted(0, tabStripHeight + toolbarHeight, 0, 0);
    std::string heading;
    if (w.window.activeTab >= 1 && static_cast<std::size_t>(w.window.activeTab) <= w.window.tabs.size())
      heading = w.window.tabs[static_cast<std::size_t>(w.window.activeTab - 1)].title;
    Palette pageColours = colours;
    if (incognito) pageColours.contentText = QColor(220, 215, 235), pageColours.line = QColor(60, 52, 80);
    drawContentLines(p, page, pageColours, qs(heading));
  } else if (w.finder) {
    p.fillRect(QRectF(body.left(), body.top(), std::min(150.0, body.width() / 3), body.height()),
               colours.chrome.darker(104));
    drawContentLines(p, body.adjusted(std::min(150.0, body.width() / 3), 0, 0, 0), colours, title);
  } else {
    drawContentLines(p, body, colours, qs(w.appName));
  }
  p.restore();
  p.setPen(QPen(w.key ? QColor(0, 0, 0, 90) : QColor(0, 0, 0, 50), 1));
  p.setBrush(Qt::NoBrush);
  p.drawPath(outline);
}

// --- Menu bar ---

void drawAppleMark(QPainter& p, const QRectF& r, const QColor& colour) {
  QPainterPath body;
  body.addEllipse(QRectF(r.left(), r.top() + r.height() * 0.25, r.width() * 0.55, r.height() * 0.75));
  body.addEllipse(QRectF(r.left() + r.width() * 0.4, r.top() + r.height() * 0.25, r.width() * 0.55, r.height() * 0.75));
  body.setFillRule(Qt::WindingFill);
  p.fillPath(body, colour);
  QPainterPath leaf;
  leaf.addEllipse(QRectF(r.left() + r.width() * 0.45, r.top(), r.width() * 0.3, r.height() * 0.28));
  p.fillPath(leaf, colour);
}

// Draws `text` ending at `right`; returns the left edge used.
double drawRightAligned(QPainter& p, double right, const QRectF& bar, const QString& text) {
  QFontMetricsF metrics(p.font());
  double width = metrics.horizontalAdvance(text);
  p.drawText(QRectF(right - width, bar.top(), width + 2, bar.height()), Qt::AlignVCenter | Qt::AlignLeft, text);
  return right - width;
}

void drawMenuBar(QPainter& p, const Scene& scene, const Palette& colours) {
  const QRectF bar = scene.menuBar;
  if (bar.isEmpty()) return;
  p.fillRect(bar, colours.menuBar);
  const double h = bar.height();
  drawAppleMark(p, QRectF(bar.left() + 16, bar.top() + h * 0.22, h * 0.5, h * 0.56), colours.menuText);
  p.setPen(colours.menuText);
  p.setFont(font(h * 0.54, true));
  QFontMetricsF bold(p.font());
  double x = bar.left() + 16 + h + 8;
  p.drawText(QRectF(x, bar.top(), 400, h), Qt::AlignVCenter | Qt::AlignLeft, scene.menuApp);
  x += bold.horizontalAdvance(scene.menuApp) + 20;
  p.setFont(font(h * 0.54));
  QFontMetricsF plain(p.font());
  for (const char* menu : {"File", "Edit", "View", "Window", "Help"}) {
    p.drawText(QRectF(x, bar.top(), 200, h), Qt::AlignVCenter | Qt::AlignLeft, menu);
    x += plain.horizontalAdvance(menu) + 20;
  }

  double right = bar.right() - 14;
  right = drawRightAligned(p, right, bar, scene.clock) - 18;
  if (scene.doNotDisturb) right = drawRightAligned(p, right, bar, QString::fromUtf8("☾")) - 16;
  right =
      drawRightAligned(p, right, bar, QString::number(static_cast<int>(std::lround(scene.brightness * 100))) + "%") - 4;
  right = drawRightAligned(p, right, bar, QString::fromUtf8("☀")) - 16;
  right = drawRightAligned(p, right, bar, scene.muted ? QString("muted") : QString::number(scene.volume) + "%") - 4;
  // A speaker: box and cone, with waves for the level.
  const double cy = bar.center().y(), s = h * 0.28;
  QPainterPath speaker;
  speaker.moveTo(right - s * 2.6, cy - s * 0.4);
  speaker.lineTo(right - s * 2.1, cy - s * 0.4);
  speaker.lineTo(right - s * 1.4, cy - s);
  speaker.lineTo(right - s * 1.4, cy + s);
  speaker.lineTo(right - s * 2.1, cy + s * 0.4);
  speaker.lineTo(right - s * 2.6, cy + s * 0.4);
  speaker.closeSubpath();
  p.fillPath(speaker, colours.menuText);
  p.setPen(QPen(colours.menuText, 1.2));
  p.setBrush(Qt::NoBrush);
  const int waves = scene.muted ? 0 : (scene.volume + 32) / 33;
  for (int i = 0; i < waves; ++i) {
    double radius = s * (0.6 + 0.45 * i);
    p.drawArc(QRectF(right - s * 1.4 - radius, cy - radius, radius * 2, radius * 2), -45 * 16, 90 * 16);
  }
  right -= s * 2.6 + 18;
  // Wi-Fi: three arcs, faint when off.
  QColor wifi = colours.menuText;
  if (!scene.wifiOn || scene.ssid.empty()) wifi.setAlpha(90);
  p.setPen(QPen(wifi, 1.6));
  for (int i = 1; i <= 3; ++i) {
    double radius = s * 0.75 * i;
    p.drawArc(QRectF(right - s * 1.1 - radius, cy + s * 0.9 - radius, radius * 2, radius * 2), 45 * 16, 90 * 16);
  }
  if (!scene.wifiOn) p.drawLine(QPointF(right - s * 3.2, cy + s), QPointF(right + s, cy - s * 1.3));
  right -= s * 3.4 + 12;
  if (scene.cable) {
    p.setFont(font(h * 0.5));
    p.setPen(colours.menuText);
    drawRightAligned(p, right, bar, QString::fromUtf8("⇄ LAN"));
  }
}

void drawDock(QPainter& p, const Scene& scene, const Palette& colours) {
  if (scene.dock.isEmpty()) return;
  QPainterPath back;
  back.addRoundedRect(scene.dock, 16, 16);
  p.fillPath(back, colours.dock);
  p.setPen(QPen(QColor(255, 255, 255, 60), 1));
  p.drawPath(back);
  for (const DockTile& tile : scene.tiles) {
    drawAppIcon(p, tile.rect, tile.bundleID, tile.name);
    if (tile.pid == 0) continue;
    QPointF dot = scene.dockOrientation == "left"    ? QPointF(scene.dock.left() + 3, tile.rect.center().y())
                  : scene.dockOrientation == "right" ? QPointF(scene.dock.right() - 3, tile.rect.center().y())
                                                     : QPointF(tile.rect.center().x(), scene.dock.bottom() - 3);
    p.setPen(Qt::NoPen);
    p.setBrush(scene.dark ? QColor(230, 230, 230) : QColor(40, 40, 40));
    p.drawEllipse(dot, 2, 2);
  }
}

void drawBanners(QPainter& p, const Scene& scene, const Palette& colours) {
  for (const Banner& banner : scene.banners) {
    QPainterPath shape;
    shape.addRoundedRect(banner.rect, 14, 14);
    p.fillPath(shape.translated(0, 2), QColor(0, 0, 0, 40));
    p.fillPath(shape, scene.dark ? QColor(50, 50, 52, 240) : QColor(245, 245, 245, 245));
    QRectF icon(banner.rect.left() + 12, banner.rect.top() + 13, 40, 40);
    drawAppIcon(p, icon, "", banner.notification.title);
    QRectF text = banner.rect.adjusted(62, 8, -12, -8);
    const Notification& n = banner.notification;
    p.setPen(colours.contentText);
    p.setFont(font(13, true));
    QFontMetricsF metrics(p.font());
    p.drawText(QRectF(text.left(), text.top(), text.width(), 17), Qt::AlignLeft | Qt::AlignVCenter,
               metrics.elidedText(qs(n.title), Qt::ElideRight, text.width()));
    p.setFont(font(12, true));
    p.drawText(QRectF(text.left(), text.top() + 17, text.width(), 16), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(p.font()).elidedText(qs(n.subtitle), Qt::ElideRight, text.width()));
    p.setFont(font(12));
    p.drawText(QRectF(text.left(), text.top() + 33, text.width(), 16), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(p.font()).elidedText(qs(n.body), Qt::ElideRight, text.width()));
  }
}

void drawPromptButton(QPainter& p, const QRectF& rect, const QString& title, bool isDefault, const Palette& colours,
                      bool dark) {
  QPainterPath shape;
  shape.addRoundedRect(rect, 7, 7);
  p.fillPath(shape, isDefault ? QColor(10, 122, 255) : (dark ? QColor(90, 90, 94) : QColor(225, 225, 228)));
  p.setPen(isDefault ? QColor(Qt::white) : colours.contentText);
  p.setFont(font(12, isDefault));
  p.drawText(rect.adjusted(4, 0, -4, 0), Qt::AlignCenter,
             QFontMetricsF(p.font()).elidedText(title, Qt::ElideRight, rect.width() - 8));
}

// The system's prompt as macOS draws it: the app's icon, the question in
// bold, the explanation, two buttons side by side.
void drawPrompt(QPainter& p, const Scene& scene, const Palette& colours) {
  if (!scene.prompt) return;
  const PromptDialog& dialog = *scene.prompt;
  QPainterPath shape;
  shape.addRoundedRect(dialog.rect, 12, 12);
  p.fillPath(shape.translated(0, 4), QColor(0, 0, 0, 60));
  p.fillPath(shape, scene.dark ? QColor(44, 44, 46, 250) : QColor(236, 236, 238, 250));
  QRectF icon(dialog.rect.center().x() - 24, dialog.rect.top() + 16, 48, 48);
  drawAppIcon(p, icon, "", "Kivora");
  QRectF text(dialog.rect.left() + 18, icon.bottom() + 10, dialog.rect.width() - 36, 0);
  p.setPen(colours.contentText);
  p.setFont(font(13, true));
  QRectF title = p.boundingRect(QRectF(text.left(), text.top(), text.width(), 200), Qt::AlignHCenter | Qt::TextWordWrap,
                                qs(dialog.prompt.title));
  p.drawText(title, Qt::AlignHCenter | Qt::TextWordWrap, qs(dialog.prompt.title));
  p.setFont(font(11));
  QRectF message(text.left(), title.bottom() + 6, text.width(), dialog.refuse.top() - title.bottom() - 12);
  QString body = qs(dialog.prompt.message);
  if (dialog.waiting > 0) body += "\n(" + QString::number(dialog.waiting) + " more waiting)";
  p.drawText(message, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, body);
  drawPromptButton(p, dialog.refuse, qs(dialog.prompt.refuse), false, colours, scene.dark);
  drawPromptButton(p, dialog.accept, qs(dialog.prompt.accept), true, colours, scene.dark);
}

qint64 modifiedTime(const std::string& path) {
  QFileInfo info(qs(path));
  return info.exists() ? info.lastModified().toMSecsSinceEpoch() + info.size() : -1;
}

}  // namespace

QImage readImage(const std::string& path) {
  QImageReader reader(qs(path));
  reader.setDecideFormatFromContent(true);
  return reader.read();
}

const QImage& MacPainter::wallpaper(const std::string& path, QSize size) {
  Cached& entry = wallpapers_[{path, {size.width(), size.height()}}];
  entry.used = true;
  const qint64 modified = modifiedTime(path);
  if (!entry.image.isNull() && entry.modified == modified) return entry.image;
  entry.modified = modified;
  QImage source = path.empty() ? QImage() : readImage(path);
  if (!source.isNull()) {
    // Fill the screen, cropping what does not fit, as the Mac does by default.
    QImage scaled = source.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    entry.image = scaled
                      .copy((scaled.width() - size.width()) / 2, (scaled.height() - size.height()) / 2, size.width(),
                            size.height())
                      .convertToFormat(QImage::Format_RGB32);
  } else {
    // A picture that cannot be read still shows as a colour of its name's.
    entry.image = QImage(size, QImage::Format_RGB32);
    QPainter p(&entry.image);
    QLinearGradient gradient(0, 0, 0, size.height());
    QColor colour = path.empty() ? QColor(70, 90, 120) : hashed(QFileInfo(qs(path)).fileName().toStdString(), 120, 170);
    gradient.setColorAt(0, colour.lighter(130));
    gradient.setColorAt(1, colour.darker(130));
    p.fillRect(entry.image.rect(), gradient);
  }
  return entry.image;
}

const QImage* MacPainter::thumbnail(const std::string& path) {
  Cached& entry = thumbnails_[path];
  const qint64 modified = modifiedTime(path);
  if (entry.modified != modified || modified < 0) {
    entry.modified = modified;
    QImage image = readImage(path);
    entry.image = image.isNull() ? QImage() : image.scaled(128, 128, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  }
  return entry.image.isNull() ? nullptr : &entry.image;
}

void MacPainter::paint(QPainter& p, const Scene& scene, const QTransform& toDevice) {
  const Palette colours = palette(scene.dark);
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  // Between and around the screens: filled only where no desktop picture goes.
  QRegion uncovered(0, 0, p.device()->width(), p.device()->height());
  for (const SceneScreen& screen : scene.screens) uncovered -= toDevice.mapRect(screen.rect).toAlignedRect();
  for (const QRect& rect : uncovered) p.fillRect(rect, QColor(24, 24, 24));
  for (auto& [key, entry] : wallpapers_) entry.used = false;
  for (const SceneScreen& screen : scene.screens) {
    QRect device = toDevice.mapRect(screen.rect).toAlignedRect();
    if (device.isEmpty()) continue;
    p.setTransform(QTransform());
    p.drawImage(device.topLeft(), wallpaper(screen.picture, device.size()));
  }
  // Pictures at sizes this frame did not need (a resized view, a changed picture) go.
  std::erase_if(wallpapers_, [](const auto& cached) { return !cached.second.used; });
  p.setTransform(toDevice);

  for (const SceneIcon& icon : scene.icons) {
    p.save();
    p.setOpacity(icon.opacity);
    const std::string ext = extensionOf(icon.item.name);
    if (icon.item.isFolder) {
      drawFolder(p, icon.image);
    } else if (ext == "app") {
      drawAppIcon(p, icon.image.adjusted(4, 4, -4, -4), "", icon.item.name);
    } else if (const QImage* picture = isPictureName(ext) ? thumbnail(icon.item.path) : nullptr) {
      QSizeF size = QSizeF(picture->size()).scaled(icon.image.size() * 0.9, Qt::KeepAspectRatio);
      QRectF target(icon.image.center() - QPointF(size.width() / 2, size.height() / 2), size);
      p.fillRect(target.adjusted(-2, -2, 2, 2), Qt::white);
      p.drawImage(target, *picture);
    } else {
      drawDocument(p, icon.image, ext);
    }
    drawLabel(p, icon.label, qs(icon.item.name), false);
    p.restore();
  }

  for (const SceneWindow& window : scene.windows) drawWindow(p, window, colours);
  drawMenuBar(p, scene, colours);
  drawDock(p, scene, colours);
  drawBanners(p, scene, colours);
  drawPrompt(p, scene, colours);
  p.restore();
}

}  // namespace sim::view
