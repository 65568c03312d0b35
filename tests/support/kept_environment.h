// The named environment variables as a test found them, put back when it ends. A fixture that
// points the program's links or files elsewhere through the environment (the serial ports, the
// IPX loopback folder, the modem's phone directory, the data folder) holds one, so that the next
// test in the same process finds them as it would alone, not pointing into a scratch folder that
// is gone or at a cable of the last test's.
#pragma once
#include <stdlib.h>

#include <string>
#include <vector>

class KeptEnvironment {
 public:
  explicit KeptEnvironment(std::vector<std::string> names) {
    for (std::string& name : names) {
      const char* value = ::getenv(name.c_str());
      kept_.push_back({std::move(name), value != nullptr, value ? value : ""});
    }
  }
  ~KeptEnvironment() {
    for (const Variable& v : kept_) {
      if (v.set)
        ::setenv(v.name.c_str(), v.value.c_str(), 1);
      else
        ::unsetenv(v.name.c_str());
    }
  }
  KeptEnvironment(const KeptEnvironment&) = delete;
  KeptEnvironment& operator=(const KeptEnvironment&) = delete;

 private:
  struct Variable {
    std::string name;
    bool set;
    std::string value;
  };
  std::vector<Variable> kept_;
};
