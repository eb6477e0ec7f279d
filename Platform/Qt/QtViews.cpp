#include "Platform/Qt/QtViews.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTextEdit>
#include <QWindow>
#include <algorithm>

#include "Platform/Qt/QtConvert.h"

namespace qtbackend {

using platform::View;

namespace {

// Room a push button's frame and margins take from its title.
constexpr int buttonPadding = 16;
constexpr double disabledOpacity = 0.35;

QStringList qtList(const std::vector<std::string>& items) {
  QStringList list;
  for (const auto& item : items) list.push_back(qt(item));
  return list;
}

// The line edit a text field or combo box is mirrored by.
QLineEdit* lineEditOf(QWidget* widget) {
  if (auto* edit = dynamic_cast<QLineEdit*>(widget)) return edit;
  if (auto* box = dynamic_cast<QComboBox*>(widget); box && box->isEditable()) return box->lineEdit();
  return nullptr;
}

void setTextIfChanged(QLineEdit& edit, const std::string& placeholder, platform::TextAlignment alignment) {
  QString text = qt(placeholder);
  if (edit.placeholderText() != text) edit.setPlaceholderText(text);
  Qt::Alignment wanted = qtAlignment(alignment) | Qt::AlignVCenter;
  if (edit.alignment() != wanted) edit.setAlignment(wanted);
}

Qt::ScrollBarPolicy verticalPolicy(const platform::ScrollView& scroll) {
  if (!scroll.hasVerticalScroller) return Qt::ScrollBarAlwaysOff;
  return scroll.autohidesScrollers ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOn;
}

}  // namespace

ViewMirror::ViewMirror(QWidget& host, std::function<void()> userDidAct)
    : host_(host), userDidAct_(std::move(userDidAct)) {}

// The widgets are the host's children and go with it.
ViewMirror::~ViewMirror() = default;

void ViewMirror::sync(View& root) {
  ++generation_;
  Entry& entry = entryFor(root, host_);
  if (QWidget* widget = entry.widget) {
    if (widget->parentWidget() != &host_) {
      widget->setParent(&host_);
      entry.hidden.reset();
    }
    QRect rect(0, 0, static_cast<int>(root.frame().width), static_cast<int>(root.frame().height));
    applyCommon(root, entry, &rect);
    apply(root, entry);
    // A scroll view as the root (an alert's accessory) shows its document too.
    if (auto* scroll = dynamic_cast<platform::ScrollView*>(&root)) placeDocument(*scroll, *widget);
    else placeChildren(root, *widget);
  }

  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->second.generation == generation_) {
      ++it;
      continue;
    }
    // Deferred: the widget may be the one whose signal led here.
    if (QWidget* widget = it->second.widget) {
      widget->hide();
      widget->deleteLater();
    }
    it = entries_.erase(it);
  }
}

void ViewMirror::place(View& view, QWidget& parent, double parentHeight) {
  Entry& entry = entryFor(view, parent);
  QWidget* widget = entry.widget;
  if (!widget) return;
  if (widget->parentWidget() != &parent) {
    widget->setParent(&parent);  // which hides it
    entry.hidden.reset();
  }
  QRect rect = toQtChildRect(view.frame(), parentHeight);
  applyCommon(view, entry, &rect);
  apply(view, entry);
  if (auto* scroll = dynamic_cast<platform::ScrollView*>(&view)) placeDocument(*scroll, *widget);
  else placeChildren(view, *widget);
}

void ViewMirror::placeChildren(View& view, QWidget& widget) {
  std::vector<QWidget*> order;
  for (auto& child : view.subviews()) {
    place(*child, widget, view.frame().height);
    if (Entry* entry = entryOf(child.get()); entry && entry->widget) order.push_back(entry->widget);
  }
  orderChildren(widget, order);
}

