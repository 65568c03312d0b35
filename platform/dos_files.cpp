/*
 * Maps DOS names on drive c: and host paths to host files, finding each path part without regard
 * to case. Resolve turns backslashes into '/', drops a "c:" prefix (any other drive gives nothing)
 * and walks the name below U5DOSROOT with ".." refused; DosMachinePath, DosMachineOpen and
 * DosMachineList build on it, while HostPathNoCase walks from "/" or the current directory without
 * that limit. Each part costs a stat and, when the exact name is absent, a directory scan.
 */
#include "platform/dos_files.h"

#include <dirent.h>
#include <fnmatch.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

namespace {
bool IsDir(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
bool IsRegular(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The entry of `dir` named `part` without regard to case (an exact match first).
bool FindPart(const std::string& dir, const std::string& part, std::string* found) {
  struct stat st;
  if (::stat((dir + "/" + part).c_str(), &st) == 0) {
    *found = part;
    return true;
  }
  // When several entries differ only in case, the first one readdir returns wins, so the choice
  // follows directory order.
  DIR* d = ::opendir(dir.c_str());
  if (!d) return false;
  bool ok = false;
  while (dirent* e = ::readdir(d)) {
    if (strcasecmp(e->d_name, part.c_str()) == 0) {
      *found = e->d_name;
      ok = true;
      break;
    }
  }
  ::closedir(d);
  return ok;
}

// Appends the parts of `name` ('/'-separated) to `path`, each found without regard to case.
// A confined walk stays below `path`: a part ".." ends it with nothing.
std::string Walk(std::string path, const std::string& name, bool confined = false) {
  size_t pos = 0;
  // The `<=` lets an empty name or a trailing '/' run one more pass with an empty part, which is
  // skipped; "cs//x.ini" gives the parts "cs", "" and "x.ini".
  while (pos <= name.size()) {
    size_t slash = name.find('/', pos);
    std::string part = name.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
    if (confined && part == "..") return {};
    if (!part.empty() && part != ".") {
      std::string dir = path.empty() ? "." : path;
      if (!IsDir(dir)) return {};
      std::string found;
      if (!FindPart(dir, part, &found)) return {};
      // A separator is added only when the path lacks one, so walking "etc" from "/" gives "/etc",
      // not "//etc".
      path += (path.empty() || path.back() == '/' ? "" : "/") + found;
    }
    if (slash == std::string::npos) break;
    pos = slash + 1;
  }
  // A walk whose parts were all empty or "." names the current directory.
  return path.empty() ? "." : path;
}

// The host directory or file of a DOS name; empty when any part is missing.
std::string Resolve(const char* dosName) {
  const char* root = std::getenv("U5DOSROOT");
  if (!root || !*root || !dosName) return {};
  std::string name = dosName;
  std::replace(name.begin(), name.end(), '\\', '/');
  // A name without a drive is taken relative to the root as well.
  if (name.size() >= 2 && name[1] == ':') {
    if (name[0] != 'c' && name[0] != 'C') return {};
    name = name.substr(2);
  }
  std::string path = root;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return Walk(path, name, true);
}
}  // namespace

std::string HostPathNoCase(const char* path) {
  if (!path) return {};
  std::string name = path;
  std::replace(name.begin(), name.end(), '\\', '/');
  // Absolute paths walk from "/", relative ones from the current directory; neither walk is
  // confined.
  if (!name.empty() && name[0] == '/') return Walk("/", name.substr(1));
  return Walk("", name);
}

std::string DosMachinePath(const char* dosName) {
  std::string p = Resolve(dosName);
  return IsRegular(p) ? p : std::string();
}

FILE* DosMachineOpen(const char* dosName) {
  std::string p = DosMachinePath(dosName);
  return p.empty() ? nullptr : std::fopen(p.c_str(), "rb");
}

std::vector<std::string> DosMachineList(const char* dosDir, const char* mask) {
  std::vector<std::string> names;
  std::string dir = Resolve(dosDir);
  if (dir.empty() || !IsDir(dir)) return names;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return names;
  while (dirent* e = ::readdir(d)) {
    if (::fnmatch(mask, e->d_name, FNM_CASEFOLD) != 0) continue;
    // The mask alone would also match subdirectories and "." entries; the stat keeps only regular
    // files.
    if (!IsRegular(dir + "/" + e->d_name)) continue;
    names.emplace_back(e->d_name);
  }
  ::closedir(d);
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    int c = strcasecmp(a.c_str(), b.c_str());
    // Names equal under strcasecmp, such as "A.INI" and "a.ini", are ordered byte by byte, so the
    // order never depends on readdir's.
    return c != 0 ? c < 0 : a < b;
  });
  // dosDir is prepended as given, so it must end with its separator.
  for (std::string& n : names) n = std::string(dosDir) + n;
  return names;
}
