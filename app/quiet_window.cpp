#include "app/quiet_window.h"

#include <cstdlib>

#include "app/option_groups.h"
#include "resources/resource.h"

namespace {

// Every "\r\n" as "\n".
std::string WithLineFeeds(const std::string& text) {
  std::string lines;
  lines.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    lines += text[i];
  }
  return lines;
}

}  // namespace

std::string CQuietPassWindow::OptionButtonCaption(int id) {
  switch (id) {
    case kIdPartialRemoval: return QZ_CAPTION_PARTIAL_REMOVAL;
    case kIdCompleteRemoval: return QZ_CAPTION_COMPLETE_REMOVAL;
    case kIdRegistryOnly: return QZ_CAPTION_REGISTRY_ONLY;
    case kIdApplicationFilesToo: return QZ_CAPTION_APPLICATION_FILES_TOO;
    case kIdSearchOnly: return QZ_CAPTION_SEARCH_ONLY;
    case kIdReallyRemove: return QZ_CAPTION_REALLY_REMOVE;
    default: return std::string();
  }
}

bool CQuietPassWindow::IsOptionButtonSelected(int id) {
  return IsOptionButtonChecked(options_, id);
}

int CQuietPassWindow::ShowMessage(const std::string& text, bool yesNo) {
  Write(text + "\n");
  return yesNo ? kIdYes : kIdOk;
}

void CQuietPassWindow::ShutDownAndExit(int code) { std::exit(code); }

void CQuietPassWindow::PaneReplaceSel(const std::string& text) { Write(WithLineFeeds(text)); }

void CQuietPassWindow::Write(const std::string& text) {
  if (console_ != nullptr && !text.empty()) console_->Write(text);
}