void ViewMirror::placeDocument(platform::ScrollView& scroll, QWidget& areaWidget) {
  auto& area = static_cast<QScrollArea&>(areaWidget);
  const std::shared_ptr<View>& document = scroll.documentView();
  // A text view scrolls itself; the area only frames it.
  bool textDocument = dynamic_cast<platform::TextView*>(document.get()) != nullptr;
  area.setFrameShape(scroll.bezelBorder ? QFrame::StyledPanel : QFrame::NoFrame);
  area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area.setVerticalScrollBarPolicy(textDocument ? Qt::ScrollBarAlwaysOff : verticalPolicy(scroll));
  area.setWidgetResizable(textDocument);
  if (!document) {
    if (QWidget* old = area.takeWidget()) old->hide();
    return;
  }
  Entry& entry = entryFor(*document, *area.viewport());
  QWidget* widget = entry.widget;
  if (!widget) return;
  if (area.widget() != widget) {
    if (QWidget* old = area.takeWidget()) old->hide();
    area.setWidget(widget);
    entry.hidden.reset();
  }
  applyCommon(*document, entry, nullptr);
  apply(*document, entry);
  if (textDocument) {
    auto* edit = static_cast<QTextEdit*>(widget);
    edit->setVerticalScrollBarPolicy(verticalPolicy(scroll));
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return;
  }
  QSize size(static_cast<int>(document->frame().width), static_cast<int>(document->frame().height));
  if (widget->size() != size) widget->resize(size);
  placeChildren(*document, *widget);
}

ViewMirror::Entry& ViewMirror::entryFor(View& view, QWidget& parent) {
  auto it = entries_.find(&view);
  if (it != entries_.end() && (!it->second.widget || it->second.view.lock().get() != &view)) {
    // Another view now lives at a freed view's address, or Qt deleted the widget.
    if (QWidget* widget = it->second.widget) {
      widget->hide();
      widget->deleteLater();
    }
    entries_.erase(it);
    it = entries_.end();
  }
  if (it == entries_.end()) {
    it = entries_.emplace(&view, Entry{}).first;
    it->second.view = view.weak_from_this();
    it->second.widget = create(view, parent);
  }
  it->second.generation = generation_;
  return it->second;
}

ViewMirror::Entry* ViewMirror::entryOf(const View* view) {
  auto it = entries_.find(view);
  return it == entries_.end() ? nullptr : &it->second;
}

void ViewMirror::act(const std::weak_ptr<View>& view, const std::function<void(View&)>& handle) {
  auto live = view.lock();
  if (!live) return;
  handle(*live);
  if (userDidAct_) userDidAct_();
}

void ViewMirror::textEdited(const std::weak_ptr<View>& view, const QString& text) {
  act(view, [this, &text](View& live) {
    std::string value = utf8(text);
    if (Entry* entry = entryOf(&live)) entry->known = value;
    static_cast<platform::TextField&>(live).setStringValue(std::move(value));
  });
}

QWidget* ViewMirror::create(View& view, QWidget& parent) {
  std::weak_ptr<View> weak = view.weak_from_this();
  auto typed = [this, weak](QLineEdit* edit) {
    connect(edit, &QLineEdit::textEdited, this, [this, weak](const QString& text) { textEdited(weak, text); });
    // An inline completion the user accepted never came as an edit.
    connect(edit, &QLineEdit::editingFinished, this, [this, weak, edit] {
      Entry* entry = entryOf(weak.lock().get());
      if (entry && utf8(edit->text()) != entry->known) textEdited(weak, edit->text());
    });
  };

  if (dynamic_cast<platform::ComboBox*>(&view)) {
    auto* box = new QComboBox(&parent);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    typed(box->lineEdit());
    connect(box, &QComboBox::activated, this, [this, weak](int index) {
      if (index < 0) return;
      act(weak, [this, index](View& live) {
        auto& combo = static_cast<platform::ComboBox&>(live);
        combo.selectItem(static_cast<std::size_t>(index));
        if (Entry* entry = entryOf(&live)) entry->known = combo.stringValue();
      });
    });
    return box;
  }
  if (dynamic_cast<platform::TextField*>(&view)) {
    auto* edit = new QLineEdit(&parent);
    typed(edit);
    return edit;
  }
  if (dynamic_cast<platform::Label*>(&view)) {
    auto* label = new QLabel(&parent);
    label->setTextFormat(Qt::PlainText);
    return label;
  }
  if (auto* button = dynamic_cast<platform::Button*>(&view)) {
    QAbstractButton* widget = nullptr;
    if (button->kind() == platform::Button::Kind::checkBox) {
      widget = new QCheckBox(&parent);
    } else {
      auto* push = new QPushButton(&parent);
      push->setAutoDefault(false);
      widget = push;
    }
    connect(widget, &QAbstractButton::clicked, this,
            [this, weak] { act(weak, [](View& live) { static_cast<platform::Control&>(live).performClick(); }); });
    return widget;
  }
  if (dynamic_cast<platform::PopUpButton*>(&view)) {
    auto* box = new QComboBox(&parent);
    connect(box, &QComboBox::activated, this, [this, weak](int index) {
      act(weak, [index](View& live) { static_cast<platform::PopUpButton&>(live).choose(index); });
    });
    return box;
  }
  if (dynamic_cast<platform::ScrollView*>(&view)) return new QScrollArea(&parent);
  if (dynamic_cast<platform::TextView*>(&view)) {
    auto* edit = new QTextEdit(&parent);
    edit->setAcceptRichText(false);
    edit->setFrameShape(QFrame::NoFrame);
    connect(edit, &QTextEdit::textChanged, this, [this, weak, edit] {
      if (pushing_) return;
      act(weak, [this, edit](View& live) {
        std::string text = utf8(edit->toPlainText());
        if (Entry* entry = entryOf(&live)) entry->known = text;
        static_cast<platform::TextView&>(live).setString(std::move(text));
      });
    });
    return edit;
  }
  return new ViewWidget(weak, &parent);
}

