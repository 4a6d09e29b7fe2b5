// The system's own folders, which folder removal never walks or removes.
//
// A folder request is refused when it is a bare drive or share root, when it is not an absolute
// path, or when it is, or contains, one of the system's folders: the Windows folder, the Program
// Files and Common Files folders, ProgramData, the users' folder and every profile in it, the
// user's profile and the shell folders of the user and of all users. The folders are read from
// the registry and the environment at each call, so the answer follows the machine it runs on.
//
// Folders are judged by what they are, not only by how they are spelt: the request is compared
// with each system folder and each folder above one by the identity the file system gives an
// opened folder (the same final path, or the same volume and file index), so a drive letter that
// stands for a folder, a link in a parent folder and a share of the machine's own drive are seen
// through. A request whose identity cannot be established is refused. As spelt, paths are compared
// by whole folder names, case-blind, after resolving ".", "..", doubled separators and short (8.3)
// names.
#pragma once

#include <string>
#include <vector>

// True when folder removal must not touch path (see above). Nothing inside the Windows folder
// may go either (IsInsideWindowsFolder).
bool IsProtectedFolder(const std::string& path);

// True when path (a file or a folder, there or not) is the Windows folder or lies inside it,
// except below its Installer folder, where the installer keeps each product's cached packages.
// Judged as spelt (short names made long, "." and ".." resolved) and as the file system resolves
// the nearest part of the path that exists (its final path, and the identity of each folder above
// that), so a link on the way, a drive letter that stands for a folder or a share of the
// machine's own drive does not get past. Also true for a path that is not absolute.
bool IsInsideWindowsFolder(const std::string& path);

// True when a restore must not write at path (a file or a folder, there or not): the places a
// removal could not have taken it from. The path is not absolute or is a drive's root, lies
// inside the Windows folder (IsInsideWindowsFolder), or is, or holds, a system folder as spelt;
// and when something is there now, IsProtectedFolder judges it by its identity too.
bool IsProtectedPlace(const std::string& path);

// The system's folders as the registry and the environment name them now; texts as read (not
// normalised), empty texts left out.
std::vector<std::string> SystemFolders();

// Splits an absolute path the way Windows resolves it: parts[0] is the root ("C:" or
// "\\server\share"), then one entry per folder name. Either separator counts, doubled separators
// and "." are ignored, ".." steps up (never above the root), and trailing dots and blanks are
// dropped from every name. False for a path that is not absolute: relative ("x"), drive-relative
// ("C:x"), root-relative ("\x"), a device path ("\\?\...", "\\.\..."), or a share without a name.
// A bare "C:" counts as the root of C:.
bool SplitAbsolutePath(const std::string& path, std::vector<std::string>* parts);
