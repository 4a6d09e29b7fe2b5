// Makes the seed shortcuts of the shell-link fuzzer with the shell's own link writer
// (IShellLinkA + IPersistFile), so the seeds are links as Windows (or Wine) really writes them.
//
// Usage: qz_seedgen <output folder>. The targets are created first under C:\QZSeeds, so that the
// shell can resolve each of them to an item ID list; each link is saved as <output>\<name>.lnk.
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstdio>
#include <string>

namespace {

struct SeedLink {
  const char* fileName;
  const char* target;  // a file to create, or a folder when it ends in a backslash
  const char* arguments;
  const char* workingFolder;
  const char* description;
  const char* iconPath;
};

const SeedLink kSeeds[] = {
    {"product", "C:\\QZSeeds\\Apps\\The Quazium\\Quazapp.exe", "", "", "", ""},
    {"product_full", "C:\\QZSeeds\\Apps\\The Quazium 5\\Quazapp.exe", "/open \"Project 1.qzp\"",
     "C:\\QZSeeds\\Apps\\The Quazium 5", "The Quazium Onyx Edition",
     "C:\\QZSeeds\\Apps\\The Quazium 5\\Quazapp.exe"},
    {"other_program", "C:\\QZSeeds\\Apps\\Other\\other.exe", "", "", "Another program", ""},
    {"lower_case_exe", "C:\\QZSeeds\\Lower\\quazapp.exe", "", "", "", ""},
    {"drive_root", "C:\\Quazapp.exe", "", "", "", ""},
    {"folder_target", "C:\\QZSeeds\\Apps\\The Quazium\\", "", "", "", ""},
    {"deep_path",
     "C:\\QZSeeds\\A very long folder name for the seed\\Another long folder name\\"
     "Yet another folder of the product\\The Quazium Sable Edition with Bulk Tools\\Quazapp.exe",
     "-x", "C:\\QZSeeds", "Deep", ""},
};

// Creates every folder of path up to its last backslash, then the file itself unless path
// names a folder.
void CreateTarget(const std::string& path) {
  for (std::size_t at = path.find('\\', 3); at != std::string::npos; at = path.find('\\', at + 1)) {
    CreateDirectoryA(path.substr(0, at).c_str(), nullptr);
  }
  if (path.back() == '\\') return;
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
}

bool WriteLink(const SeedLink& seed, const std::string& outFolder) {
  std::string target = seed.target;
  CreateTarget(target);
  if (target.back() == '\\') target.pop_back();

  IShellLinkA* link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                              reinterpret_cast<void**>(&link)))) {
    return false;
  }
  bool ok = SUCCEEDED(link->SetPath(target.c_str()));
  if (*seed.arguments) ok = ok && SUCCEEDED(link->SetArguments(seed.arguments));
  if (*seed.workingFolder) ok = ok && SUCCEEDED(link->SetWorkingDirectory(seed.workingFolder));
  if (*seed.description) ok = ok && SUCCEEDED(link->SetDescription(seed.description));
  if (*seed.iconPath) ok = ok && SUCCEEDED(link->SetIconLocation(seed.iconPath, 0));

  IPersistFile* file = nullptr;
  if (ok && SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
    const std::string linkPath = outFolder + "\\" + seed.fileName + ".lnk";
    wchar_t wide[MAX_PATH];
    ok = MultiByteToWideChar(CP_ACP, 0, linkPath.c_str(), -1, wide, MAX_PATH) > 0 &&
         SUCCEEDED(file->Save(wide, TRUE));
    file->Release();
  } else {
    ok = false;
  }
  link->Release();
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: qz_seedgen <output folder>\n");
    return 2;
  }
  if (FAILED(CoInitialize(nullptr))) return 1;
  int failures = 0;
  for (const SeedLink& seed : kSeeds) {
    const bool ok = WriteLink(seed, argv[1]);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", seed.fileName);
    if (!ok) ++failures;
  }
  CoUninitialize();
  return failures == 0 ? 0 : 1;
}
