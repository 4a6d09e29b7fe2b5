#include "app/win_dialog.h"

#include "app/win_app.h"

namespace {

HINSTANCE ResourceInstance() {
  CApplication* app = CApplication::Current();
  return app != nullptr && app->Instance() != nullptr ? app->Instance() : GetModuleHandleA(nullptr);
}

bool IsOptionButton(HWND control) {
  char className[16] = {};
  GetClassNameA(control, className, sizeof className);
  if (lstrcmpiA(className, "Button") != 0) return false;
  const LONG type = GetWindowLongA(control, GWL_STYLE) & BS_TYPEMASK;
  return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}

}  // namespace

CDialogBase::CDialogBase(int templateId) : templateId_(templateId) {}

CDialogBase::~CDialogBase() {
  if (window_ == nullptr) return;
  if (CApplication* app = CApplication::Current()) app->RemoveModelessDialog(window_);
  SetWindowLongPtrA(window_, DWLP_USER, 0);
  if (!modal_) DestroyWindow(window_);
}

bool CDialogBase::Create(HWND parent) {
  modal_ = false;
  HWND window = CreateDialogParamA(ResourceInstance(), MAKEINTRESOURCEA(templateId_), parent,
                                   &CDialogBase::DialogProc, reinterpret_cast<LPARAM>(this));
  if (window == nullptr) return false;
  window_ = window;
  if (CApplication* app = CApplication::Current()) app->AddModelessDialog(window_);
  return true;
}

INT_PTR CDialogBase::DoModal(HWND parent) {
  modal_ = true;
  const INT_PTR result =
      DialogBoxParamA(ResourceInstance(), MAKEINTRESOURCEA(templateId_), parent,
                      &CDialogBase::DialogProc, reinterpret_cast<LPARAM>(this));
  window_ = nullptr;
  return result;
}

int CDialogBase::ReadRadioGroup(int firstId) const {
  HWND button = Item(firstId);
  for (int index = 0; button != nullptr && IsOptionButton(button); ++index) {
    if (index > 0 && (GetWindowLongA(button, GWL_STYLE) & WS_GROUP) != 0) break;
    if (SendMessageA(button, BM_GETCHECK, 0, 0) == BST_CHECKED) return index;
    button = GetWindow(button, GW_HWNDNEXT);
  }
  return -1;
}

INT_PTR CALLBACK CDialogBase::DialogProc(HWND window, UINT message, WPARAM wParam,
                                         LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* dialog = reinterpret_cast<CDialogBase*>(lParam);
    SetWindowLongPtrA(window, DWLP_USER, lParam);
    dialog->window_ = window;
  }
  auto* dialog = reinterpret_cast<CDialogBase*>(GetWindowLongPtrA(window, DWLP_USER));
  if (dialog == nullptr) return FALSE;  // messages before WM_INITDIALOG (WM_SETFONT, ...)
  return dialog->HandleMessage(message, wParam, lParam);
}

INT_PTR CDialogBase::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      return OnInitDialog() ? TRUE : FALSE;
    case WM_COMMAND:
      return OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam)) ? TRUE
                                                                                       : FALSE;
    case WM_SYSCOMMAND:
      return OnSysCommand(wParam, lParam) ? TRUE : FALSE;
    case WM_CTLCOLORSTATIC:
      // The colour messages answer with the brush itself, not through DWLP_MSGRESULT.
      return reinterpret_cast<INT_PTR>(
          OnCtlColorStatic(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam)));
    default:
      return FALSE;
  }
}

bool CDialogBase::OnInitDialog() { return true; }

bool CDialogBase::OnCommand(int id, int, HWND) {
  if (id == IDOK) {
    OnOK();
    return true;
  }
  if (id == IDCANCEL) {
    OnCancel();
    return true;
  }
  return false;
}

bool CDialogBase::OnSysCommand(WPARAM, LPARAM) { return false; }

HBRUSH CDialogBase::OnCtlColorStatic(HDC, HWND) { return nullptr; }

void CDialogBase::OnOK() { EndModal(IDOK); }

void CDialogBase::OnCancel() { EndModal(IDCANCEL); }

void CDialogBase::EndModal(INT_PTR result) {
  if (modal_ && window_ != nullptr) EndDialog(window_, result);
}
