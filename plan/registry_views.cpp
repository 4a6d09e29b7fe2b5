#include "plan/registry_views.h"

#include <cstddef>

#include "engine/pass/pass_state.h"
#include "engine/removal/removal.h"
#include "platform/ansi_text.h"

namespace {

enum class Wow64View {
  kSeparate,  // 64-bit Windows keeps a separate copy for 32-bit programs
  kShared,    // one key, seen in both views
};
constexpr Wow64View kSeparate = Wow64View::kSeparate;
constexpr Wow64View kShared = Wow64View::kShared;

struct CViewRow {
  RegKey root;
  const char* path;
  Wow64View view;
};

// Windows' list "Registry Keys Affected by WOW64", column "Windows 7 and newer". A key behaves as
// the nearest row at or above it; a key under no row is shared (HKEY_LOCAL_MACHINE itself, and
// HKEY_CURRENT_USER with its Software key). Wine follows the same list, and makes the 32-bit name
// of each shared key a link to the 64-bit key.
//
// One row departs from that column: Software\Classes is shared on Windows 7 and later, but was
// separate (redirected and reflected) on earlier 64-bit Windows and is separate under Wine, where
// a 32-bit installer writes its extensions and document types to Classes\Wow6432Node. There the
// copy of such a key is a real key, never a link (but for the AppID, Protocols and TypeLib rows),
// and on Windows 7 and later it simply does not exist: a visit finds nothing and nothing is
// visited twice.
const CViewRow kViewTable[] = {
    {kHkeyLocalMachine, "Software", kSeparate},
    {kHkeyLocalMachine, "Software\\Classes", kSeparate},  // see above
    {kHkeyLocalMachine, "Software\\Classes\\AppID", kShared},
    {kHkeyLocalMachine, "Software\\Classes\\CLSID", kSeparate},
    {kHkeyLocalMachine, "Software\\Classes\\DirectShow", kSeparate},
    {kHkeyLocalMachine, "Software\\Classes\\HCP", kShared},
    {kHkeyLocalMachine, "Software\\Classes\\Interface", kSeparate},
    {kHkeyLocalMachine, "Software\\Classes\\Media Type", kSeparate},
    {kHkeyLocalMachine, "Software\\Classes\\MediaFoundation", kSeparate},
    // Linked from Classes\Wow6432Node to the 64-bit keys (the list's symbolic links).
    {kHkeyLocalMachine, "Software\\Classes\\Protocols", kShared},
    {kHkeyLocalMachine, "Software\\Classes\\TypeLib", kShared},
    {kHkeyLocalMachine, "Software\\Clients", kShared},
    {kHkeyLocalMachine, "Software\\Microsoft\\COM3", kShared},
    {kHkeyLocalMachine, "Software\\Microsoft\\Cryptography\\Calais\\Current", kShared},
    {kHkeyLocalMachine, "Software\\Microsoft\\Cryptography\\Calais\\Readers", kShared},
    {kHkeyLocalMachine, "Software\\Microsoft\\Cryptography\\Services", kShared},
    {kHkeyLocalMachine, "Software\\Microsoft\\CTF\\SystemShared", kShared},
    {kHkeyLocalMachine, "Software\\Microsoft\\CTF\\TIP", kShared},
    {kHkeyLocalMachine, "Software\\Microsoft\\DFS", kShared},
    {kHkeyLocalMachine, "Software\\Microsoft\\Driver Signing", kShared},
    {kHkeyLocalMachine, "Software\\Microsoft\\EnterpriseCertificates", kShared},
    {kHkeyLocalMachine, "Software\\Microsoft\\EventSystem", kShared},
    {kHkeyLocalMachine, "Software\\Microsoft\\MSMQ", kShared},
    {kHkeyLocalMachine, "Software\\Microsoft\\Non-Driver Signing", kShared},
    {kHkeyLocalMachine, "Software\\Microsoft\\Notepad\\DefaultFonts", kShared},
    {kHkeyLocalMachine, "Software\\Microsoft\\OLE", kShared},
    {kHkeyLocalMachine, "Software\\Microsoft\\RAS", kShared},
    {kHkeyLocalMachine, "Software\\Microsoft\\RPC", kShared},
    // The page's row doubles "SOFTWARE\Microsoft" in this path.
    {kHkeyLocalMachine, "Software\\Microsoft\\Shared Tools\\MSInfo", kShared},
    {kHkeyLocalMachine, "Software\\Microsoft\\SystemCertificates", kShared},
    {kHkeyLocalMachine, "Software\\Microsoft\\TermServLicensing", kShared},
    {kHkeyLocalMachine, "Software\\Microsoft\\TransactionServer", kShared},
    {kHkeyLocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths", kShared},
    {kHkeyLocalMachine,
     "Software\\Microsoft\\Windows\\CurrentVersion\\Control Panel\\Cursors\\Schemes", kShared},
    {kHkeyLocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\AutoplayHandlers",
     kShared},
    {kHkeyLocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\DriveIcons",
     kShared},
    {kHkeyLocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\KindMap", kShared},
    {kHkeyLocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\Group Policy", kShared},
    {kHkeyLocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\Policies", kShared},
    {kHkeyLocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\PreviewHandlers", kShared},
    {kHkeyLocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\Setup", kShared},
    {kHkeyLocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\Telephony\\Locations",
     kShared},
    {kHkeyLocalMachine, "Software\\Microsoft\\Windows NT\\CurrentVersion\\Console", kShared},
    {kHkeyLocalMachine, "Software\\Microsoft\\Windows NT\\CurrentVersion\\FontDpi", kShared},
    {kHkeyLocalMachine, "Software\\Microsoft\\Windows NT\\CurrentVersion\\FontLink", kShared},
    {kHkeyLocalMachine, "Software\\Microsoft\\Windows NT\\CurrentVersion\\FontMapper", kShared},
    {kHkeyLocalMachine, "Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts", kShared},
    {kHkeyLocalMachine, "Software\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes",
     kShared},
    {kHkeyLocalMachine, "Software\\Microsoft\\Windows NT\\CurrentVersion\\Gre_Initialize", kShared},
    {kHkeyLocalMachine,
     "Software\\Microsoft\\Windows NT\\CurrentVersion\\Image File Execution Options", kShared},
    {kHkeyLocalMachine, "Software\\Microsoft\\Windows NT\\CurrentVersion\\Language Pack", kShared},
    {kHkeyLocalMachine, "Software\\Microsoft\\Windows NT\\CurrentVersion\\NetworkCards", kShared},
    {kHkeyLocalMachine, "Software\\Microsoft\\Windows NT\\CurrentVersion\\Perflib", kShared},
    {kHkeyLocalMachine, "Software\\Microsoft\\Windows NT\\CurrentVersion\\Ports", kShared},
    {kHkeyLocalMachine, "Software\\Microsoft\\Windows NT\\CurrentVersion\\Print", kShared},
    {kHkeyLocalMachine, "Software\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList", kShared},
    {kHkeyLocalMachine, "Software\\Microsoft\\Windows NT\\CurrentVersion\\Time Zones", kShared},
    {kHkeyLocalMachine, "Software\\Policies", kShared},
    {kHkeyLocalMachine, "Software\\RegisteredApplications", kShared},
    {kHkeyCurrentUser, "Software\\Classes\\CLSID", kSeparate},
    {kHkeyCurrentUser, "Software\\Classes\\DirectShow", kSeparate},
    {kHkeyCurrentUser, "Software\\Classes\\Interface", kSeparate},
    {kHkeyCurrentUser, "Software\\Classes\\Media Type", kSeparate},
    {kHkeyCurrentUser, "Software\\Classes\\MediaFoundation", kSeparate},
};

const char kClassesPath[] = "Software\\Classes";
const char kSoftwarePath[] = "Software";
const char kWow64Name[] = "Wow6432Node";

// True when path is prefix or lies below it, letter case ignored.
bool IsAtOrBelow(const std::string& path, const std::string& prefix) {
  if (path.size() < prefix.size() || !EqualNoCaseAnsi(path.substr(0, prefix.size()), prefix)) {
    return false;
  }
  return path.size() == prefix.size() || path[prefix.size()] == '\\';
}

// The classes root is read in the table as HKEY_LOCAL_MACHINE\Software\Classes.
void TableForm(RegKey* root, std::string* path) {
  if (*root != kHkeyClassesRoot) return;
  *root = kHkeyLocalMachine;
  *path = path->empty() ? std::string(kClassesPath) : std::string(kClassesPath) + "\\" + *path;
}

// Where the view's name goes into a path under root: after "Software\Classes" for a class key,
// after "Software" for any other key, at the start under the classes root.
std::size_t InsertionPoint(RegKey root, const std::string& path) {
  if (root == kHkeyClassesRoot) return 0;
  return IsAtOrBelow(path, kClassesPath) ? sizeof kClassesPath - 1 : sizeof kSoftwarePath - 1;
}

std::string WithViewName(const std::string& path, std::size_t at) {
  if (at == 0) return path.empty() ? kWow64Name : std::string(kWow64Name) + "\\" + path;
  return path.substr(0, at) + "\\" + kWow64Name + path.substr(at);
}

// True when path is itself in a 32-bit copy: its name after the insertion point is Wow6432Node.
bool IsIn32BitCopy(RegKey root, const std::string& path) {
  const std::size_t at = InsertionPoint(root, path);
  const std::string rest = at == 0 ? path : (path.size() > at ? path.substr(at + 1) : "");
  return IsAtOrBelow(rest, kWow64Name);
}

std::string Joined(const std::string& path, const std::string& name) {
  if (name.empty()) return path;
  return path.empty() ? name : path + "\\" + name;
}

}  // namespace

bool HasSeparate32BitCopy(RegKey root, const std::string& path) {
  if (IsIn32BitCopy(root, path)) return false;
  RegKey tableRoot = root;
  std::string tablePath = path;
  TableForm(&tableRoot, &tablePath);
  const CViewRow* nearest = nullptr;
  for (const CViewRow& row : kViewTable) {
    if (row.root != tableRoot || !IsAtOrBelow(tablePath, row.path)) continue;
    if (nearest == nullptr || std::string(row.path).size() > std::string(nearest->path).size()) {
      nearest = &row;
    }
  }
  return nearest != nullptr && nearest->view == kSeparate;
}

std::vector<std::string> PathsInViews(RegKey root, const std::string& path,
                                      const std::string& name) {
  std::vector<std::string> paths{path};
  const std::string location = Joined(path, name);
  if (!g_run.visits32BitView || !HasSeparate32BitCopy(root, location)) return paths;
  // The view's name goes into path itself, so that name stays the last part.
  const std::size_t at = InsertionPoint(root, location);
  if (at > path.size()) return paths;
  paths.push_back(WithViewName(path, at));
  return paths;
}

std::vector<std::string> SharedKeysBelow32BitCopy(RegKey root, const std::string& path) {
  std::vector<std::string> texts;
  RegKey tableRoot = root;
  std::string tablePath = path;
  TableForm(&tableRoot, &tablePath);
  for (const CViewRow& row : kViewTable) {
    const std::string rowPath = row.path;
    if (row.view != kShared || row.root != tableRoot || rowPath.size() <= tablePath.size() ||
        !IsAtOrBelow(rowPath, tablePath)) {
      continue;
    }
    const std::string below = rowPath.substr(tablePath.size() + 1);
    const std::string rowInRoot = Joined(path, below);
    texts.push_back(
        RegistryPathText(root, WithViewName(rowInRoot, InsertionPoint(root, rowInRoot))));
  }
  return texts;
}

std::vector<std::string> Wow64AliasTexts() {
  std::vector<std::string> texts{
      RegistryPathText(kHkeyLocalMachine, WithViewName(kClassesPath, sizeof kSoftwarePath - 1))};
  for (const RegKey root : {kHkeyLocalMachine, kHkeyClassesRoot}) {
    const std::string top = root == kHkeyClassesRoot ? "" : kSoftwarePath;
    for (const std::string& text : SharedKeysBelow32BitCopy(root, top)) texts.push_back(text);
  }
  return texts;
}
