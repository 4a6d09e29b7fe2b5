// The registry keys where the shell records the user's and all users' folders: "Shell Folders"
// holds plain paths, "User Shell Folders" the same folders, as a rule with environment references.
#pragma once

constexpr char kShellFoldersKey[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
constexpr char kUserShellFoldersKey[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
