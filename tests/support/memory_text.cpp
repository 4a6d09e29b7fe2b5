// CMemoryPlatform's code pages: name lengths counted as on a double-byte code page or in UTF-8,
// and names that the code page it stands for cannot hold (with ExpandEnvironmentTextA, which
// reports them).
#include <string>
#include <utility>

#include "tests/support/memory_platform_state.h"

// ---- Names on a double-byte code page ----

void CMemoryPlatform::SetDoubleByteNames(bool on) { state_->doubleByteNames = on; }

// ---- The UTF-8 code page ----

void CMemoryPlatform::SetUtf8Names(bool on) { state_->utf8Names = on; }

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
