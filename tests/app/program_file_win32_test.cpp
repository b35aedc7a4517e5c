// What signmaker.exe carries as a file: its version, its manifest, its icon, and no
// dependency but the system's own libraries, so that it runs from any folder alone.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>
#include <string>
#include <vector>

namespace signmaker {
namespace {

// The built program, as a Windows path (Wine's drive Z: is the Linux root).
const std::wstring ProgramFile = L"" SIGNMAKER_PROGRAM_FILE;

// The program file loaded as a resource file: nothing of it runs.
class ResourceModule {
 public:
  ResourceModule()
      : module_(::LoadLibraryExW(ProgramFile.c_str(), nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {}
  ~ResourceModule() {
    if (module_ != nullptr) ::FreeLibrary(module_);
  }
  ResourceModule(const ResourceModule&) = delete;
  ResourceModule& operator=(const ResourceModule&) = delete;
  HMODULE Get() const { return module_; }

  // The bytes of resource `id` of `type`; empty when there is none.
  std::string Bytes(LPCWSTR type, int id) const {
    HRSRC found = ::FindResourceW(module_, MAKEINTRESOURCEW(id), type);
    if (found == nullptr) return {};
    HGLOBAL loaded = ::LoadResource(module_, found);
    const auto* data = static_cast<const char*>(::LockResource(loaded));
    return data == nullptr ? std::string() : std::string(data, ::SizeofResource(module_, found));
  }

 private:
  HMODULE module_;
};

TEST(ProgramFile, VersionSaysProductVersion64) {
  DWORD ignored = 0;
  const DWORD size = ::GetFileVersionInfoSizeW(ProgramFile.c_str(), &ignored);
  ASSERT_GT(size, 0u) << "no version resource";
  std::vector<char> info(size);
  ASSERT_TRUE(::GetFileVersionInfoW(ProgramFile.c_str(), 0, size, info.data()));

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(::VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  EXPECT_EQ(fixed->dwProductVersionMS, (6u << 16) | 4u);

  // The text in the language block that the translation table names.
  struct Translation {
    WORD language, codePage;
  }* translation = nullptr;
  ASSERT_TRUE(::VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                               &length));
  ASSERT_GE(length, sizeof(Translation));
  wchar_t key[64];
  swprintf(key, 64, L"\\StringFileInfo\\%04x%04x\\ProductVersion", translation->language, translation->codePage);
  wchar_t* text = nullptr;
  ASSERT_TRUE(::VerQueryValueW(info.data(), key, reinterpret_cast<void**>(&text), &length));
  EXPECT_EQ(std::wstring(text), L"6.4");
}

// The value of a setting of the manifest as the system reads it; empty when it has none.
std::wstring ManifestSetting(HANDLE context, const wchar_t* space, const wchar_t* name) {
  wchar_t value[128] = {};
  SIZE_T written = 0;
  if (!::QueryActCtxSettingsW(0, context, space, name, value, 128, &written)) return {};
  return value;
}

TEST(ProgramFile, ManifestAsksForCommonControls6AndTheDpiOfEachMonitor) {
  const ResourceModule program;
  ASSERT_NE(program.Get(), nullptr);
  const std::string manifest = program.Bytes(RT_MANIFEST, 1);
  ASSERT_FALSE(manifest.empty()) << "no manifest of the process";
  EXPECT_NE(manifest.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""), std::string::npos)
      << manifest;

  // Read as the system reads it when the program starts: aware of each monitor's DPI (v2,
  // else v1), and of the system's DPI on a system that knows neither.
  ACTCTXW request{};
  request.cbSize = sizeof request;
  request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
  request.lpSource = ProgramFile.c_str();
  request.lpResourceName = MAKEINTRESOURCEW(1);
  HANDLE context = ::CreateActCtxW(&request);
  ASSERT_NE(context, INVALID_HANDLE_VALUE) << ::GetLastError();
  EXPECT_EQ(ManifestSetting(context, L"http://schemas.microsoft.com/SMI/2016/WindowsSettings", L"dpiAwareness"),
            L"PerMonitorV2, PerMonitor");
  EXPECT_EQ(ManifestSetting(context, L"http://schemas.microsoft.com/SMI/2005/WindowsSettings", L"dpiAware"),
            L"true/pm");
  ::ReleaseActCtx(context);
}

TEST(ProgramFile, IconComesInTheSizesTheSystemAsksFor) {
  const ResourceModule program;
  ASSERT_NE(program.Get(), nullptr);
  std::string group = program.Bytes(RT_GROUP_ICON, 1);
  ASSERT_FALSE(group.empty()) << "no icon";
  for (const int size : {16, 32, 48}) {
    SCOPED_TRACE(size);
    const int id = ::LookupIconIdFromDirectoryEx(reinterpret_cast<BYTE*>(group.data()), TRUE, size, size,
                                                 LR_DEFAULTCOLOR);
    ASSERT_NE(id, 0);
    std::string icon = program.Bytes(RT_ICON, id);
    ASSERT_FALSE(icon.empty());
    HICON handle = ::CreateIconFromResourceEx(reinterpret_cast<BYTE*>(icon.data()), static_cast<DWORD>(icon.size()),
                                              TRUE, 0x00030000, size, size, LR_DEFAULTCOLOR);
    ASSERT_NE(handle, nullptr);
    ICONINFO iconInfo{};
    ASSERT_TRUE(::GetIconInfo(handle, &iconInfo));
    BITMAP bitmap{};
    ::GetObjectW(iconInfo.hbmColor, sizeof bitmap, &bitmap);
    EXPECT_EQ(bitmap.bmWidth, size);
    ::DeleteObject(iconInfo.hbmColor);
    ::DeleteObject(iconInfo.hbmMask);
    ::DestroyIcon(handle);
  }
}

// The program file mapped as an image without loading what it imports, so that its
// headers and import table can be read.
class ProgramImage {
 public:
  ProgramImage() : module_(::LoadLibraryExW(ProgramFile.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES)) {}
  ~ProgramImage() {
    if (module_ != nullptr) ::FreeLibrary(module_);
  }
  ProgramImage(const ProgramImage&) = delete;
  ProgramImage& operator=(const ProgramImage&) = delete;

