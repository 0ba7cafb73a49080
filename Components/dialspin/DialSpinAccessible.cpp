/*
 * Presents the spin edit to screen readers as a small tree: the edit's interface on top, the two
 * arrows and the dial below it. Qt hands the factory a class name and an object; the edit's
 * interface then makes each arrow on first request and keeps its registry id for later calls and
 * for deletion. Reads and actions go straight to the live widgets, so no value is cached here.
 * InstallAccessibility has to run before Qt is asked for an interface, and ValueChanged reports
 * changes from then on.
 */
#include "Components/dialspin/DialSpinAccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QPointer>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

#include "Components/ansitext/AnsiText.h"
#include "Components/dialspin/DialSpinEdit.h"
#include "Components/dialspin/PanelDialButton.h"
#include "Components/dialspin/UpDown.h"

namespace {

// One arrow of the up-down. The up-down is a single widget that draws both arrows, so each arrow
// is an element of its own for screen readers only, owned by the spin edit's interface.
class TArrowAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  TArrowAccessible(TDialSpinEdit* edit, TUpDown* upDown, TUDBtnType button)
      : FEdit(edit), FUpDown(upDown), FButton(button) {}

  // The guarded pointers turn null when their widgets die, so an arrow that is still registered
  // then reports itself invalid.
  bool isValid() const override { return !FEdit.isNull() && !FUpDown.isNull(); }
  // An arrow is no object of its own; the spin edit's interface deletes it.
  QObject* object() const override { return nullptr; }
  QWindow* window() const override {
    const QAccessibleInterface* spin = parent();
    return spin != nullptr ? spin->window() : nullptr;
  }
  QAccessibleInterface* childAt(int /*x*/, int /*y*/) const override { return nullptr; }
  QAccessibleInterface* parent() const override {
    return FEdit.isNull() ? nullptr : QAccessible::queryAccessibleInterface(FEdit.data());
  }
  QAccessibleInterface* child(int /*index*/) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface* /*child*/) const override { return -1; }
  QString text(QAccessible::Text t) const override {
    if (t != QAccessible::Name) return {};
    return ansi::FromUtf8(FButton == btNext ? dialspin::UpArrowName : dialspin::DownArrowName);
  }
  void setText(QAccessible::Text /*t*/, const QString& /*text*/) override {}
  QRect rect() const override {
    if (!isValid()) return {};
    // The upper arrow takes the upper half, as the up-down draws it.
    const int upper = FUpDown->height() / 2;
    // At a height of 17, upper is 8: the up arrow covers rows 0 to 7 and the down arrow the other
    // 9, so an odd height leaves no gap.
    const QRect local = FButton == btNext
                            ? QRect(0, 0, FUpDown->width(), upper)
                            : QRect(0, upper, FUpDown->width(), FUpDown->height() - upper);
    return local.translated(FUpDown->mapToGlobal(QPoint(0, 0)));
  }
  QAccessible::Role role() const override { return QAccessible::Button; }
  QAccessible::State state() const override {
    QAccessible::State state;
    if (!isValid()) return state;
    state.invisible = !FUpDown->isVisible();
    state.disabled = !FUpDown->isEnabled();
    return state;
  }
  void* interface_cast(QAccessible::InterfaceType type) override {
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                : nullptr;
  }

  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& actionName) override {
    // An action can arrive after the widgets are gone or while the up-down is disabled; either way
    // it is ignored.
    if (actionName == pressAction() && isValid() && FUpDown->isEnabled()) FUpDown->Click(FButton);
  }
  QStringList keyBindingsForAction(const QString& /*actionName*/) const override { return {}; }

 private:
  QPointer<TDialSpinEdit> FEdit;
  QPointer<TUpDown> FUpDown;
  TUDBtnType FButton;
};

// The dial: a button to drag up or down, which no press can turn.
class TDialAccessible : public QAccessibleWidget {
 public:
  explicit TDialAccessible(QWidget* dial) : QAccessibleWidget(dial, QAccessible::Button) {}

  QString text(QAccessible::Text t) const override {
    // The base class answers first, so a name or description set on the widget itself wins over
    // the built-in ones.
    QString text = QAccessibleWidget::text(t);
    if (!text.isEmpty()) return text;
    if (t == QAccessible::Name) return ansi::FromUtf8(dialspin::DialName);
    if (t == QAccessible::Description) return ansi::FromUtf8(dialspin::DialDescription);
    return text;
  }
  // Hides what the base class would offer, such as setting the focus on a widget that accepts it.
  QStringList actionNames() const override { return {}; }
};

