// Resolution walks the path one component at a time: a component that exists as written is
// kept, otherwise the directory is scanned for an entry equal to it without regard to case
// (the smallest such name in byte order wins, so the result does not depend on the order the
// directory lists its entries). Once a component is missing, the rest is kept as written.
#include "engine/dos_name.h"

#include <dirent.h>
#include <fnmatch.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>

namespace {
bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The entry of `dir` ("" for the current directory) equal to `component` without regard to
// case, or "" when there is none.
std::string FindInDirectory(const std::string& dir, const std::string& component) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return {};
  std::string best;
  while (dirent* e = ::readdir(d)) {
    if (strcasecmp(e->d_name, component.c_str()) != 0) continue;
    if (best.empty() || std::string(e->d_name) < best) best = e->d_name;
  }
  ::closedir(d);
  return best;
}

bool NameLess(const std::string& a, const std::string& b) {
  int c = strcasecmp(a.c_str(), b.c_str());
  return c != 0 ? c < 0 : a < b;
}
}  // namespace

std::string DosSlashes(const char* name) {
  std::string s = name ? name : "";
  std::replace(s.begin(), s.end(), '\\', '/');
  return s;
}

std::string DosDirPart(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string DosResolve(const char* name) {
  std::string path = DosSlashes(name);
  if (path.empty() || Exists(path)) return path;

  std::string done;  // resolved prefix, ending in '/' unless empty
  size_t pos = 0;
  if (path[0] == '/') {
    done = "/";
    pos = 1;
  }
  while (pos <= path.size()) {
    size_t slash = path.find('/', pos);
    std::string component = path.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
    bool last = slash == std::string::npos;
    if (!component.empty() && component != "." && component != "..") {
      std::string candidate = done + component;
      if (!Exists(candidate)) {
        std::string found = FindInDirectory(done, component);
        if (found.empty()) return path;  // nothing of that name: keep the caller's spelling
        candidate = done + found;
      }
      done = candidate;
    } else {
      done += component;
    }
    if (last) break;
    done += '/';
    pos = slash + 1;
  }
  return done;
}

std::string DosSearch(const char* name, const std::string& dataDir) {
  std::string here = DosResolve(name);
  if (IsRegularFile(here)) return here;
  if (!dataDir.empty()) {
    std::string there = DosResolve((dataDir + DosSlashes(name)).c_str());
    if (IsRegularFile(there)) return there;
  }
  return {};
}

bool DosWildcardMatch(const char* pattern, const char* name) {
  return ::fnmatch(pattern, name, FNM_CASEFOLD) == 0;
}

std::vector<std::string> DosListMatches(const char* pattern) {
  std::string full = DosSlashes(pattern);
  std::string dir = DosDirPart(full);
  std::string mask = full.substr(dir.size());
  std::string realDir = dir.empty() ? std::string() : DosResolve(dir.c_str());
  if (!realDir.empty() && realDir.back() != '/') realDir += '/';

  std::vector<std::string> names;
  DIR* d = ::opendir(realDir.empty() ? "." : realDir.c_str());
  if (!d) return names;
  while (dirent* e = ::readdir(d)) {
    if (!DosWildcardMatch(mask.c_str(), e->d_name)) continue;
    if (!IsRegularFile(realDir + e->d_name)) continue;
    names.emplace_back(e->d_name);
  }
  ::closedir(d);
  std::sort(names.begin(), names.end(), NameLess);
  return names;
}
