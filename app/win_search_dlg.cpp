/*
 * Handlers of the search window turn clicks into changes of the held choices, the paused and
 * close-requested flags and the button captions. Each change the pump must see is followed by a
 * posted no-op message. Start toggles pause, and on resuming it refuses to run until all three
 * radio groups have a choice. Command-line passes skip the buttons: StartWithChoices or
 * StartRestore set the state directly, and EndCommandLinePass leaves only Close usable. Create
 * must have run OnInitDialog before any method that uses the cached control handles.
 */
#include "app/win_search_dlg.h"

#include "app/option_groups.h"
#include "app/win_about_dlg.h"
#include "resources/resource.h"

namespace {

constexpr char kToolTitle[] = "The Quazium Removal Tool";

// The three radio groups, two buttons each. ReadChoices and StartWithChoices address each group by
// its first id.
constexpr int kOptionButtons[] = {IDC_PARTIAL_REMOVAL, IDC_COMPLETE_REMOVAL,
                                  IDC_REGISTRY_ONLY,   IDC_APPLICATION_FILES_TOO,
                                  IDC_SEARCH_ONLY,     IDC_REALLY_REMOVE};

// The high bit of GetKeyState's result is set while the key is held; the low bit only tracks
// toggle state and is ignored.
bool IsKeyDown(int virtualKey) { return (GetKeyState(virtualKey) & 0x8000) != 0; }

}  // namespace

CQZSearchDlg::CQZSearchDlg() : CDialogBase(IDD_QZREMOVE_DIALOG) {}

bool CQZSearchDlg::CreateSearchWindow() {
  // Clears whatever an earlier window left, so a new window starts with nothing chosen and paused.
  options_ = RemovalOptions{};
  paused_ = true;
  closeRequested_ = false;
  if (!Create(nullptr)) return false;
  // Done only after Create, because resultsPane_ is filled in by OnInitDialog during creation.
  SendMessageA(resultsPane_, EM_SETLIMITTEXT, 0x7FFFFFFF, 0);
  ShowWindow(Handle(), SW_SHOW);
  return true;
}

// Caches the control handles once, at dialog initialisation. Every later caption and enable call
// goes through these fields, which hold null until then.
bool CQZSearchDlg::OnInitDialog() {
  statusLine_ = Item(IDC_STATUS_LINE);
  listLabel_ = Item(IDC_LIST_LABEL);
  closeButton_ = Item(IDCANCEL);
  startButton_ = Item(IDC_START);
  resultsPane_ = Item(IDC_RESULTS);
  return true;
}

void CQZSearchDlg::ReadChoices() {
  options_.removalType = RemovalTypeAt(ReadRadioGroup(IDC_PARTIAL_REMOVAL));
  options_.whatToRemove = WhatToRemoveAt(ReadRadioGroup(IDC_REGISTRY_ONLY));
  options_.passMode = PassModeAt(ReadRadioGroup(IDC_SEARCH_ONLY));
}

// Start and the two pass-mode buttons act only on a click notification; other notifications return
// false and stay unhandled here. The help command is taken with any notification code.
bool CQZSearchDlg::OnCommand(int id, int notifyCode, HWND control) {
  switch (id) {
    case IDC_START:
      if (notifyCode != BN_CLICKED) return false;
      OnStartPauseResume();
      return true;
    case IDC_SEARCH_ONLY:
    case IDC_REALLY_REMOVE:
      if (notifyCode != BN_CLICKED) return false;
      OnReallyRemoveOption();
      return true;
    case ID_HELP_COMMAND:
      ShowAboutBox();
      return true;
    default:
      return CDialogBase::OnCommand(id, notifyCode, control);
  }
}

void CQZSearchDlg::OnStartPauseResume() {
  ReadChoices();
  // Choices are read before the flag flips, so a resume uses the buttons as they are now. Deep
  // scan is recomputed on every click, pauses included, and is set only when Ctrl and Alt are both
  // held at that moment.
  paused_ = !paused_;
  options_.deepScan = IsKeyDown(VK_CONTROL) && IsKeyDown(VK_MENU);
  if (paused_) {
    SetWindowTextA(startButton_, "Resume");
    EnableWindow(closeButton_, TRUE);
    return;
  }
  // Groups are checked in order and only the first unchosen one is named. With a removal type but
  // nothing in the second group, the box asks what to remove, and paused_ goes back to true so the
  // next click tries to resume again.
  const char* missing = nullptr;
  if (options_.removalType == RemovalType::kNone) {
    missing = "Please select a removal type";
  } else if (options_.whatToRemove == WhatToRemove::kNone) {
    missing = "Please select what to remove";
  } else if (options_.passMode == PassMode::kNone) {
    missing = "Please indicate whether to really remove items or report without removal";
  }
  if (missing != nullptr) {
    ShowMessage(missing, false);
    paused_ = true;
    return;
  }
  // Close stays disabled while running and returns only on pause or ReturnToWaiting. WakePump lets
  // a pump blocked in GetMessage see that paused_ is now false.
  SetWindowTextA(startButton_, "Pause");
  EnableWindow(closeButton_, FALSE);
  WakePump();
}