// The spin edit: a spin button whose value is the number shown, and whose text is the edit's.
class TSpinAccessible : public QAccessibleWidget,
                        public QAccessibleValueInterface,
                        public QAccessibleTextInterface {
 public:
  explicit TSpinAccessible(TDialSpinEdit* edit)
      : QAccessibleWidget(edit, QAccessible::SpinBox), FEdit(edit) {}
  ~TSpinAccessible() override {
    // The arrows have no QObject whose end would remove them from Qt's registry, so they are
    // deleted here by id. An id of 0 is an arrow that was never requested.
    for (const QAccessible::Id id : FArrowIds)
      if (id != 0) QAccessible::deleteAccessibleInterface(id);
  }
  // A copy would hold the same arrow ids and delete them a second time.
  TSpinAccessible(const TSpinAccessible&) = delete;
  TSpinAccessible& operator=(const TSpinAccessible&) = delete;

  // Each interface is a separate base with its own address, so the cast to the exact base has to
  // come before the conversion to void*.
  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  QString text(QAccessible::Text t) const override {
    // The text as it stands, perhaps half typed; currentValue gives the number the model reads
    // from it.
    if (t == QAccessible::Value) return FEdit->text();
    return QAccessibleWidget::text(t);
  }
  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.editable = !FEdit->isReadOnly();
    state.readOnly = FEdit->isReadOnly();
    state.selectableText = true;
    return state;
  }

  // The children: the two arrows, then the dial. The up-down widget that draws the arrows is
  // left out, so that each arrow stands as a button of its own.
  int childCount() const override { return Dial() != nullptr ? 3 : 2; }
  // The order is fixed: 0 is the up arrow, 1 the down arrow, 2 the dial. childCount has to agree
  // with it, since indexOfChild and childAt walk the children through both.
  QAccessibleInterface* child(int index) const override {
    if (index == 0 || index == 1) return Arrow(index == 0 ? btNext : btPrev);
    if (index == 2 && Dial() != nullptr) return QAccessible::queryAccessibleInterface(Dial());
    return nullptr;
  }
  // Comparing pointers works because Arrow returns the same registered interface on every call.
  int indexOfChild(const QAccessibleInterface* child) const override {
    for (int i = 0; i < childCount(); ++i)
      if (this->child(i) == child) return i;
    return -1;
  }
  // Takes screen coordinates, like the rectangles it tests. A point over the text belongs to no
  // child and gives null.
  QAccessibleInterface* childAt(int x, int y) const override {
    for (int i = 0; i < childCount(); ++i) {
      QAccessibleInterface* part = child(i);
      if (part != nullptr && part->rect().contains(x, y)) return part;
    }
    return nullptr;
  }

  // ---- value
  QVariant currentValue() const override { return QVariant::fromValue<qlonglong>(FEdit->Value()); }
  void setCurrentValue(const QVariant& value) override {
    // As the dial sets it: clamped, and not while the field is read-only. Screen readers send
    // a floating point number; one that is no number or lies beyond the 64-bit range is dropped.
    if (FEdit->isReadOnly()) return;
    bool ok = false;
    const double number = value.toDouble(&ok);
    constexpr double kLimit = 9223372036854775808.0;  // 2^63
    // The bounds differ because -2^63 fits in 64 bits and 2^63 does not. Even 9223372036854775807
    // is dropped, as it becomes 2^63 when converted to double. The test has to come before
    // llround, whose result is unspecified outside the range.
    if (!ok || !std::isfinite(number) || number >= kLimit || number < -kLimit) return;
    // Halves round away from zero: 2.5 becomes 3 and -2.5 becomes -3.
    FEdit->SetValue(static_cast<std::int64_t>(std::llround(number)));
  }
  QVariant maximumValue() const override {
    return QVariant::fromValue<qlonglong>(Unlimited() ? std::numeric_limits<std::int64_t>::max()
                                                      : FEdit->MaxValue());
  }
  QVariant minimumValue() const override {
    return QVariant::fromValue<qlonglong>(Unlimited() ? std::numeric_limits<std::int64_t>::min()
                                                      : FEdit->MinValue());
  }
  QVariant minimumStepSize() const override {
    return QVariant::fromValue<qlonglong>(FEdit->Increment());
  }

  // ---- text
  void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
    *startOffset = *endOffset = 0;
    // A line edit has at most one selection, so any index but 0 reports the empty range 0 to 0.
    if (selectionIndex != 0 || !FEdit->hasSelectedText()) return;
    *startOffset = FEdit->selectionStart();
    *endOffset = FEdit->selectionEnd();
  }
  int selectionCount() const override { return FEdit->hasSelectedText() ? 1 : 0; }
  void addSelection(int startOffset, int endOffset) override {
    // With only one selection possible, adding one replaces the current one.
    setSelection(0, startOffset, endOffset);
  }
  void removeSelection(int selectionIndex) override {
    if (selectionIndex == 0) FEdit->deselect();
  }
  void setSelection(int selectionIndex, int startOffset, int endOffset) override {
    if (selectionIndex != 0) return;
    const int start = Bounded(startOffset);
    // QLineEdit wants a start and a length. With 5 characters, offsets 2 and 9 become 2 and 5,
    // which selects 3. An end before the start gives a negative length, which selects backwards.
    FEdit->setSelection(start, Bounded(endOffset) - start);
  }
  int cursorPosition() const override { return FEdit->cursorPosition(); }
  void setCursorPosition(int position) override { FEdit->setCursorPosition(Bounded(position)); }
  QString text(int startOffset, int endOffset) const override {
    const int start = Bounded(startOffset);
    // Reversed offsets give an empty string; without the max, a length of -1 would make mid return
    // the whole rest of the text.
    return FEdit->text().mid(start, std::max(0, Bounded(endOffset) - start));
  }
  int characterCount() const override { return static_cast<int>(FEdit->text().size()); }
  QRect characterRect(int offset) const override {
    // Measured from the caret, which the edit places wherever its alignment puts the text.
    const QString shown = FEdit->text();
    if (offset < 0 || offset >= shown.size()) return {};
    const QFontMetrics metrics(FEdit->font());
    const QRect caret = FEdit->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    // Going back from the caret by the width of the text before it finds where the text begins,
    // scrolling included; the width up to offset is then added. With the caret at 50 after three
    // characters 8 wide, offset 1 lies at 50 - 24 + 8 = 34.
    const int left = caret.left() - metrics.horizontalAdvance(shown.left(FEdit->cursorPosition())) +
                     metrics.horizontalAdvance(shown.left(offset));
    const QRect local(left, caret.top(), metrics.horizontalAdvance(shown.at(offset)),
                      caret.height());
    return local.translated(FEdit->mapToGlobal(QPoint(0, 0)));
  }
  int offsetAtPoint(const QPoint& point) const override {
    const QPoint local = FEdit->mapFromGlobal(point);
    if (!FEdit->rect().contains(local)) return -1;
    // This is a caret position, so beyond the last character it equals characterCount.
    return FEdit->cursorPositionAt(local);
  }
  // The edit scrolls to keep its caret in view, so the caret is moved to the end of the substring.
  void scrollToSubstring(int /*startIndex*/, int endIndex) override { setCursorPosition(endIndex); }
  QString attributes(int offset, int* startOffset, int* endOffset) const override {
    *startOffset = *endOffset = offset;
    return {};
  }

 private:
  // Equal limits mean no limits: 0 and 0 report the whole 64-bit range, not a range of one value.
  bool Unlimited() const { return FEdit->MinValue() == FEdit->MaxValue(); }
  // The text's length is itself allowed, since the caret can stand after the last character.
  int Bounded(int offset) const {
    return std::clamp(offset, 0, static_cast<int>(FEdit->text().size()));
  }
  // Null while the edit is being built: its constructor sets the text, which can already raise a
  // value change, before it makes the dial.
  QWidget* Dial() const { return FEdit->findChild<TDireDrawPanel*>(); }
  QAccessibleInterface* Arrow(TUDBtnType button) const {
    QAccessible::Id& id = FArrowIds[button == btNext ? 0 : 1];
    if (id == 0) {
      auto* upDown = FEdit->findChild<TUpDown*>();
      // The id stays 0 here, so a later call looks for the up-down again.
      if (upDown == nullptr) return nullptr;
      // Qt's registry owns the new interface from here on; the destructor releases it through the
      // id.
      id = QAccessible::registerAccessibleInterface(new TArrowAccessible(FEdit, upDown, button));
    }
    return QAccessible::accessibleInterface(id);
  }

  TDialSpinEdit* FEdit;
  // Mutable because child() is const yet fills these in on demand; slot 0 is btNext, slot 1
  // btPrev.
  mutable std::array<QAccessible::Id, 2> FArrowIds{};
};

// Classes are matched by name, so renaming one means changing its string here too; otherwise its
// widgets quietly fall back to Qt's standard interfaces. Null leaves the object to other
// factories.
QAccessibleInterface* Factory(const QString& className, QObject* object) {
  if (className == QLatin1String("TDialSpinEdit"))
    return new TSpinAccessible(static_cast<TDialSpinEdit*>(object));
  if (className == QLatin1String("TDireDrawPanel"))
    return new TDialAccessible(static_cast<QWidget*>(object));
  return nullptr;
}

}  // namespace

namespace dialspin {

void InstallAccessibility() {
  // The initialiser of a local static runs once, so later spin edits install nothing more.
  static const bool installed = [] {
    QAccessible::installFactory(Factory);
    return true;
  }();
  (void)installed;
}

void ValueChanged(TDialSpinEdit& edit) {
  // This runs on every text change, so without a listener it returns before the value is read from
  // the text.
  if (!QAccessible::isActive()) return;
  QAccessibleValueChangeEvent event(&edit, QVariant::fromValue<qlonglong>(edit.Value()));
  QAccessible::updateAccessibility(&event);
}

}  // namespace dialspin
