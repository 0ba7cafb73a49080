#include "Components/dialspin/DialSpinEdit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <utility>

#include "Components/ansitext/AnsiText.h"
#include "Components/dialspin/DialSpinAccessible.h"
#include "Components/dialspin/PanelDialButton.h"
#include "rtl/Cp932.h"
#include "rtl/IntConv.h"
#include "rtl/Locale.h"

namespace {

// The file named by the assertion reports of this unit.
constexpr const char* kSourceFile = "Components/dialspin/DialSpinEdit.cpp";

// How far inside its clipping area a QLineEdit lays out its text, on either side.
constexpr int kQtTextInset = 2;

char ByteOf(QChar character) {
  return dialspin::TSpinValue::ByteOf(character.unicode());
}

// The character that a key press types, or nothing for keys that type none (Delete, the
// arrows, function keys). Ctrl with a letter types its control character (Ctrl+V is 22), as
// keyboards do.
std::optional<char> TypedChar(const QKeyEvent& event) {
  const int key = event.key();
  switch (key) {
    case Qt::Key_Backspace:
      return '\b';
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return '\r';
    case Qt::Key_Escape:
      return '\x1b';
    case Qt::Key_Delete:
      return std::nullopt;
    default:
      break;
  }
  const Qt::KeyboardModifiers modifiers = event.modifiers();
  if ((modifiers & Qt::ControlModifier) && !(modifiers & Qt::AltModifier)) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<char>(key - Qt::Key_A + 1);
    return std::nullopt;
  }
  const QString text = event.text();
  if (text.isEmpty() || text.front().unicode() == 0x7f) return std::nullopt;
  return ByteOf(text.front());
}

Qt::Alignment AlignmentFlags(TAlignment alignment) {
  // The text stands at the top of its area, as in a multi-line edit.
  switch (alignment) {
    case taLeftJustify:
      return Qt::AlignLeft | Qt::AlignTop;
    case taRightJustify:
      return Qt::AlignRight | Qt::AlignTop;
    case taCenter:
      return Qt::AlignHCenter | Qt::AlignTop;
  }
  throw rtl::EAssertionFailed("FAlignmentが不正です", kSourceFile, __LINE__);
}

}  // namespace

namespace {

TMessageBeepHook& BeepHook() {
  static TMessageBeepHook hook;
  return hook;
}

}  // namespace

TMessageBeepHook SetMessageBeepHook(TMessageBeepHook hook) {
  return std::exchange(BeepHook(), std::move(hook));
}

void MessageBeep() {
  if (BeepHook())
    BeepHook()();
  else
    QApplication::beep();
}

TShiftState CurrentShiftState() {
  // The state as of the event being handled, not as the event's own arguments give it.
  const Qt::KeyboardModifiers modifiers = QGuiApplication::keyboardModifiers();
  const Qt::MouseButtons buttons = QGuiApplication::mouseButtons();
  TShiftState state = ShiftStateOf(modifiers & ~Qt::AltModifier, buttons);
  if ((buttons & Qt::LeftButton) && (buttons & Qt::RightButton)) state.Include(ssDouble);
  return state;
}

TDialSpinEdit::TOverrideCursor::TOverrideCursor(Qt::CursorShape shape) {
  QGuiApplication::setOverrideCursor(QCursor(shape));
}

TDialSpinEdit::TOverrideCursor::~TOverrideCursor() {
  QGuiApplication::restoreOverrideCursor();
}

