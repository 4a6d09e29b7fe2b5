// The tool's entry point and application object.
#include <windows.h>

#include <shellapi.h>

#include <string>
#include <vector>

#include "app/command_line_run.h"
#include "app/pass_stages.h"
#include "app/win_app.h"
#include "app/win_own_version.h"
#include "app/win_run_system.h"
#include "app/win_search_dlg.h"
#include "engine/pass/pass_state.h"
#include "platform/ansi_text.h"
#include "platform/platform.h"
#include "platform/win_platform.h"

namespace {

#ifdef QZ_X86_BUILD
constexpr bool kX64Build = false;
#else
constexpr bool kX64Build = true;
#endif

// The arguments as the system splits the command line (quotes removed), without the program name,
// in the ANSI code page that the whole tool works in; inexact receives the indexes of those that
// the code page cannot hold exactly (never a best-fit substitute: that would name another path).
std::vector<std::string> CommandLineArguments(std::vector<std::size_t>* inexact) {
  std::vector<std::string> arguments;
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return arguments;
  for (int i = 1; i < count; ++i) {
    const std::wstring unit = wide[i];
    std::string argument;
    if (!Utf16ToAnsi(std::u16string(unit.begin(), unit.end()), &argument)) {
      inexact->push_back(arguments.size());
    }
    arguments.push_back(argument);
  }
  LocalFree(wide);
  return arguments;
}

// The application object. Its start-up runs the whole tool: without arguments it never returns
// (the process ends inside the cooperative pump when the user closes the window); a run from the
// command line returns its exit code, which the application then ends with.
class CQZRemoveApp : public CApplication {
 public:
  bool InitInstance() override {
    g_platform = &platform_;
    // The x64 program also cleans the 32-bit view, so one run on 64-bit Windows is enough.
    g_run.visits32BitView = kX64Build;
    std::vector<std::size_t> inexact;
    const std::vector<std::string> arguments = CommandLineArguments(&inexact);
    exitCode_ =
        RunTool(arguments, system_, ReadOwnVersionText(kX64Build), kPassStages, inexact);
    return false;
  }
  int ExitInstance() override { return exitCode_; }

 private:
  CWin32Platform platform_;
  CQZSearchDlg dialog_;
  CWin32RunSystem system_{*this, dialog_};
  int exitCode_ = 0;
};

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  // Lives until the process ends: without arguments the tool never returns from InitInstance.
  static CQZRemoveApp app;
  return app.Run(instance);
}