void ViewMirror::applyCommon(View& view, Entry& entry, const QRect* rect) {
  QWidget* widget = entry.widget;
  if (rect && widget->geometry() != *rect) widget->setGeometry(*rect);
  QString toolTip = qt(view.toolTip());
  if (widget->toolTip() != toolTip) widget->setToolTip(toolTip);
  if (auto* control = dynamic_cast<platform::Control*>(&view)) {
    widget->setEnabled(control->isEnabled());
    // A screen reader hears the name, not the emoji before it (nor, for an
    // emoji-only button, the emoji's name: then the tool tip).
    const std::string* title = nullptr;
    if (auto* button = dynamic_cast<platform::Button*>(control)) title = &button->title();
    else if (auto* label = dynamic_cast<platform::Label*>(control)) title = &label->text();
    QString name = accessibleName(control->accessibilityLabel(), title ? *title : std::string(), view.toolTip());
    if (widget->accessibleName() != name) widget->setAccessibleName(name);
    QFont font = qtFont(control->font());
    if (widget->font() != font) widget->setFont(font);
  }
  if (entry.hidden != view.isHidden()) {
    entry.hidden = view.isHidden();
    widget->setVisible(!view.isHidden());
  }
  if (dynamic_cast<ViewWidget*>(widget)) widget->update();
}

