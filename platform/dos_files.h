// The DOS machine's own files (its start-up files and the drivers' settings files) on this
// machine: drive "c:" is the directory that the environment variable U5DOSROOT names.
// Backslashes count as '/', and each part of a name is found without regard to case. Without
// the variable there are no such files, and a name with a part ".." names none: every file
// these functions give lies inside that directory.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

// A host path (relative or absolute, backslashes taken as '/') whose parts are found without
// regard to case; empty when a part is missing.
std::string HostPathNoCase(const char* path);

// The host path of a DOS file name ("c:\cs\csacmod.ini"); empty when there is none.
std::string DosMachinePath(const char* dosName);
// Opens a DOS file for reading; null when there is none.
FILE* DosMachineOpen(const char* dosName);
// The regular files of a DOS directory ("c:\cs\", with its trailing separator) whose names
// match `mask` ("*.ini", without regard to case), as DOS names (directory + file name), sorted
// by name without regard to case, ties broken byte by byte.
std::vector<std::string> DosMachineList(const char* dosDir, const char* mask);
