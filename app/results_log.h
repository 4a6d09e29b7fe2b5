// The two outputs of a pass: the results pane of the search window and the log file
// "QZRemove.txt" in the user's documents folder (the previous run's log kept as "QZRemove.bak").
//
// Report lines go to both (AppendResultLine); the start line, the chosen options and the summary go
// to the log only (WriteLogLine). Each pass opens the log, appends under its own separator and
// closes it; only the first pass of a run moves the previous run's log to the backup name.
#pragma once

#include <cstdint>
#include <string>

#include "app/pass_window.h"

// The log's first line of a pass or run: "Start The Quazium Removal Tool" and the version text.
std::string LogStartLine(const std::string& versionText);

// A new run: the next OpenPassLog rotates the log.
void StartLogRun();

// Rotates the log on the first pass of the run (QZRemove.txt replaces QZRemove.bak in one call),
// opens folder\QZRemove.txt for appending and writes the pass separator. Neither is done through
// a link: a link at either name, or one on the way that leads outside folder, is refused
// (IPlatform::OpenFileForWriting). A log that cannot be opened leaves the pass without log.
void OpenPassLog(const std::string& folder);

// Closes the log of the pass, if one is open.
void ClosePassLog();

bool IsPassLogOpen();

// "<local time as ctime gives it, without its line feed>. <text>\n" to the log; nothing when no
// log is open. The clock is the window's calendar time.
void WriteLogLine(IPassWindow& window, const std::string& text);

// The ctime text of a calendar time in local time ("Tue Mar 06 14:05:09 2007"), or the empty text
// when the time cannot be converted.
std::string LogTimeText(std::int64_t calendarSeconds);

// A report line as the pane, the log and the console show it: each control character of the text
// (an item's name may hold any, a line break included) written visibly, so that one line is one
// item. It reads: "\r", "\n" and "\t" stand for a carriage return, a line feed and a TAB, "\x"
// and two upper-case hexadecimal digits for any other byte below 0x20 and for 0x7F; every other
// byte, a backslash included, is itself (paths are full of backslashes, and a name that holds the
// two characters "\n" reads the same as one with a line feed: the lines are for reading; the JSON
// report keeps the exact text).
std::string OneLineText(const std::string& text);

// One report line (OneLineText of text): to the log, then the pump runs, then the line is on its
// way to the pane. A close confirmed in that pump leaves the line in the log only.
//
// The pane is not updated line by line: lines wait in memory and go into the edit control together,
// at the end of its text, at most every kPaneUpdateMilliseconds, or, when the last update took
// long, every kPaneCostFactor times as long as it took. An edit control that redraws on every
// replacement, and whose replacements grow dearer as its text grows (Wine's does both), would
// otherwise cost more than the pass itself; this way the pane takes a bounded share of the pass
// however many lines it holds. The first line after ClearResults shows at once.
void AppendResultLine(IPassWindow& window, const std::string& text);

constexpr std::int64_t kPaneUpdateMilliseconds = 100;
constexpr std::int64_t kPaneCostFactor = 4;

// Puts every waiting line into the pane now. Called before the pump holds a paused pass, before a
// message box, and at the end of a pass, so that what the user looks at then is complete.
void FlushResults(IPassWindow& window);

// Puts the waiting lines into the pane when the update interval has passed at now (or the clock
// went back).
void FlushResultsIfDue(IPassWindow& window, const PumpTime& now);

// Empties the results pane; lines still waiting are dropped with it.
void ClearResults(IPassWindow& window);
