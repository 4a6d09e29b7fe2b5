#include "engine/pass/pass_state.h"

IPassUi* g_ui = nullptr;

CPassState g_pass;

CRunState g_run;

void YieldToUi() { g_ui->YieldToUi(); }

void AppendResult(const std::string& text) { g_ui->AppendResult(text); }

RemovalOptions CurrentOptions() { return g_ui->Options(); }

bool ReallyRemove() { return CurrentOptions().passMode != PassMode::kSearch; }
