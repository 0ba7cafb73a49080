// The numeric entry control: a one-line edit holding a signed 64-bit integer, with up/down
// arrows and a dial button at its right end. The edit's text is the only store of the value.
#pragma once

#include <QLineEdit>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "Components/dialspin/ControlTypes.h"
#include "Components/dialspin/SpinValue.h"
#include "Components/dialspin/UpDown.h"
#include "rtl/AssertionError.h"

class QMenu;
class TDireDrawPanel;

enum TAlignment : int { taLeftJustify, taRightJustify, taCenter };

// The step about to be made by an arrow or the Up and Down keys. Sender is the spin edit.
using TOnUpDownChanging =
    std::function<void(QObject* Sender, TShiftState ShiftState, TUDBtnType Button)>;

// The system's default alert sound, which answers refused input. Tests count the alerts through
// the hook, which stands in for the sound while set; the previous hook is returned.
using TMessageBeepHook = std::function<void()>;
TMessageBeepHook SetMessageBeepHook(TMessageBeepHook hook);
void MessageBeep();

// The modifier keys and mouse buttons held as the input being handled sees them; both the left
// and the right button held adds ssDouble. Never holds ssAlt.
TShiftState CurrentShiftState();

class TDialSpinEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit TDialSpinEdit(QWidget* parent = nullptr);
  ~TDialSpinEdit() override;

  // Reads the text: unclamped while the user edits, ClampValue(0) when it does not convert.
  std::int64_t Value() const;
  // The number the text shows, unclamped; nothing when the text is no number at all.
  std::optional<std::int64_t> TextValue() const;
  // Clamps and writes the text; the text is replaced only when it changes.
  void SetValue(std::int64_t value);

  // The limits only store; the text follows at the next write, step or loss of focus.
  std::int64_t MinValue() const { return FModel.MinValue; }
  void SetMinValue(std::int64_t value) { FModel.MinValue = value; }
  std::int64_t MaxValue() const { return FModel.MaxValue; }
  void SetMaxValue(std::int64_t value) { FModel.MaxValue = value; }
  std::int64_t Increment() const { return FModel.Increment; }
  void SetIncrement(std::int64_t value) { FModel.Increment = value; }
  std::int64_t DialIncrement() const { return FModel.DialIncrement; }
  void SetDialIncrement(std::int64_t value) { FModel.DialIncrement = value; }
  bool EditorEnabled() const { return FModel.EditorEnabled; }
  void SetEditorEnabled(bool value) { FModel.EditorEnabled = value; }

  // Both reformat the value shown.
  bool ShowSign() const { return FModel.ShowSign; }
  void SetShowSign(bool value);
  // A code page 932 byte string.
  const std::string& ZeroSign() const { return FModel.ZeroSign; }
  void SetZeroSign(const std::string& value);

  TAlignment Alignment() const { return FAlignment; }
  // Throws rtl::EAssertionFailed for a value outside the enumeration and then keeps the old one.
  void SetAlignment(TAlignment value);

  bool ReadOnly() const { return isReadOnly(); }
  void SetReadOnly(bool value) { setReadOnly(value); }
  // Selects the whole text when the focus arrives other than by a left click into the text.
  bool AutoSelect() const { return FAutoSelect; }
  void SetAutoSelect(bool value) { FAutoSelect = value; }
  // Fits the height to the font when the control is first shown and when its font changes.
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool value);
  // A sunken border two pixels wide; otherwise a flat one of one pixel.
  bool Ctl3D() const { return FCtl3D; }
  void SetCtl3D(bool value);

  // MinValue equal to MaxValue means no limits. The upper limit is tested first.
  std::int64_t ClampValue(std::int64_t value) const { return FModel.ClampValue(value); }
  // One step of Increment in the direction of Button, announced by OnUpDownChanging.
  virtual void UpDownClick(QObject* Sender, TUDBtnType Button);
  // Whether the typed byte Key may enter the text.
  virtual bool AcceptsChar(char Key) const;

  // The least outer height in pixels for the control's font.
  int MinimumHeight() const;
  // Sets the text area to end left of the arrows and the dial button.
  void UpdateTextRect();

  // The area inside the border, in the widget's coordinates; child positions are relative to
  // its top left corner.
  QRect ClientRect() const;
  // The area in which the text is drawn and edited, in client coordinates.
  QRect TextRect() const { return FTextRect; }

  // The field takes no input method: it answers so both to Qt's question and to the input
  // methods that ask the field directly, past Qt's own answer.
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
  Q_INVOKABLE QVariant inputMethodQuery(Qt::InputMethodQuery query, QVariant argument) const;

  TOnUpDownChanging OnUpDownChanging;
  TNotifyEvent OnChange;
  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;
  TKeyEvent OnKeyDown;
  TKeyPressEvent OnKeyPress;
  TKeyEvent OnKeyUp;

 protected:
  bool event(QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  // The wheel steps the value as the arrows do, one step a notch.
  void wheelEvent(QWheelEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void SetText(const QString& text);
  int BorderWidth() const { return FCtl3D ? 2 : 1; }
  void AdjustHeight();
  // Runs a typed character through the filter and OnKeyPress; false when it is refused.
  bool TypeChar(char& Key);
  // Types a printable character where Qt's own editing does not.
  void InsertChar(char Key);
  void LayoutChildren();
  // Where typed or pasted text goes in: the selection's start, or the caret.
  std::size_t InsertAt() const;
  bool EditingAllowed() const { return FModel.EditorEnabled && !isReadOnly(); }
  // Cut and paste requests, from the keyboard or the context menu: carried out only while the
  // text may be edited, otherwise dropped without a sound. A paste holding a character that
  // typing would refuse is dropped whole, with the alert sound that typing it would give.
  void CutRequest();
  void PasteRequest();
  bool PasteAllowed(const QString& pasted);
  QMenu* CreateContextMenu();

  void UpDownMouseUp(QObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void DialMouseDown(QObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void DialMouseMove(QObject* Sender, TShiftState Shift, int X, int Y);
  void DialMouseUp(QObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void DialMouseLeave(QObject* Sender);

  // The application-wide cursor during a dial drag, restored when the drag ends.
  class TOverrideCursor {
   public:
    explicit TOverrideCursor(Qt::CursorShape shape);
    ~TOverrideCursor();
    TOverrideCursor(const TOverrideCursor&) = delete;
    TOverrideCursor& operator=(const TOverrideCursor&) = delete;
  };

  // The value's rules: limits, steps, sign and the character filter.
  dialspin::TSpinValue FModel;
  TUpDown* FUpDown = nullptr;
  TDireDrawPanel* FDialButton = nullptr;
  TAlignment FAlignment = taLeftJustify;
  std::int32_t FDialLastY = 0;
  // Wheel movement short of a whole notch, kept for the next event.
  int FWheelRemainder = 0;

  bool FAutoSelect = true;
  bool FAutoSize = true;
  bool FCtl3D = true;
  bool FPolished = false;
  QRect FTextRect;
  std::optional<TOverrideCursor> FDialCursor;
};
