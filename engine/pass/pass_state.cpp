#include "engine/pass/pass_state.h"

IPassUi* g_ui = nullptr;

CPassState g_pass;
std::int32_t& g_failedCount = g_pass.failedCount;
CStringArray& g_handledFolders = g_pass.handledFolders;
CStringArray& g_handledFiles = g_pass.handledFiles;
CStringArray& g_handledKeys = g_pass.handledKeys;
CStringArray& g_handledValues = g_pass.handledValues;
CStringArray& g_examinedShortcuts = g_pass.examinedShortcuts;
CStringArray& g_refusedFolders = g_pass.refusedFolders;

CRunState g_run;
StartupFacts& g_startupFacts = g_run.startupFacts;
std::vector<KnownProduct>& g_knownProducts = g_run.knownProducts;

void YieldToUi() { g_ui->YieldToUi(); }

void AppendResult(const std::string& text) { g_ui->AppendResult(text); }

RemovalOptions CurrentOptions() { return g_ui->Options(); }