void ViewMirror::apply(View& view, Entry& entry) {
  QWidget* widget = entry.widget;
  if (auto* combo = dynamic_cast<platform::ComboBox*>(&view)) {
    auto* box = static_cast<QComboBox*>(widget);
    if (combo->items() != entry.items) {
      entry.items = combo->items();
      QSignalBlocker block(box);
      box->clear();
      box->addItems(qtList(entry.items));
      entry.known = combo->stringValue();
      box->setEditText(qt(entry.known));
    }
    if (combo->completes() && !box->completer()) {
      auto* completer = new QCompleter(box->model(), box);
      completer->setCompletionMode(QCompleter::InlineCompletion);
      completer->setCaseSensitivity(Qt::CaseInsensitive);
      box->setCompleter(completer);
    } else if (!combo->completes() && box->completer()) {
      box->setCompleter(nullptr);
    }
    box->setMaxVisibleItems(std::max(1, combo->visibleItemCount()));
    if (combo->stringValue() != entry.known) {
      entry.known = combo->stringValue();
      box->setEditText(qt(entry.known));
    }
    setTextIfChanged(*box->lineEdit(), combo->placeholder(), combo->alignment());
    return;
  }
  if (auto* field = dynamic_cast<platform::TextField*>(&view)) {
    auto* edit = static_cast<QLineEdit*>(widget);
    if (field->stringValue() != entry.known) {
      entry.known = field->stringValue();
      edit->setText(qt(entry.known));
    }
    setTextIfChanged(*edit, field->placeholder(), field->alignment());
    return;
  }
  if (auto* label = dynamic_cast<platform::Label*>(&view)) {
    auto* qlabel = static_cast<QLabel*>(widget);
    QString text = qt(label->text());
    if (qlabel->text() != text) qlabel->setText(text);
    // Taller than two lines of its font: a wrapping label.
    bool wraps = label->frame().height >= 2.4 * label->font().size;
    qlabel->setWordWrap(wraps);
    Qt::Alignment alignment = qtAlignment(label->alignment()) | (wraps ? Qt::AlignTop : Qt::AlignVCenter);
    if (qlabel->alignment() != alignment) qlabel->setAlignment(alignment);
    return;
  }
  if (auto* button = dynamic_cast<platform::Button*>(&view)) {
    auto* qbutton = static_cast<QAbstractButton*>(widget);
    // A name too long for the button is shortened in the middle; the tool tip has it whole.
    const QString whole = qt(button->title());
    const QString shown = elidedMiddle(whole, qbutton->font(), qbutton->width() - buttonPadding);
    QString title = QString(shown).replace(QLatin1Char('&'), QLatin1String("&&"));
    if (qbutton->text() != title) qbutton->setText(title);
    if (shown != whole && view.toolTip().empty()) qbutton->setToolTip(whole);
    if (auto* box = dynamic_cast<QCheckBox*>(qbutton)) {
      if (box->isChecked() != button->isOn()) box->setChecked(button->isOn());
      return;
    }
    auto* push = static_cast<QPushButton*>(qbutton);
    push->setDefault(button->keyEquivalent() == "\r");
    // Disabled (a switch runs) is unmistakable: faded as a whole, emoji and
    // accent included, which the style's grey text alone is not.
    const bool dimmed = !button->isEnabled();
    auto* fade = dynamic_cast<QGraphicsOpacityEffect*>(push->graphicsEffect());
    if (dimmed && !fade) {
      fade = new QGraphicsOpacityEffect(push);
      fade->setOpacity(disabledOpacity);
      push->setGraphicsEffect(fade);
    } else if (!dimmed && fade) {
      push->setGraphicsEffect(nullptr);
    }
    QColor bezel = dimmed ? QColor() : systemColor(button->bezelColor());
    if (bezel.isValid()) {
      QPalette palette = push->palette();
      palette.setColor(QPalette::Button, bezel);
      palette.setColor(QPalette::ButtonText, Qt::white);
      if (palette != push->palette()) push->setPalette(palette);
    } else if (push->testAttribute(Qt::WA_SetPalette)) {
      push->setPalette(QPalette());
    }
    return;
  }
  if (auto* popUp = dynamic_cast<platform::PopUpButton*>(&view)) {
    auto* box = static_cast<QComboBox*>(widget);
    QSignalBlocker block(box);
    if (popUp->items() != entry.items) {
      entry.items = popUp->items();
      box->clear();
      box->addItems(qtList(entry.items));
    }
    if (box->currentIndex() != popUp->selectedIndex()) box->setCurrentIndex(popUp->selectedIndex());
    return;
  }
  if (auto* textView = dynamic_cast<platform::TextView*>(&view)) {
    auto* edit = static_cast<QTextEdit*>(widget);
    if (textView->string() != entry.known) {
      entry.known = textView->string();
      pushing_ = true;
      edit->setPlainText(qt(entry.known));
      pushing_ = false;
    }
    edit->setReadOnly(!textView->editable);
    Qt::TextInteractionFlags flags = textView->editable     ? Qt::TextEditorInteraction
                                     : textView->selectable ? Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard
                                                            : Qt::NoTextInteraction;
    if (edit->textInteractionFlags() != flags) edit->setTextInteractionFlags(flags);
    QFont font = qtFont(textView->font);
    if (edit->font() != font) edit->setFont(font);
    edit->viewport()->setAutoFillBackground(textView->drawsBackground);
    // The platform pads each line by five points beside its container inset.
    double margin = std::max(textView->textContainerInset.width, textView->textContainerInset.height) + 5;
    if (edit->document()->documentMargin() != margin) edit->document()->setDocumentMargin(margin);
    auto wrap = textView->widthTracksTextView ? QTextEdit::WidgetWidth : QTextEdit::NoWrap;
    if (edit->lineWrapMode() != wrap) edit->setLineWrapMode(wrap);
  }
}

