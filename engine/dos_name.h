// DOS file names on a case-sensitive file system. The game names its files as DOS did, in any
// letter case and with '\' or '/' between directories; every file layer turns such a name into
// a real path here. A name resolves to the existing file whose components match it without
// regard to case; a name that matches nothing stays as written (with '/' separators), so a new
// file is created under the name the game gave.
#pragma once
#include <string>
#include <vector>

// The name with every '\' turned into '/'.
std::string DosSlashes(const char* name);

// The path of the existing file or directory that `name` names without regard to case, or the
// name with '/' separators when none exists. An exact match is taken first.
std::string DosResolve(const char* name);

// Looks `name` up in the current directory, then in `dataDir` (a directory ending in '/', or
// empty for none). Returns the resolved path of the first place that holds it, or "" when
// neither does.
std::string DosSearch(const char* name, const std::string& dataDir);

// True when `name` matches the wildcard pattern (* and ?) without regard to case.
bool DosWildcardMatch(const char* pattern, const char* name);

// The regular files of the directory part of `pattern` (the current directory when it has
// none) whose names match its last component without regard to case, sorted by name
// (case-insensitively, ties broken byte by byte) so every machine sees the same order.
// Returns bare names, without the directory.
std::vector<std::string> DosListMatches(const char* pattern);

// The directory part of a '/' path, including its final '/', or "" when it has none.
std::string DosDirPart(const std::string& path);
