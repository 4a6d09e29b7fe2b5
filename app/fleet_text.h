// How the fleet summary shows a text that came from a report (or from a report's file name): every
// such text is written by another computer, so the page and the table show it as text and nothing
// else, on one line.
#pragma once

#include <string>

// The UTF-8 text with its invisible characters written out, so that no text can break a line or
// look like another: control characters as the tool's lines show them ("\r", "\n", "\t",
// "\x1B"), and the C1 controls, the line and paragraph separators and the characters that
// change the direction or the joining of text (U+200B to U+200F, U+202A to U+202E, U+2060 to
// U+206F, U+FEFF) as "\u202E". A byte that is no part of valid UTF-8 is written "\xNN".
std::string FleetShownText(const std::string& utf8);

// FleetShownText for an HTML page: '&', '<', '>', '"' and '\'' as character references, so that
// the text is text in an element and in a quoted attribute alike.
std::string FleetHtmlText(const std::string& utf8);

// FleetShownText as one field of a CSV file (RFC 4180): always quoted, each '"' doubled. A text
// that begins with '=', '+', '-' or '@', which spreadsheet programs would take for a formula, gets
// a leading "'" and is shown as the text it is.
std::string FleetCsvField(const std::string& utf8);