TDialSpinEdit::TDialSpinEdit(QWidget* parent) : QLineEdit(parent) {
  // The border is drawn here, so that the area inside it has the same size on every style.
  setFrame(false);
  setContentsMargins(BorderWidth(), BorderWidth(), BorderWidth(), BorderWidth());
  // Dropped text would bypass the character filter.
  setAcceptDrops(false);
  // The field takes no double-byte character, so an input method has nothing to give it: while
  // the field has the focus the input method is off, and keys arrive as typed. A Japanese input
  // method left on would otherwise commit full-width digits, which the filter refuses one by one.
  setAttribute(Qt::WA_InputMethodEnabled, false);
  dialspin::InstallAccessibility();
  connect(this, &QLineEdit::textChanged, this, [this] {
    dialspin::ValueChanged(*this);
    if (OnChange) OnChange(this);
  });

  FUpDown = new TUpDown(this);
  FUpDown->resize(15, 17);
  FUpDown->SetMax(32767);
  FUpDown->SetMin(-32768);
  FUpDown->OnClick = [this](QObject* sender, TUDBtnType button) { UpDownClick(sender, button); };
  FUpDown->OnMouseUp = [this](QObject* sender, TMouseButton button, TShiftState shift, int x,
                              int y) { UpDownMouseUp(sender, button, shift, x, y); };

  setText(QStringLiteral("0"));
  FModel.Increment = 1;
  FModel.DialIncrement = 1;
  FModel.EditorEnabled = true;
  SetValue(0);
  SetShowSign(false);
  SetZeroSign("0");
  SetAlignment(taRightJustify);

  FDialButton = new TDireDrawPanel(this);
  FDialButton->resize(9, 18);
  FDialButton->OnMouseDown = [this](QObject* sender, TMouseButton button, TShiftState shift, int x,
                                    int y) { DialMouseDown(sender, button, shift, x, y); };
  FDialButton->OnMouseMove = [this](QObject* sender, TShiftState shift, int x, int y) {
    DialMouseMove(sender, shift, x, y);
  };
  FDialButton->OnMouseUp = [this](QObject* sender, TMouseButton button, TShiftState shift, int x,
                                  int y) { DialMouseUp(sender, button, shift, x, y); };
  FDialButton->OnMouseLeave = [this](QObject* sender) { DialMouseLeave(sender); };

  LayoutChildren();
}

TDialSpinEdit::~TDialSpinEdit() {
  // The children outlive this body; nothing of theirs may call back into a half-destroyed edit.
  FUpDown->OnClick = nullptr;
  FUpDown->OnMouseUp = nullptr;
  FDialButton->OnMouseDown = nullptr;
  FDialButton->OnMouseMove = nullptr;
  FDialButton->OnMouseUp = nullptr;
  FDialButton->OnMouseLeave = nullptr;
  FUpDown = nullptr;
  FDialButton = nullptr;
}

// ---- value and text

std::optional<std::int64_t> TDialSpinEdit::TextValue() const {
  const QString shown = text();
  return FModel.TextValue(ansi::View(shown));
}

std::int64_t TDialSpinEdit::Value() const {
  const QString shown = text();
  return FModel.Value(ansi::View(shown));
}

void TDialSpinEdit::SetValue(std::int64_t value) {
  SetText(ansi::FromUtf16(FModel.Format(value)));
}

void TDialSpinEdit::SetText(const QString& value) {
  // Only a real change reaches OnChange, and an unchanged text keeps its caret and selection.
  if (text() != value) setText(value);
}

void TDialSpinEdit::SetShowSign(bool value) {
  FModel.ShowSign = value;
  SetValue(Value());
}

void TDialSpinEdit::SetZeroSign(const std::string& value) {
  FModel.ZeroSign = value;
  SetValue(Value());
}

void TDialSpinEdit::SetAlignment(TAlignment value) {
  if (value == FAlignment) return;
  setAlignment(AlignmentFlags(value));
  FAlignment = value;
}

void TDialSpinEdit::UpDownClick(QObject* /*Sender*/, TUDBtnType Button) {
  if (isReadOnly()) {
    MessageBeep();
    return;
  }
  if (OnUpDownChanging) OnUpDownChanging(this, CurrentShiftState(), Button);
  // Read after the event, whose handler may have changed the value or the increment.
  SetValue(FModel.Step(Value(), Button == btNext));
}

std::size_t TDialSpinEdit::InsertAt() const {
  return static_cast<std::size_t>(hasSelectedText() ? selectionStart() : cursorPosition());
}

bool TDialSpinEdit::AcceptsChar(char Key) const {
  return FModel.AcceptsChar(Key, InsertAt(), rtl::FormatSettings().DecimalSeparator);
}

// ---- geometry

QRect TDialSpinEdit::ClientRect() const {
  const int border = BorderWidth();
  return rect().adjusted(border, border, -border, -border);
}

int TDialSpinEdit::MinimumHeight() const {
  const int system = QFontMetrics(QFontDatabase::systemFont(QFontDatabase::GeneralFont)).height();
  const int own = QFontMetrics(font()).height();
  // One thin border is one pixel at 96 dots per inch; Qt scales the whole on other screens.
  constexpr int thinBorder = 1;
  return own + std::min(system, own) / 4 + 4 * thinBorder + 2;
}

void TDialSpinEdit::AdjustHeight() {
  if (!FAutoSize) return;
  resize(width(), QFontMetrics(font()).height() + (FCtl3D ? 8 : 6));
}

