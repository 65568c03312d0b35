// Runs a terminal program in a private tmux server (a socket name of its own), in a window of
// a given size with remain-on-exit on, so that a test can send keys, wait for texts, read the
// pane with and without colours and read the program's exit status after it ended.
#pragma once
#include <string>
#include <vector>

class TmuxSession {
 public:
  // True when the tmux program can be run.
  static bool Available();

  TmuxSession();
  ~TmuxSession();  // ends the private server

  // Starts `command` in directory `dir` in a window of columns x rows, with TERM=xterm-256color
  // and LANG=C.UTF-8. False when tmux refused.
  bool Start(const std::string& dir, const std::string& command, int columns, int rows);
  // Keys by tmux name ("Escape", "Up", "Enter") or, with `literal`, as typed text.
  void Send(const std::string& key, bool literal = false);
  // The pane's text (with `colours`, its SGR sequences as well; with `history`, the lines
  // scrolled off its top too).
  std::string Capture(bool colours = false, bool history = false);
  // Waits until the pane shows `text`; false after `timeoutMs`.
  bool WaitFor(const std::string& text, int timeoutMs = 30000);
  // Waits until the program ended; its exit status, or -1 after `timeoutMs`.
  int WaitForExit(int timeoutMs = 30000);
  // The process id of the pane's first process (the shell that runs the command), 0 if none.
  int PanePid();
  // What tmux said about the pane when WaitForExit gave up.
  const std::string& LastStatus() const { return lastStatus_; }

 private:
  std::string Run(const std::vector<std::string>& args, int* status = nullptr);
  std::string socket_;
  std::string confPath_;
  std::string statusPath_;
  bool started_ = false;
  std::string lastStatus_;
};
