#include "app/run_report.h"

#include <cstdio>
#include <ctime>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/folders/folder_paths.h"
#include "platform/ansi_text.h"
#include "platform/handles.h"
#include "platform/platform.h"

namespace {

// Keeps the fields in the order they are set, the order the header documents.
using Json = nlohmann::ordered_json;

// UTC of a calendar time; false when the C runtime cannot convert it. As for the log's time stamps:
// the Windows runtime's 64-bit conversion also in the x86 program, and elsewhere a time outside
// time_t's range counts as one that cannot be converted.
bool ToUtcTime(std::int64_t seconds, std::tm* utc) {
#ifdef _WIN32
  const __time64_t time = seconds;
  return _gmtime64_s(utc, &time) == 0;
#else
  if (seconds < std::numeric_limits<std::time_t>::min() ||
      seconds > std::numeric_limits<std::time_t>::max()) {
    return false;
  }
  const std::time_t time = static_cast<std::time_t>(seconds);
  return gmtime_r(&time, utc) != nullptr;
#endif
}

Json Text(const std::string& ansi) { return Json(AnsiToUtf8(ansi)); }

Json TextOrNull(const std::string& ansi) { return ansi.empty() ? Json(nullptr) : Text(ansi); }

Json TimeOrNull(std::int64_t calendarSeconds) {
  const std::string text = IsoUtcTimeText(calendarSeconds);
  return text.empty() ? Json(nullptr) : Json(text);
}

const char* ModeName(const CCommandLine& choices) {
  if (choices.mode == CCommandLine::Mode::kRestore) return "restore";
  return choices.options.passMode != PassMode::kSearch ? "remove" : "search";
}

Json Choices(const CCommandLine& choices) {
  Json json;
  json["mode"] = ModeName(choices);
  if (choices.mode == CCommandLine::Mode::kRestore) {
    json["restoreFrom"] = Text(choices.backupFolder);
  } else {
    json["removalType"] =
        choices.options.removalType == RemovalType::kPartial ? "partial" : "complete";
    json["applicationFiles"] = choices.options.whatToRemove == WhatToRemove::kFilesToo;
    json["deepScan"] = choices.options.deepScan;
  }
  json["quiet"] = choices.quiet;
  json["logFolder"] = TextOrNull(choices.logFolder);
  json["reportFile"] = TextOrNull(choices.reportFile);
  return json;
}

Json Entry(const CReportEntry& entry) {
  Json json;
  json["kind"] = Text(entry.kind);
  json["path"] = Text(entry.path);
  json["outcome"] = entry.outcome;
  json["detail"] = Text(entry.detail);
  json["stage"] = entry.stage;
  return json;
}

// Removes the temporary file of a write that failed and passes the failure on.
int Abandon(const std::string& temporaryPath, int error) {
  g_platform->CrtRemove(temporaryPath);
  return error;
}

// The position of path's last separator ('\\' or '/'), or std::string::npos.
std::size_t LastSeparatorOf(const std::string& path) {
  const std::size_t backslash = FindLastCharAnsi(path, '\\');
  const std::size_t slash = FindLastCharAnsi(path, '/');
  if (backslash == std::string::npos) return slash;
  if (slash == std::string::npos) return backslash;
  return backslash > slash ? backslash : slash;
}

}  // namespace

const char* ItemOutcomeName(ItemOutcome outcome) {
  switch (outcome) {
    case ItemOutcome::kRemoved: return "removed";
    case ItemOutcome::kFound: return "found";
    case ItemOutcome::kFailed: return "failed";
    case ItemOutcome::kScheduled: return "scheduled";
    case ItemOutcome::kRestored: return "restored";
  }
  return "failed";  // not reached: every outcome is named above
}

std::string IsoUtcTimeText(std::int64_t calendarSeconds) {
  std::tm utc{};
  if (!ToUtcTime(calendarSeconds, &utc)) return std::string();
  const int year = utc.tm_year + 1900;
  if (year < 0 || year > 9999) return std::string();  // outside ISO 8601's four-digit years
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", year, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
  return text;
}

std::string RenderRunReport(const CRunReport& report) {
  Json json;
  json["tool"] = "QZRemove";
  json["toolVersion"] = Text(report.toolVersion);
  json["startTime"] = TimeOrNull(report.startTime);
  json["endTime"] = TimeOrNull(report.endTime);
  json["computerName"] = Text(report.computerName);
  json["userName"] = Text(report.userName);
  json["choices"] = Choices(report.choices);
  Json entries = Json::array();
  for (const CReportEntry& entry : report.entries) entries.push_back(Entry(entry));
  json["entries"] = std::move(entries);
  json["failureCount"] = report.failureCount;
  json["backupFolder"] = TextOrNull(report.backupFolder);
  json["exitCode"] = report.exitCode;
  // Every text is valid UTF-8 after AnsiToUtf8; replacing what is not keeps dump from throwing.
  return json.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

int WriteRunReport(const CRunReport& report, const std::string& path) {
  const std::string document = RenderRunReport(report);
  const std::string folder = FolderOfFile(path);
  const std::size_t cut = LastSeparatorOf(path);
  if (folder.empty() || cut == std::string::npos || cut + 1 >= path.size()) return kEinval;
  const std::string name = path.substr(cut + 1);
  // A new file under a name no one could plant a link at beforehand.
  const std::string random = g_platform->UnguessableName();
  if (random.empty()) return kEinval;
  const std::string temporaryName = name + "." + random + ".tmp";
  const std::string temporaryPath = path.substr(0, cut + 1) + temporaryName;
  CFileStream stream;
  if (const int error = g_platform->OpenFileForWriting(folder, temporaryName,
                                                       WriteOpening::kCreateNew, stream.Put())) {
    return error;
  }
  if (const int error = g_platform->CrtFputs(document, stream.Get())) {
    stream.Reset();
    return Abandon(temporaryPath, error);
  }
  // Closing flushes the buffered document: its failure is a failed write.
  if (const int error = g_platform->CrtFclose(stream.Release())) {
    return Abandon(temporaryPath, error);
  }
  if (const int error = g_platform->ReplaceFileInFolder(folder, temporaryName, name)) {
    return Abandon(temporaryPath, error);
  }
  return 0;
}
