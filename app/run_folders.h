// The log's folder of a run from the command line (the folders are made with
// engine/folders/folder_paths.h's MakeFolderWithParents).
#pragma once

#include <string>

// The log's folder of a run from the command line, with no trailing backslash: /log's folder when
// one was given; otherwise, for the local system account, whose documents folder is no place
// anyone looks, "%ProgramData%\QZRemove" (when the variable is set); otherwise the user's documents
// folder as the window uses it (the "Personal" shell folder), empty when that cannot be read.
std::string CommandLineLogFolder(const std::string& logSwitchFolder, bool localSystem);