void ViewMirror::orderChildren(QWidget& parent, const std::vector<QWidget*>& order) {
  std::vector<QWidget*> current;
  for (QObject* child : parent.children()) {
    auto* widget = qobject_cast<QWidget*>(child);
    if (widget && std::find(order.begin(), order.end(), widget) != order.end()) current.push_back(widget);
  }
  if (current == order) return;
  // Later subviews draw above earlier ones.
  for (QWidget* widget : order) widget->raise();
}

QWidget* ViewMirror::widgetFor(const View* view) const {
  auto it = entries_.find(view);
  return it == entries_.end() ? nullptr : it->second.widget.data();
}

View* ViewMirror::viewAt(const QWidget* widget) const {
  for (const QWidget* current = widget; current; current = current->parentWidget()) {
    for (const auto& [view, entry] : entries_)
      if (entry.widget == current) return entry.view.lock().get();
    if (current == &host_) break;
  }
  return nullptr;
}

void ViewMirror::commitEdits() {
  for (auto& [key, entry] : entries_) {
    auto view = entry.view.lock();
    if (!view || !entry.widget) continue;
    if (QLineEdit* edit = lineEditOf(entry.widget)) {
      std::string text = utf8(edit->text());
      if (text == entry.known) continue;
      entry.known = text;
      static_cast<platform::TextField&>(*view).setStringValue(std::move(text));
    } else if (auto* textEdit = dynamic_cast<QTextEdit*>(entry.widget.data())) {
      std::string text = utf8(textEdit->toPlainText());
      if (text == entry.known) continue;
      entry.known = text;
      static_cast<platform::TextView&>(*view).setString(std::move(text));
    }
  }
}

void ViewMirror::insertText(platform::TextField& field, const QString& text) {
  auto keepAlive = field.shared_from_this();
  Entry* entry = entryOf(&field);
  QLineEdit* edit = entry ? lineEditOf(entry->widget) : nullptr;
  std::string value;
  if (edit) {
    edit->insert(text);
    value = utf8(edit->text());
  } else {
    value = field.stringValue() + utf8(text);
  }
  if (entry) entry->known = value;
  field.setStringValue(std::move(value));
  if (userDidAct_) userDidAct_();
}

ViewWidget::ViewWidget(std::weak_ptr<View> view, QWidget* parent) : QWidget(parent), view_(std::move(view)) {}

void ViewWidget::paintEvent(QPaintEvent*) {
  auto view = view_.lock();
  if (!view || !view->layer().wanted) return;
  const View::Layer& layer = view->layer();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  double inset = layer.borderWidth / 2;
  QRectF bounds = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
  QPainterPath path;
  path.addRoundedRect(bounds, layer.cornerRadius, layer.cornerRadius);
  QColor background = systemColor(layer.background, layer.backgroundAlpha);
  if (background.isValid()) painter.fillPath(path, background);
  if (layer.borderWidth > 0) {
    // A layer's border is opaque black unless coloured.
    QColor border = layer.borderColor == platform::SystemColor::none
                        ? QColor(0, 0, 0, static_cast<int>(255 * std::clamp(layer.borderAlpha, 0.0, 1.0)))
                        : systemColor(layer.borderColor, layer.borderAlpha);
    painter.setPen(QPen(border, layer.borderWidth));
    painter.drawPath(path);
  }
}

bool ViewWidget::dragsWindow() const {
  auto view = view_.lock();
  if (!view) return false;
  if (view->dragsWindow()) return true;
  platform::Window* window = view->window();
  return window && window->movableByWindowBackground;
}

void ViewWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !dragsWindow()) {
    event->ignore();
    return;
  }
  event->accept();
  QWidget* top = window();
  if (QWindow* handle = top->windowHandle(); handle && handle->startSystemMove()) return;
  grab_ = event->globalPosition().toPoint() - top->pos();
}

void ViewWidget::mouseMoveEvent(QMouseEvent* event) {
  if (!grab_) {
    event->ignore();
    return;
  }
  window()->move(event->globalPosition().toPoint() - *grab_);
}

void ViewWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (!grab_) {
    event->ignore();
    return;
  }
  grab_.reset();
}

}  // namespace qtbackend
