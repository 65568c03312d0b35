/*
 * Collects the generator's outputs in memory, named libraries built by WadWriter and loose byte
 * files, and writes them out together into the output directory. Sources are read from the source
 * directory's data folder. Each error is printed and sets a failure flag that nothing here clears.
 * WriteOutputs belongs after every Library and Loose call, since only what is registered by then
 * is written, and other stale files are removed.
 */
#include "tools/gen/context.h"

#include <strings.h>

#include <cstdio>
#include <filesystem>

GenContext::GenContext(std::string sourceDir, std::string outDir)
    : dataDir_(std::move(sourceDir) + "/data/"), outDir_(std::move(outDir)) {}

// The first call for a name creates an empty library; later calls return the same one to add to.
WadWriter& GenContext::Library(const std::string& name) { return libraries_[name]; }

// A second file of the same name replaces the first.
void GenContext::Loose(const std::string& name, std::vector<uint8_t> bytes) { loose_[name] = std::move(bytes); }

bool GenContext::ReadSource(const std::string& name, std::vector<uint8_t>* bytes) {
  if (ReadFileBytes(dataDir_ + name, bytes)) return true;
  Error("cannot read " + dataDir_ + name);
  return false;
}

void GenContext::Error(const std::string& message) {
  std::fprintf(stderr, "tvgen: %s\n", message.c_str());
  failed_ = true;
}

bool GenContext::WriteOutputs() {
  namespace fs = std::filesystem;
  std::error_code ec;
  // Errors here go into ec and are not reported; each write below still reports its own failure.
  fs::create_directories(outDir_, ec);
  bool ok = true;
  // A failed write is reported and the rest are still written, so the result is false if any one
  // failed.
  for (auto& [name, library] : libraries_)
    if (!WriteFileBytes(outDir_ + "/" + name, library.Build())) {
      Error("cannot write " + name);
      ok = false;
    }
  for (auto& [name, bytes] : loose_)
    if (!WriteFileBytes(outDir_ + "/" + name, bytes)) {
      Error("cannot write " + name);
      ok = false;
    }
  // A library left from an earlier run would still be loaded by the game.
  for (const auto& entry : fs::directory_iterator(outDir_, ec)) {
    std::string name = entry.path().filename().string();
    // A file counts as a library when its name is longer than 7 characters, starts with MVD and
    // ends in .wad, both in any letter case.
    bool isLibrary = name.size() > 7 && strncasecmp(name.c_str(), "MVD", 3) == 0 &&
                     strcasecmp(name.c_str() + name.size() - 4, ".wad") == 0;
    if (isLibrary && !libraries_.count(name)) fs::remove(entry.path(), ec);
    // The setup program's sample now comes from its archive; a loose one would win over it.
    if (strcasecmp(name.c_str(), "testdigi.raw") == 0 && !loose_.count(name))
      fs::remove(entry.path(), ec);
  }
  return ok;
}
