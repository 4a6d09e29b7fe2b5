// What the search window and the About box must show when they open: every control in tab order,
// with its number, class, text, kind and place in dialog units.
#pragma once

#include <windows.h>

#include "../../resources/resource.h"

struct ExpectedControl {
  int id;             // IDC_STATIC for the unnumbered ones
  const char* cls;    // window class
  const char* text;   // initial text; null: not compared (pictures)
  DWORD typeMask;     // the style bits that give the control's kind ...
  DWORD type;         // ... and their value
  DWORD required;     // further style bits that must be set
  DWORD forbidden;    // style bits that must be clear
  int x, y, cx, cy;   // dialog units
  bool sizeFixed;     // false for pictures, which take the size of their image
};

constexpr DWORD kPushTypeMask = 0x0E;  // BS_PUSHBUTTON or BS_DEFPUSHBUTTON (the focus may move it)
constexpr DWORD kEditStyle =
    ES_MULTILINE | ES_READONLY | ES_AUTOHSCROLL | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP;

constexpr char kGroupOneNote[] =
    "Partial removal keeps your own settings of The Quazium, such as the default wizard settings "
    "and the custom tool profiles.\nComplete removal removes all settings of The Quazium.";
constexpr char kGroupTwoNote[] =
    "Application files and folders are located through Windows Registry entries.  After removing "
    "the Windows Registry entries it will no longer be possible for the Removal Tool to find the "
    "application files and folders.  You will have to remove them manually.";

// Dialog 129, 492 x 326 dialog units.
constexpr int kSearchDialogWidth = 492;
constexpr int kSearchDialogHeight = 326;
const ExpectedControl kSearchDialogControls[] = {
    {IDC_STATIC, "Static", kGroupOneNote, SS_TYPEMASK, SS_LEFT, 0, 0, 45, 40, 420, 20, true},
    {IDC_STATIC, "Button", "1. Removal type", BS_TYPEMASK, BS_GROUPBOX, 0, 0, 5, 5, 480, 55, true},
    {IDC_PARTIAL_REMOVAL, "Button", "1a. Partial removal with the intention to reinstall The Quazium",
     BS_TYPEMASK, BS_AUTORADIOBUTTON, WS_GROUP | WS_TABSTOP, 0, 15, 15, 237, 10, true},
    {IDC_COMPLETE_REMOVAL, "Button", "1b. Complete removal of The Quazium", BS_TYPEMASK,
     BS_AUTORADIOBUTTON, 0, WS_GROUP, 15, 25, 166, 10, true},
    {IDC_STATIC, "Static", nullptr, SS_TYPEMASK, SS_BITMAP, 0, 0, 15, 40, 15, 10, false},
    {IDC_STATIC, "Static", kGroupTwoNote, SS_TYPEMASK, SS_LEFT, 0, 0, 45, 100, 420, 20, true},
    {IDC_STATIC, "Button", "2. What to remove", BS_TYPEMASK, BS_GROUPBOX, 0, 0, 5, 65, 480, 55, true},
    {IDC_REGISTRY_ONLY, "Button",
     "2a. Remove Windows Registry entries, installer files and program shortcuts only", BS_TYPEMASK,
     BS_AUTORADIOBUTTON, WS_GROUP | WS_TABSTOP, 0, 15, 75, 264, 10, true},
    {IDC_APPLICATION_FILES_TOO, "Button",
     "2b. Remove Windows Registry entries, installer files, program shortcuts, application files "
     "and application folders",
     BS_TYPEMASK, BS_AUTORADIOBUTTON, 0, WS_GROUP, 15, 85, 362, 10, true},
    {IDC_STATIC, "Static", nullptr, SS_TYPEMASK, SS_BITMAP, 0, 0, 15, 100, 24, 16, false},
    {IDC_STATIC, "Button", "3. Really remove?", BS_TYPEMASK, BS_GROUPBOX, 0, 0, 5, 125, 480, 35, true},
    {IDC_SEARCH_ONLY, "Button", "3a. Search for items to be removed but do not actually remove them",
     BS_TYPEMASK, BS_AUTORADIOBUTTON, WS_GROUP | WS_TABSTOP, 0, 15, 135, 229, 10, true},
    {IDC_REALLY_REMOVE, "Button", "3b. Really remove items", BS_TYPEMASK, BS_AUTORADIOBUTTON, 0,
     WS_GROUP, 15, 145, 91, 10, true},
    {IDC_LIST_LABEL, "Static", "", SS_TYPEMASK, SS_LEFT, 0, 0, 10, 170, 480, 8, true},
    {IDC_RESULTS, "Edit", "", 0, 0, kEditStyle, 0, 5, 180, 480, 105, true},
    {IDC_STATUS_LINE, "Static", "", SS_TYPEMASK, SS_LEFT, 0, 0, 5, 290, 475, 8, true},
    {IDC_START, "Button", "4. Start", kPushTypeMask, 0, WS_TABSTOP, 0, 5, 305, 225, 14, true},
    {IDCANCEL, "Button", "Close The Quazium Removal Tool", kPushTypeMask, 0, WS_TABSTOP, 0, 260,
     305, 225, 14, true},
};

// Dialog 100, 382 x 146 dialog units.
constexpr int kAboutDialogWidth = 382;
constexpr int kAboutDialogHeight = 146;
const ExpectedControl kAboutDialogControls[] = {
    {IDC_STATIC, "Static", nullptr, SS_TYPEMASK, SS_ICON, 0, 0, 5, 10, 21, 20, false},
    {IDC_STATIC, "Static", "The Quazium Removal Tool", SS_TYPEMASK, SS_LEFT, 0, 0, 30, 10, 245, 8,
     true},
    {IDOK, "Button", "OK", BS_TYPEMASK, BS_DEFPUSHBUTTON, WS_TABSTOP, 0, 315, 5, 50, 14, true},
    {IDC_STATIC, "Static",
     "The Quazium Removal Tool removes all versions of The Quazium from your computer.\nUse this "
     "program if one or more of these applies to you:",
     SS_TYPEMASK, SS_LEFT, 0, 0, 30, 45, 345, 20, true},
    {IDC_STATIC, "Static",
     "You tried to remove The Quazium using Add/Remove Programs but it did not work.", SS_TYPEMASK,
     SS_LEFT, 0, 0, 45, 70, 325, 10, true},
    {IDC_STATIC, "Static",
     "You tried to install an update to The Quazium and the installer was unable to remove a "
     "previous version of The Quazium.",
     SS_TYPEMASK, SS_LEFT, 0, 0, 45, 85, 325, 20, true},
    {IDC_STATIC, "Static", "You were asked to use it by a member of The Quazium Support Team.",
     SS_TYPEMASK, SS_LEFT, 0, 0, 45, 110, 325, 10, true},
};
