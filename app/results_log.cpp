#include "app/results_log.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "app/pump.h"
#include "engine/pass/local_time.h"
#include "platform/platform.h"

namespace {

FileStream g_logFile = 0;
bool g_logRotationPending = true;

// Report lines on their way to the pane, each with its "\r\n".
std::string g_paneWaiting;
// Whether the pane was updated since it was last cleared, when that update ended, and how long
// lines wait before the next one.
bool g_paneUpdated = false;
PumpTime g_paneUpdatedAt;
std::int64_t g_paneInterval = kPaneUpdateMilliseconds;

const char kLogName[] = "QZRemove.txt";
const char kBackupName[] = "QZRemove.bak";
constexpr int kPaneEnd = 0x7FFFFFFF;

const char* const kDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::int64_t MillisecondsBetween(const PumpTime& from, const PumpTime& to) {
  return (to.seconds - from.seconds) * 1000 + (to.milliseconds - from.milliseconds);
}

std::string PassSeparator() { return "\n" + std::string(56, '-') + "\n\n"; }

}  // namespace

std::string LogStartLine(const std::string& versionText) {
  return "Start The Quazium Removal Tool" + versionText;
}

void StartLogRun() { g_logRotationPending = true; }

void OpenPassLog(const std::string& folder) {
  if (g_logRotationPending) {
    // One call on the checked log replaces the previous run's backup: no moment without either,
    // and neither a link at the log's name nor one at the backup's is followed. A missing log
    // or a failed rotation leaves nothing to do: the log is appended to.
    g_platform->ReplaceFileInFolder(folder, kLogName, kBackupName);
  }
  g_logRotationPending = false;
  FileStream stream = 0;
  if (g_platform->OpenFileForWriting(folder, kLogName, WriteOpening::kAppend, &stream) != 0 ||
      stream == 0) {
    return;
  }
  g_logFile = stream;
  g_platform->CrtFputs(PassSeparator(), g_logFile);
}

void ClosePassLog() {
  if (g_logFile == 0) return;
  g_platform->CrtFclose(g_logFile);
  g_logFile = 0;
}

bool IsPassLogOpen() { return g_logFile != 0; }

std::string LogTimeText(std::int64_t calendarSeconds) {
  std::tm local{};
  if (!LocalTimeOf(calendarSeconds, &local)) return std::string();
  if (local.tm_wday < 0 || local.tm_wday > 6 || local.tm_mon < 0 || local.tm_mon > 11) {
    return std::string();
  }
  char text[64];
  const int length =
      std::snprintf(text, sizeof text, "%s %s %02d %02d:%02d:%02d %d", kDayNames[local.tm_wday],
                    kMonthNames[local.tm_mon], local.tm_mday, local.tm_hour, local.tm_min,
                    local.tm_sec, local.tm_year + 1900);
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof text) return std::string();
  return std::string(text, static_cast<std::size_t>(length));
}

void WriteLogLine(IPassWindow& window, const std::string& text) {
  if (g_logFile == 0) return;
  const std::string timeText = LogTimeText(window.CurrentTime().seconds);
  g_platform->CrtFputs(timeText + ". " + text + "\n", g_logFile);  // write errors are ignored
}

std::string OneLineText(const std::string& text) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7F) {
      out += c;
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else {
      out += "\\x";
      out += kDigits[byte >> 4];
      out += kDigits[byte & 0x0F];
    }
  }
  return out;
}

void AppendResultLine(IPassWindow& window, const std::string& rawText) {
  const std::string text = OneLineText(rawText);
  WriteLogLine(window, text);
  PumpYieldToUi(window);
  g_paneWaiting += text;
  g_paneWaiting += "\r\n";
  FlushResultsIfDue(window, window.CurrentTime());
}

void FlushResults(IPassWindow& window) {
  if (g_paneWaiting.empty()) return;
  const PumpTime start = window.CurrentTime();
  // The caret goes to the end first: the user may have clicked into the pane or selected text.
  window.PaneSetSel(kPaneEnd, kPaneEnd);
  window.PaneScrollCaret();
  window.PaneReplaceSel(g_paneWaiting);
  g_paneWaiting.clear();
  const PumpTime end = window.CurrentTime();
  g_paneInterval =
      std::max(kPaneUpdateMilliseconds, kPaneCostFactor * MillisecondsBetween(start, end));
  g_paneUpdated = true;
  g_paneUpdatedAt = end;
}

void FlushResultsIfDue(IPassWindow& window, const PumpTime& now) {
  if (g_paneWaiting.empty()) return;
  if (g_paneUpdated) {
    const std::int64_t since = MillisecondsBetween(g_paneUpdatedAt, now);
    if (since >= 0 && since < g_paneInterval) return;
  }
  FlushResults(window);
}

void ClearResults(IPassWindow& window) {
  g_paneWaiting.clear();
  g_paneUpdated = false;
  g_paneInterval = kPaneUpdateMilliseconds;
  window.PaneSetSel(0, -1);
  window.PaneScrollCaret();
  window.PaneReplaceSel(std::string());
}
