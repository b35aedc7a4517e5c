#include "platform/win32_ui/win32_drag.h"

#include <windows.h>
#include <ole2.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/runtime.h"
#include "platform/win32/system_error.h"
#include "platform/win32/win32_handle.h"

namespace signmaker::platform::win32 {
namespace {

// A folder of the program's own in the user's temporary folder, made when first asked
// for; what was written into it goes with it when the program ends.
class DragFolder {
 public:
  ~DragFolder() {
    for (const std::wstring& file : files_) ::DeleteFileW(file.c_str());
    if (!path_.empty()) ::RemoveDirectoryW(path_.c_str());
  }

  // The folder, ending in a separator; empty when none could be made (`*why` says why).
  const std::wstring& Path(Status* why) {
    if (!path_.empty()) return path_;
    wchar_t temporary[MAX_PATH + 1] = {};
    const DWORD length = ::GetTempPathW(MAX_PATH + 1, temporary);
    if (length == 0 || length > MAX_PATH) {
      *why = ErrorStatus(::GetLastError());
      return path_;
    }
    // A name no other folder has: one that exists already is never taken over.
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
      const std::wstring folder = std::wstring(temporary) + L"signmaker-drag-" + std::to_wstring(::GetCurrentProcessId()) +
                                  L"-" + std::to_wstring(::GetTickCount() + attempt) + L"\\";
      if (::CreateDirectoryW(folder.c_str(), nullptr)) {
        path_ = folder;
        return path_;
      }
      if (::GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    *why = ErrorStatus(::GetLastError());
    return path_;
  }
  void Wrote(const std::wstring& file) { files_.push_back(file); }

 private:
  std::wstring path_;
  std::vector<std::wstring> files_;
};

// The drag's source: a drop with the left button up, Escape cancels.
class DropSource final : public IDropSource {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    if (object == nullptr) return E_POINTER;
    if (id != IID_IUnknown && id != IID_IDropSource) {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    *object = static_cast<IDropSource*>(this);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(::InterlockedIncrement(&references_)); }
  ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(::InterlockedDecrement(&references_)); }
  HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape, DWORD keys) override {
    if (escape) return DRAGDROP_S_CANCEL;
    return (keys & MK_LBUTTON) == 0 ? DRAGDROP_S_DROP : S_OK;
  }
  HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }

 private:
  LONG references_ = 1;  // lives on the stack of the drag, which outlasts every user
};

// The shell's data object of the file `path`, as the shell's own windows drag it.
ComRef<IDataObject> FileDataObject(const std::wstring& path) {
  PIDLIST_ABSOLUTE item = nullptr;
  if (FAILED(::SHParseDisplayName(path.c_str(), nullptr, &item, 0, nullptr)) || item == nullptr) return {};
  IShellFolder* parent = nullptr;
  PCUITEMID_CHILD child = nullptr;
  IDataObject* data = nullptr;
  if (SUCCEEDED(::SHBindToParent(item, IID_IShellFolder, reinterpret_cast<void**>(&parent), &child))) {
    parent->GetUIObjectOf(nullptr, 1, &child, IID_IDataObject, nullptr, reinterpret_cast<void**>(&data));
    parent->Release();
  }
  ::CoTaskMemFree(item);
  return ComRef<IDataObject>(data);
}

}  // namespace

void DragFileOut(const DraggedFile& file) {
  const platform::Path name = platform::Path::FromGbk(file.name);
  if (!IsPlainFileName(name)) return;
  static DragFolder folder;
  Runtime& runtime = Runtime::Default();
  Status made;
  const std::wstring& into = folder.Path(&made);
  if (into.empty()) {
    runtime.LogFailure("drag: make a folder for " + name.ToGbk(), made);
    return;
  }
  const platform::Path path = Join(platform::Path(into), file.name);
  if (const Status written = runtime.WriteFile(path, file.bytes); !written.IsOk()) {
    runtime.LogFailure("drag: write " + path.ToGbk(), written);
    return;
  }
  folder.Wrote(path.Native());
  const ComRef<IDataObject> data = FileDataObject(path.Native());
  if (!data) {
    runtime.LogFailure("drag: offer " + path.ToGbk(), Status::SystemError("the shell gives no data object for it"));
    return;
  }
  DropSource source;
  DWORD effect = DROPEFFECT_NONE;
  ::DoDragDrop(data.Get(), &source, DROPEFFECT_COPY, &effect);
}

}  // namespace signmaker::platform::win32
