#include "engine/pass_state.h"

IPassUi* g_ui = nullptr;

std::int32_t g_failedCount = 0;
CStringArray g_handledFolders;
CStringArray g_handledFiles;
CStringArray g_handledKeys;
CStringArray g_handledValues;
CStringArray g_examinedShortcuts;
CStringArray g_refusedFolders;
CStringArray g_emptyKeyParents;
StartupFacts g_startupFacts;

void YieldToUi() { g_ui->YieldToUi(); }

void AppendResult(const std::string& text) { g_ui->AppendResult(text); }

RemovalOptions CurrentOptions() { return g_ui->Options(); }

void ResetPassState() {
  g_failedCount = 0;
  g_handledFolders.RemoveAll();
  g_handledFiles.RemoveAll();
  g_handledKeys.RemoveAll();
  g_handledValues.RemoveAll();
  g_examinedShortcuts.RemoveAll();
  g_refusedFolders.RemoveAll();
}
