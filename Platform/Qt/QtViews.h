#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Platform/Views.h"

class QLineEdit;

namespace qtbackend {

// Mirrors a view tree as Qt widgets inside a host widget and hands the user's
// input back to the model through the calls a user's action makes
// (setStringValue, performClick, choose, selectItem). A view keeps its widget
// from sync to sync, so focus and typing survive a model change.
class ViewMirror : public QObject {
 public:
  // `userDidAct` runs after each input handed to the model.
  ViewMirror(QWidget& host, std::function<void()> userDidAct);
  ~ViewMirror() override;

  // Creates, updates, re-parents and drops widgets so that they match the
  // tree below `root`, which fills the host.
  void sync(platform::View& root);

  QWidget* widgetFor(const platform::View* view) const;
  // The mirrored view `widget` belongs to: its own or its nearest mirrored ancestor's.
  platform::View* viewAt(const QWidget* widget) const;

  // Hands text still only in a widget to the model (before a dialog's values are read).
  void commitEdits();
  // Inserts text at the field's cursor as typing would.
  void insertText(platform::TextField& field, const QString& text);

 private:
  struct Entry {
    std::weak_ptr<platform::View> view;
    QPointer<QWidget> widget;
    // The text last exchanged with the model; the widget is only overwritten
    // when the model's text moves away from it.
    std::string known;
    std::vector<std::string> items;
    std::optional<bool> hidden;
    unsigned generation = 0;
  };

  void place(platform::View& view, QWidget& parent, double parentHeight);
  void placeChildren(platform::View& view, QWidget& widget);
  void placeDocument(platform::ScrollView& scroll, QWidget& area);
  Entry& entryFor(platform::View& view, QWidget& parent);
  QWidget* create(platform::View& view, QWidget& parent);
  void apply(platform::View& view, Entry& entry);
  void applyCommon(platform::View& view, Entry& entry, const QRect* rect);
  void orderChildren(QWidget& parent, const std::vector<QWidget*>& order);
  Entry* entryOf(const platform::View* view);
  // Runs `handle` with the live view and then `userDidAct`.
  void act(const std::weak_ptr<platform::View>& view, const std::function<void(platform::View&)>& handle);
  void textEdited(const std::weak_ptr<platform::View>& view, const QString& text);

  QWidget& host_;
  std::function<void()> userDidAct_;
  std::unordered_map<const platform::View*, Entry> entries_;
  unsigned generation_ = 0;
  bool pushing_ = false;
};

// A plain view: draws its layer and, as a drag strip or on a window movable
// by its background, drags its window.
class ViewWidget : public QWidget {
 public:
  ViewWidget(std::weak_ptr<platform::View> view, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool dragsWindow() const;
  std::weak_ptr<platform::View> view_;
  std::optional<QPoint> grab_;  // a drag without the window system's help
};

}  // namespace qtbackend
