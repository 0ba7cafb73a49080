// The numeric field with its up-down arrows and the dial button, as window classes of their own:
// "QuorvelDialSpinEdit", an edit that keeps the value as its text and asks the spin model what
// the text means, and "QuorvelDialButton", the narrow button at its right end on which a
// vertical drag turns the value.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "Components/dialspin/SpinValue.h"

namespace win32 {

class TDialSpinEdit {
 public:
  static constexpr const wchar_t* ClassName = L"QuorvelDialSpinEdit";
  static constexpr const wchar_t* DialClassName = L"QuorvelDialButton";

  // Registers both classes once per process.
  static void Register(HINSTANCE instance);
  // A field with the model's limits, steps and filter, showing value; exStyle and style add to
  // the edit's own (the border, WS_TABSTOP).
  static HWND Create(HWND parent, int id, const RECT& place, const dialspin::TSpinValue& model,
                     std::int64_t value, DWORD style, DWORD exStyle);
  // The control behind a window of the class; nullptr for any other window.
  static TDialSpinEdit* FromHandle(HWND window);

  HWND Handle() const { return FHandle; }
  HWND UpDown() const { return FUpDown; }
  HWND DialButton() const { return FDialButton; }

  const dialspin::TSpinValue& Model() const { return FModel; }
  std::u16string Text() const;
  // The text read as a value: unclamped while the user edits.
  std::int64_t Value() const;
  // Clamps value and shows it; an unchanged text stays untouched.
  void SetValue(std::int64_t value);
  bool ReadOnly() const;
  void SetReadOnly(bool value);
  void SetEditorEnabled(bool value) { FModel.EditorEnabled = value; }
  bool AutoSelect() const { return FAutoSelect; }
  void SetAutoSelect(bool value) { FAutoSelect = value; }
  bool DialPressed() const { return FDialPressed; }

 private:
  explicit TDialSpinEdit(HWND handle) : FHandle(handle) {}
  static LRESULT CALLBACK EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK DialProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK UpDownProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Base(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT DialMessage(HWND dial, UINT message, WPARAM wParam, LPARAM lParam);

  void CreateChildren();
  void LayoutChildren();
  std::size_t InsertAt() const;
  bool EditingAllowed() const { return FModel.EditorEnabled && !ReadOnly(); }
  void Step(bool up);
  void Wheel(int delta);
  void ReleaseDial();
  void PaintDial(HWND dial, HDC dc) const;
  UINT Dpi() const;

  HWND FHandle;
  HWND FUpDown = nullptr;
  HWND FDialButton = nullptr;
  dialspin::TSpinValue FModel;
  bool FAutoSelect = true;
  bool FDialPressed = false;
  int FDialLastY = 0;
  // Wheel movement short of a whole notch, kept for the next message.
  int FWheelRemainder = 0;
};

// The dial button's face in area of dc: raised or pressed, with its diamond, at dpi.
void DrawDial(HDC dc, const RECT& area, bool pressed, UINT dpi);

}  // namespace win32