void TDialSpinEdit::SetAutoSize(bool value) {
  FAutoSize = value;
  if (FPolished) AdjustHeight();
}

void TDialSpinEdit::SetCtl3D(bool value) {
  if (value == FCtl3D) return;
  FCtl3D = value;
  setContentsMargins(BorderWidth(), BorderWidth(), BorderWidth(), BorderWidth());
  LayoutChildren();
  update();
}

void TDialSpinEdit::UpdateTextRect() {
  if (FUpDown == nullptr || FDialButton == nullptr) return;
  const QRect client = ClientRect();
  FTextRect = QRect(0, 0, client.width() - FUpDown->width() - FDialButton->width() - 2,
                    client.height() + 1);
  // Qt lays the text out a few pixels inside the area that it clips it to; that area reaches
  // the arrows, so that the text itself ends where the text rectangle does.
  setTextMargins(0, 0, std::max(0, client.width() - FTextRect.width() - kQtTextInset),
                 std::max(0, client.height() - FTextRect.height()));
}

void TDialSpinEdit::LayoutChildren() {
  if (FUpDown == nullptr || FDialButton == nullptr) return;
  const QRect client = ClientRect();
  const int outerWidth = width();
  const int outerHeight = height();
  const int upDownWidth = FUpDown->width();
  const int dialWidth = FDialButton->width();
  if (FCtl3D)
    FUpDown->setGeometry(client.left() + outerWidth - upDownWidth - dialWidth - 4, client.top() - 1,
                         upDownWidth, outerHeight - 2);
  else
    FUpDown->setGeometry(client.left() + outerWidth - upDownWidth - dialWidth, client.top() + 1,
                         upDownWidth, outerHeight - 3);
  // The dial button is docked to the right: its width kept, against the right edge of the area
  // inside the border over that area's full height.
  FDialButton->setGeometry(client.right() + 1 - dialWidth, client.top(), dialWidth,
                           client.height());
  UpdateTextRect();
}

bool TDialSpinEdit::event(QEvent* event) {
  // Qt polishes a widget just before it is first shown: the moment at which the control fits
  // its height to its font.
  if (event->type() == QEvent::Polish && !FPolished) {
    FPolished = true;
    AdjustHeight();
  }
  return QLineEdit::event(event);
}

void TDialSpinEdit::changeEvent(QEvent* event) {
  QLineEdit::changeEvent(event);
  if (event->type() == QEvent::FontChange && FPolished) AdjustHeight();
  // QLineEdit turns the input method back on whenever it becomes writable again.
  if (event->type() == QEvent::ReadOnlyChange) setAttribute(Qt::WA_InputMethodEnabled, false);
}

void TDialSpinEdit::resizeEvent(QResizeEvent* event) {
  QLineEdit::resizeEvent(event);
  const int minimum = MinimumHeight();
  if (height() < minimum) {
    resize(width(), minimum);
    // A visible control has just been laid out by the resize event of that call; a hidden one
    // gets that event only when shown again, so it is laid out now.
    if (!testAttribute(Qt::WA_PendingResizeEvent)) return;
  }
  LayoutChildren();
}

void TDialSpinEdit::paintEvent(QPaintEvent* event) {
  QLineEdit::paintEvent(event);
  QPainter painter(this);
  const QPalette& colours = palette();
  const int w = width();
  const int h = height();
  // Rows and columns of whole pixels, which Qt scales cleanly for denser screens.
  const auto frame = [&](int inset, const QColor& topLeft, const QColor& bottomRight) {
    painter.fillRect(inset, inset, w - 2 * inset, 1, topLeft);
    painter.fillRect(inset, inset, 1, h - 2 * inset, topLeft);
    painter.fillRect(w - 1 - inset, inset, 1, h - 2 * inset, bottomRight);
    painter.fillRect(inset, h - 1 - inset, w - 2 * inset, 1, bottomRight);
  };
  if (FCtl3D) {
    // A sunken edge: shadow outside and dark shadow inside at the top and left, light at the
    // bottom and right.
    frame(0, colours.color(QPalette::Dark), colours.color(QPalette::Light));
    frame(1, colours.color(QPalette::Shadow), colours.color(QPalette::Midlight));
  } else {
    frame(0, colours.color(QPalette::WindowText), colours.color(QPalette::WindowText));
  }
}

// ---- keys

void TDialSpinEdit::InsertChar(char Key) {
  if (Key < ' ' || Key > '~' || isReadOnly()) return;
  insert(QString(QLatin1Char(Key)));
}

