#include "app/win_app.h"

#include <algorithm>

namespace {
CApplication* g_application = nullptr;
}

CApplication::CApplication() { g_application = this; }

CApplication::~CApplication() {
  if (g_application == this) g_application = nullptr;
}

CApplication* CApplication::Current() { return g_application; }

int CApplication::Run(HINSTANCE instance) {
  instance_ = instance;
  if (InitInstance()) {
    while (PumpMessage()) {
    }
  }
  return ExitInstance();
}

bool CApplication::PumpMessage() {
  MSG msg;
  const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
  if (got == 0) {  // WM_QUIT
    quitCode_ = static_cast<int>(msg.wParam);
    return false;
  }
  if (got == -1) return false;  // only with invalid arguments; nothing more can be pumped
  for (HWND dialog : modelessDialogs_) {
    if (IsDialogMessageA(dialog, &msg)) return true;
  }
  TranslateMessage(&msg);
  DispatchMessageA(&msg);
  return true;
}

void CApplication::AddModelessDialog(HWND dialog) {
  if (dialog != nullptr) modelessDialogs_.push_back(dialog);
}

void CApplication::RemoveModelessDialog(HWND dialog) {
  modelessDialogs_.erase(std::remove(modelessDialogs_.begin(), modelessDialogs_.end(), dialog),
                         modelessDialogs_.end());
}

int CApplication::ExitInstance() { return quitCode_; }
