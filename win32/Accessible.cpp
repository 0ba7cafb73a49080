#include "win32/Accessible.h"

#include <utility>

#include "win32/WinText.h"

namespace win32 {

namespace {

// The disconnected object's answer, as a proxy gives for a server that went away.
constexpr HRESULT kGone = RPC_E_DISCONNECTED;

HRESULT Text(const std::wstring& text, BSTR* out) {
  if (!out) return E_POINTER;
  *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT Number(long value, VARIANT* out) {
  if (!out) return E_POINTER;
  VariantInit(out);
  out->vt = VT_I4;
  out->lVal = value;
  return S_OK;
}

bool HasFocus(HWND control) {
  const HWND focus = GetFocus();
  return focus && (focus == control || IsChild(control, focus));
}

}  // namespace

TWindowAccessible::TWindowAccessible(HWND window, std::vector<TAccessibleControl> controls)
    : FWindow(window), FControls(std::move(controls)) {}

void TWindowAccessible::Disconnect() {
  FWindow = nullptr;
  FControls.clear();
}

bool TWindowAccessible::Find(const VARIANT& child, const TAccessibleControl*& control) const {
  control = nullptr;
  if (!FWindow || child.vt != VT_I4) return false;
  if (child.lVal == CHILDID_SELF) return true;
  if (child.lVal < 1 || static_cast<std::size_t>(child.lVal) > FControls.size()) return false;
  control = &FControls[static_cast<std::size_t>(child.lVal - 1)];
  return true;
}

HRESULT TWindowAccessible::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IAccessible) {
    *object = static_cast<IAccessible*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG TWindowAccessible::AddRef() {
  return ++FReferences;
}

ULONG TWindowAccessible::Release() {
  const ULONG left = --FReferences;
  if (left == 0) delete this;
  return left;
}

HRESULT TWindowAccessible::GetTypeInfoCount(UINT* count) {
  if (!count) return E_POINTER;
  *count = 0;
  return S_OK;
}
HRESULT TWindowAccessible::GetTypeInfo(UINT, LCID, ITypeInfo**) {
  return E_NOTIMPL;
}
HRESULT TWindowAccessible::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) {
  return E_NOTIMPL;
}
HRESULT TWindowAccessible::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                  UINT*) {
  return E_NOTIMPL;
}

HRESULT TWindowAccessible::get_accParent(IDispatch** parent) {
  if (!parent) return E_POINTER;
  *parent = nullptr;
  if (!FWindow) return kGone;
  // The window's frame, as the system describes it.
  return AccessibleObjectFromWindow(FWindow, static_cast<DWORD>(OBJID_WINDOW), IID_IDispatch,
                                    reinterpret_cast<void**>(parent));
}

HRESULT TWindowAccessible::get_accChildCount(long* count) {
  if (!count) return E_POINTER;
  if (!FWindow) return kGone;
  *count = static_cast<long>(FControls.size());
  return S_OK;
}

HRESULT TWindowAccessible::get_accChild(VARIANT child, IDispatch** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  const TAccessibleControl* control;
  if (!Find(child, control)) return FWindow ? E_INVALIDARG : kGone;
  // The controls are plain elements of this object: the reader asks it about each.
  return S_FALSE;
}

HRESULT TWindowAccessible::get_accName(VARIANT child, BSTR* name) {
  const TAccessibleControl* control;
  if (!Find(child, control)) return FWindow ? E_INVALIDARG : kGone;
  return Text(control ? control->Name : WindowText(FWindow), name);
}

HRESULT TWindowAccessible::get_accValue(VARIANT child, BSTR* value) {
  if (!value) return E_POINTER;
  *value = nullptr;
  const TAccessibleControl* control;
  if (!Find(child, control)) return FWindow ? E_INVALIDARG : kGone;
  if (!control) return DISP_E_MEMBERNOTFOUND;
  switch (control->Role) {
    case ROLE_SYSTEM_TEXT:
    case ROLE_SYSTEM_COMBOBOX:
    case ROLE_SYSTEM_SPINBUTTON:
      // A field's value is its text; the port field shows its number in its edit.
      return Text(WindowText(control->Handle), value);
    default:
      return DISP_E_MEMBERNOTFOUND;
  }
}

HRESULT TWindowAccessible::get_accDescription(VARIANT, BSTR* description) {
  if (description) *description = nullptr;
  return DISP_E_MEMBERNOTFOUND;
}

HRESULT TWindowAccessible::get_accRole(VARIANT child, VARIANT* role) {
  const TAccessibleControl* control;
  if (!Find(child, control)) return FWindow ? E_INVALIDARG : kGone;
  return Number(control ? control->Role : ROLE_SYSTEM_CLIENT, role);
}

