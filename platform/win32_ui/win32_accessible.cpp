/*
 * Gives a control's client area an accessible name chosen by the program. AnswerAccessibleObject
 * asks the system for its standard accessible object and wraps it in NamedAccessible. The wrapper
 * answers the control's own name itself and passes every other IAccessible and IDispatch call to
 * the system object, then goes back to the asker through LresultFromObject. The two oleacc
 * functions are looked up once, on first use, from the system folder; when either is missing, the
 * control is left to answer on its own.
 */
#include "platform/win32_ui/win32_accessible.h"

#include <oleacc.h>

#include <new>

#include "platform/win32/win32_handle.h"

namespace signmaker::platform::win32 {
namespace {

// The accessibility library, taken from the system folder when it is first needed: were it
// imported, the loader would look for it beside the program first, where anyone who can put
// a file into a downloads folder could plant one. Null functions when it cannot be loaded.
struct AccessibilityApi {
  decltype(&::CreateStdAccessibleObject) createStdAccessibleObject = nullptr;
  decltype(&::LresultFromObject) lresultFromObject = nullptr;
};

const AccessibilityApi& Accessibility() {
  // A function-local static, so the library is loaded and looked up once, on the first call, with
  // initialisation safe across threads; a failed load is not tried again.
  static const AccessibilityApi api = [] {
    AccessibilityApi loaded;
    // Kept loaded for the program's life: the objects it answers with may outlive any caller.
    const HMODULE module = ::LoadLibraryExW(L"oleacc.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (module == nullptr) return loaded;
    // GetProcAddress gives a generic function pointer; the cast through void* gives it the exact
    // signature of each oleacc function.
    loaded.createStdAccessibleObject = reinterpret_cast<decltype(loaded.createStdAccessibleObject)>(
        reinterpret_cast<void*>(::GetProcAddress(module, "CreateStdAccessibleObject")));
    loaded.lresultFromObject = reinterpret_cast<decltype(loaded.lresultFromObject)>(
        reinterpret_cast<void*>(::GetProcAddress(module, "LresultFromObject")));
    return loaded;
  }();
  return api;
}

// Only a VT_I4 variant holding CHILDID_SELF means the object itself; any other id, or a variant of
// another type, asks about a child.
bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

// The system's accessible object of a control with a name of the program's: every
// question but the control's own name goes to the system's object.
class NamedAccessible final : public IAccessible {
 public:
  // Takes over the caller's reference to `system` without adding one: AnswerAccessibleObject
  // releases `system` itself only when the wrapper could not be made.
  NamedAccessible(IAccessible* system, std::wstring name) : system_(system), name_(std::move(name)) {}

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    if (object == nullptr) return E_POINTER;
    // These three are answered with the wrapper, so a client that queries back for them stays on
    // the named object; other interfaces come from the system object.
    if (id == IID_IUnknown || id == IID_IDispatch || id == IID_IAccessible) {
      *object = static_cast<IAccessible*>(this);
      AddRef();
      return S_OK;
    }
    return system_.Get()->QueryInterface(id, object);
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(::InterlockedIncrement(&references_)); }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG left = ::InterlockedDecrement(&references_);
    // The last release deletes the wrapper; the destructor is private, so this is the only way it
    // is destroyed.
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }

  // IDispatch
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override { return system_.Get()->GetTypeInfoCount(count); }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
    return system_.Get()->GetTypeInfo(index, locale, info);
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID id, LPOLESTR* names, UINT count, LCID locale,
                                          DISPID* ids) override {
    return system_.Get()->GetIDsOfNames(id, names, count, locale, ids);
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID id, LCID locale, WORD flags, DISPPARAMS* parameters,
                                   VARIANT* result, EXCEPINFO* exception, UINT* argument) override {
    return system_.Get()->Invoke(member, id, locale, flags, parameters, result, exception, argument);
  }

  // IAccessible
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    // Only the control's own name is replaced; the names of its children still come from the
    // system object.
    if (!IsSelf(child)) return system_.Get()->get_accName(child, name);
    if (name == nullptr) return E_POINTER;
    *name = ::SysAllocString(name_.c_str());
    return *name != nullptr ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override { return system_.Get()->get_accParent(parent); }
  HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override { return system_.Get()->get_accChildCount(count); }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
    return system_.Get()->get_accChild(child, object);
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    return system_.Get()->get_accValue(child, value);
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
    return system_.Get()->get_accDescription(child, description);
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    return system_.Get()->get_accRole(child, role);
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    return system_.Get()->get_accState(child, state);
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
    return system_.Get()->get_accHelp(child, help);
  }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override {
    return system_.Get()->get_accHelpTopic(file, child, topic);
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
    return system_.Get()->get_accKeyboardShortcut(child, shortcut);
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override { return system_.Get()->get_accFocus(child); }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override {
    return system_.Get()->get_accSelection(children);
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
    return system_.Get()->get_accDefaultAction(child, action);
  }
  HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override {
    return system_.Get()->accSelect(flags, child);
  }
  HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT child) override {
    return system_.Get()->accLocation(left, top, width, height, child);
  }
  HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override {
    return system_.Get()->accNavigate(direction, start, end);
  }
  HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* child) override {
    return system_.Get()->accHitTest(x, y, child);
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    return system_.Get()->accDoDefaultAction(child);
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override {
    return system_.Get()->put_accName(child, name);
  }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
    return system_.Get()->put_accValue(child, value);
  }

 private:
  ~NamedAccessible() = default;

  ComRef<IAccessible> system_;
  std::wstring name_;
  // Starts at 1 for the reference that AnswerAccessibleObject holds from `new` until it releases
  // it after LresultFromObject.
  LONG references_ = 1;
};

}  // namespace

LRESULT AnswerAccessibleObject(HWND window, WPARAM wParam, LPARAM lParam, const std::wstring& name) {
  // Only the client-area object is named, and an empty name leaves the system's own; the cast to
  // LONG matters because OBJID_CLIENT is a negative id carried in LPARAM.
  if (static_cast<LONG>(lParam) != OBJID_CLIENT || name.empty()) return 0;
  const AccessibilityApi& api = Accessibility();
  if (api.createStdAccessibleObject == nullptr || api.lresultFromObject == nullptr) return 0;
  IAccessible* system = nullptr;
  // A success code that still leaves the pointer null is treated as a failure too.
  if (FAILED(api.createStdAccessibleObject(window, OBJID_CLIENT, IID_IAccessible, reinterpret_cast<void**>(&system))) ||
      system == nullptr) {
    return 0;
  }
  // Allocated with nothrow new, so a lack of memory gives a null pointer and a zero answer rather
  // than an exception.
  auto* named = new (std::nothrow) NamedAccessible(system, name);
  if (named == nullptr) {
    // The wrapper never took the system object, so its reference is released here.
    system->Release();
    return 0;
  }
  // The answer holds a reference of its own; ours goes.
  const LRESULT answer = api.lresultFromObject(IID_IAccessible, wParam, static_cast<IAccessible*>(named));
  named->Release();
  // LresultFromObject reports failure as a negative HRESULT in its LRESULT; that becomes 0, so the
  // control answers as it would.
  return answer > 0 ? answer : 0;
}

}  // namespace signmaker::platform::win32
