// What a generator step works with: where the hand-written sources are, and the outputs it
// fills (named data libraries and loose files of the game directory). Steps only add to the
// outputs; the main program writes them all at the end.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/writers/wad_writer.h"

class GenContext {
 public:
  GenContext(std::string sourceDir, std::string outDir);

  // The repository's data/ directory (hand-written sources), ending in '/'.
  const std::string& DataDir() const { return dataDir_; }
  // The library of that name ("MVDTEXT.wad"), created on first use.
  WadWriter& Library(const std::string& name);
  // A loose file of the game directory.
  void Loose(const std::string& name, std::vector<uint8_t> bytes);
  // Reads a file of data/; reports a missing one.
  bool ReadSource(const std::string& name, std::vector<uint8_t>* bytes);
  // Reports a problem; the run then fails.
  void Error(const std::string& message);
  bool Failed() const { return failed_; }

  // Writes every library and loose file and removes libraries of earlier runs that this run
  // did not make. False when anything could not be written.
  bool WriteOutputs();

 private:
  std::string dataDir_;
  std::string outDir_;
  std::map<std::string, WadWriter> libraries_;
  std::map<std::string, std::vector<uint8_t>> loose_;
  bool failed_ = false;
};

// Bytes that more than one step writes (a step cannot read another step's output).
// The driver marker file "HMIDRV.386" or "HMIDET.386" that the sound layer and setup look for.
std::vector<uint8_t> DriverMarkerFile(const std::string& name);
// The setup program's test sample "testdigi.raw".
std::vector<uint8_t> SetupTestSample();
