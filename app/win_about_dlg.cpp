#include "app/win_about_dlg.h"

#include "resource.h"

CAboutDlg::CAboutDlg() : CDialogBase(IDD_ABOUTBOX) {}
