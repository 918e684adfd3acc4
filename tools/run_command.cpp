#include "run_command.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

extern char** environ;

namespace {

// Starts the program found on PATH with the file actions, which it destroys;
// -1 when it could not be started.
pid_t start(const std::vector<std::string>& argv, posix_spawn_file_actions_t& actions) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid;
  int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return spawned == 0 ? pid : -1;
}

}  // namespace

std::string run_command(const std::vector<std::string>& argv, int* status, bool capture, std::string* errors,
                        const std::string& input_file) {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return "";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // A file, not a pipe: a program that fills one while the other is read would wait for ever.
  std::FILE* error_file = errors ? std::tmpfile() : nullptr;
  if (error_file) {
    posix_spawn_file_actions_adddup2(&actions, fileno(error_file), STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, fileno(error_file));
  }
  // A daemon it starts would hold the pipe open for ever: give it none.
  if (capture)
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  else
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input_file.c_str(), O_RDONLY, 0);
  pid_t pid = start(argv, actions);
  close(out[1]);
  std::string output;
  if (pid > 0) {
    char buffer[4096];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) output.append(buffer, n);
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    if (status) *status = wstatus;
  }
  close(out[0]);
  if (error_file) {
    std::rewind(error_file);
    errors->clear();
    for (int c; (c = std::fgetc(error_file)) != EOF;) *errors += static_cast<char>(c);
    std::fclose(error_file);
  }
  return output;
}

bool run_quietly(const std::vector<std::string>& argv) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = start(argv, actions);
  int status = 0;
  return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
