#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/processes/pipe.h"
#include "platform/unique_fd.h"

namespace qorv::vidmoor::testing {

// The built stand-in media server as a child on 127.0.0.1 at the media server's port,
// serving one connection and printing each command it receives into a file. The test
// can pause it (it stops reading), resume it and kill it. A port that another program
// holds is waited for, up to half a minute.
class MediaServerProcess {
 public:
  explicit MediaServerProcess(std::filesystem::path output) : output_(std::move(output)) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!Start() && std::chrono::steady_clock::now() < deadline) {
      Wait();
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  ~MediaServerProcess() { Kill(); }
  MediaServerProcess(const MediaServerProcess&) = delete;
  MediaServerProcess& operator=(const MediaServerProcess&) = delete;

  bool listening() const { return listening_; }
  void Pause() { Signal(SIGSTOP); }
  void Resume() { Signal(SIGCONT); }
  void Kill() {
    Signal(SIGKILL);
    Wait();
  }
  // Waits until the server ends, which it does once its connection has closed; false when
  // it has not ended within `timeout`.
  bool Wait(std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (pid_ != 0 && waitpid(pid_, nullptr, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pid_ = 0;
    return true;
  }

  // The commands printed so far, one a line.
  std::vector<std::string> Commands() const {
    std::vector<std::string> commands;
    std::ifstream file(output_);
    for (std::string line; std::getline(file, line);) commands.push_back(line);
    return commands;
  }

 private:
  // Starts the server once; true when it listens.
  bool Start() {
    auto errors = platform::process::Pipe::Create();
    if (!errors) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output_.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, errors->write_end.get(), STDERR_FILENO);
    const std::string program = QORV_MEDIA_SERVER;
    std::vector<std::string> words = {program, "--once", "127.0.0.1", "12679"};
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
      pid_ = 0;
    }
    posix_spawn_file_actions_destroy(&actions);
    errors->write_end.Reset();
    listening_ = pid_ != 0 && FirstLine(errors->read_end.get()).starts_with("listening on ");
    return listening_;
  }

  static std::string FirstLine(int fd) {
    std::string line;
    char c = 0;
    pollfd polled{fd, POLLIN, 0};
    while (poll(&polled, 1, 10'000) == 1 && read(fd, &c, 1) == 1 && c != '\n') line += c;
    return line;
  }

  void Signal(int number) const {
    if (pid_ != 0) kill(pid_, number);
  }

  std::filesystem::path output_;
  pid_t pid_ = 0;
  bool listening_ = false;
};

}  // namespace qorv::vidmoor::testing