bool TDialSpinEdit::TypeChar(char& Key) {
  if (!AcceptsChar(Key)) {
    MessageBeep();
    return false;
  }
  if (OnKeyPress) OnKeyPress(this, Key);
  return true;
}

void TDialSpinEdit::keyPressEvent(QKeyEvent* event) {
  int key = event->key();
  if (key == Qt::Key_Up)
    UpDownClick(this, btNext);
  else if (key == Qt::Key_Down)
    UpDownClick(this, btPrev);
  if (OnKeyDown) OnKeyDown(this, key, ShiftStateOf(event->modifiers(), Qt::NoButton));
  const bool editSeesKey = key != 0;

  event->accept();
  if (const std::optional<char> typed = TypedChar(*event)) {
    char character = *typed;
    if (!TypeChar(character)) return;
    // Qt types and edits in one go; where a handler took the key or changed the character, the
    // character is typed here instead.
    if (character != *typed || !editSeesKey) {
      InsertChar(character);
      return;
    }
  }
  if (!editSeesKey) return;
  if (event->matches(QKeySequence::Cut)) {
    CutRequest();
    return;
  }
  if (event->matches(QKeySequence::Paste)) {
    PasteRequest();
    return;
  }
  QLineEdit::keyPressEvent(event);
  // The arrows are the control's own keys; they go no further up.
  if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) event->accept();
}

void TDialSpinEdit::keyReleaseEvent(QKeyEvent* event) {
  int key = event->key();
  if (OnKeyUp) OnKeyUp(this, key, ShiftStateOf(event->modifiers(), Qt::NoButton));
  if (key != 0)
    QLineEdit::keyReleaseEvent(event);
  else
    event->accept();
}

void TDialSpinEdit::inputMethodEvent(QInputMethodEvent* event) {
  // The field asks for no input method; one that sends text all the same gets it through the same
  // filter as typed characters, one by one.
  event->accept();
  for (const QChar composed : event->commitString()) {
    char character = ByteOf(composed);
    if (TypeChar(character)) InsertChar(character);
  }
}

QVariant TDialSpinEdit::inputMethodQuery(Qt::InputMethodQuery query) const {
  return inputMethodQuery(query, QVariant());
}

QVariant TDialSpinEdit::inputMethodQuery(Qt::InputMethodQuery query, QVariant argument) const {
  if (query == Qt::ImEnabled) return false;
  return QLineEdit::inputMethodQuery(query, std::move(argument));
}

// ---- focus

void TDialSpinEdit::focusInEvent(QFocusEvent* event) {
  const Qt::FocusReason reason = event->reason();
  // Closing the context menu gives the focus back to an edit that never lost it.
  if (reason == Qt::PopupFocusReason) {
    QLineEdit::focusInEvent(event);
    return;
  }
  // Qt selects on Tab by itself; here AutoSelect decides, for every way in.
  if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
      reason == Qt::ShortcutFocusReason) {
    QFocusEvent neutral(QEvent::FocusIn, Qt::OtherFocusReason);
    QLineEdit::focusInEvent(&neutral);
  } else {
    QLineEdit::focusInEvent(event);
  }
  // A left click into the text places the caret right after this, which clears the selection:
  // the focus that a click brings selects nothing.
  if (FAutoSelect) selectAll();
  if (reason != Qt::ActiveWindowFocusReason && OnEnter) OnEnter(this);
}

void TDialSpinEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  const Qt::FocusReason reason = event->reason();
  // Another window taking the input (a message box about this very value, another program)
  // does not leave the field: the typed text stays as typed until the focus moves on within
  // the window, and comes back with it.
  if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason) return;
  // OnExit sees the value as typed; only then is it brought within the limits.
  if (OnExit) OnExit(this);
  const std::int64_t value = Value();
  const std::int64_t clamped = ClampValue(value);
  if (clamped != value) SetValue(clamped);
}

// ---- wheel

void TDialSpinEdit::wheelEvent(QWheelEvent* event) {
  // A notch is one arrow step; finer wheels add up to notches. The event stops here, so a view
  // around the field does not scroll while the pointer rests on it.
  event->accept();
  FWheelRemainder += event->angleDelta().y();
  constexpr int kNotch = QWheelEvent::DefaultDeltasPerStep;
  while (FWheelRemainder >= kNotch || FWheelRemainder <= -kNotch) {
    const bool up = FWheelRemainder > 0;
    FWheelRemainder += up ? -kNotch : kNotch;
    UpDownClick(this, up ? btNext : btPrev);
  }
}

