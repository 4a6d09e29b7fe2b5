// CMemoryPlatform: an in-memory registry and file tree that answers like Windows (and Wine, where
// the two differ and the tool relies on Wine's answer).
//
// Choices where Windows leaves room:
// - A handle to a key that has since been deleted answers 1018 (ERROR_KEY_DELETED) to every call
//   but RegCloseKey, as Windows does; a key created again under the same name is a new key.
// - _rmdir on a file gives EINVAL, as msvcrt answers on Wine (RemoveDirectory's ERROR_DIRECTORY).
// - Handles remember the access they were opened with: setting or deleting a value needs
//   KEY_SET_VALUE, reading values and RegQueryInfoKeyA need KEY_QUERY_VALUE, enumerating subkeys
//   needs KEY_ENUMERATE_SUB_KEYS; RegDeleteKeyA needs DELETE on the key it deletes (refused by
//   RestrictAccess without it). The predefined roots allow everything.
// - Plain files carry the archive attribute (0x20), as files that Wine creates do.
#include "tests/support/memory_platform.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "platform/ansi_text.h"

namespace {

constexpr long kErrorInvalidParameter = 87;
constexpr long kErrorNotSupported = 50;
constexpr long kErrorPathNotFound = 3;
constexpr long kErrorFileExists = 80;
constexpr long kErrorKeyDeleted = 1018;
constexpr std::uint32_t kKeyDelete = 0x10000;
constexpr std::uint32_t kKeyWow64Flags = 0x0300;  // KEY_WOW64_64KEY | KEY_WOW64_32KEY
constexpr int kEbadf = 9;
constexpr int kExdev = 18;  // a rename to another volume
constexpr std::uint32_t kAttrArchive = 0x20;
constexpr int kSeekCur = 1;
constexpr int kMaxLinkDepth = 32;
constexpr std::size_t kMaxPath = 260;

// The path split at backslashes (and slashes, for files), with empty parts dropped.
std::vector<std::string> SplitPath(const std::string& path, bool slashesToo) {
  std::vector<std::string> parts;
  std::string part;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const char c = path[i];
    if (IsLeadByteAnsi(c) && i + 1 < path.size()) {  // a trail byte is never a separator
      part += c;
      part += path[++i];
      continue;
    }
    if (c == '\\' || (slashesToo && c == '/')) {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

std::string JoinPath(const std::vector<std::string>& parts) {
  std::string text;
  for (const std::string& part : parts) {
    if (!text.empty()) text += '\\';
    text += part;
  }
  return text;
}

// Keys and folder entries are kept sorted by their upper-case names (the case-blind order in
// which the registry and NTFS list them), so a name is found by binary search.
template <typename T>
typename std::vector<std::shared_ptr<T>>::const_iterator LowerBound(
    const std::vector<std::shared_ptr<T>>& list, const std::string& upper) {
  return std::lower_bound(list.begin(), list.end(), upper,
                          [](const std::shared_ptr<T>& item, const std::string& name) {
                            return item->upper < name;
                          });
}

template <typename T>
std::shared_ptr<T> FindByName(const std::vector<std::shared_ptr<T>>& list,
                              const std::string& name) {
  const std::string upper = UpperAnsi(name);
  auto it = LowerBound(list, upper);
  return it != list.end() && (*it)->upper == upper ? *it : nullptr;
}

template <typename T>
void InsertByName(std::vector<std::shared_ptr<T>>& list, std::shared_ptr<T> item) {
  auto at = LowerBound(list, item->upper);
  list.insert(list.begin() + (at - list.cbegin()), std::move(item));
}

// True when name matches pattern: '*' any run of characters, '?' one character, case ignored.
bool WildcardMatch(const std::string& pattern, const std::string& name) {
  const std::string p = UpperAnsi(pattern);
  const std::string n = UpperAnsi(name);
  std::size_t pi = 0, ni = 0, starP = std::string::npos, starN = 0;
  while (ni < n.size()) {
    if (pi < p.size() && (p[pi] == '?' || p[pi] == n[ni])) {
      ++pi;
      ++ni;
    } else if (pi < p.size() && p[pi] == '*') {
      starP = pi++;
      starN = ni;
    } else if (starP != std::string::npos) {
      pi = starP + 1;
      ni = ++starN;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  return pi == p.size();
}

// A name's length as RegQueryInfoKeyA reports it: in characters. On a double-byte code page a
// lead byte (0x81-0x9F, 0xE0-0xFC on code page 932) and the byte after it are one character.
std::uint32_t CharacterCount(const std::string& name, bool doubleByte) {
  std::uint32_t count = 0;
  for (std::size_t i = 0; i < name.size(); ++i, ++count) {
    const auto byte = static_cast<unsigned char>(name[i]);
    if (doubleByte && ((byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC)) &&
        i + 1 < name.size()) {
      ++i;
    }
  }
  return count;
}

// A UTF-8 name's length as RegQueryInfoKeyA reports it in code page 65001: in UTF-16 units. A
// sequence of two or three bytes is one unit, one of four bytes (a character beyond the first
// 65536) two; continuation bytes (0x80-0xBF) add nothing.
std::uint32_t Utf16UnitCount(const std::string& name) {
  std::uint32_t count = 0;
  for (char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80 && byte <= 0xBF) continue;
    count += byte >= 0xF0 ? 2 : 1;
  }
  return count;
}

// The form a UTF-8 text takes in a code page that holds Latin-1 alone (standing for 1252): each
// character of code point 0x100 or more becomes '?'; the rest stays as written. True when some
// character did not convert.
bool LossyForm(const std::string& text, std::string* lossy) {
  lossy->clear();
  bool lost = false;
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    std::size_t length = 1;
    if (byte >= 0xF0) length = 4;
    else if (byte >= 0xE0) length = 3;
    else if (byte >= 0xC0) length = 2;
    if (i + length > text.size()) length = text.size() - i;
    // Two-byte sequences with a lead byte of 0xC4 or more are code points of 0x100 or more.
    if (length > 2 || (length == 2 && byte >= 0xC4)) {
      *lossy += '?';
      lost = true;
    } else {
      lossy->append(text, i, length);
    }
    i += length;
  }
  return lost;
}

bool IsStringType(std::uint32_t type) {
  return type == kRegSz || type == kRegExpandSz || type == kRegMultiSz;
}

// The ANSI registry calls widen a subkey path into a buffer of 260 characters (the thread's static
// Unicode string) and refuse a longer one with 234, before they look for the key.
constexpr std::uint32_t kMaxAnsiSubKeyCharacters = 260;

const char* RootName(RegKey root) {
  switch (root) {
    case kHkeyClassesRoot: return "HKEY_CLASSES_ROOT";
    case kHkeyCurrentUser: return "HKEY_CURRENT_USER";
    case kHkeyLocalMachine: return "HKEY_LOCAL_MACHINE";
    case kHkeyUsers: return "HKEY_USERS";
    case kHkeyCurrentConfig: return "HKEY_CURRENT_CONFIG";
    default: return nullptr;
  }
}

}  // namespace

namespace {

// "C:\a\b" as the final path the file system would give for it when no link is on the way.
bool PlainFinalPath(const std::string& path, std::string* finalPath) {
  std::vector<std::string> parts = SplitPath(path, true);
  if (parts.empty() || parts[0].size() != 2 || parts[0][1] != ':') return false;
  for (const std::string& part : parts)
    if (part == "." || part == "..") return false;
  *finalPath = UpperAnsi(JoinPath(parts));
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// State

struct CMemoryPlatform::State {
  struct Value {
    std::string name;
    std::uint32_t type = kRegNone;
    std::string data;
  };
  struct Key {
    std::string name;
    std::string upper;  // UpperAnsi(name)
    Key* parent = nullptr;
    std::vector<std::shared_ptr<Key>> subkeys;  // case-blind name order
    std::vector<Value> values;                  // creation order
    std::uint32_t allowedMask = 0xFFFFFFFFu;
    bool deleted = false;
  };
  struct KeyHandle {
    std::shared_ptr<Key> key;
    std::string pathText;  // "HKEY_...\path" as it was opened
    std::uint32_t access = 0;
  };

  struct Node {
    std::string name;
    std::string upper;  // UpperAnsi(name)
    Node* parent = nullptr;
    bool isFolder = false;
    bool readOnly = false;
    bool inUse = false;
    bool deleteDenied = false;  // SetDeleteDenied
    bool isLink = false;
    std::string linkTarget;
    std::string contents;
    std::string durable;  // contents as the disk holds them (see DurableContents)
    int openStreams = 0;
    std::uint64_t id = 0;  // the file index of its identity
    std::uint64_t modified = 0;  // last-write time, as a FILETIME's 100 ns units
    std::vector<std::shared_ptr<Node>> children;  // case-blind name order
    bool ownerIsAdministrative = true;
    bool othersMayWrite = false;
    bool ownerIsRunningAccount = false;
    bool othersThanRunningAccountMayWrite = false;
    bool ownDescriptor = false;  // made by MakeOwnFolder
  };
  struct Stream {
    std::shared_ptr<Node> file;
    std::string path;
    bool canRead = false;
    bool canWrite = false;
    bool append = false;
    bool text = false;
    std::size_t position = 0;
  };
  struct Search {
    bool crt = false;  // _findfirst (true) or FindFirstFileA (false)
    std::string path;
    std::vector<FindEntry> entries;
    std::size_t next = 0;
  };
  struct Fault {
    std::string call;
    std::string path;
    long code = 0;
  };

  std::map<RegKey, std::shared_ptr<Key>> roots;  // HKEY_CLASSES_ROOT is not here: see RootKey
  std::shared_ptr<Key> classes;                  // HKEY_LOCAL_MACHINE\Software\Classes
  std::map<RegKey, KeyHandle> keyHandles;
  RegKey nextKeyHandle = 0x1000;

  std::map<std::string, std::shared_ptr<Node>> drives;  // by upper-case "C:"
  std::map<FileStream, Stream> streams;
  FileStream nextStream = 0x2000;
  std::map<FindHandle, Search> searches;
  FindHandle nextSearch = 0x3000;

  std::map<std::string, std::string> environment;  // by upper-case name
  std::vector<Fault> faults;
  std::vector<std::string> callLog;
  bool doubleByteNames = false;  // name lengths counted as on code page 932
  bool utf8Names = false;        // name lengths counted as in code page 65001
  bool namesOutsideCodePage = false;  // see SetNamesOutsideCodePage

  // A name or string as the calls hand it on: as it is, or its lossy form (true) when the code
  // page the platform stands for cannot hold it.
  bool Narrowed(const std::string& text, std::string* out) const {
    if (namesOutsideCodePage && LossyForm(text, out)) return true;
    *out = text;
    return false;
  }

  // A name's length as RegQueryInfoKeyA counts it in the code page the platform stands for.
  std::uint32_t NameLength(const std::string& name) const {
    return utf8Names ? Utf16UnitCount(name) : CharacterCount(name, doubleByteNames);
  }
  // Roots that stand for a folder ("U:" for "C:\Users", "\\localhost\C$" for "C:"), by upper case.
  std::map<std::string, std::string> aliases;
  std::map<std::string, std::string> aliasSpelling;  // upper case -> as registered
  // Operations recorded by MoveFileExA with kMoveFileDelayUntilReboot: (existing, new name).
  std::vector<std::pair<std::string, std::string>> restartOperations;
  std::uint64_t nextNodeId = 1;
  bool elevated = false;
  std::uint64_t nameCounter = 0;

  // Other users' registries: the stored trees of hive files (by upper-case file path), the hives
  // loaded under HKEY_USERS (by upper-case name: the root key and its file) and the account.
  struct LoadedHive {
    std::shared_ptr<Key> key;
    std::string file;
  };
  std::map<std::string, std::shared_ptr<Key>> hiveFiles;
  std::map<std::string, LoadedHive> loadedHives;
  std::string runningAccount = "S-1-5-21-0-0-0-1000";
  bool hivePrivilegesHeld = true;
  bool hivePrivilegesEnabled = false;

  // A deep copy of key named name, below parent.
  static std::shared_ptr<Key> CopyTree(const Key& key, const std::string& name, Key* parent) {
    auto copy = std::make_shared<Key>();
    copy->name = name;
    copy->upper = UpperAnsi(name);
    copy->parent = parent;
    copy->values = key.values;
    copy->allowedMask = key.allowedMask;
    for (const auto& sub : key.subkeys)
      copy->subkeys.push_back(CopyTree(*sub, sub->name, copy.get()));
    return copy;
  }
  // True when an open handle is on key or on a key below it.
  bool HandleOpenIn(const Key* key) const {
    for (const auto& entry : keyHandles)
      for (const Key* up = entry.second.key.get(); up != nullptr; up = up->parent)
        if (up == key) return true;
    return false;
  }

  // ---- registry ----

  static std::shared_ptr<Key> SharedSubkey(Key* key, const std::string& name) {
    return FindByName(key->subkeys, name);
  }
  static std::shared_ptr<Key> AddSubkey(Key* key, const std::string& name) {
    auto sub = std::make_shared<Key>();
    sub->name = name;
    sub->upper = UpperAnsi(name);
    sub->parent = key;
    InsertByName(key->subkeys, sub);
    return sub;
  }
  static Value* FindValue(Key* key, const std::string& name) {
    for (Value& value : key->values)
      if (EqualNoCaseAnsi(value.name, name)) return &value;
    return nullptr;
  }

  std::shared_ptr<Key> RootKey(RegKey root) const {
    if (root == kHkeyClassesRoot) return classes;
    auto it = roots.find(root);
    return it == roots.end() ? nullptr : it->second;
  }
  bool IsRootNode(const Key* key) const {
    if (key == classes.get()) return true;
    for (const auto& entry : roots)
      if (entry.second.get() == key) return true;
    return false;
  }

  // The key behind a root or an open handle, with its path text and granted access; status 6 for
  // an unknown handle, 1018 for a deleted key.
  long Resolve(RegKey handle, std::shared_ptr<Key>* key, std::string* pathText,
               std::uint32_t* access) const {
    if (const char* rootName = RootName(handle)) {
      *key = RootKey(handle);
      *pathText = rootName;
      *access = 0xFFFFFFFFu;
      return kErrorSuccess;
    }
    auto it = keyHandles.find(handle);
    if (it == keyHandles.end()) return kErrorInvalidHandle;
    if (it->second.key->deleted) return kErrorKeyDeleted;
    *key = it->second.key;
    *pathText = it->second.pathText;
    *access = it->second.access;
    return kErrorSuccess;
  }

  // Walks subKey below key; creates missing keys when create is set.
  static std::shared_ptr<Key> Walk(std::shared_ptr<Key> key, const std::string& subKey,
                                   bool create) {
    for (const std::string& part : SplitPath(subKey, false)) {
      std::shared_ptr<Key> next = SharedSubkey(key.get(), part);
      if (!next) {
        if (!create) return nullptr;
        next = AddSubkey(key.get(), part);
      }
      key = next;
    }
    return key;
  }

  std::shared_ptr<Key> FixtureKey(RegKey root, const std::string& path, bool create) const {
    std::shared_ptr<Key> key = RootKey(root);
    if (!key) throw std::invalid_argument("CMemoryPlatform: not a registry root");
    return Walk(key, path, create);
  }

  RegKey NewKeyHandle(std::shared_ptr<Key> key, const std::string& pathText,
                      std::uint32_t access) {
    const RegKey handle = nextKeyHandle;
    nextKeyHandle += 4;
    keyHandles[handle] = KeyHandle{std::move(key), pathText, access};
    return handle;
  }

  static void MarkDeleted(Key* key) {
    key->deleted = true;
    for (const auto& sub : key->subkeys) MarkDeleted(sub.get());
  }

  // ---- files ----

  // Splits "C:\a\b" into the drive key "C:" and the parts; false when there is no drive letter.
  static bool SplitFilePath(const std::string& path, std::string* drive,
                            std::vector<std::string>* parts) {
    std::vector<std::string> all = SplitPath(path, true);
    if (all.empty() || all[0].size() != 2 || all[0][1] != ':') return false;
    const char letter = all[0][0];
    if (!((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z'))) return false;
    *drive = UpperAnsi(all[0]);
    parts->clear();
    for (std::size_t i = 1; i < all.size(); ++i) {
      if (all[i] == ".") continue;
      if (all[i] == "..") {
        if (!parts->empty()) parts->pop_back();
        continue;
      }
      parts->push_back(all[i]);
    }
    return true;
  }

  static std::shared_ptr<Node> Child(Node* folder, const std::string& name) {
    return FindByName(folder->children, name);
  }

  std::shared_ptr<Node> AddChild(Node* folder, const std::string& name, bool isFolder) {
    auto node = std::make_shared<Node>();
    node->id = nextNodeId++;
    node->name = name;
    node->upper = UpperAnsi(name);
    node->parent = folder;
    node->isFolder = isFolder;
    InsertByName(folder->children, node);
    return node;
  }

  static void RemoveChild(Node* folder, const Node* node) {
    auto& kids = folder->children;
    kids.erase(std::remove_if(kids.begin(), kids.end(),
                              [node](const std::shared_ptr<Node>& c) { return c.get() == node; }),
               kids.end());
  }

  // The alias root that path begins with (upper case), or the empty text.
  std::string AliasOf(const std::string& path) const {
    std::string text(path);
    for (char& c : text)
      if (c == '/') c = '\\';
    const std::string upper = UpperAnsi(text);
    for (const auto& alias : aliases) {
      const std::string& root = alias.first;
      if (upper.compare(0, root.size(), root) == 0 &&
          (upper.size() == root.size() || upper[root.size()] == '\\')) {
        return root;
      }
    }
    return std::string();
  }

  // path with an alias root replaced by the folder it stands for.
  std::string WithoutAlias(const std::string& path) const {
    const std::string root = AliasOf(path);
    if (root.empty()) return path;
    return aliases.at(root) + path.substr(root.size());
  }

  // The node at path, or null. Links met on the way are followed; the last part is followed
  // too when followLast is set.
  std::shared_ptr<Node> Lookup(const std::string& path, bool followLast, int depth = 0) const {
    if (depth > kMaxLinkDepth) return nullptr;
    std::string drive;
    std::vector<std::string> parts;
    if (!SplitFilePath(WithoutAlias(path), &drive, &parts)) return nullptr;
    auto it = drives.find(drive);
    if (it == drives.end()) return nullptr;
    std::shared_ptr<Node> node = it->second;
    for (std::size_t i = 0; i < parts.size(); ++i) {
      if (node->isLink) {
        node = Lookup(node->linkTarget, true, depth + 1);
        if (!node) return nullptr;
      }
      if (!node->isFolder) return nullptr;
      node = Child(node.get(), parts[i]);
      if (!node) return nullptr;
    }
    if (followLast && node->isLink) return Lookup(node->linkTarget, true, depth + 1);
    return node;
  }

  // The folder that holds the last part of path (links followed) and that part's name.
  std::shared_ptr<Node> LookupParent(const std::string& path, std::string* leaf) const {
    std::string drive;
    std::vector<std::string> parts;
    if (!SplitFilePath(WithoutAlias(path), &drive, &parts) || parts.empty()) return nullptr;
    *leaf = parts.back();
    parts.pop_back();
    std::shared_ptr<Node> folder = Lookup(drive + "\\" + JoinPath(parts), true);
    if (!folder || !folder->isFolder) return nullptr;
    return folder;
  }

  // Creates path's folders for a fixture; returns the last one.
  std::shared_ptr<Node> FixtureFolder(const std::vector<std::string>& parts,
                                      const std::string& drive) {
    std::shared_ptr<Node>& root = drives[drive];
    if (!root) {
      root = std::make_shared<Node>();
      root->name = drive;
      root->isFolder = true;
      root->id = nextNodeId++;
    }
    std::shared_ptr<Node> node = root;
    for (const std::string& part : parts) {
      if (node->isLink) node = Lookup(node->linkTarget, true);
      if (!node || !node->isFolder)
        throw std::invalid_argument("CMemoryPlatform: a file stands where a folder should be");
      std::shared_ptr<Node> next = Child(node.get(), part);
      if (!next) next = AddChild(node.get(), part, true);
      node = next;
    }
    return node;
  }

  static const Node* RootOf(const Node& node) {
    const Node* root = &node;
    while (root->parent != nullptr) root = root->parent;
    return root;
  }

  static std::uint32_t Attributes(const Node& node) {
    std::uint32_t attrib = node.isFolder ? kAttrSubdir : kAttrArchive;
    if (node.readOnly) attrib |= kAttrReadOnly;
    if (node.isLink) attrib |= kAttrReparsePoint;
    return attrib;
  }

  static bool InUse(const Node& node) { return node.inUse || node.openStreams > 0; }

  // Entries of "folder\pattern" in listing order; ENOENT when the folder is missing or nothing
  // matches, EINVAL when the folder is a file.
  int List(const std::string& searchPath, std::vector<FindEntry>* entries) const {
    if (searchPath.size() >= kMaxPath) return kEnoent;  // the ANSI calls take no longer path
    const std::size_t cut = searchPath.find_last_of("\\/");
    if (cut == std::string::npos) return kEnoent;
    const std::string folderPath = searchPath.substr(0, cut);
    std::string pattern = searchPath.substr(cut + 1);
    if (pattern.empty()) return kEnoent;
    if (pattern == "*.*") pattern = "*";
    std::shared_ptr<Node> folder = Lookup(folderPath, true);
    if (!folder) return kEnoent;
    if (!folder->isFolder) return kEinval;  // as msvcrt answers a file used as a folder
    entries->clear();
    if (folder->parent != nullptr) {  // a drive's root lists no "." and ".."
      for (const char* dot : {".", ".."})
        if (WildcardMatch(pattern, dot)) entries->push_back(FindEntry{dot, kAttrSubdir, 0});
    }
    for (const auto& child : folder->children) {
      if (!WildcardMatch(pattern, child->name)) continue;
      FindEntry found{child->name, Attributes(*child),
                      child->isFolder ? 0 : child->contents.size()};
      // The pattern is matched against the whole name, as the wide search does.
      found.nameNotInCodePage = Narrowed(child->name, &found.name);
      entries->push_back(std::move(found));
    }
    return entries->empty() ? kEnoent : 0;
  }

  static std::string FullPath(const Node& node) {
    if (!node.parent) return node.name + "\\";
    std::string path = node.name;
    for (const Node* up = node.parent; up; up = up->parent) path = up->name + "\\" + path;
    return path;
  }

  void CollectTree(const Node& node, std::vector<std::string>* out) const {
    std::string path = FullPath(node);
    if (node.isFolder && path.back() != '\\') path += '\\';
    out->push_back(path);
    if (node.isLink) return;
    for (const auto& child : node.children) CollectTree(*child, out);
  }

  // The folder node that path names when the path's own spelling is its final path: no link and no
  // alias on the way (which the real platform finds through the opened handle's final path).
  std::shared_ptr<Node> CheckedFolder(const std::string& folder, int* error) const {
    std::string wanted;
    std::shared_ptr<Node> node = Lookup(folder, true);
    if (!node || !node->isFolder) {
      *error = kEnoent;
      return nullptr;
    }
    if (!PlainFinalPath(folder, &wanted) ||
        UpperAnsi(JoinPath(SplitPath(FullPath(*node), true))) != wanted) {
      *error = kEacces;
      return nullptr;
    }
    return node;
  }

  // ---- faults and log ----

  // The normalised texts under which a path may be named: registry paths under
  // HKEY_CLASSES_ROOT are also named under HKEY_LOCAL_MACHINE\Software\Classes and the reverse.
  static std::vector<std::string> Names(const std::string& path) {
    std::vector<std::string> parts = SplitPath(path, true);
    std::vector<std::string> names{UpperAnsi(JoinPath(parts))};
    if (!parts.empty() && EqualNoCaseAnsi(parts[0], "HKEY_CLASSES_ROOT")) {
      std::vector<std::string> other{"HKEY_LOCAL_MACHINE", "Software", "Classes"};
      other.insert(other.end(), parts.begin() + 1, parts.end());
      names.push_back(UpperAnsi(JoinPath(other)));
    } else if (parts.size() >= 3 && EqualNoCaseAnsi(parts[0], "HKEY_LOCAL_MACHINE") &&
               EqualNoCaseAnsi(parts[1], "Software") && EqualNoCaseAnsi(parts[2], "Classes")) {
      std::vector<std::string> other{"HKEY_CLASSES_ROOT"};
      other.insert(other.end(), parts.begin() + 3, parts.end());
      names.push_back(UpperAnsi(JoinPath(other)));
    }
    return names;
  }

  // Logs the call and gives the injected status for it on any of paths, or 0.
  long Enter(const char* call, const std::string& path,
             const std::vector<std::string>& alsoPaths = {}) {
    callLog.push_back(std::string(call) + " " + path);
    for (const Fault& fault : faults) {
      if (fault.call != call) continue;
      // A path that ends in "*" stands for every path that begins with the rest (a name that
      // the caller draws at random).
      const bool prefix = !fault.path.empty() && fault.path.back() == '*';
      const std::string wanted = UpperAnsi(JoinPath(
          SplitPath(prefix ? fault.path.substr(0, fault.path.size() - 1) : fault.path, true)));
      std::vector<std::string> candidates{path};
      candidates.insert(candidates.end(), alsoPaths.begin(), alsoPaths.end());
      for (const std::string& candidate : candidates)
        for (const std::string& name : Names(candidate))
          if (prefix ? name.compare(0, wanted.size(), wanted) == 0 : name == wanted)
            return fault.code;
    }
    return 0;
  }
};

// ---------------------------------------------------------------------------------------------
// Construction and fixtures

CMemoryPlatform::CMemoryPlatform() : state_(std::make_unique<State>()) {
  for (RegKey root : {kHkeyCurrentUser, kHkeyLocalMachine, kHkeyUsers, kHkeyCurrentConfig}) {
    auto key = std::make_shared<State::Key>();
    key->name = RootName(root);
    state_->roots[root] = key;
  }
  state_->classes = State::Walk(state_->roots[kHkeyLocalMachine], "Software\\Classes", true);
}

CMemoryPlatform::~CMemoryPlatform() = default;

void CMemoryPlatform::AddKey(RegKey root, const std::string& path) {
  state_->FixtureKey(root, path, true);
}

void CMemoryPlatform::SetString(RegKey root, const std::string& path, const std::string& name,
                                const std::string& value, std::uint32_t type) {
  std::string data = value + '\0';
  if (type == kRegMultiSz && value.size() > 0 && value.back() != '\0') data += '\0';
  if (type == kRegMultiSz && value.empty()) data += '\0';
  SetBinary(root, path, name, data, type);
}

void CMemoryPlatform::SetDword(RegKey root, const std::string& path, const std::string& name,
                               std::uint32_t value) {
  std::string data(4, '\0');
  for (int i = 0; i < 4; ++i) data[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  SetBinary(root, path, name, data, kRegDword);
}

void CMemoryPlatform::SetBinary(RegKey root, const std::string& path, const std::string& name,
                                const std::string& bytes, std::uint32_t type) {
  std::shared_ptr<State::Key> key = state_->FixtureKey(root, path, true);
  if (State::Value* existing = State::FindValue(key.get(), name)) {
    existing->type = type;
    existing->data = bytes;
  } else {
    key->values.push_back(State::Value{name, type, bytes});
  }
}

bool CMemoryPlatform::KeyExists(RegKey root, const std::string& path) const {
  return state_->FixtureKey(root, path, false) != nullptr;
}

bool CMemoryPlatform::ValueExists(RegKey root, const std::string& path,
                                  const std::string& name) const {
  std::shared_ptr<State::Key> key = state_->FixtureKey(root, path, false);
  return key && State::FindValue(key.get(), name) != nullptr;
}

std::vector<std::string> CMemoryPlatform::SubkeyNames(RegKey root, const std::string& path) const {
  std::vector<std::string> names;
  if (std::shared_ptr<State::Key> key = state_->FixtureKey(root, path, false))
    for (const auto& sub : key->subkeys) names.push_back(sub->name);
  return names;
}

std::vector<std::string> CMemoryPlatform::ValueNames(RegKey root, const std::string& path) const {
  std::vector<std::string> names;
  if (std::shared_ptr<State::Key> key = state_->FixtureKey(root, path, false))
    for (const auto& value : key->values) names.push_back(value.name);
  return names;
}

void CMemoryPlatform::RestrictAccess(RegKey root, const std::string& path,
                                     std::uint32_t allowedMask) {
  state_->FixtureKey(root, path, true)->allowedMask = allowedMask;
}

void CMemoryPlatform::AddFolder(const std::string& path) {
  std::string drive;
  std::vector<std::string> parts;
  if (!State::SplitFilePath(state_->WithoutAlias(path), &drive, &parts))
    throw std::invalid_argument("CMemoryPlatform: a path needs a drive letter: " + path);
  state_->FixtureFolder(parts, drive);
}

void CMemoryPlatform::AddFile(const std::string& path, const std::string& contents) {
  std::string drive;
  std::vector<std::string> parts;
  if (!State::SplitFilePath(state_->WithoutAlias(path), &drive, &parts) || parts.empty())
    throw std::invalid_argument("CMemoryPlatform: not a file path: " + path);
  const std::string leaf = parts.back();
  parts.pop_back();
  std::shared_ptr<State::Node> folder = state_->FixtureFolder(parts, drive);
  std::shared_ptr<State::Node> file = State::Child(folder.get(), leaf);
  if (file && file->isFolder)
    throw std::invalid_argument("CMemoryPlatform: a folder stands where a file should be");
  if (!file) file = state_->AddChild(folder.get(), leaf, false);
  file->contents = contents;
  file->durable = contents;
}

void CMemoryPlatform::SetReadOnly(const std::string& path, bool readOnly) {
  std::shared_ptr<State::Node> node = state_->Lookup(path, false);
  if (!node) throw std::invalid_argument("CMemoryPlatform: no such path: " + path);
  node->readOnly = readOnly;
}

void CMemoryPlatform::SetInUse(const std::string& path, bool inUse) {
  std::shared_ptr<State::Node> node = state_->Lookup(path, false);
  if (!node) throw std::invalid_argument("CMemoryPlatform: no such path: " + path);
  node->inUse = inUse;
}

void CMemoryPlatform::SetDeleteDenied(const std::string& path, bool denied) {
  std::shared_ptr<State::Node> node = state_->Lookup(path, false);
  if (!node) throw std::invalid_argument("CMemoryPlatform: no such path: " + path);
  node->deleteDenied = denied;
}

void CMemoryPlatform::AddLink(const std::string& path, const std::string& target, bool folder) {
  std::string drive;
  std::vector<std::string> parts;
  if (!State::SplitFilePath(state_->WithoutAlias(path), &drive, &parts) || parts.empty())
    throw std::invalid_argument("CMemoryPlatform: not a link path: " + path);
  const std::string leaf = parts.back();
  parts.pop_back();
  std::shared_ptr<State::Node> parent = state_->FixtureFolder(parts, drive);
  if (State::Child(parent.get(), leaf))
    throw std::invalid_argument("CMemoryPlatform: the link's path is taken: " + path);
  std::shared_ptr<State::Node> link = state_->AddChild(parent.get(), leaf, folder);
  link->isLink = true;
  link->linkTarget = target;
}

void CMemoryPlatform::AddFolderLink(const std::string& path, const std::string& target) {
  AddLink(path, target, true);
}

bool CMemoryPlatform::PathExists(const std::string& path) const {
  return state_->Lookup(path, false) != nullptr;
}

bool CMemoryPlatform::IsFolder(const std::string& path) const {
  std::shared_ptr<State::Node> node = state_->Lookup(path, false);
  return node && node->isFolder;
}

std::string CMemoryPlatform::FileContents(const std::string& path) const {
  std::shared_ptr<State::Node> node = state_->Lookup(path, false);
  return node && !node->isFolder ? node->contents : std::string();
}

std::vector<std::string> CMemoryPlatform::ListTree(const std::string& folder) const {
  std::vector<std::string> paths;
  if (std::shared_ptr<State::Node> node = state_->Lookup(folder, false))
    state_->CollectTree(*node, &paths);
  std::sort(paths.begin(), paths.end());
  return paths;
}

void CMemoryPlatform::AddRootAlias(const std::string& root, const std::string& target) {
  const std::string upper = UpperAnsi(root);
  state_->aliases[upper] = target;
  state_->aliasSpelling[upper] = root;
}

std::vector<std::pair<std::string, std::string>> CMemoryPlatform::RestartOperations() const {
  return state_->restartOperations;
}

void CMemoryPlatform::Restart() {
  // Every program has ended: nothing holds a file any more.
  std::vector<State::Node*> pending;
  for (auto& drive : state_->drives) pending.push_back(drive.second.get());
  while (!pending.empty()) {
    State::Node* node = pending.back();
    pending.pop_back();
    node->inUse = false;
    for (auto& child : node->children) pending.push_back(child.get());
  }
  // The recorded operations in order, as the session manager runs them; one that cannot be done
  // is dropped.
  for (const auto& operation : state_->restartOperations) {
    std::shared_ptr<State::Node> node = state_->Lookup(operation.first, false);
    if (!node || !node->parent) continue;
    if (operation.second.empty()) {
      if (!node->isFolder || node->isLink || node->children.empty())
        State::RemoveChild(node->parent, node.get());
    } else {
      std::string leaf;
      std::shared_ptr<State::Node> folder = state_->LookupParent(operation.second, &leaf);
      if (!folder || State::Child(folder.get(), leaf)) continue;
      State::RemoveChild(node->parent, node.get());
      node->name = leaf;
      node->upper = UpperAnsi(leaf);
      node->parent = folder.get();
      InsertByName(folder->children, node);
    }
  }
  state_->restartOperations.clear();
}

void CMemoryPlatform::SetDoubleByteNames(bool on) { state_->doubleByteNames = on; }

// ---- The UTF-8 code page ----

void CMemoryPlatform::SetUtf8Names(bool on) { state_->utf8Names = on; }

void CMemoryPlatform::SetModifiedTime(const std::string& path, std::uint64_t modified) {
  std::shared_ptr<State::Node> node = state_->Lookup(path, false);
  if (!node) throw std::invalid_argument("CMemoryPlatform: no such path: " + path);
  node->modified = modified;
}

std::uint64_t CMemoryPlatform::ModifiedTime(const std::string& path) const {
  std::shared_ptr<State::Node> node = state_->Lookup(path, false);
  return node ? node->modified : 0;
}

bool CMemoryPlatform::IsReadOnly(const std::string& path) const {
  std::shared_ptr<State::Node> node = state_->Lookup(path, false);
  return node && node->readOnly;
}

void CMemoryPlatform::SetEnvironment(const std::string& name, const std::string& value) {
  state_->environment[UpperAnsi(name)] = value;
}

void CMemoryPlatform::InjectFault(const std::string& call, const std::string& path, long code) {
  state_->faults.push_back(State::Fault{call, path, code});
}

void CMemoryPlatform::ClearFaults() { state_->faults.clear(); }

int CMemoryPlatform::OpenHandleCount() const {
  return static_cast<int>(state_->keyHandles.size() + state_->streams.size() +
                          state_->searches.size());
}

const std::vector<std::string>& CMemoryPlatform::CallLog() const { return state_->callLog; }

void CMemoryPlatform::ClearCallLog() { state_->callLog.clear(); }

// ---------------------------------------------------------------------------------------------
// Registry

namespace {

std::string Below(const std::string& pathText, const std::string& subKey) {
  const std::string rest = JoinPath(SplitPath(subKey, false));
  return rest.empty() ? pathText : pathText + "\\" + rest;
}

}  // namespace

long CMemoryPlatform::RegOpenKeyExA(RegKey key, const std::string& subKey, std::uint32_t,
                                    std::uint32_t samDesired, RegKey* result) {
  std::shared_ptr<State::Key> base;
  std::string pathText;
  std::uint32_t access = 0;
  const long status = state_->Resolve(key, &base, &pathText, &access);
  const std::string target = status == 0 ? Below(pathText, subKey) : subKey;
  if (long fault = state_->Enter("RegOpenKeyExA", target)) return fault;
  if (status != kErrorSuccess) return status;
  if (result == nullptr) return kErrorInvalidParameter;
  if (state_->NameLength(subKey) > kMaxAnsiSubKeyCharacters)
    return kErrorMoreData;
  std::shared_ptr<State::Key> found = State::Walk(base, subKey, false);
  if (!found) return kErrorFileNotFound;
  const std::uint32_t wanted = samDesired & ~kKeyWow64Flags;
  if ((wanted & ~found->allowedMask) != 0) return kErrorAccessDenied;
  if (RootName(key) != nullptr && SplitPath(subKey, false).empty()) {
    *result = key;  // the predefined root itself
    return kErrorSuccess;
  }
  *result = state_->NewKeyHandle(found, target, wanted);
  return kErrorSuccess;
}

long CMemoryPlatform::RegCreateKeyExA(RegKey key, const std::string& subKey,
                                      std::uint32_t samDesired, RegKey* result) {
  std::shared_ptr<State::Key> base;
  std::string pathText;
  std::uint32_t access = 0;
  const long status = state_->Resolve(key, &base, &pathText, &access);
  const std::string target = status == 0 ? Below(pathText, subKey) : subKey;
  if (long fault = state_->Enter("RegCreateKeyExA", target)) return fault;
  if (status != kErrorSuccess) return status;
  if (result == nullptr) return kErrorInvalidParameter;
  if (state_->NameLength(subKey) > kMaxAnsiSubKeyCharacters)
    return kErrorMoreData;
  const std::uint32_t wanted = samDesired & ~kKeyWow64Flags;
  std::shared_ptr<State::Key> existing = State::Walk(base, subKey, false);
  if (existing && (wanted & ~existing->allowedMask) != 0) return kErrorAccessDenied;
  std::shared_ptr<State::Key> found = existing ? existing : State::Walk(base, subKey, true);
  *result = state_->NewKeyHandle(found, target, wanted);
  return kErrorSuccess;
}

long CMemoryPlatform::RegCloseKey(RegKey key) {
  if (const char* rootName = RootName(key)) {
    state_->Enter("RegCloseKey", rootName);
    return kErrorSuccess;
  }
  auto it = state_->keyHandles.find(key);
  const std::string pathText = it == state_->keyHandles.end() ? "?" : it->second.pathText;
  const long fault = state_->Enter("RegCloseKey", pathText);
  if (it == state_->keyHandles.end()) return fault ? fault : kErrorInvalidHandle;
  state_->keyHandles.erase(it);  // released even when a fault is injected
  return fault;
}

long CMemoryPlatform::RegQueryInfoKeyA(RegKey key, std::uint32_t* subKeys,
                                       std::uint32_t* maxSubKeyLen, std::uint32_t* values,
                                       std::uint32_t* maxValueNameLen,
                                       std::uint32_t* maxValueLen) {
  std::shared_ptr<State::Key> found;
  std::string pathText;
  std::uint32_t access = 0;
  const long status = state_->Resolve(key, &found, &pathText, &access);
  if (long fault = state_->Enter("RegQueryInfoKeyA", pathText)) return fault;
  if (status != kErrorSuccess) return status;
  if ((access & kKeyQueryValue) == 0) return kErrorAccessDenied;
  std::uint32_t longestSub = 0, longestName = 0, largestData = 0;
  for (const auto& sub : found->subkeys)
    longestSub = std::max(longestSub, state_->NameLength(sub->name));
  for (const auto& value : found->values) {
    longestName = std::max(longestName, state_->NameLength(value.name));
    largestData = std::max(largestData, static_cast<std::uint32_t>(value.data.size()));
  }
  if (subKeys) *subKeys = static_cast<std::uint32_t>(found->subkeys.size());
  if (maxSubKeyLen) *maxSubKeyLen = longestSub;
  if (values) *values = static_cast<std::uint32_t>(found->values.size());
  if (maxValueNameLen) *maxValueNameLen = longestName;
  if (maxValueLen) *maxValueLen = largestData;
  return kErrorSuccess;
}

namespace {

// Copies name into a caller's buffer as RegEnumKeyExA does.
long CopyName(const std::string& source, char* name, std::uint32_t* nameLen) {
  if (name == nullptr || nameLen == nullptr) return kErrorInvalidParameter;
  if (source.size() + 1 > *nameLen) return kErrorMoreData;
  std::memcpy(name, source.c_str(), source.size() + 1);
  *nameLen = static_cast<std::uint32_t>(source.size());
  return kErrorSuccess;
}

}  // namespace

long CMemoryPlatform::RegEnumKeyExA(RegKey key, std::uint32_t index, char* name,
                                    std::uint32_t* nameLen) {
  std::shared_ptr<State::Key> found;
  std::string pathText;
  std::uint32_t access = 0;
  const long status = state_->Resolve(key, &found, &pathText, &access);
  std::vector<std::string> also;
  if (status == kErrorSuccess && index < found->subkeys.size())
    also.push_back(pathText + "\\" + found->subkeys[index]->name);
  if (long fault = state_->Enter("RegEnumKeyExA", pathText, also)) return fault;
  if (status != kErrorSuccess) return status;
  if ((access & kKeyEnumerateSubKeys) == 0) return kErrorAccessDenied;
  if (index >= found->subkeys.size()) return kErrorNoMoreItems;
  std::string handed;
  const bool lossy = state_->Narrowed(found->subkeys[index]->name, &handed);
  const long copied = CopyName(handed, name, nameLen);
  return copied == kErrorSuccess && lossy ? kErrorNoUnicodeTranslation : copied;
}

long CMemoryPlatform::RegEnumValueA(RegKey key, std::uint32_t index, char* name,
                                    std::uint32_t* nameLen, std::uint32_t* type,
                                    std::uint8_t* data, std::uint32_t* dataSize) {
  std::shared_ptr<State::Key> found;
  std::string pathText;
  std::uint32_t access = 0;
  const long status = state_->Resolve(key, &found, &pathText, &access);
  std::vector<std::string> also;
  if (status == kErrorSuccess && index < found->values.size())
    also.push_back(pathText + "\\" + found->values[index].name);
  if (long fault = state_->Enter("RegEnumValueA", pathText, also)) return fault;
  if (status != kErrorSuccess) return status;
  if ((access & kKeyQueryValue) == 0) return kErrorAccessDenied;
  if (index >= found->values.size()) return kErrorNoMoreItems;
  if (data != nullptr && dataSize == nullptr) return kErrorInvalidParameter;
  const State::Value& value = found->values[index];
  std::string handedName;
  bool lossy = state_->Narrowed(value.name, &handedName);
  const long copied = CopyName(handedName, name, nameLen);
  if (copied != kErrorSuccess) return copied;
  std::string handedData;
  const bool lossyData = IsStringType(value.type) && state_->Narrowed(value.data, &handedData);
  if (!lossyData) handedData = value.data;
  lossy = lossy || (lossyData && data != nullptr);
  const auto size = static_cast<std::uint32_t>(handedData.size());
  if (type) *type = value.type;
  if (data != nullptr) {
    if (*dataSize < size) {
      *dataSize = size;
      return kErrorMoreData;
    }
    std::memcpy(data, handedData.data(), size);
  }
  if (dataSize) *dataSize = size;
  return lossy ? kErrorNoUnicodeTranslation : kErrorSuccess;
}

long CMemoryPlatform::RegQueryValueExA(RegKey key, const std::string& valueName,
                                       std::uint32_t* type, std::uint8_t* data,
                                       std::uint32_t* dataSize) {
  std::shared_ptr<State::Key> found;
  std::string pathText;
  std::uint32_t access = 0;
  const long status = state_->Resolve(key, &found, &pathText, &access);
  if (long fault = state_->Enter("RegQueryValueExA", pathText + "\\" + valueName)) return fault;
  if (status != kErrorSuccess) return status;
  if ((access & kKeyQueryValue) == 0) return kErrorAccessDenied;
  if (data != nullptr && dataSize == nullptr) return kErrorInvalidParameter;
  const State::Value* value = State::FindValue(found.get(), valueName);
  if (!value) return kErrorFileNotFound;
  std::string handed;
  const bool lossy = IsStringType(value->type) && state_->Narrowed(value->data, &handed);
  if (!lossy) handed = value->data;
  const auto size = static_cast<std::uint32_t>(handed.size());
  if (type) *type = value->type;
  if (data != nullptr) {
    if (*dataSize < size) {
      *dataSize = size;
      return kErrorMoreData;
    }
    std::memcpy(data, handed.data(), size);
  }
  if (dataSize) *dataSize = size;
  return lossy && data != nullptr ? kErrorNoUnicodeTranslation : kErrorSuccess;
}

long CMemoryPlatform::RegSetValueExA(RegKey key, const std::string& valueName, std::uint32_t type,
                                     const std::uint8_t* data, std::uint32_t dataSize) {
  std::shared_ptr<State::Key> found;
  std::string pathText;
  std::uint32_t access = 0;
  const long status = state_->Resolve(key, &found, &pathText, &access);
  if (long fault = state_->Enter("RegSetValueExA", pathText + "\\" + valueName)) return fault;
  if (status != kErrorSuccess) return status;
  if ((access & kKeySetValue) == 0) return kErrorAccessDenied;
  if (data == nullptr && dataSize != 0) return kErrorInvalidParameter;
  std::string bytes = data ? std::string(reinterpret_cast<const char*>(data), dataSize) : "";
  if (State::Value* existing = State::FindValue(found.get(), valueName)) {
    existing->type = type;
    existing->data = std::move(bytes);
  } else {
    found->values.push_back(State::Value{valueName, type, std::move(bytes)});
  }
  return kErrorSuccess;
}

long CMemoryPlatform::RegDeleteValueA(RegKey key, const std::string& valueName) {
  std::shared_ptr<State::Key> found;
  std::string pathText;
  std::uint32_t access = 0;
  const long status = state_->Resolve(key, &found, &pathText, &access);
  if (long fault = state_->Enter("RegDeleteValueA", pathText + "\\" + valueName)) return fault;
  if (status != kErrorSuccess) return status;
  if ((access & kKeySetValue) == 0) return kErrorAccessDenied;
  auto& values = found->values;
  for (auto it = values.begin(); it != values.end(); ++it) {
    if (EqualNoCaseAnsi(it->name, valueName)) {
      values.erase(it);
      return kErrorSuccess;
    }
  }
  return kErrorFileNotFound;
}

long CMemoryPlatform::RegDeleteKeyA(RegKey key, const std::string& subKey) {
  std::shared_ptr<State::Key> base;
  std::string pathText;
  std::uint32_t access = 0;
  const long status = state_->Resolve(key, &base, &pathText, &access);
  if (long fault = state_->Enter("RegDeleteKeyA", Below(pathText, subKey))) return fault;
  if (status != kErrorSuccess) return status;
  std::shared_ptr<State::Key> target = State::Walk(base, subKey, false);
  if (!target) return kErrorFileNotFound;
  if (state_->IsRootNode(target.get())) return kErrorAccessDenied;
  if ((target->allowedMask & kKeyDelete) == 0) return kErrorAccessDenied;
  if (!target->subkeys.empty()) return kErrorAccessDenied;
  State::Key* parent = target->parent;
  auto& siblings = parent->subkeys;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), target), siblings.end());
  target->values.clear();
  State::MarkDeleted(target.get());
  return kErrorSuccess;
}

namespace {

// src with each %NAME% that environment (by upper-case name) knows replaced by its value.
std::string ExpandedText(const std::map<std::string, std::string>& environment,
                         const std::string& src) {
  std::string out;
  std::size_t i = 0;
  while (i < src.size()) {
    const std::size_t open = src.find('%', i);
    if (open == std::string::npos) {
      out += src.substr(i);
      break;
    }
    out += src.substr(i, open - i);
    const std::size_t close = src.find('%', open + 1);
    if (close == std::string::npos) {
      out += src.substr(open);
      break;
    }
    const std::string name = src.substr(open + 1, close - open - 1);
    auto it = name.empty() ? environment.end() : environment.find(UpperAnsi(name));
    if (it != environment.end()) {
      out += it->second;
      i = close + 1;
    } else {
      out += src.substr(open, close - open + 1);  // unknown: kept as written, both '%' too
      i = close + 1;
    }
  }
  return out;
}

}  // namespace

std::uint32_t CMemoryPlatform::ExpandEnvironmentStringsA(const std::string& src, char* dst,
                                                         std::uint32_t size) {
  if (state_->Enter("ExpandEnvironmentStringsA", src)) return 0;
  std::string out;
  if (state_->Narrowed(ExpandedText(state_->environment, src), &out)) return 0;
  const auto needed = static_cast<std::uint32_t>(out.size() + 1);
  if (dst != nullptr && size >= needed) std::memcpy(dst, out.c_str(), needed);
  return needed;
}

// ---------------------------------------------------------------------------------------------
// C runtime files

int CMemoryPlatform::CrtAccess(const std::string& path, int mode) {
  if (long fault = state_->Enter("CrtAccess", path)) return static_cast<int>(fault);
  std::shared_ptr<State::Node> node = state_->Lookup(path, false);
  if (!node) return kEnoent;
  if ((mode & 2) != 0 && node->readOnly && !node->isFolder) return kEacces;
  return 0;
}

int CMemoryPlatform::CrtChmod(const std::string& path, int mode) {
  if (long fault = state_->Enter("CrtChmod", path)) return static_cast<int>(fault);
  std::shared_ptr<State::Node> node = state_->Lookup(path, false);
  if (!node) return kEnoent;
  node->readOnly = (mode & 0x80) == 0;  // _S_IWRITE clears read-only
  return 0;
}

int CMemoryPlatform::CrtRemove(const std::string& path) {
  if (long fault = state_->Enter("CrtRemove", path)) return static_cast<int>(fault);
  std::shared_ptr<State::Node> node = state_->Lookup(path, false);
  if (!node || !node->parent) return node ? kEacces : kEnoent;
  if (node->isFolder || node->readOnly || node->deleteDenied || State::InUse(*node))
    return kEacces;
  State::RemoveChild(node->parent, node.get());
  return 0;
}

int CMemoryPlatform::CrtRmdir(const std::string& path) {
  if (long fault = state_->Enter("CrtRmdir", path)) return static_cast<int>(fault);
  std::shared_ptr<State::Node> node = state_->Lookup(path, false);
  if (!node) return kEnoent;
  if (!node->isFolder) return kEinval;
  if (!node->parent) return node->children.empty() ? kEacces : kEnotempty;  // a drive's root
  if (!node->isLink && !node->children.empty()) return kEnotempty;
  State::RemoveChild(node->parent, node.get());
  return 0;
}

int CMemoryPlatform::CrtMkdir(const std::string& path) {
  if (long fault = state_->Enter("CrtMkdir", path)) return static_cast<int>(fault);
  if (state_->Lookup(path, false)) return kEexist;
  std::string leaf;
  std::shared_ptr<State::Node> folder = state_->LookupParent(path, &leaf);
  if (!folder) return kEnoent;
  state_->AddChild(folder.get(), leaf, true);
  return 0;
}

int CMemoryPlatform::CrtRename(const std::string& from, const std::string& to) {
  if (long fault = state_->Enter("CrtRename", from)) return static_cast<int>(fault);
  std::shared_ptr<State::Node> node = state_->Lookup(from, false);
  if (!node) return kEnoent;
  if (!node->parent || node->deleteDenied || State::InUse(*node)) return kEacces;
  std::string leaf;
  std::shared_ptr<State::Node> folder = state_->LookupParent(to, &leaf);
  if (!folder) return kEnoent;
  std::shared_ptr<State::Node> existing = State::Child(folder.get(), leaf);
  if (existing && existing != node) return kEexist;
  for (const State::Node* up = folder.get(); up; up = up->parent)
    if (up == node.get()) return kEinval;  // a folder into itself
  if (State::RootOf(*folder) != State::RootOf(*node)) return kExdev;  // another volume
  State::RemoveChild(node->parent, node.get());
  node->name = leaf;
  node->upper = UpperAnsi(leaf);
  node->parent = folder.get();
  InsertByName(folder->children, node);
  return 0;
}

int CMemoryPlatform::CrtStat(const std::string& path, StatInfo* info) {
  if (long fault = state_->Enter("CrtStat", path)) return static_cast<int>(fault);
  std::shared_ptr<State::Node> node = state_->Lookup(path, true);
  if (!node) return kEnoent;
  if (info) {
    info->isFolder = node->isFolder;
    info->size = node->isFolder ? 0 : node->contents.size();
  }
  return 0;
}

namespace {

std::string FolderOf(const std::string& searchPath) {
  const std::size_t cut = searchPath.find_last_of("\\/");
  return cut == std::string::npos ? searchPath : searchPath.substr(0, cut);
}

}  // namespace

int CMemoryPlatform::CrtFindFirst(const std::string& searchPath, FindEntry* entry,
                                  FindHandle* handle) {
  if (long fault = state_->Enter("CrtFindFirst", searchPath, {FolderOf(searchPath)}))
    return static_cast<int>(fault);
  State::Search search;
  const int status = state_->List(searchPath, &search.entries);
  if (status != 0) return status;
  search.crt = true;
  search.path = searchPath;
  search.next = 1;
  if (entry) *entry = search.entries[0];
  const FindHandle id = state_->nextSearch++;
  state_->searches[id] = std::move(search);
  if (handle) *handle = id;
  return 0;
}

int CMemoryPlatform::CrtFindNext(FindHandle handle, FindEntry* entry) {
  auto it = state_->searches.find(handle);
  const bool valid = it != state_->searches.end() && it->second.crt;
  if (long fault = state_->Enter("CrtFindNext", valid ? it->second.path : "?"))
    return static_cast<int>(fault);
  if (!valid) return kEinval;
  State::Search& search = it->second;
  if (search.next >= search.entries.size()) return kEnoent;
  if (entry) *entry = search.entries[search.next];
  ++search.next;
  return 0;
}

int CMemoryPlatform::CrtFindClose(FindHandle handle) {
  auto it = state_->searches.find(handle);
  const bool valid = it != state_->searches.end() && it->second.crt;
  const long fault = state_->Enter("CrtFindClose", valid ? it->second.path : "?");
  if (!valid) return fault ? static_cast<int>(fault) : kEinval;
  state_->searches.erase(it);
  return static_cast<int>(fault);
}

bool CMemoryPlatform::FindFirstFileA(const std::string& searchPath, FindEntry* entry,
                                     FindHandle* handle) {
  if (state_->Enter("FindFirstFileA", searchPath, {FolderOf(searchPath)})) return false;
  State::Search search;
  if (state_->List(searchPath, &search.entries) != 0) return false;
  search.crt = false;
  search.path = searchPath;
  search.next = 1;
  if (entry) *entry = search.entries[0];
  const FindHandle id = state_->nextSearch++;
  state_->searches[id] = std::move(search);
  if (handle) *handle = id;
  return true;
}

bool CMemoryPlatform::FindNextFileA(FindHandle handle, FindEntry* entry) {
  auto it = state_->searches.find(handle);
  const bool valid = it != state_->searches.end() && !it->second.crt;
  if (state_->Enter("FindNextFileA", valid ? it->second.path : "?")) return false;
  if (!valid) return false;
  State::Search& search = it->second;
  if (search.next >= search.entries.size()) return false;
  if (entry) *entry = search.entries[search.next];
  ++search.next;
  return true;
}

bool CMemoryPlatform::FindClose(FindHandle handle) {
  auto it = state_->searches.find(handle);
  const bool valid = it != state_->searches.end() && !it->second.crt;
  const long fault = state_->Enter("FindClose", valid ? it->second.path : "?");
  if (!valid) return false;
  state_->searches.erase(it);
  return fault == 0;
}

int CMemoryPlatform::CrtFopen(const std::string& path, const std::string& mode,
                              FileStream* stream) {
  if (long fault = state_->Enter("CrtFopen", path)) return static_cast<int>(fault);
  if (mode.empty() || std::string("rwa").find(mode[0]) == std::string::npos) return kEinval;
  const bool update = mode.find('+') != std::string::npos;
  State::Stream s;
  s.path = path;
  s.canRead = mode[0] == 'r' || update;
  s.canWrite = mode[0] != 'r' || update;
  s.append = mode[0] == 'a';
  s.text = mode.find('b') == std::string::npos;  // msvcrt opens in text mode by default
  std::shared_ptr<State::Node> node = state_->Lookup(path, true);
  if (node && node->isFolder) return kEacces;
  if (!node) {
    if (mode[0] == 'r') return kEnoent;
    std::string leaf;
    std::shared_ptr<State::Node> folder = state_->LookupParent(path, &leaf);
    if (!folder) return kEnoent;
    node = state_->AddChild(folder.get(), leaf, false);
  } else if (s.canWrite) {
    if (node->readOnly || node->inUse) return kEacces;
    if (mode[0] == 'w') node->contents.clear();
  }
  s.file = node;
  ++node->openStreams;
  const FileStream id = state_->nextStream++;
  state_->streams[id] = std::move(s);
  if (stream) *stream = id;
  return 0;
}

int CMemoryPlatform::CrtFseek(FileStream stream, long offset, int origin) {
  auto it = state_->streams.find(stream);
  const bool valid = it != state_->streams.end();
  if (long fault = state_->Enter("CrtFseek", valid ? it->second.path : "?"))
    return static_cast<int>(fault);
  if (!valid) return kEinval;
  State::Stream& s = it->second;
  long long base = 0;
  if (origin == kSeekCur) base = static_cast<long long>(s.position);
  else if (origin == kSeekEnd) base = static_cast<long long>(s.file->contents.size());
  else if (origin != kSeekSet) return kEinval;
  const long long target = base + offset;
  if (target < 0) return kEinval;
  s.position = static_cast<std::size_t>(target);
  return 0;
}

long CMemoryPlatform::CrtFtell(FileStream stream) {
  auto it = state_->streams.find(stream);
  const bool valid = it != state_->streams.end();
  if (state_->Enter("CrtFtell", valid ? it->second.path : "?")) return -1;
  if (!valid) return -1;
  return static_cast<long>(it->second.position);
}

std::size_t CMemoryPlatform::CrtFread(void* buffer, std::size_t size, FileStream stream) {
  auto it = state_->streams.find(stream);
  const bool valid = it != state_->streams.end();
  if (state_->Enter("CrtFread", valid ? it->second.path : "?")) return 0;
  if (!valid || !it->second.canRead || buffer == nullptr) return 0;
  State::Stream& s = it->second;
  const std::string& contents = s.file->contents;
  auto* out = static_cast<char*>(buffer);
  std::size_t count = 0;
  while (count < size && s.position < contents.size()) {
    char c = contents[s.position++];
    // Text mode reads "\r\n" as "\n".
    if (s.text && c == '\r' && s.position < contents.size() && contents[s.position] == '\n')
      c = contents[s.position++];
    out[count++] = c;
  }
  return count;
}

int CMemoryPlatform::CrtFputs(const std::string& text, FileStream stream) {
  return WriteStream("CrtFputs", text, stream);
}

int CMemoryPlatform::CrtFwrite(const std::string& bytes, FileStream stream) {
  return WriteStream("CrtFwrite", bytes, stream);
}

int CMemoryPlatform::CrtFflush(FileStream stream) {
  auto it = state_->streams.find(stream);
  const bool valid = it != state_->streams.end();
  if (long fault = state_->Enter("CrtFflush", valid ? it->second.path : "?"))
    return static_cast<int>(fault);
  return valid ? 0 : kEbadf;
}

int CMemoryPlatform::WriteStream(const char* call, const std::string& text, FileStream stream) {
  auto it = state_->streams.find(stream);
  const bool valid = it != state_->streams.end();
  if (long fault = state_->Enter(call, valid ? it->second.path : "?"))
    return static_cast<int>(fault);
  if (!valid || !it->second.canWrite) return kEbadf;
  State::Stream& s = it->second;
  std::string bytes;
  for (char c : text) {
    if (s.text && c == '\n') bytes += '\r';
    bytes += c;
  }
  std::string& contents = s.file->contents;
  if (s.append) s.position = contents.size();
  if (s.position > contents.size()) contents.resize(s.position, '\0');
  contents.replace(s.position, std::min(bytes.size(), contents.size() - s.position), bytes);
  s.position += bytes.size();
  return 0;
}

int CMemoryPlatform::CrtFclose(FileStream stream) {
  auto it = state_->streams.find(stream);
  const bool valid = it != state_->streams.end();
  const long fault = state_->Enter("CrtFclose", valid ? it->second.path : "?");
  if (!valid) return fault ? static_cast<int>(fault) : kEinval;
  --it->second.file->openStreams;
  state_->streams.erase(it);  // released even when a fault is injected
  return static_cast<int>(fault);
}

bool CMemoryPlatform::GetFileIdentityA(const std::string& path, FileIdentity* identity) {
  if (state_->Enter("GetFileIdentityA", path)) return false;
  std::shared_ptr<State::Node> node = state_->Lookup(path, true);
  if (!node) return false;
  const State::Node* root = node.get();
  while (root->parent != nullptr) root = root->parent;
  std::string finalPath = State::FullPath(*node);
  if (node->parent != nullptr && finalPath.back() == '\\') finalPath.pop_back();
  // A share of the machine's own drive resolves to the same file, yet its final path keeps the
  // share's name, as on Windows.
  const std::string alias = state_->AliasOf(path);
  if (!alias.empty() && alias.compare(0, 2, "\\\\") == 0) {
    const std::string& target = state_->aliases.at(alias);
    if (UpperAnsi(finalPath).compare(0, target.size(), UpperAnsi(target)) == 0)
      finalPath = state_->aliasSpelling.at(alias) + finalPath.substr(target.size());
  }
  if (identity != nullptr) {
    identity->volumeSerial = static_cast<std::uint32_t>(static_cast<unsigned char>(root->name[0]))
                             << 24;  // the drive letter, as Wine numbers its volumes
    identity->fileIndex = node->id;
    identity->finalPath = finalPath;
  }
  return true;
}

long CMemoryPlatform::CopyFileA(const std::string& existing, const std::string& newName,
                                bool failIfExists) {
  if (long fault = state_->Enter("CopyFileA", existing)) return fault;
  std::shared_ptr<State::Node> source = state_->Lookup(existing, true);
  if (!source) return kErrorFileNotFound;
  if (source->isFolder) return kErrorAccessDenied;
  std::string leaf;
  std::shared_ptr<State::Node> folder = state_->LookupParent(newName, &leaf);
  if (!folder) return kErrorPathNotFound;
  std::shared_ptr<State::Node> target = State::Child(folder.get(), leaf);
  if (target && failIfExists) return kErrorFileExists;
  if (target && (target->isFolder || target->readOnly || State::InUse(*target)))
    return kErrorAccessDenied;
  if (!target) target = state_->AddChild(folder.get(), leaf, false);
  target->contents = source->contents;
  target->readOnly = source->readOnly;
  target->modified = source->modified;
  return kErrorSuccess;
}

long CMemoryPlatform::MoveFileExA(const std::string& existing, const std::string& newName,
                                  std::uint32_t flags) {
  if (long fault = state_->Enter("MoveFileExA", existing)) return fault;
  if ((flags & kMoveFileDelayUntilReboot) == 0) return kErrorNotSupported;
  state_->restartOperations.emplace_back(existing, newName);
  return kErrorSuccess;
}

bool CMemoryPlatform::GetFileAttributesA(const std::string& path, std::uint32_t* attributes) {
  if (state_->Enter("GetFileAttributesA", path)) return false;
  std::shared_ptr<State::Node> node = state_->Lookup(path, false);
  if (!node) return false;
  if (attributes) *attributes = State::Attributes(*node);
  return true;
}

// ---------------------------------------------------------------------------------------------
// The tool's own folders and files

void CMemoryPlatform::SetElevated(bool elevated) { state_->elevated = elevated; }

void CMemoryPlatform::SetPathTrust(const std::string& path, bool ownerIsAdministrative,
                                   bool othersMayWrite) {
  std::shared_ptr<State::Node> node = state_->Lookup(path, false);
  if (!node) throw std::invalid_argument("CMemoryPlatform: no such path: " + path);
  node->ownerIsAdministrative = ownerIsAdministrative;
  node->othersMayWrite = othersMayWrite;
  node->ownerIsRunningAccount = false;
  node->othersThanRunningAccountMayWrite = othersMayWrite;
}

void CMemoryPlatform::SetPathOwnedByRunningAccount(const std::string& path) {
  std::shared_ptr<State::Node> node = state_->Lookup(path, false);
  if (!node) throw std::invalid_argument("CMemoryPlatform: no such path: " + path);
  node->ownerIsAdministrative = false;
  node->othersMayWrite = true;  // the account itself may write
  node->ownerIsRunningAccount = true;
  node->othersThanRunningAccountMayWrite = false;
}

void CMemoryPlatform::AddFileLink(const std::string& path, const std::string& target) {
  AddLink(path, target, false);
}

bool CMemoryPlatform::HasOwnDescriptor(const std::string& path) const {
  std::shared_ptr<State::Node> node = state_->Lookup(path, false);
  return node && node->ownDescriptor;
}

bool CMemoryPlatform::OwnDescriptorIsAdministrative(const std::string& path) const {
  std::shared_ptr<State::Node> node = state_->Lookup(path, false);
  return node && node->ownDescriptor && node->ownerIsAdministrative;
}

bool CMemoryPlatform::IsElevated() {
  state_->Enter("IsElevated", std::string());
  return state_->elevated;
}

int CMemoryPlatform::MakeOwnFolder(const std::string& path) {
  if (long fault = state_->Enter("MakeOwnFolder", path)) return static_cast<int>(fault);
  if (state_->Lookup(path, false)) return kEexist;
  std::string leaf;
  std::shared_ptr<State::Node> folder = state_->LookupParent(path, &leaf);
  if (!folder) return kEnoent;
  std::shared_ptr<State::Node> made = state_->AddChild(folder.get(), leaf, true);
  made->ownDescriptor = true;
  made->ownerIsAdministrative = state_->elevated;
  made->othersMayWrite = false;
  return 0;
}

int CMemoryPlatform::ReadPathTrust(const std::string& path, PathTrust* trust) {
  if (long fault = state_->Enter("ReadPathTrust", path)) return static_cast<int>(fault);
  std::shared_ptr<State::Node> node = state_->Lookup(path, false);
  if (!node) return kEnoent;
  if (trust != nullptr) {
    trust->isReparsePoint = node->isLink;
    trust->ownerIsAdministrative = node->ownerIsAdministrative;
    trust->othersMayWrite = node->othersMayWrite;
    trust->ownerIsRunningAccount = node->ownerIsRunningAccount;
    trust->othersThanRunningAccountMayWrite = node->othersThanRunningAccountMayWrite;
  }
  return 0;
}


int CMemoryPlatform::OpenFileForWriting(const std::string& folder, const std::string& name,
                                        WriteOpening how, FileStream* stream) {
  const std::string path = folder + "\\" + name;
  if (long fault = state_->Enter("OpenFileForWriting", path, {folder}))
    return static_cast<int>(fault);
  int error = 0;
  std::shared_ptr<State::Node> parent = state_->CheckedFolder(folder, &error);
  if (!parent) return error;
  std::shared_ptr<State::Node> node = State::Child(parent.get(), name);
  if (node && how == WriteOpening::kCreateNew) return kEexist;
  if (node && (node->isLink || node->isFolder || node->readOnly || node->inUse)) return kEacces;
  if (!node) node = state_->AddChild(parent.get(), name, false);
  State::Stream s;
  s.path = path;
  s.canWrite = true;
  s.append = how == WriteOpening::kAppend;
  s.text = how == WriteOpening::kAppend;
  s.file = node;
  ++node->openStreams;
  const FileStream id = state_->nextStream++;
  state_->streams[id] = std::move(s);
  if (stream) *stream = id;
  return 0;
}

int CMemoryPlatform::ReplaceFileInFolder(const std::string& folder, const std::string& from,
                                         const std::string& to) {
  const std::string path = folder + "\\" + from;
  if (long fault = state_->Enter("ReplaceFileInFolder", path)) return static_cast<int>(fault);
  int error = 0;
  std::shared_ptr<State::Node> parent = state_->CheckedFolder(folder, &error);
  if (!parent) return error;
  std::shared_ptr<State::Node> node = State::Child(parent.get(), from);
  if (!node) return kEnoent;
  if (node->isLink || node->isFolder || State::InUse(*node)) return kEacces;
  std::shared_ptr<State::Node> existing = State::Child(parent.get(), to);
  if (existing == node) return 0;
  if (existing) {
    // A link at the name is replaced itself; what it points to stays as it is.
    if (existing->isFolder || existing->readOnly || State::InUse(*existing)) return kEacces;
    State::RemoveChild(parent.get(), existing.get());
  }
  State::RemoveChild(parent.get(), node.get());
  node->name = to;
  node->upper = UpperAnsi(to);
  InsertByName(parent->children, node);
  return 0;
}

std::string CMemoryPlatform::UnguessableName() {
  state_->Enter("UnguessableName", std::string());
  // Distinct on every call, which is all the in-memory tests need of it.
  std::uint64_t value = (++state_->nameCounter) * 0x9E3779B97F4A7C15ull;
  static const char kDigits[] = "0123456789abcdef";
  std::string name;
  for (int i = 0; i < 16; ++i) {
    name += kDigits[value & 0xF];
    value >>= 4;
  }
  return name;
}

// ---------------------------------------------------------------------------------------------
// Why a file cannot be removed

long CMemoryPlatform::ProbeDeleteAccessA(const std::string& path) {
  if (long fault = state_->Enter("ProbeDeleteAccessA", path)) return fault;
  std::shared_ptr<State::Node> node = state_->Lookup(path, false);
  if (!node) return kErrorFileNotFound;
  if (node->deleteDenied) return kErrorAccessDenied;
  if (State::InUse(*node)) return kErrorSharingViolation;
  return kErrorSuccess;
}

// ---- Durability ----

std::string CMemoryPlatform::DurableContents(const std::string& path) const {
  std::shared_ptr<State::Node> node = state_->Lookup(path, false);
  return node && !node->isFolder ? node->durable : std::string();
}

void CMemoryPlatform::LosePower() {
  for (auto& stream : state_->streams) --stream.second.file->openStreams;
  state_->streams.clear();
  std::vector<State::Node*> pending;
  for (auto& drive : state_->drives) pending.push_back(drive.second.get());
  while (!pending.empty()) {
    State::Node* node = pending.back();
    pending.pop_back();
    if (node->isLink) continue;  // its entries are its target's
    for (auto& child : node->children) pending.push_back(child.get());
    if (node->isFolder) continue;
    std::string kept = node->durable.substr(0, node->contents.size());
    kept.resize(node->contents.size(), '\0');
    node->contents = kept;
    node->durable = kept;
  }
}

int CMemoryPlatform::CrtCommit(FileStream stream) {
  auto it = state_->streams.find(stream);
  const bool valid = it != state_->streams.end();
  if (long fault = state_->Enter("CrtCommit", valid ? it->second.path : "?"))
    return static_cast<int>(fault);
  if (!valid) return kEbadf;
  it->second.file->durable = it->second.file->contents;
  return 0;
}

long CMemoryPlatform::CommitFileA(const std::string& path) {
  if (long fault = state_->Enter("CommitFileA", path)) return fault;
  std::shared_ptr<State::Node> node = state_->Lookup(path, false);
  if (!node) return kErrorFileNotFound;
  if (node->isFolder) return kErrorAccessDenied;
  node->durable = node->contents;
  return kErrorSuccess;
}

// ---- Names the code page cannot hold ----

void CMemoryPlatform::SetNamesOutsideCodePage(bool on) { state_->namesOutsideCodePage = on; }

bool CMemoryPlatform::NamesMayNotConvert() { return state_->namesOutsideCodePage; }

long CMemoryPlatform::ExpandEnvironmentTextA(const std::string& src, std::string* expanded) {
  if (long fault = state_->Enter("ExpandEnvironmentTextA", src)) return fault;
  std::string out;
  const bool lossy = state_->Narrowed(ExpandedText(state_->environment, src), &out);
  *expanded = std::move(out);
  return lossy ? kErrorNoUnicodeTranslation : kErrorSuccess;
}

// ---------------------------------------------------------------------------------------------
// Other users' registries

void CMemoryPlatform::SaveHiveFile(RegKey root, const std::string& path, const std::string& file) {
  std::shared_ptr<State::Key> key = state_->FixtureKey(root, path, false);
  if (!key) throw std::invalid_argument("CMemoryPlatform: no such key to save");
  if (!PathExists(file)) AddFile(file, "WINE REGISTRY Version 2\n");
  state_->hiveFiles[UpperAnsi(file)] = State::CopyTree(*key, "", nullptr);
}

void CMemoryPlatform::SetHivePrivilegesHeld(bool held) {
  state_->hivePrivilegesHeld = held;
  if (!held) state_->hivePrivilegesEnabled = false;  // a privilege not held is not enabled either
}

void CMemoryPlatform::SetRunningAccount(const std::string& sid) { state_->runningAccount = sid; }

std::vector<std::string> CMemoryPlatform::LoadedHiveNames() const {
  std::vector<std::string> names;
  for (const auto& entry : state_->loadedHives) names.push_back(entry.second.key->name);
  return names;
}

std::string CMemoryPlatform::RunningAccountSid() { return state_->runningAccount; }

bool CMemoryPlatform::RunsAsLocalSystem() { return state_->runningAccount == "S-1-5-18"; }

long CMemoryPlatform::EnableHivePrivileges() {
  if (const long fault = state_->Enter("EnableHivePrivileges", "")) return fault;
  if (!state_->hivePrivilegesHeld) return kErrorPrivilegeNotHeld;
  state_->hivePrivilegesEnabled = true;
  return kErrorSuccess;
}

long CMemoryPlatform::RegLoadUserHiveA(const std::string& name, const std::string& path) {
  if (const long fault = state_->Enter("RegLoadUserHiveA", "HKEY_USERS\\" + name, {path}))
    return fault;
  if (!state_->hivePrivilegesEnabled) return kErrorPrivilegeNotHeld;
  if (name.empty() || name.find('\\') != std::string::npos) return kErrorInvalidParameter;
  const std::shared_ptr<State::Node> file = state_->Lookup(path, true);
  if (!file || file->isFolder) return kErrorFileNotFound;
  State::Key* users = state_->roots[kHkeyUsers].get();
  if (State::SharedSubkey(users, name)) return kErrorAlreadyExists;
  // A hive loaded already holds its file, as a logged-on user's session holds his.
  for (const auto& loaded : state_->loadedHives)
    if (EqualNoCaseAnsi(loaded.second.file, path)) return kErrorSharingViolation;
  if (State::InUse(*file)) return kErrorSharingViolation;
  auto stored = state_->hiveFiles.find(UpperAnsi(path));
  if (stored == state_->hiveFiles.end()) return 1017;  // ERROR_BADDB: not a hive file
  std::shared_ptr<State::Key> hive = State::CopyTree(*stored->second, name, users);
  InsertByName(users->subkeys, hive);
  state_->loadedHives[UpperAnsi(name)] = State::LoadedHive{hive, path};
  return kErrorSuccess;
}

long CMemoryPlatform::RegUnLoadUserHiveA(const std::string& name) {
  if (const long fault = state_->Enter("RegUnLoadUserHiveA", "HKEY_USERS\\" + name)) return fault;
  if (!state_->hivePrivilegesEnabled) return kErrorPrivilegeNotHeld;
  State::Key* users = state_->roots[kHkeyUsers].get();
  const std::shared_ptr<State::Key> key = State::SharedSubkey(users, name);
  if (!key) return kErrorFileNotFound;
  auto loaded = state_->loadedHives.find(UpperAnsi(name));
  if (loaded != state_->loadedHives.end()) {
    // Windows refuses while any handle is open in the hive (Wine only for its root's).
    if (state_->HandleOpenIn(key.get())) return kErrorAccessDenied;
    state_->hiveFiles[UpperAnsi(loaded->second.file)] = State::CopyTree(*key, "", nullptr);
    state_->loadedHives.erase(loaded);
  }
  // A name that is no hive is deleted with everything below it, as Wine does.
  State::MarkDeleted(key.get());
  auto& kids = users->subkeys;
  kids.erase(std::remove(kids.begin(), kids.end(), key), kids.end());
  return kErrorSuccess;
}
