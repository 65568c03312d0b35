#include "tests/support/tmux.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

namespace {
std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    if (c == '\'')
      q += "'\\''";
    else
      q += c;
  }
  return q + "'";
}
int gSessions = 0;
}  // namespace

bool TmuxSession::Available() { return std::system("tmux -V >/dev/null 2>&1") == 0; }

TmuxSession::TmuxSession() {
  // The server inherits the signal mask and dispositions of this process; a test runner that
  // blocks or ignores SIGCHLD would keep it from learning the program's exit status.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  signal(SIGCHLD, SIG_DFL);
  socket_ = "tarvelon-test-" + std::to_string(getpid()) + "-" + std::to_string(gSessions++);
  confPath_ = "/tmp/" + socket_ + ".conf";
  statusPath_ = "/tmp/" + socket_ + ".status";
  std::ofstream conf(confPath_);
  conf << "set -g remain-on-exit on\nset -g status off\nset -g escape-time 0\n";
}

TmuxSession::~TmuxSession() {
  if (started_) Run({"kill-server"});
  std::remove(confPath_.c_str());
  std::remove(statusPath_.c_str());
}

std::string TmuxSession::Run(const std::vector<std::string>& args, int* status) {
  std::string cmd = "tmux -L " + Quote(socket_) + " -f " + Quote(confPath_);
  for (const std::string& a : args) cmd += " " + Quote(a);
  cmd += " 2>/dev/null";
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int rc = pclose(p);
  if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return out;
}

bool TmuxSession::Start(const std::string& dir, const std::string& command, int columns,
                        int rows) {
  // The pane first waits on a channel that is signalled once the session stands: a program
  // that ends at once would otherwise race tmux, which then may not record its exit status.
  std::string channel = socket_ + "-go";
  int status = 1;
  Run({"new-session", "-d", "-x", std::to_string(columns), "-y", std::to_string(rows), "-c", dir,
       "tmux -L " + Quote(socket_) + " wait-for " + Quote(channel) +
           "; env TERM=xterm-256color LANG=C.UTF-8 LC_ALL=C.UTF-8 " + command +
           "; s=$?; echo $s > " + Quote(statusPath_) + "; exit $s"},
      &status);
  started_ = true;
  if (status != 0) return false;
  Run({"wait-for", "-S", channel}, &status);
  return status == 0;
}

void TmuxSession::Send(const std::string& key, bool literal) {
  if (literal)
    Run({"send-keys", "-l", key});
  else
    Run({"send-keys", key});
}

std::string TmuxSession::Capture(bool colours, bool history) {
  std::vector<std::string> args = {"capture-pane", "-p"};
  if (colours) args.push_back("-e");
  if (history) {
    args.push_back("-S");
    args.push_back("-");
  }
  return Run(args);
}

bool TmuxSession::WaitFor(const std::string& text, int timeoutMs) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < end) {
    if (Capture().find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

int TmuxSession::WaitForExit(int timeoutMs) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < end) {
    std::string dead = Run({"display-message", "-p", "#{pane_dead} #{pane_dead_status}"});
    // The status can lag behind the dead flag; under load tmux 3.3 may not record it at all,
    // so the status the pane's shell wrote on its way out stands in for it.
    if (dead.rfind("1 ", 0) == 0) {
      if (dead.size() > 2 && std::isdigit(uint8_t(dead[2]))) return std::stoi(dead.substr(2));
      std::ifstream f(statusPath_);
      int status;
      if (f >> status) return status;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  lastStatus_ = Run({"display-message", "-p", "dead=#{pane_dead} status=#{pane_dead_status}"});
  return -1;
}

int TmuxSession::PanePid() {
  std::string pid = Run({"display-message", "-p", "#{pane_pid}"});
  return pid.empty() || !std::isdigit(uint8_t(pid[0])) ? 0 : std::stoi(pid);
}
