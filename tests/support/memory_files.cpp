// CMemoryPlatform's file tree: the file fixtures, folder and file links, drive and share aliases,
// the C runtime's file calls (_access to fclose) and the Win32 file calls that list, copy and
// describe files.
#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/memory_platform_state.h"

namespace {

// kErrorPathNotFound and kErrorFileExists are the Win32 codes CopyFileA gives when the
// destination's folder is missing, or when failIfExists meets a name that is already taken.
constexpr long kErrorPathNotFound = 3;
constexpr long kErrorFileExists = 80;
// CrtRename gives this when the source and the destination folder have different roots.
constexpr int kExdev = 18;  // a rename to another volume
// CrtFseek compares origin against this value, the C runtime's SEEK_CUR.
constexpr int kSeekCur = 1;

// Returns everything before the last slash or backslash, so "C:\Logs\*.json" gives "C:\Logs"; a
// path without a separator comes back whole. The search calls pass it to Enter as a second path,
// so a fault injected on the folder also fails a search in it.
std::string FolderOf(const std::string& searchPath) {
  const std::size_t cut = searchPath.find_last_of("\\/");
  return cut == std::string::npos ? searchPath : searchPath.substr(0, cut);
}

}  // namespace

// The alias is stripped first, so a fixture given through a drive or share alias lands in the
// target's tree; a path without a drive letter throws.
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
  // An empty parts list (a bare drive such as "C:\") is refused, because a file needs a leaf name.
  if (!State::SplitFilePath(state_->WithoutAlias(path), &drive, &parts) || parts.empty())
    throw std::invalid_argument("CMemoryPlatform: not a file path: " + path);
  const std::string leaf = parts.back();
  parts.pop_back();
  std::shared_ptr<State::Node> folder = state_->FixtureFolder(parts, drive);
  // An existing file keeps its node and only has its bytes replaced; a folder at that name throws
  // instead.
  std::shared_ptr<State::Node> file = State::Child(folder.get(), leaf);
  if (file && file->isFolder)
    throw std::invalid_argument("CMemoryPlatform: a folder stands where a file should be");
  if (!file) file = state_->AddChild(folder.get(), leaf, false);
  file->contents = contents;
  // Setting durable as well makes a fixture's bytes count as already on the disk, so they survive
  // LosePower.
  file->durable = contents;
}

void CMemoryPlatform::SetReadOnly(const std::string& path, bool readOnly) {
  std::shared_ptr<State::Node> node = state_->Lookup(path, false);
  // A missing path throws std::invalid_argument rather than returning a status; SetInUse and
  // SetDeleteDenied follow the same shape.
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
  // Unlike AddFile, any node already at the leaf is refused, so a link never replaces a file or
  // folder. The target is stored as given and is not looked up here.
  if (State::Child(parent.get(), leaf))
    throw std::invalid_argument("CMemoryPlatform: the link's path is taken: " + path);
  std::shared_ptr<State::Node> link = state_->AddChild(parent.get(), leaf, folder);
  link->isLink = true;
  link->linkTarget = target;
}

void CMemoryPlatform::AddFolderLink(const std::string& path, const std::string& target) {
  AddLink(path, target, true);
}

void CMemoryPlatform::AddFileLink(const std::string& path, const std::string& target) {
  AddLink(path, target, false);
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
  // Missing paths and folders both give an empty string, so an empty result cannot tell an empty
  // file from no file.
  return node && !node->isFolder ? node->contents : std::string();
}

std::vector<std::string> CMemoryPlatform::ListTree(const std::string& folder) const {
  std::vector<std::string> paths;
  // A missing folder yields an empty list; the sort makes the order independent of how the tree
  // stores its children.
  if (std::shared_ptr<State::Node> node = state_->Lookup(folder, false))
    state_->CollectTree(*node, &paths);
  std::sort(paths.begin(), paths.end());
  return paths;
}

void CMemoryPlatform::AddRootAlias(const std::string& root, const std::string& target) {
  // The map key is the upper-case root, so alias lookups ignore letter case. aliasSpelling keeps
  // the caller's own spelling, which GetFileIdentityA writes back into a share's final path.
  // Calling again for the same root replaces both entries.
  const std::string upper = UpperAnsi(root);
  state_->aliases[upper] = target;
  state_->aliasSpelling[upper] = root;
}

void CMemoryPlatform::SetModifiedTime(const std::string& path, std::uint64_t modified) {
  std::shared_ptr<State::Node> node = state_->Lookup(path, false);
  if (!node) throw std::invalid_argument("CMemoryPlatform: no such path: " + path);
  node->modified = modified;
}

std::uint64_t CMemoryPlatform::ModifiedTime(const std::string& path) const {
  std::shared_ptr<State::Node> node = state_->Lookup(path, false);
  // A missing path gives 0, the same as a file whose time was never set.
  return node ? node->modified : 0;
}