// ---- cut and paste

void TDialSpinEdit::CutRequest() {
  if (EditingAllowed()) cut();
}

bool TDialSpinEdit::PasteAllowed(const QString& pasted) {
  // Each character as if typed where it will stand; control characters, which typing treats as
  // commands, never enter the text.
  if (FModel.PasteAllowed(ansi::View(pasted), InsertAt(), rtl::FormatSettings().DecimalSeparator))
    return true;
  MessageBeep();
  return false;
}

void TDialSpinEdit::PasteRequest() {
  if (EditingAllowed() && PasteAllowed(QGuiApplication::clipboard()->text())) paste();
}

void TDialSpinEdit::mouseReleaseEvent(QMouseEvent* event) {
  // The middle button pastes the selection on X11: a paste request like any other.
  if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection() &&
      (!EditingAllowed() ||
       !PasteAllowed(QGuiApplication::clipboard()->text(QClipboard::Selection)))) {
    event->accept();
    return;
  }
  QLineEdit::mouseReleaseEvent(event);
}

QMenu* TDialSpinEdit::CreateContextMenu() {
  // Qt's own menu calls cut and paste directly; this one sends them through the requests.
  auto* menu = new QMenu(this);
  const auto add = [&](const char* label, QKeySequence::StandardKey key, const char* name,
                       bool enabled, auto slot) {
    QString text = QCoreApplication::translate("QLineEdit", label);
    const QString shortcut = QKeySequence(key).toString(QKeySequence::NativeText);
    if (!shortcut.isEmpty()) text += QLatin1Char('\t') + shortcut;
    QAction* action = menu->addAction(text);
    action->setObjectName(QString::fromLatin1(name));
    action->setEnabled(enabled);
    connect(action, &QAction::triggered, this, slot);
  };
  const bool selected = hasSelectedText();
  const bool writable = !isReadOnly();
  const QClipboard* clipboard = QGuiApplication::clipboard();
  const bool clipboardText = clipboard != nullptr && !clipboard->text().isEmpty();
  add("&Undo", QKeySequence::Undo, "edit-undo", writable && isUndoAvailable(), &QLineEdit::undo);
  add("&Redo", QKeySequence::Redo, "edit-redo", writable && isRedoAvailable(), &QLineEdit::redo);
  menu->addSeparator();
  add("Cu&t", QKeySequence::Cut, "edit-cut", writable && selected, &TDialSpinEdit::CutRequest);
  add("&Copy", QKeySequence::Copy, "edit-copy", selected, &QLineEdit::copy);
  add("&Paste", QKeySequence::Paste, "edit-paste", writable && clipboardText,
      &TDialSpinEdit::PasteRequest);
  add("Delete", QKeySequence::UnknownKey, "edit-delete", writable && selected, &QLineEdit::del);
  menu->addSeparator();
  add("Select All", QKeySequence::SelectAll, "select-all",
      !text().isEmpty() && selectedText() != text(), &QLineEdit::selectAll);
  return menu;
}

void TDialSpinEdit::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = CreateContextMenu();
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(event->globalPos());
  event->accept();
}

// ---- children

void TDialSpinEdit::UpDownMouseUp(QObject*, TMouseButton, TShiftState, int, int) {
  FUpDown->SetPosition(0);
}

void TDialSpinEdit::DialMouseDown(QObject*, TMouseButton Button, TShiftState, int, int Y) {
  if (isReadOnly() || Button != mbLeft) return;
  FDialLastY = Y;
  FDialButton->SetPressed(true);
  if (!FDialCursor) FDialCursor.emplace(Qt::SplitVCursor);
}

void TDialSpinEdit::DialMouseMove(QObject*, TShiftState Shift, int, int Y) {
  if (!Shift.Contains(ssLeft) || !FDialButton->IsPressed()) return;
  SetValue(FModel.Dial(Value(), static_cast<std::int64_t>(Y) - FDialLastY));
  FDialLastY = Y;
}

void TDialSpinEdit::DialMouseUp(QObject*, TMouseButton, TShiftState, int, int) {
  FDialButton->SetPressed(false);
  FDialCursor.reset();
}

void TDialSpinEdit::DialMouseLeave(QObject*) {
  if (QGuiApplication::mouseButtons() & Qt::LeftButton) FDialButton->SetLButtonDown(true);
}
