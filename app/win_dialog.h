// Dialog base of our small window framework: a dialog from a template resource, modeless
// (Create) or modal (DoModal). The dialog procedure stores the object at WM_INITDIALOG and hands
// each message to one small member handler; a handler that returns false leaves the message to
// the system's default dialog handling.
#pragma once

#include <windows.h>

class CDialogBase {
 public:
  explicit CDialogBase(int templateId);
  virtual ~CDialogBase();
  CDialogBase(const CDialogBase&) = delete;
  CDialogBase& operator=(const CDialogBase&) = delete;

  // Modeless: creates the dialog (not shown unless its template says WS_VISIBLE) and registers it
  // with the application's pump. False when the template could not be used.
  bool Create(HWND parent);
  // Modal: runs the dialog's own message loop until EndDialog; returns its result, or -1.
  INT_PTR DoModal(HWND parent);

  HWND Handle() const { return window_; }
  HWND Item(int id) const { return GetDlgItem(window_, id); }

  // Data exchange from the option buttons to a field: the index of the checked button in the
  // group whose first button is firstId, or -1 when none is checked. The group runs from that
  // button through the following option buttons up to the next control that starts a group or
  // is no option button.
  int ReadRadioGroup(int firstId) const;

 protected:
  // Handlers. OnInitDialog's result is the dialog procedure's: true lets the system set the focus.
  virtual bool OnInitDialog();
  // WM_COMMAND. The default sends IDOK to OnOK and IDCANCEL to OnCancel.
  virtual bool OnCommand(int id, int notifyCode, HWND control);
  // WM_SYSCOMMAND; false leaves it to the default handling (move, close, ...).
  virtual bool OnSysCommand(WPARAM command, LPARAM position);
  // WM_CTLCOLORSTATIC: a brush to paint the control with, or null for the default colours.
  virtual HBRUSH OnCtlColorStatic(HDC dc, HWND control);
  // The default OK and cancel handling ends a modal dialog; a modeless one stays as it is.
  virtual void OnOK();
  virtual void OnCancel();

 private:
  static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void EndModal(INT_PTR result);

  int templateId_;
  HWND window_ = nullptr;
  bool modal_ = false;
};
