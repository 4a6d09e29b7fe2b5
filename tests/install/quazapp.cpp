// Quazapp.exe: the demo product's executable. The removal tool never runs it; it only has to be a
// real program at the path that the installer, the shortcuts and the repair entry name. Started by
// hand in the demo prefix it says which package installed it and ends.
#include <windows.h>

#ifndef QZ_DEMO_PROGRAM_TEXT
#define QZ_DEMO_PROGRAM_TEXT "The Quazium 4.5 (demo program installed from our own package)"
#endif
#ifndef QZ_DEMO_PROGRAM_TITLE
#define QZ_DEMO_PROGRAM_TITLE "The Quazium"
#endif

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  MessageBoxA(nullptr, QZ_DEMO_PROGRAM_TEXT, QZ_DEMO_PROGRAM_TITLE, MB_OK | MB_ICONINFORMATION);
  return 0;
}
