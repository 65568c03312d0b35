// Game drivers (tests/support/gamedriver) started as separate processes: each runs the whole
// program over loopback IPX in a working directory of its own, in a rendezvous directory of the
// test's own, and follows a script; the test waits for them and reads their logs.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/harness.h"
#include "tests/support/log_lines.h"
#include "tests/support/string_sources.h"

extern char** environ;

struct Driver {
  pid_t pid = -1;
  std::string log;
  int status = -1;
};

class DriverTest : public ScratchDirTest {
 protected:
  explicit DriverTest(std::chrono::seconds runLimit = std::chrono::seconds(170)) : kRunLimit(runLimit) {}
  void SetUp() override {
    ScratchDirTest::SetUp();
    strings_ = ReadStringSource("ENGLISH.STR");
  }
  void TearDown() override {
    for (auto& [name, d] : drivers_)
      if (d.pid > 0) {
        ::kill(d.pid, SIGKILL);
        ::waitpid(d.pid, nullptr, 0);
      }
    ScratchDirTest::TearDown();
  }
  std::string S(const char* id) { return strings_[id]; }

  // Starts a driver with its script; extra environment entries (such as U5NETFAULT) come last.
  Driver& Start(const std::string& name, const std::string& script, int clockRate = 0,
                const std::vector<std::string>& extraEnv = {}) {
    Driver d;
    const std::string dir = dir_ + "/" + name;
    ::mkdir(dir.c_str(), 0755);
    d.log = dir_ + "/" + name + ".log";
    const std::string scriptPath = dir_ + "/" + name + ".script";
    std::ofstream(scriptPath) << script;
    std::vector<std::string> argv = {GAMEDRIVER_PATH, "--dir", dir, "--log", d.log, "--script", scriptPath};
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      std::string v = *e;
      if (v.rfind("U5", 0) == 0) continue;
      env.push_back(v);
    }
    env.push_back("U5IPX=" + dir_ + "/ipx");
    env.push_back("U5BACKEND=headless");
    env.push_back("U5DATA=" + GameDir());
    if (clockRate) env.push_back("U5CLOCKRATE=" + std::to_string(clockRate));
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> av, ev;
    for (auto& s : argv) av.push_back(s.data());
    av.push_back(nullptr);
    for (auto& s : env) ev.push_back(s.data());
    ev.push_back(nullptr);
    // The program's start-up lines go to a file beside the log.
    const std::string out = dir_ + "/" + name + ".out";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    EXPECT_EQ(::posix_spawn(&d.pid, GAMEDRIVER_PATH, &actions, nullptr, av.data(), ev.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    return drivers_[name] = d;
  }

  // Waits for every driver to end; their exit statuses by name.
  void WaitAll() {
    const auto until = std::chrono::steady_clock::now() + kRunLimit;
    for (auto& [name, d] : drivers_) {
      while (d.pid > 0 && std::chrono::steady_clock::now() < until) {
        int status = 0;
        if (::waitpid(d.pid, &status, WNOHANG) == d.pid) {
          d.pid = -1;
          d.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        } else {
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
      }
      EXPECT_EQ(d.pid, -1) << name << " did not end";
    }
  }
  void Kill(const std::string& name) {
    Driver& d = drivers_[name];
    ::kill(d.pid, SIGKILL);
    ::waitpid(d.pid, nullptr, 0);
    d.pid = -1;
    d.status = -2;
  }
  bool WaitForFile(const std::string& path) {
    const auto until = std::chrono::steady_clock::now() + kRunLimit;
    while (std::chrono::steady_clock::now() < until) {
      if (::access(path.c_str(), F_OK) == 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  static std::vector<std::string> Lines(const std::string& path) { return LogLines(path); }
  static std::string Contents(const std::string& path) { return LogContents(path); }
  // The value after "key " on the lines that start with it.
  static std::vector<std::string> Values(const std::string& path, const std::string& key) {
    std::vector<std::string> out;
    for (const std::string& l : Lines(path))
      if (l.rfind(key + " ", 0) == 0) out.push_back(l.substr(key.size() + 1));
    return out;
  }

  const std::chrono::seconds kRunLimit;
  std::map<std::string, std::string> strings_;
  std::map<std::string, Driver> drivers_;
};
