// Feeds arbitrary bytes to the shell-link reader. libFuzzer hands each input in an allocation of
// exactly its size, so AddressSanitizer reports any read outside the file; a target that is read
// must be a string that was really inside the bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "discovery/app_folder.h"
#include "discovery/shell_link.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string target;
  if (!ReadShellLinkTarget(data, size, &target)) {
    if (!target.empty()) std::abort();  // a refused file leaves the target untouched
    return 0;
  }
  // The target is two zero-terminated strings of the file (both offsets may name the same one),
  // so each part is shorter than the file and the target holds no terminator of its own.
  if (target.size() >= 2 * size || std::memchr(target.data(), 0, target.size()) != nullptr) {
    std::abort();
  }
  const std::string folder = ProductFolderFromExePath(target);
  if (!folder.empty() && folder.size() + 12 != target.size()) std::abort();
  return 0;
}