  bool Loaded() const { return module_ != nullptr; }
  const BYTE* Base() const { return reinterpret_cast<const BYTE*>(module_); }
  const IMAGE_NT_HEADERS& Headers() const {
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(Base());
    return *reinterpret_cast<const IMAGE_NT_HEADERS*>(Base() + dos->e_lfanew);
  }
  // The names of the DLLs it imports, in small letters.
  std::vector<std::string> Imports() const {
    std::vector<std::string> names;
    const IMAGE_DATA_DIRECTORY& imports = Headers().OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0) return names;
    for (auto* entry = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(Base() + imports.VirtualAddress);
         entry->Name != 0; ++entry) {
      std::string name(reinterpret_cast<const char*>(Base() + entry->Name));
      std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
      names.push_back(name);
    }
    return names;
  }

 private:
  HMODULE module_;
};

// Every DLL the program imports is one the loader takes from the system folder whatever
// lies beside the program: a known DLL of Windows 7 to 11 (the KnownDLLs of the system's
// session manager), or common controls, which the manifest redirects to the system's
// side-by-side store. A DLL found by search (WinInet, say) could be planted beside the
// program in a downloads folder, and would run before the program itself.
TEST(ProgramFile, ImportsOnlyDllsThatCannotBePlanted) {
  const ProgramImage image;
  ASSERT_TRUE(image.Loaded());
  const std::vector<std::string> known = {
      "advapi32.dll", "comdlg32.dll", "gdi32.dll",  "imm32.dll",  "kernel32.dll", "msvcrt.dll",
      "ole32.dll",    "oleaut32.dll", "rpcrt4.dll", "sechost.dll", "shell32.dll", "shlwapi.dll",
      "user32.dll",   "ws2_32.dll",   "comctl32.dll"};
  const std::vector<std::string> imports = image.Imports();
  EXPECT_FALSE(imports.empty());
  for (const std::string& name : imports) {
    EXPECT_NE(std::find(known.begin(), known.end(), name), known.end()) << name << " could be planted";
  }
}

// ASLR and DEP, and no SEH handlers, as the image itself declares them.
TEST(ProgramFile, IsMarkedForAslrDepAndNoSeh) {
  const ProgramImage image;
  ASSERT_TRUE(image.Loaded());
  const WORD characteristics = image.Headers().OptionalHeader.DllCharacteristics;
  EXPECT_TRUE(characteristics & IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE);
  EXPECT_TRUE(characteristics & IMAGE_DLLCHARACTERISTICS_NX_COMPAT);
  EXPECT_TRUE(characteristics & IMAGE_DLLCHARACTERISTICS_NO_SEH);
  // The relocations that ASLR needs are kept.
  EXPECT_NE(image.Headers().OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_BASERELOC].Size, 0u);
}

}  // namespace
}  // namespace signmaker
