#include "app/run_setup.h"

#include "app/run_folders.h"
#include "engine/folders/folder_paths.h"
#include "engine/folders/own_folders.h"

CRunReport NewRunReport(const CRunSetup& setup, std::int64_t startTime) {
  CRunReport report;
  report.toolVersion = setup.versionText;
  if (!report.toolVersion.empty() && report.toolVersion[0] == ' ') report.toolVersion.erase(0, 1);
  report.startTime = startTime;
  report.endTime = startTime;
  report.choices = setup.commandLine;
  report.computerName = setup.computerName;
  report.userName = setup.userName;
  return report;
}

std::string WriteRunReportAndTell(const CRunReport& report, const std::string& path) {
  const std::string folder = FolderOfFile(path);
  // The folder is made with the tool's own descriptor; one that cannot be made shows in the
  // write's own failure. One that exists is written into only when it can be trusted.
  if (!folder.empty() && MakeOwnFolderWithParents(folder) == 0) {
    const std::string reason = UntrustedReason(folder);
    if (!reason.empty()) return UntrustedFolderLine(folder, reason);
  }
  const int error = WriteRunReport(report, path);
  if (error == 0) return std::string();
  return "Unable to write the report " + path + " (errno " + std::to_string(error) + ")";
}
