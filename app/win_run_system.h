// The system as a run sees it (IRunSystem), in Win32 calls: the one-instance lock
// (app/win_instance_lock.h), the account, the names for the report, and the two windows.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "app/command_line_run.h"
#include "app/quiet_window.h"
#include "app/win_instance_lock.h"
#include "app/win_pass_window.h"
#include "app/win_run_console.h"

class CWin32RunSystem : public IRunSystem {
 public:
  CWin32RunSystem(CApplication& app, CQZSearchDlg& dialog) : searchWindow_(app, dialog) {}
  CWin32RunSystem(const CWin32RunSystem&) = delete;
  CWin32RunSystem& operator=(const CWin32RunSystem&) = delete;

  bool TakeInstanceLock() override { return lock_.Take(); }
  bool IsLocalSystemAccount() override;
  std::string FullPath(const std::string& path) override;
  std::string ComputerName() override;
  std::string UserName() override;
  IPassWindow& Window(bool quiet) override;

 private:
  CDialogPassWindow searchWindow_;
  std::unique_ptr<CWin32RunConsole> console_;
  std::unique_ptr<CQuietPassWindow> quietWindow_;
  CInstanceLock lock_;
};
