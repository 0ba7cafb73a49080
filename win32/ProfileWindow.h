// The program's one window on Windows: where to connect, the channels to join and the start
// channel. Built from the core's layout table and calling the core for every rule and text; this
// class owns only the controls, their events and the platform's dialogs.
#pragma once

#include <windows.h>

#include <shellapi.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "profile/Catalogue.h"
#include "profile/Form.h"
#include "profile/FormLayout.h"
#include "profile/FormModel.h"
#include "win32/Dialogs.h"
#include "win32/ListExtent.h"

namespace win32 {

class TDialSpinEdit;
class TWindowAccessible;

// The part of a monitor's screen that windows may cover, as the system tells it; tests put a
// small screen in its place.
using WorkAreaHook = std::function<RECT(HMONITOR monitor)>;
WorkAreaHook SetWorkAreaHook(WorkAreaHook hook);

struct TWindowSetup {
  // The catalogue's folders, in the order they are read (UTF-8, each ending in "\").
  std::vector<profile::TCatalogueFolder> Catalogue;
  // Closing the window ends the message loop (the program's window; tests make their own).
  bool QuitOnClose = false;
};

class TProfileWindow {
 public:
  // Creates the window, hidden, and reads the catalogue; a failure there goes to the error box
  // and the window opens with what was read before it.
  explicit TProfileWindow(TWindowSetup setup);
  ~TProfileWindow();
  TProfileWindow(const TProfileWindow&) = delete;
  TProfileWindow& operator=(const TProfileWindow&) = delete;

  HWND Handle() const { return FHandle; }
  // The control of the layout's name ("Edit1", "Button3").
  HWND Control(profile::TControl control) const;
  // The same by the control's name, for tests; throws std::out_of_range for no such name.
  HWND Control(std::string_view name) const;
  TDialSpinEdit& Port() const;
  // The edit inside the server field.
  HWND ServerEdit() const;
  // The mark beside the start message.
  HWND MessageMark() const { return FMessageMark; }
  // The tool tip control that shows every control's hint.
  HWND ToolTips() const { return FToolTip; }

  // Keys the window takes before its controls see them: Ctrl+S, Ctrl+O, Tab and the other
  // dialog keys. True when msg was handled and is not to be dispatched.
  bool PreTranslate(MSG& msg);

  // Loads a channel settings file as 「読み込み」 does once its dialog has given the name; the
  // command line and a dropped file come in here. A failure goes to the error box.
  void OpenFile(const std::wstring& path);

  // What a tool tip over the control says now; item picks an entry of the channel list.
  std::wstring HintOf(HWND control, int item = -1) const;
  // The fields as the form model holds them.
  const profile::TFormText& FormText() const { return FModel.Form(); }
  UINT Dpi() const { return FDpi; }

  TFileDialog OpenDialog1{false};
  TFileDialog SaveDialog1{true};

  // Event handlers, as the controls' notifications call them.
  void Button1Click();
  void Button2Click();
  void Edit1Change();
  void Button3Click();
  void Button4Click();
  void ComboBox1Change();
  void FormCreate();

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK ListProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK FieldProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Message(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT ListMessage(HWND list, UINT message, WPARAM wParam, LPARAM lParam);
  void Command(int id, int code, HWND control);
  void Notify(const NMHDR& header);

  void CreateControls();
  void CreateToolTips();
  void ApplyDpi(UINT dpi);
  void PlaceControls();
  RECT ControlRect(std::size_t index) const;
  void PlaceOnScreen();
  // Makes the window as large as the form, or as much of it as fits the work area, and lets the
  // form scroll inside.
  void FitToWorkArea();
  void ScrollTo(int x, int y);
  void ScrollBy(int bar, int code, int wheelLines = 0);
  // Scrolls the control with the focus into view.
  void ShowFocus();
  // The object that answers screen readers, made when one first asks.
  LRESULT AnswerAccessibility(WPARAM wParam, LPARAM lParam);
  LRESULT AnswerListAccessibility(WPARAM wParam, LPARAM lParam);

  void LoadServerCatalogue();
  void PointToUserCatalogue(bool empty);
  void LoadChannelFile(const std::string& path);
  // Redraws what a change of the model names.
  void ShowChange(const profile::TFormChange& change);
  void ShowChannels(const profile::TFormChange& change);
  void UpdateListExtent();
  void ShowReadiness();
  void RefreshStartList();
  bool Checked(int item) const;
  void MoveSelectedChannel(int delta);
  int TypeAhead(HWND list, wchar_t typed);
  void EncodingChanged();
  // Tells the model the encoding whose radio button is checked.
  void ChooseCheckedEncoding();
  void MarkStartMessage();
  void DrawChannel(const DRAWITEMSTRUCT& item);
  int CheckBoxWidth() const;
  int ItemHeight() const;
  void DropFiles(HDROP drop);

  TWindowSetup FSetup;
  HWND FHandle = nullptr;
  std::vector<HWND> FControls;  // in the layout table's order
  HWND FToolTip = nullptr;
  HWND FMessageMark = nullptr;
  HACCEL FAccelerators = nullptr;
  HFONT FFont = nullptr;
  HICON FWarning = nullptr;
  UINT FDpi = 96;
  profile::TServerCatalogue FCatalogue;
  std::wstring FCatalogueHint;
  std::wstring FMessageHint;
  mutable std::wstring FHintBuffer;
  // The form's state and flows. The channel list box holds only the number of the model's
  // channels, so that a file of many thousand channels fills it with one message instead of one
  // or two for each entry.
  profile::TProfileFormModel FModel;
  // Set while the window draws the model: the controls' own notifications then carry nothing new.
  bool FShowing = false;
  // What was typed in the channel list to find an entry, and when its last character came.
  std::wstring FTyped;
  DWORD FTypedAt = 0;
  // A drag of a channel within the list: the entry it started on, and whether it moves yet.
  int FDragFrom = -1;
  bool FDragging = false;
  POINT FDragStart{};
  int FHoverItem = -1;
  // The widths of the channels' names, for the list's sideways scrolling.
  TListExtent FListExtent;
  // The control that had the focus when the window was last deactivated.
  HWND FFocus = nullptr;
  // How far the form is scrolled, in pixels, and how much of it the client area shows.
  POINT FScroll{};
  TWindowAccessible* FAccessible = nullptr;
  TWindowAccessible* FListAccessible = nullptr;
  SIZE FView{};
};

}  // namespace win32