bool CMemoryPlatform::IsReadOnly(const std::string& path) const {
  std::shared_ptr<State::Node> node = state_->Lookup(path, false);
  return node && node->readOnly;
}

int CMemoryPlatform::CrtAccess(const std::string& path, int mode) {
  if (long fault = state_->Enter("CrtAccess", path)) return static_cast<int>(fault);
  std::shared_ptr<State::Node> node = state_->Lookup(path, false);
  if (!node) return kEnoent;
  // Bit 2 is _access's write check. Mode 6 on a read-only file gives EACCES, while modes 0 and 4
  // give 0; a read-only folder passes every mode.
  if ((mode & 2) != 0 && node->readOnly && !node->isFolder) return kEacces;
  return 0;
}

int CMemoryPlatform::CrtChmod(const std::string& path, int mode) {
  if (long fault = state_->Enter("CrtChmod", path)) return static_cast<int>(fault);
  std::shared_ptr<State::Node> node = state_->Lookup(path, false);
  if (!node) return kEnoent;
  // Any mode without 0x80 makes the node read-only, so _S_IREAD alone (0x100) sets the flag;
  // folders are changed the same way as files.
  node->readOnly = (mode & 0x80) == 0;  // _S_IWRITE clears read-only
  return 0;
}

int CMemoryPlatform::CrtRemove(const std::string& path) {
  if (long fault = state_->Enter("CrtRemove", path)) return static_cast<int>(fault);
  std::shared_ptr<State::Node> node = state_->Lookup(path, false);
  // A node without a parent is a drive's root: it gives EACCES, and only a missing path gives
  // ENOENT.
  if (!node || !node->parent) return node ? kEacces : kEnoent;
  // remove refuses folders with EACCES, just as it refuses read-only, delete-denied and in-use
  // files.
  if (node->isFolder || node->readOnly || node->deleteDenied || State::InUse(*node))
    return kEacces;
  State::RemoveChild(node->parent, node.get());
  return 0;
}

int CMemoryPlatform::CrtRmdir(const std::string& path) {
  if (long fault = state_->Enter("CrtRmdir", path)) return static_cast<int>(fault);
  std::shared_ptr<State::Node> node = state_->Lookup(path, false);
  if (!node) return kEnoent;
  // A file gives EINVAL, the Wine answer chosen in memory_platform.cpp.
  if (!node->isFolder) return kEinval;
  // A drive's root is never removed: EACCES when it is empty, ENOTEMPTY otherwise.
  if (!node->parent) return node->children.empty() ? kEacces : kEnotempty;  // a drive's root
  // A folder link is removed even with children, because only the link goes; a plain folder must
  // be empty.
  if (!node->isLink && !node->children.empty()) return kEnotempty;
  State::RemoveChild(node->parent, node.get());
  return 0;
}

int CMemoryPlatform::CrtMkdir(const std::string& path) {
  if (long fault = state_->Enter("CrtMkdir", path)) return static_cast<int>(fault);
  // An existing node of any kind gives EEXIST before the parent is checked; a missing parent gives
  // ENOENT, because no parents are created.
  if (state_->Lookup(path, false)) return kEexist;
  std::string leaf;
  std::shared_ptr<State::Node> folder = state_->LookupParent(path, &leaf);
  if (!folder) return kEnoent;
  state_->AddChild(folder.get(), leaf, true);
  return 0;
}

int CMemoryPlatform::CrtRename(const std::string& from, const std::string& to) {
  // Only the from path is matched against injected faults. The checks then run in order: source,
  // source rights, destination folder, name clash, cycle, volume.
  if (long fault = state_->Enter("CrtRename", from)) return static_cast<int>(fault);
  std::shared_ptr<State::Node> node = state_->Lookup(from, false);
  if (!node) return kEnoent;
  if (!node->parent || node->deleteDenied || State::InUse(*node)) return kEacces;
  std::string leaf;
  std::shared_ptr<State::Node> folder = state_->LookupParent(to, &leaf);
  if (!folder) return kEnoent;
  std::shared_ptr<State::Node> existing = State::Child(folder.get(), leaf);
  // Finding the node itself (say "a.txt" renamed to "A.TXT") goes through and just re-spells the
  // name; any other node at the name gives EEXIST, so this rename never replaces.
  if (existing && existing != node) return kEexist;
  // Walks up from the destination folder. Meeting the node means a folder would move into its own
  // subtree, as "C:\A" to "C:\A\B\A" would.
  for (const State::Node* up = folder.get(); up; up = up->parent)
    if (up == node.get()) return kEinval;  // a folder into itself
  if (State::RootOf(*folder) != State::RootOf(*node)) return kExdev;  // another volume
  // The node itself moves, so its id, bytes and modified time stay. upper is computed again so
  // case-blind lookups find the new name.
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
    // Folders report size 0; files report the size of their current contents, not of their durable
    // bytes.
    info->size = node->isFolder ? 0 : node->contents.size();
  }
  return 0;
}