void CQZSearchDlg::OnReallyRemoveOption() {
  ReadChoices();
  // Any pass mode other than kSearch counts as removal here, including kNone when neither button
  // is checked yet.
  SetWindowTextA(listLabel_, options_.passMode != PassMode::kSearch ? "Removed these items:"
                                                                    : "Found these items:");
  SetStartCaptionByChoice();
}

void CQZSearchDlg::SetStartCaptionByChoice() {
  SetWindowTextA(startButton_, options_.passMode != PassMode::kSearch ? "4. Remove" : "4. Search");
}

bool CQZSearchDlg::OnSysCommand(WPARAM command, LPARAM) {
  // The low four bits of a system command code are masked off before comparing with the About
  // entry. Any other command returns false.
  if ((command & 0xFFF0) != IDM_ABOUTBOX) return false;
  ShowAboutBox();
  return true;
}

HBRUSH CQZSearchDlg::OnCtlColorStatic(HDC dc, HWND control) {
  // Only the results pane is painted white. Every other control gets a null brush. The stock brush
  // is never deleted.
  if (control != resultsPane_) return nullptr;
  SetBkColor(dc, RGB(255, 255, 255));
  return static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
}

void CQZSearchDlg::ShowAboutBox() {
  CAboutDlg about;
  // Modal on this window, so the search window takes no input until the box closes.
  about.DoModal(Handle());
}

void CQZSearchDlg::OnOK() {}

void CQZSearchDlg::OnCancel() {
  // Only sets the flag; the window stays open, and the pump decides when to end.
  closeRequested_ = true;
  WakePump();
}

void CQZSearchDlg::WakePump() { PostMessageA(Handle(), WM_NULL, 0, 0); }

void CQZSearchDlg::EnableOptionButtons(bool on) {
  // Handles are looked up through Item on each call rather than cached.
  for (int id : kOptionButtons) EnableWindow(Item(id), on ? TRUE : FALSE);
}

void CQZSearchDlg::ReturnToWaiting() {
  SetStartCaptionByChoice();
  paused_ = true;
  EnableWindow(closeButton_, TRUE);
}

void CQZSearchDlg::StartWithChoices(const RemovalOptions& choices) {
  // A command-line pass has every choice made; a group with none would show its second button.
  const auto check = [this, &choices](int firstId, int secondId) {
    // Checks firstId when IsOptionButtonChecked says the choices select it, otherwise secondId;
    // CheckRadioButton clears the other button of the pair.
    CheckRadioButton(Handle(), firstId, secondId,
                     IsOptionButtonChecked(choices, firstId) ? firstId : secondId);
  };
  check(IDC_PARTIAL_REMOVAL, IDC_COMPLETE_REMOVAL);
  check(IDC_REGISTRY_ONLY, IDC_APPLICATION_FILES_TOO);
  check(IDC_SEARCH_ONLY, IDC_REALLY_REMOVE);
  // Stored directly rather than through ReadChoices, so the fields match the caller's choices
  // exactly.
  options_ = choices;
  SetWindowTextA(listLabel_, options_.passMode != PassMode::kSearch ? "Removed these items:"
                                                                    : "Found these items:");
  EnableOptionButtons(false);
  paused_ = false;
  SetWindowTextA(startButton_, "Pause");
  EnableWindow(closeButton_, FALSE);
}

void CQZSearchDlg::StartRestore() {
  // EndCommandLinePass later reads this cleared passMode as kNone to tell a restore from a pass.
  options_ = RemovalOptions{};
  SetWindowTextA(listLabel_, "Restored these items:");
  EnableOptionButtons(false);
  EnableWindow(startButton_, FALSE);
  EnableWindow(closeButton_, FALSE);
  paused_ = false;
}

void CQZSearchDlg::EndCommandLinePass() {
  paused_ = true;
  // A restore has no choice to name on the button.
  if (options_.passMode != PassMode::kNone) SetStartCaptionByChoice();
  EnableWindow(startButton_, FALSE);
  EnableWindow(closeButton_, TRUE);
}

int CQZSearchDlg::ShowMessage(const std::string& text, bool yesNo) {
  // Returns MessageBoxA's result: IDOK, or IDYES or IDNO for the two-button form.
  return MessageBoxA(Handle(), text.c_str(), kToolTitle, yesNo ? MB_YESNO : MB_OK);
}
