// The contract cases' world under Wine: the real platform, a scratch key
// HKEY_CURRENT_USER\Software\QZContract\<pid>-<n>, a scratch class name below HKEY_CLASSES_ROOT
// and a scratch folder below the temp folder, all removed again when the case ends.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/win_platform.h"
#include "tests/contract/contract_world.h"
#include "tests/win/scratch_files.h"
#include "tests/win/wine_host.h"

namespace {

// One real platform shared by every world in this process; each world points its platform at it
// instead of owning one.
CWin32Platform g_win32Platform;

// The scratch paths are ASCII, so they read the same as UTF-8 in any code page.
std::wstring Utf8ToWide(const std::string& text) {
  // An empty input returns at once, because MultiByteToWideChar fails on a zero length.
  if (text.empty()) return std::wstring();
  // The first call, with no buffer, returns the number of wide characters needed, and the second
  // fills a string of exactly that size. For example, "ab" gives 2.
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &wide[0], length);
  return wide;
}
// Gives each world its own tag together with the process id. Process 4120's third world is
// "4120-3", so cases never share a scratch key, class or folder.
int g_worldCount = 0;

class CWin32World : public CContractWorld {
 public:
  CWin32World() {
    const std::string tag =
        std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++g_worldCount);
    platform = &g_win32Platform;
    scratchKey = "Software\\QZContract\\" + tag;
    scratchClass = "QZContract." + tag;
    scratchFolder = TempFolder() + "\\qzcontract-" + tag;
    // Clears anything left under the same tag, so the case starts with an empty folder.
    DeleteScratchTree(scratchFolder);
    CreateDirectoryA(scratchFolder.c_str(), nullptr);
    HKEY key = nullptr;
    // The handle is closed at once; later work opens the key by its path.
    if (RegCreateKeyExA(HKEY_CURRENT_USER, scratchKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                        nullptr, &key, nullptr) == ERROR_SUCCESS)
      RegCloseKey(key);
  }

  ~CWin32World() override {
    // Held handles are closed first so that the files they keep open can be deleted below.
    for (HANDLE held : held_) CloseHandle(held);
    // The links go first, by themselves: their targets are removed with the rest.
    for (const std::string& link : links_) {
      if (IsLinkFolder(link)) {
        RemoveFolderLink(link);
      } else {
        RemoveHostFileLink(link);
      }
    }
    // Each scratch key is deleted as a tree and then by name, and failures are ignored.
    RegDeleteTreeA(HKEY_CURRENT_USER, scratchKey.c_str());
    RegDeleteKeyA(HKEY_CURRENT_USER, scratchKey.c_str());
    RegDeleteTreeA(HKEY_CLASSES_ROOT, scratchClass.c_str());
    RegDeleteKeyA(HKEY_CLASSES_ROOT, scratchClass.c_str());
    RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\QZContract");  // only once it is empty
    DeleteScratchTree(scratchFolder);
  }

  void MakeFolder(const std::string& path) override { MakeFolders(path); }

  void MakeFile(const std::string& path, const std::string& bytes) override {
    MakeFileWithFolders(path, bytes);
  }

  void HoldOpen(const std::string& path) override {
    // The share flags leave out delete sharing, so the file cannot be deleted while this handle
    // lives.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // A path that cannot be opened is ignored and nothing is held.
    if (file != INVALID_HANDLE_VALUE) held_.push_back(file);
  }

  void SetEnvironment(const std::string& name, const std::string& value) override {
    SetEnvironmentVariableA(name.c_str(), value.c_str());
  }

  bool MakeLink(const std::string& link, const std::string& target) override {
    const DWORD attributes = GetFileAttributesA(target.c_str());
    // A missing target returns false and makes nothing. Folders get folder links, everything else
    // file links.
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    const bool made = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0
                          ? MakeFolderLink(link, target)
                          : MakeHostFileLink(link, target);
    // Only links actually made are recorded, so the destructor removes nothing it did not create.
    if (made) links_.push_back(link);
    return made;
  }
  bool SaveHive(const std::string& keyPath, const std::string& file) override {
    // Saving a hive needs privileges first; if enabling them fails, no key is opened.
    if (g_win32Platform.EnableHivePrivileges() != ERROR_SUCCESS) return false;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
      return false;
    const LONG saved = RegSaveKeyA(key, file.c_str(), nullptr);
    RegCloseKey(key);
    return saved == ERROR_SUCCESS;
  }

  void MakeUtf8Names(const std::string& keyPath, const std::string& folder,
                     const std::string& name, const std::string& valueName,
                     const std::string& data) override {
    // Wide calls carry the UTF-8 names unchanged by the ANSI code page. They make a subkey name
    // under keyPath, a value valueName on keyPath and an empty file name in folder.
    const std::wstring wideData = Utf8ToWide(data);
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, (Utf8ToWide(keyPath) + L"\\" + Utf8ToWide(name)).c_str(),
                        0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) == ERROR_SUCCESS)
      RegCloseKey(key);
    if (RegOpenKeyExW(HKEY_CURRENT_USER, Utf8ToWide(keyPath).c_str(), 0, KEY_ALL_ACCESS, &key) ==
        ERROR_SUCCESS) {
      // The size counts the closing wide null: "ab" takes (2 + 1) * 2 = 6 bytes.
      RegSetValueExW(key, Utf8ToWide(valueName).c_str(), 0, REG_SZ,
                     reinterpret_cast<const BYTE*>(wideData.c_str()),
                     static_cast<DWORD>((wideData.size() + 1) * sizeof(wchar_t)));
      RegCloseKey(key);
    }
    // CREATE_NEW leaves an existing file untouched; only the name matters, so the handle is closed
    // at once.
    HANDLE file = CreateFileW((Utf8ToWide(folder) + L"\\" + Utf8ToWide(name)).c_str(),
                              GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  }

 private:
  // Handles from HoldOpen, closed in the destructor.
  std::vector<HANDLE> held_;
  // Links from MakeLink, removed before the scratch folder.
  std::vector<std::string> links_;
};

}  // namespace

// Each call makes a fresh world with the next tag.
std::unique_ptr<CContractWorld> MakeContractWorld() { return std::make_unique<CWin32World>(); }
