/*
 * Runs the fleet summary. ReadFleetFolder gathers the reports into a CFleet. The console text is
 * built from its counts and unreadable lines, and the HTML page and the CSV table are both
 * rendered in memory before either is written. WriteFleetFile puts each file in place through a
 * new temporary file in the same folder: it is written, committed, closed and then swapped in by
 * ReplaceFileInFolder, and any failed step removes it again. The console gets one message at the
 * end, with all the lines joined. The exit code is kExitFailure when the folder cannot be read or
 * a file cannot be written; otherwise it depends on whether every computer is clean.
 */
#include "app/fleet_summary_run.h"

#include "app/exit_code.h"
#include "app/fleet_page.h"
#include "app/fleet_summary.h"
#include "app/results_log.h"
#include "app/run_report.h"
#include "engine/folders/folder_paths.h"
#include "engine/folders/own_folders.h"
#include "platform/handles.h"
#include "platform/platform.h"

namespace {

// Removes the temporary file after a failed step and returns that step's errno. The result of the
// removal is not looked at, so the step that failed is the one reported.
int Abandon(const std::string& temporaryPath, int error) {
  g_platform->CrtRemove(temporaryPath);
  return error;
}

// Gives one line per FleetState in the enum's order, e.g. "  failed: 2". It relies on
// CountsByState returning kFleetStateCount values.
std::string CountLines(const CFleet& fleet) {
  const std::vector<std::int64_t> counts = CountsByState(fleet);
  std::string text;
  for (int i = 0; i < kFleetStateCount; ++i) {
    text += std::string("  ") + FleetStateName(static_cast<FleetState>(i)) + ": " +
            std::to_string(counts[i]) + "\n";
  }
  return text;
}

// For example, Plural(1, "report", "reports") gives "1 report" and Plural(0, ...) gives "0
// reports".
std::string Plural(std::int64_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// A fleet without computers and a fleet with any unreadable file both count as not clean, so an
// empty folder or a bad file never ends in success.
bool EveryComputerIsClean(const CFleet& fleet) {
  if (fleet.computers.empty() || !fleet.unreadable.empty()) return false;
  for (const auto& entry : fleet.computers) {
    const FleetState state = entry.second.last.state;
    if (state != FleetState::kClean && state != FleetState::kCleaned) return false;
  }
  return true;
}

}  // namespace

int WriteFleetFile(const std::string& path, const std::string& bytes) {
  const std::string folder = FolderOfFile(path);
  const std::size_t cut = LastSeparator(path);
  // The path needs a folder, a separator and a name after the separator; "C:\out\" has nothing
  // after its separator and gives kEinval.
  if (folder.empty() || cut == std::string::npos || cut + 1 >= path.size()) return kEinval;
  const std::string name = path.substr(cut + 1);
  const std::string random = g_platform->UnguessableName();
  // An empty random part is refused, because the temporary name "<name>..tmp" would then be
  // foreseeable.
  if (random.empty()) return kEinval;
  const std::string temporaryName = name + "." + random + ".tmp";
  const std::string temporaryPath = path.substr(0, cut + 1) + temporaryName;
  CFileStream stream;
  if (const int error = g_platform->OpenFileForWriting(folder, temporaryName,
                                                       WriteOpening::kCreateNew, stream.Put())) {
    return error;
  }
  // The commit writes the bytes through to the disk before the replacement, so the name never
  // shows half a file. On failure the stream is dropped before the temporary file is removed.
  int error = g_platform->CrtFwrite(bytes, stream.Get());
  if (error == 0) error = g_platform->CrtCommit(stream.Get());
  if (error != 0) {
    stream.Reset();
    return Abandon(temporaryPath, error);
  }
  // Release hands the stream to CrtFclose so that the close's own error is seen. A failed close
  // also abandons the temporary file, and the earlier file at path stays.
  if ((error = g_platform->CrtFclose(stream.Release())) != 0) return Abandon(temporaryPath, error);
  if ((error = g_platform->ReplaceFileInFolder(folder, temporaryName, name)) != 0) {
    return Abandon(temporaryPath, error);
  }
  return 0;
}

int RunFleetSummary(IPassWindow& console, const std::string& folder, const std::string& outFile,
                    const std::string& versionText) {
  CFleet fleet;
  // This is the only path that writes nothing and shows a single line: the folder is missing, is
  // no folder or cannot be listed.
  if (const int error = ReadFleetFolder(folder, &fleet)) {
    console.ShowMessage(OneLineText("Unable to read the folder " + folder + " (errno " +
                                    std::to_string(error) + ")"),
                        false);
    return kExitFailure;
  }
  // Computers and reports can differ. For example, four files where two are runs of one computer
  // and one is unreadable give "2 computers from 4 reports".
  std::string text = OneLineText("Summary of " + folder + ": " +
                                 Plural(static_cast<std::int64_t>(fleet.computers.size()),
                                        "computer", "computers") +
                                 " from " + Plural(fleet.reports, "report", "reports")) +
                     "\n" + CountLines(fleet);
  for (const CFleetUnreadable& unreadable : fleet.unreadable) {
    text +=
        OneLineText("Unreadable report " + unreadable.reportName + " (" + unreadable.why + ")") +
        "\n";
  }

  CFleetPageInfo info;
  info.folder = folder;
  info.madeAt = IsoUtcTimeText(console.CurrentTime().seconds);
  info.toolVersion = versionText;
  // One leading space of versionText is dropped for the page's version field.
  if (!info.toolVersion.empty() && info.toolVersion[0] == ' ') info.toolVersion.erase(0, 1);
  const std::string page = RenderFleetPage(fleet, info);
  const std::string table = RenderFleetTable(fleet);

  bool written = false;
  // PrepareOwnFolder returns an empty text when the folder is usable. Otherwise its sentence goes
  // to the console, neither file is written, and written stays false.
  const std::string problem = PrepareOwnFolder(FolderOfFile(outFile), "summary folder");
  if (!problem.empty()) {
    text += OneLineText(problem) + "\n";
  } else {
    // Both files are attempted even when the first one fails, and each failure gets its own
    // console line.
    const int pageError = WriteFleetFile(outFile + ".html", page);
    const int tableError = WriteFleetFile(outFile + ".csv", table);
    for (const auto& [suffix, error] :
         {std::make_pair(".html", pageError), std::make_pair(".csv", tableError)}) {
      if (error != 0) {
        text += OneLineText("Unable to write the summary " + outFile + suffix + " (errno " +
                            std::to_string(error) + ")") +
                "\n";
      }
    }
    written = pageError == 0 && tableError == 0;
    if (written)
      text += OneLineText("Written: " + outFile + ".html and " + outFile + ".csv") + "\n";
  }
  // The text always ends with "\n" here, since CountLines ends each of its lines with one, so this
  // drops only the final line feed.
  text.pop_back();  // ShowMessage ends the text with its own line feed
  console.ShowMessage(text, false);
  if (!written) return kExitFailure;
  // An unwritten file ends in kExitFailure even when every computer is clean.
  return EveryComputerIsClean(fleet) ? kExitSuccess : kExitTracesFound;
}

int RunFleetSummaryCommand(const CCommandLineParse& parse, IRunSystem& system,
                           const std::string& versionText) {
  IPassWindow& console = system.Window(true);
  if (!parse.valid) {
    console.ShowMessage(parse.error + "\n\n" + CommandLineUsageText(), false);
    return kExitInvalidCommandLine;
  }
  // Both paths are made full before use, so the console lines and the page show full paths.
  return RunFleetSummary(console, system.FullPath(parse.commandLine.summaryFolder),
                         system.FullPath(parse.commandLine.outFile), versionText);
}