HRESULT TWindowAccessible::get_accState(VARIANT child, VARIANT* state) {
  const TAccessibleControl* control;
  if (!Find(child, control)) return FWindow ? E_INVALIDARG : kGone;
  const HWND handle = control ? control->Handle : FWindow;
  long flags = 0;
  if (!IsWindowVisible(handle)) flags |= STATE_SYSTEM_INVISIBLE;
  if (!IsWindowEnabled(handle)) flags |= STATE_SYSTEM_UNAVAILABLE;
  if (control && control->Role != ROLE_SYSTEM_STATICTEXT && control->Role != ROLE_SYSTEM_GROUPING)
    flags |= STATE_SYSTEM_FOCUSABLE;
  if (HasFocus(handle)) flags |= STATE_SYSTEM_FOCUSED;
  if (control && control->Role == ROLE_SYSTEM_RADIOBUTTON &&
      SendMessageW(handle, BM_GETCHECK, 0, 0) == BST_CHECKED)
    flags |= STATE_SYSTEM_CHECKED;
  return Number(flags, state);
}

HRESULT TWindowAccessible::get_accHelp(VARIANT, BSTR* help) {
  if (help) *help = nullptr;
  return DISP_E_MEMBERNOTFOUND;
}

HRESULT TWindowAccessible::get_accHelpTopic(BSTR* file, VARIANT, long* topic) {
  if (file) *file = nullptr;
  if (topic) *topic = 0;
  return DISP_E_MEMBERNOTFOUND;
}

HRESULT TWindowAccessible::get_accKeyboardShortcut(VARIANT, BSTR* keys) {
  if (keys) *keys = nullptr;
  return DISP_E_MEMBERNOTFOUND;
}

HRESULT TWindowAccessible::get_accFocus(VARIANT* child) {
  if (!child) return E_POINTER;
  VariantInit(child);
  if (!FWindow) return kGone;
  for (std::size_t i = 0; i < FControls.size(); ++i)
    if (HasFocus(FControls[i].Handle)) return Number(static_cast<long>(i + 1), child);
  if (GetFocus() == FWindow) return Number(CHILDID_SELF, child);
  return S_FALSE;
}

HRESULT TWindowAccessible::get_accSelection(VARIANT* children) {
  if (children) VariantInit(children);
  return DISP_E_MEMBERNOTFOUND;
}

HRESULT TWindowAccessible::get_accDefaultAction(VARIANT, BSTR* action) {
  if (action) *action = nullptr;
  return DISP_E_MEMBERNOTFOUND;
}

HRESULT TWindowAccessible::accSelect(long, VARIANT) {
  return DISP_E_MEMBERNOTFOUND;
}

HRESULT TWindowAccessible::accLocation(long* left, long* top, long* width, long* height,
                                       VARIANT child) {
  if (!left || !top || !width || !height) return E_POINTER;
  const TAccessibleControl* control;
  if (!Find(child, control)) return FWindow ? E_INVALIDARG : kGone;
  RECT place;
  if (control) {
    GetWindowRect(control->Handle, &place);
  } else {
    GetClientRect(FWindow, &place);
    MapWindowPoints(FWindow, nullptr, reinterpret_cast<POINT*>(&place), 2);
  }
  *left = place.left;
  *top = place.top;
  *width = place.right - place.left;
  *height = place.bottom - place.top;
  return S_OK;
}

HRESULT TWindowAccessible::accNavigate(long, VARIANT, VARIANT* end) {
  if (end) VariantInit(end);
  return DISP_E_MEMBERNOTFOUND;
}

HRESULT TWindowAccessible::accHitTest(long x, long y, VARIANT* child) {
  if (!child) return E_POINTER;
  VariantInit(child);
  if (!FWindow) return kGone;
  const POINT point{x, y};
  for (std::size_t i = 0; i < FControls.size(); ++i) {
    RECT place;
    if (IsWindowVisible(FControls[i].Handle) && GetWindowRect(FControls[i].Handle, &place) &&
        PtInRect(&place, point) && FControls[i].Role != ROLE_SYSTEM_GROUPING)
      return Number(static_cast<long>(i + 1), child);
  }
  return Number(CHILDID_SELF, child);
}

HRESULT TWindowAccessible::accDoDefaultAction(VARIANT) {
  return DISP_E_MEMBERNOTFOUND;
}

HRESULT TWindowAccessible::put_accName(VARIANT, BSTR) {
  return E_NOTIMPL;
}

HRESULT TWindowAccessible::put_accValue(VARIANT, BSTR) {
  return E_NOTIMPL;
}

}  // namespace win32
