// The state of CMemoryPlatform, and the helpers and constants that the files implementing it
// share. Only the tests/support/memory_*.cpp files include it. The platform is split by idea:
// memory_platform.cpp (construction, the environment, faults and the call log),
// memory_registry.cpp, memory_files.cpp, memory_own_folders.cpp, memory_removal.cpp,
// memory_text.cpp and memory_user_hives.cpp.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/ansi_text.h"
#include "tests/support/memory_platform.h"

constexpr long kErrorInvalidParameter = 87;
constexpr long kErrorKeyDeleted = 1018;
constexpr int kEbadf = 9;
constexpr std::uint32_t kAttrArchive = 0x20;
constexpr int kMaxLinkDepth = 32;
constexpr std::size_t kMaxPath = 260;

// The path split at backslashes (and slashes, for files), with empty parts dropped.
inline std::vector<std::string> SplitPath(const std::string& path, bool slashesToo) {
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

inline std::string JoinPath(const std::vector<std::string>& parts) {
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
inline bool WildcardMatch(const std::string& pattern, const std::string& name) {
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
inline std::uint32_t CharacterCount(const std::string& name, bool doubleByte) {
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
inline std::uint32_t Utf16UnitCount(const std::string& name) {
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
inline bool LossyForm(const std::string& text, std::string* lossy) {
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

inline const char* RootName(RegKey root) {
  switch (root) {
    case kHkeyClassesRoot: return "HKEY_CLASSES_ROOT";
    case kHkeyCurrentUser: return "HKEY_CURRENT_USER";
    case kHkeyLocalMachine: return "HKEY_LOCAL_MACHINE";
    case kHkeyUsers: return "HKEY_USERS";
    case kHkeyCurrentConfig: return "HKEY_CURRENT_CONFIG";
    default: return nullptr;
  }
}

// "C:\a\b" as the final path the file system would give for it when no link is on the way.
inline bool PlainFinalPath(const std::string& path, std::string* finalPath) {
  std::vector<std::string> parts = SplitPath(path, true);
  if (parts.empty() || parts[0].size() != 2 || parts[0][1] != ':') return false;
  for (const std::string& part : parts)
    if (part == "." || part == "..") return false;
  *finalPath = UpperAnsi(JoinPath(parts));
  return true;
}

// src with each %NAME% that environment (by upper-case name) knows replaced by its value (in
// memory_registry.cpp).
std::string ExpandedText(const std::map<std::string, std::string>& environment,
                         const std::string& src);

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
