// Reading Windows shell-link files (.lnk) far enough to learn the local target path, and handling
// one shortcut file that the shortcut scan found.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Reads the local target path of a shell link held in bytes[0, size): the LinkInfo's local base
// path followed directly by its common path suffix. Returns false, leaving *target untouched, for
// anything that is not a shell link or that would need a read outside the bytes: a header of
// another size or class, an IDList or LinkInfo that runs past the end, path offsets past the end,
// a path without its terminator inside the bytes. Never reads outside [bytes, bytes + size).
//
// The LinkInfo is taken to start right after the header (and after the IDList when LinkFlags bit
// 0 says one is present); neither HasLinkInfo nor the LinkInfo's own flags are consulted.
bool ReadShellLinkTarget(const std::uint8_t* bytes, std::size_t size, std::string* target);

// Handles one file found by the shortcut scan, once per pass (g_pass.examinedShortcuts): when it is
// a shell link whose target is the product's executable, the folder that holds the executable goes
// to folder removal as an application folder; then the file itself goes to file removal, whatever
// it holds. Reports nothing itself.
void ExamineShortcut(std::string path);