int CMemoryPlatform::CrtFindFirst(const std::string& searchPath, FindEntry* entry,
                                  FindHandle* handle) {
  if (long fault = state_->Enter("CrtFindFirst", searchPath, {FolderOf(searchPath)}))
    return static_cast<int>(fault);
  State::Search search;
  // A status of 0 is taken to mean there is at least one entry, because entries[0] is copied out
  // without a check.
  const int status = state_->List(searchPath, &search.entries);
  if (status != 0) return status;
  search.crt = true;
  search.path = searchPath;
  // The search starts at 1 because the first entry has already been handed out.
  search.next = 1;
  if (entry) *entry = search.entries[0];
  // Search ids come from a rising counter shared with FindFirstFileA. The crt flag keeps a handle
  // from one family working in the other family's calls.
  const FindHandle id = state_->nextSearch++;
  state_->searches[id] = std::move(search);
  if (handle) *handle = id;
  return 0;
}

int CMemoryPlatform::CrtFindNext(FindHandle handle, FindEntry* entry) {
  auto it = state_->searches.find(handle);
  const bool valid = it != state_->searches.end() && it->second.crt;
  // An unknown handle is passed to Enter as "?", and the fault check runs before the validity
  // check, so an injected fault wins over EINVAL.
  if (long fault = state_->Enter("CrtFindNext", valid ? it->second.path : "?"))
    return static_cast<int>(fault);
  if (!valid) return kEinval;
  State::Search& search = it->second;
  // Past the last entry the call gives ENOENT, and the search stays open until CrtFindClose.
  if (search.next >= search.entries.size()) return kEnoent;
  if (entry) *entry = search.entries[search.next];
  ++search.next;
  return 0;
}

int CMemoryPlatform::CrtFindClose(FindHandle handle) {
  auto it = state_->searches.find(handle);
  const bool valid = it != state_->searches.end() && it->second.crt;
  // A valid handle is erased even when a fault is injected, and the fault code is returned after
  // that. An unknown handle gives the fault if there is one, or EINVAL otherwise.
  const long fault = state_->Enter("CrtFindClose", valid ? it->second.path : "?");
  if (!valid) return fault ? static_cast<int>(fault) : kEinval;
  state_->searches.erase(it);
  return static_cast<int>(fault);
}

bool CMemoryPlatform::FindFirstFileA(const std::string& searchPath, FindEntry* entry,
                                     FindHandle* handle) {
  // The Win32 form returns only a bool, so the fault code and List's status are both dropped.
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
  // The search is released even under an injected fault; the fault only turns the result to false.
  return fault == 0;
}

int CMemoryPlatform::CrtFopen(const std::string& path, const std::string& mode,
                              FileStream* stream) {
  if (long fault = state_->Enter("CrtFopen", path)) return static_cast<int>(fault);
  // The first character must be r, w or a, and "+" adds the other direction: "r+" reads and
  // writes, "a" writes at the end, "wb" writes in binary mode.
  if (mode.empty() || std::string("rwa").find(mode[0]) == std::string::npos) return kEinval;
  const bool update = mode.find('+') != std::string::npos;
  State::Stream s;
  s.path = path;
  s.canRead = mode[0] == 'r' || update;
  s.canWrite = mode[0] != 'r' || update;
  s.append = mode[0] == 'a';
  s.text = mode.find('b') == std::string::npos;  // msvcrt opens in text mode by default
  std::shared_ptr<State::Node> node = state_->Lookup(path, true);
  // A folder gives EACCES in every mode.
  if (node && node->isFolder) return kEacces;
  if (!node) {
    // A missing file gives ENOENT in read modes. "w" and "a" create it empty inside an existing
    // folder, but make no parent folders.
    if (mode[0] == 'r') return kEnoent;
    std::string leaf;
    std::shared_ptr<State::Node> folder = state_->LookupParent(path, &leaf);
    if (!folder) return kEnoent;
    node = state_->AddChild(folder.get(), leaf, false);
  } else if (s.canWrite) {
    // A write open of a read-only or in-use file is refused. "w" truncates only after that check
    // passes; "a" and "r+" keep the bytes.
    if (node->readOnly || node->inUse) return kEacces;
    if (mode[0] == 'w') node->contents.clear();
  }
  s.file = node;
  // openStreams counts the open streams on the node, and CrtFclose lowers it again.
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
  // Positions past the end are allowed, and WriteStream pads them with zeros. From position 10,
  // offset -4 with kSeekCur gives 6; offset -20 gives EINVAL and leaves the position as it was.
  const long long target = base + offset;
  if (target < 0) return kEinval;
  s.position = static_cast<std::size_t>(target);
  return 0;
}

