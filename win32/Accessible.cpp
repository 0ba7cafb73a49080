/*
 * Answers accessibility queries about a window by checking the child id, asking the source the
 * object owns, and packing the reply into COM types. Child 0 is the object itself and 1 up to the
 * source's count are its children. Disconnect drops the source while outside clients may still
 * hold references, so methods that read it test for it first, mostly through Check. Optional
 * features the source has no part in answer with fixed codes.
 */
#include "win32/Accessible.h"

#include <utility>

namespace win32 {

namespace {

// The disconnected object's answer, as a proxy gives for a server that went away.
constexpr HRESULT kGone = RPC_E_DISCONNECTED;

// The BSTR is a fresh allocation that the caller frees. An empty string still allocates, so it
// gives S_OK with an empty BSTR, and a null result means only that memory ran out.
HRESULT Text(const std::wstring& text, BSTR* out) {
  if (!out) return E_POINTER;
  *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT Number(long value, VARIANT* out) {
  if (!out) return E_POINTER;
  // VariantInit does not free earlier contents, so the variant is treated as uninitialised output.
  VariantInit(out);
  out->vt = VT_I4;
  out->lVal = value;
  return S_OK;
}

}  // namespace

TWindowAccessible::TWindowAccessible(std::unique_ptr<TAccessibleSource> source)
    : FSource(std::move(source)) {}

void TWindowAccessible::Disconnect() {
  // Frees the source at once, whatever the reference count; this object itself lives on until its
  // last Release.
  FSource.reset();
}

// S_OK also promises that FSource is set, so callers dereference it without a further test. With
// three children, ids 0 to 3 pass, while 4, -1 or a variant of another type gives E_INVALIDARG.
HRESULT TWindowAccessible::Check(const VARIANT& child) const {
  if (!FSource) return kGone;
  return child.vt == VT_I4 && child.lVal >= 0 && child.lVal <= FSource->Count() ? S_OK
                                                                                : E_INVALIDARG;
}

HRESULT TWindowAccessible::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IAccessible) {
    *object = static_cast<IAccessible*>(this);
    // The pointer handed out carries its own reference, which the receiver must release.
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
  // The count starts at 1 for the creator. It is copied to a local because the member is gone once
  // the object deletes itself.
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
  // S_FALSE with a null parent means there is none to report, as distinct from a disconnected
  // object.
  return FSource ? S_FALSE : kGone;
}

HRESULT TWindowAccessible::get_accChildCount(long* count) {
  if (!count) return E_POINTER;
  if (!FSource) return kGone;
  *count = FSource->Count();
  return S_OK;
}

HRESULT TWindowAccessible::get_accChild(VARIANT child, IDispatch** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (const HRESULT wrong = Check(child); wrong != S_OK) return wrong;
  // Check lets 0 through, but the object is not its own child.
  if (child.lVal == CHILDID_SELF) return E_INVALIDARG;
  *object = FSource->Object(child.lVal);
  // S_FALSE tells the client that the child is a plain element, to be queried through this object
  // by its number.
  return *object ? S_OK : S_FALSE;
}

HRESULT TWindowAccessible::get_accName(VARIANT child, BSTR* name) {
  if (const HRESULT wrong = Check(child); wrong != S_OK) return wrong;
  return Text(FSource->Name(child.lVal), name);
}

HRESULT TWindowAccessible::get_accValue(VARIANT child, BSTR* value) {
  // The output is cleared before any check can fail, so the caller never finds a stale pointer in
  // it.
  if (!value) return E_POINTER;
  *value = nullptr;
  if (const HRESULT wrong = Check(child); wrong != S_OK) return wrong;
  const std::optional<std::wstring> text = FSource->Value(child.lVal);
  // No value at all differs from an empty one: the first gives DISP_E_MEMBERNOTFOUND, the second
  // S_OK with an empty string.
  return text ? Text(*text, value) : DISP_E_MEMBERNOTFOUND;
}

HRESULT TWindowAccessible::get_accDescription(VARIANT child, BSTR* description) {
  if (!description) return E_POINTER;
  *description = nullptr;
  if (const HRESULT wrong = Check(child); wrong != S_OK) return wrong;
  const std::optional<std::wstring> text = FSource->Description(child.lVal);
  return text ? Text(*text, description) : DISP_E_MEMBERNOTFOUND;
}

HRESULT TWindowAccessible::get_accRole(VARIANT child, VARIANT* role) {
  if (const HRESULT wrong = Check(child); wrong != S_OK) return wrong;
  return Number(FSource->Role(child.lVal), role);
}

HRESULT TWindowAccessible::get_accState(VARIANT child, VARIANT* state) {
  if (const HRESULT wrong = Check(child); wrong != S_OK) return wrong;
  return Number(FSource->State(child.lVal), state);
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
  if (!FSource) return kGone;
  // The lowest-numbered child with the focused bit wins. With none, the variant stays VT_EMPTY and
  // the answer is S_FALSE.
  for (long i = 1; i <= FSource->Count(); ++i)
    if (FSource->State(i) & STATE_SYSTEM_FOCUSED) return Number(i, child);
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
  if (const HRESULT wrong = Check(child); wrong != S_OK) return wrong;
  // RECT holds edges but the caller wants a size: left 10 and right 30 give a width of 20.
  const RECT place = FSource->Place(child.lVal);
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
  if (!FSource) return kGone;
  const POINT point{x, y};
  for (long i = 1; i <= FSource->Count(); ++i) {
    const RECT place = FSource->Place(i);
    // Groupings are passed over so that one enclosing other controls cannot hide them. Among
    // overlapping children the lowest number wins.
    if (!(FSource->State(i) & STATE_SYSTEM_INVISIBLE) && FSource->Role(i) != ROLE_SYSTEM_GROUPING &&
        PtInRect(&place, point))
      return Number(i, child);
  }
  // A point that no child claims belongs to the object itself.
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
