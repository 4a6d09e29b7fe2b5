// The system as a run sees it (IRunSystem), in Win32 calls: the one-instance lock (a named mutex in
// the global namespace, so that it also holds across sessions and accounts), the account, the
// names for the report, and the two windows.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "app/command_line_run.h"
#include "app/quiet_window.h"
#include "app/win_pass_window.h"
#include "app/win_run_console.h"

class CWin32RunSystem : public IRunSystem {
 public:
  CWin32RunSystem(CApplication& app, CQZSearchDlg& dialog) : searchWindow_(app, dialog) {}
  ~CWin32RunSystem() override;
  CWin32RunSystem(const CWin32RunSystem&) = delete;
  CWin32RunSystem& operator=(const CWin32RunSystem&) = delete;

  // The mutex exists already (ERROR_ALREADY_EXISTS), or another account's instance made it and
  // this one may not open it (ERROR_ACCESS_DENIED): another instance runs. When the mutex cannot
  // be made for any other reason the tool runs unguarded rather than not at all.
  bool TakeInstanceLock() override;
  bool IsLocalSystemAccount() override;
  std::string FullPath(const std::string& path) override;
  std::string ComputerName() override;
  std::string UserName() override;
  IPassWindow& Window(bool quiet) override;

 private:
  CDialogPassWindow searchWindow_;
  std::unique_ptr<CWin32RunConsole> console_;
  std::unique_ptr<CQuietPassWindow> quietWindow_;
  HANDLE lock_ = nullptr;
};