long CMemoryPlatform::CrtFtell(FileStream stream) {
  auto it = state_->streams.find(stream);
  const bool valid = it != state_->streams.end();
  // A fault or an unknown stream gives -1, as ftell does.
  if (state_->Enter("CrtFtell", valid ? it->second.path : "?")) return -1;
  if (!valid) return -1;
  return static_cast<long>(it->second.position);
}

std::size_t CMemoryPlatform::CrtFread(void* buffer, std::size_t size, FileStream stream) {
  auto it = state_->streams.find(stream);
  const bool valid = it != state_->streams.end();
  if (state_->Enter("CrtFread", valid ? it->second.path : "?")) return 0;
  // size counts bytes, not elements. A fault, an unknown or write-only stream, or a null buffer
  // reads nothing.
  if (!valid || !it->second.canRead || buffer == nullptr) return 0;
  State::Stream& s = it->second;
  const std::string& contents = s.file->contents;
  auto* out = static_cast<char*>(buffer);
  std::size_t count = 0;
  // In text mode, reading 3 bytes from "a\r\nb" yields "a\nb" and moves the position by 4; a lone
  // "\r", or one at the very end, is kept.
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
  // Nothing is flushed; an unknown stream gives EBADF.
  return valid ? 0 : kEbadf;
}

// Shared by CrtFputs and CrtFwrite. In text mode each "\n" becomes "\r\n", so "a\nb" stores the 4
// bytes "a\r\nb".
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
  // An append stream moves to the end before each write, whatever an earlier seek did.
  if (s.append) s.position = contents.size();
  // A position past the end fills the gap with '\0': 3 bytes at position 5 become 5 bytes before
  // the write.
  if (s.position > contents.size()) contents.resize(s.position, '\0');
  // Existing bytes are overwritten as far as the new ones reach, and the rest extends the file:
  // "xy" written at position 1 of "abcd" gives "axyd", and at position 3 gives "abcxy".
  contents.replace(s.position, std::min(bytes.size(), contents.size() - s.position), bytes);
  s.position += bytes.size();
  return 0;
}

int CMemoryPlatform::CrtFclose(FileStream stream) {
  auto it = state_->streams.find(stream);
  const bool valid = it != state_->streams.end();
  const long fault = state_->Enter("CrtFclose", valid ? it->second.path : "?");
  if (!valid) return fault ? static_cast<int>(fault) : kEinval;
  // The count is lowered and the stream erased before any injected fault is returned.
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
  // The trailing backslash goes except on a drive's root: a folder's "C:\A\" becomes "C:\A", while
  // "C:\" stays as it is.
  if (node->parent != nullptr && finalPath.back() == '\\') finalPath.pop_back();
  // A share of the machine's own drive resolves to the same file, yet its final path keeps the
  // share's name, as on Windows.
  const std::string alias = state_->AliasOf(path);
  // Only share aliases, which begin with two backslashes, are rewritten; drive aliases keep the
  // target's path. With "\\localhost\C$" standing for "C:", the file C:\x\y.txt reached through
  // the share gets the final path "\\localhost\C$\x\y.txt".
  if (!alias.empty() && alias.compare(0, 2, "\\\\") == 0) {
    const std::string& target = state_->aliases.at(alias);
    if (UpperAnsi(finalPath).compare(0, target.size(), UpperAnsi(target)) == 0)
      finalPath = state_->aliasSpelling.at(alias) + finalPath.substr(target.size());
  }
  if (identity != nullptr) {
    // 'C' (0x43) gives 0x43000000; every file on a drive shares this value and is told apart by
    // fileIndex.
    identity->volumeSerial = static_cast<std::uint32_t>(static_cast<unsigned char>(root->name[0]))
                             << 24;  // the drive letter, as Wine numbers its volumes
    identity->fileIndex = node->id;
    identity->finalPath = finalPath;
  }
  return true;
}

long CMemoryPlatform::CopyFileA(const std::string& existing, const std::string& newName,
                                bool failIfExists) {
  // Returns Win32 codes. failIfExists refuses any existing target with 80 before the target's own
  // state is checked.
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
  // Bytes, the read-only flag and the modified time are copied, but durable is not, so the copy's
  // bytes are not counted as on the disk.
  target->contents = source->contents;
  target->readOnly = source->readOnly;
  target->modified = source->modified;
  return kErrorSuccess;
}

bool CMemoryPlatform::GetFileAttributesA(const std::string& path, std::uint32_t* attributes) {
  if (state_->Enter("GetFileAttributesA", path)) return false;
  std::shared_ptr<State::Node> node = state_->Lookup(path, false);
  if (!node) return false;
  // A null attributes pointer still reports whether the path exists.
  if (attributes) *attributes = State::Attributes(*node);
  return true;
}
