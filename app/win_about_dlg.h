// The About box: dialog resource 100, opened modally from the search window's system menu or the
// help command. Its OK button closes it; it has no handlers of its own.
#pragma once

#include "app/win_dialog.h"

class CAboutDlg : public CDialogBase {
 public:
  CAboutDlg();
};
