#include "bench/bench_window.h"

#include <sys/timeb.h>

#include <cstdio>
#include <cstdlib>

namespace {

LONGLONG Ticks() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return now.QuadPart;
}

double TicksToSeconds(LONGLONG ticks) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(ticks) / static_cast<double>(frequency.QuadPart);
}

const char kClassName[] = "QZBenchWindow";
constexpr int kPaneId = 1002;
constexpr int kStatusId = 1013;

LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    PostQuitMessage(1);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

CBenchWindow::~CBenchWindow() {
  if (frame_ != nullptr) DestroyWindow(frame_);
}

void CBenchWindow::CreateSearchWindow() {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = FrameProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = kClassName;
  RegisterClassA(&windowClass);
  frame_ = CreateWindowExA(0, kClassName, "QZRemove bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20,
                           20, 640, 480, nullptr, nullptr, instance, nullptr);
  pane_ = CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", "",
                          WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_HSCROLL |
                              ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | ES_AUTOHSCROLL,
                          8, 8, 616, 400, frame_, reinterpret_cast<HMENU>(kPaneId), instance,
                          nullptr);
  status_ = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 8, 416, 616, 20, frame_,
                            reinterpret_cast<HMENU>(kStatusId), instance, nullptr);
  SendMessageA(pane_, EM_SETLIMITTEXT, 0x7FFFFFFF, 0);
  UpdateWindow(frame_);
  // Let the first paint and the window manager's messages go before anything is measured.
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

void CBenchWindow::SetTitle(const std::string& text) { SetWindowTextA(frame_, text.c_str()); }

void CBenchWindow::SetStatusLine(const std::string& text) {
  ++statusUpdates_;
  const LONGLONG start = Ticks();
  SetWindowTextA(status_, text.c_str());
  statusTicks_ += Ticks() - start;
}

void CBenchWindow::PrintMessageCounts() const {
  std::printf("result messages status-updates=%lld status-seconds=%.3f", statusUpdates_,
              TicksToSeconds(statusTicks_));
  for (const auto& [message, count] : dispatched_) {
    const auto ticks = dispatchTicks_.find(message);
    std::printf(" 0x%04X=%lld/%.3fs", message, count,
                TicksToSeconds(ticks == dispatchTicks_.end() ? 0 : ticks->second));
  }
  std::printf("\n");
}

int CBenchWindow::PaneTextLength() {
  return static_cast<int>(SendMessageA(pane_, WM_GETTEXTLENGTH, 0, 0));
}

void CBenchWindow::ClearPane() {
  SendMessageA(pane_, EM_SETSEL, 0, -1);
  SendMessageA(pane_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(""));
}

int CBenchWindow::ShowMessage(const std::string& text, bool) {
  // Nothing in a bench run asks a question; say so on the console instead of blocking.
  std::fprintf(stderr, "message: %s\n", text.c_str());
  return kIdNo;
}

bool CBenchWindow::IsMessagePending() {
  if (throttlePeek) {
    const ULONGLONG now = GetTickCount64();
    if (lastPeekEmpty_ && now - lastPeekTick_ < 10) return false;
    lastPeekTick_ = now;
  }
  MSG message;
  const bool pending = PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE) != 0;
  lastPeekEmpty_ = !pending;
  return pending;
}

bool CBenchWindow::PumpMessage() {
  MSG message;
  if (GetMessageA(&message, nullptr, 0, 0) <= 0) return false;
  ++dispatched_[message.message];
  const LONGLONG start = Ticks();
  TranslateMessage(&message);
  DispatchMessageA(&message);
  dispatchTicks_[message.message] += Ticks() - start;
  return true;
}

void CBenchWindow::ShutDownAndExit(int code) { std::exit(code); }

PumpTime CBenchWindow::CurrentTime() {
  __timeb64 now{};
  _ftime64(&now);
  PumpTime time;
  time.seconds = now.time;
  time.milliseconds = now.millitm;
  return time;
}

void CBenchWindow::PaneSetSel(int start, int end) {
  if (batchPane) return;  // the flush puts the caret at the end itself
  SendMessageA(pane_, EM_SETSEL, static_cast<WPARAM>(start), static_cast<LPARAM>(end));
}

void CBenchWindow::PaneScrollCaret() {
  if (!batchPane) SendMessageA(pane_, EM_SCROLLCARET, 0, 0);
}

void CBenchWindow::PaneReplaceSel(const std::string& text) {
  if (!batchPane) {
    SendMessageA(pane_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
    return;
  }
  pendingText_ += text;
  if (GetTickCount64() - lastFlushTick_ >= 100) FlushPane();
}

void CBenchWindow::FlushPane() {
  if (!pendingText_.empty()) {
    SendMessageA(pane_, EM_SETSEL, 0x7FFFFFFF, 0x7FFFFFFF);
    SendMessageA(pane_, EM_SCROLLCARET, 0, 0);
    SendMessageA(pane_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(pendingText_.c_str()));
    pendingText_.clear();
  }
  // Counted from the end of the update, which itself can take longer than the interval.
  lastFlushTick_ = GetTickCount64();
}
