// A child for the process tests: each mode shows one thing a started program sees or does.
#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

namespace {

int PrintArguments(int argc, char** argv) {
  for (int i = 2; i < argc; ++i) std::cout << argv[i] << '\n';
  return 0;
}

int PrintVariable(const char* name) {
  const char* value = std::getenv(name);
  std::cout << (value == nullptr ? "<unset>" : value);
  return 0;
}

int PrintOpenDescriptors() {
  DIR* dir = opendir("/proc/self/fd");
  if (dir == nullptr) return 1;
  while (const dirent* entry = readdir(dir)) {
    std::string_view name = entry->d_name;
    if (name == "." || name == ".." || std::stoi(entry->d_name) == dirfd(dir)) continue;
    std::cout << name << '\n';
  }
  closedir(dir);
  return 0;
}

int CountInput() {
  std::size_t count = 0;
  char buffer[256];
  for (ssize_t got; (got = read(STDIN_FILENO, buffer, sizeof buffer)) > 0;) count += got;
  std::cout << count;
  return 0;
}

int PrintArgumentZero(char** argv) {
  std::cout << argv[0];
  return 0;
}

int WriteBothStreams(const char* error_text) {
  std::cout << "out";
  std::cerr << error_text;
  return 0;
}

int WriteBytes(int argc, char** argv) {
  for (int i = 2; i < argc; ++i) std::cout.put(static_cast<char>(std::stoi(argv[i], nullptr, 16)));
  return 0;
}

// More on standard error than a pipe holds, before a word on standard output.
int FloodErrorThenWrite(const char* count) {
  std::cerr << std::string(std::stoul(count), 'e') << std::flush;
  std::cout << "done";
  return 0;
}

// The parent ends at once; its child writes later, holding the inherited output open.
int WriteFromGrandchild(const char* text) {
  if (fork() != 0) return 0;
  usleep(300 * 1000);
  std::cout << text << std::flush;
  _exit(0);
}

// Ends through the signal, as a program killed from outside does.
int EndBySignal(int signal_number) {
  signal(signal_number, SIG_DFL);
  raise(signal_number);
  return 0;
}

// Waits until its starter is inside its wait for this child, interrupts that wait with the
// signal and ends only once the starter has handled it, with the exit code 7.
int InterruptStartersWait(int signal_number) {
  const std::string starter = "/proc/" + std::to_string(getppid());
  const auto read_first_line = [](const std::string& path) {
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return line;
  };
  const auto pending = [&] {
    std::ifstream status(starter + "/status");
    for (std::string line; std::getline(status, line);) {
      if (line.starts_with("ShdPnd:") &&
          (std::stoull(line.substr(7), nullptr, 16) >> (signal_number - 1) & 1) != 0) {
        return true;
      }
    }
    return false;
  };
  constexpr int kPolls = 10'000;  // ten seconds at most, whatever the starter does
  for (int i = 0; i < kPolls && read_first_line(starter + "/wchan") != "do_wait"; ++i) usleep(1000);
  kill(getppid(), signal_number);
  for (int i = 0; i < kPolls && pending(); ++i) usleep(1000);
  return 7;
}

// Asks for that many MiB of address space at once; "refused" when the system says no.
int Allocate(const char* mebibytes) {
  void* block = std::malloc(std::stoull(mebibytes) << 20);
  std::cout << (block == nullptr ? "refused" : "allocated");
  std::free(block);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string_view mode = argc > 1 ? argv[1] : "";
  if (mode == "args") return PrintArguments(argc, argv);
  if (mode == "argv0") return PrintArgumentZero(argv);
  if (mode == "env" && argc > 2) return PrintVariable(argv[2]);
  if (mode == "fds") return PrintOpenDescriptors();
  if (mode == "stdin") return CountInput();
  if (mode == "bytes") return WriteBytes(argc, argv);
  if (mode == "exit" && argc > 2) return std::atoi(argv[2]);
  if (mode == "stderr" && argc > 2) return WriteBothStreams(argv[2]);
  if (mode == "flood" && argc > 2) return FloodErrorThenWrite(argv[2]);
  if (mode == "grandchild" && argc > 2) return WriteFromGrandchild(argv[2]);
  if (mode == "signal" && argc > 2) return EndBySignal(std::atoi(argv[2]));
  if (mode == "interrupt-wait" && argc > 2) return InterruptStartersWait(std::atoi(argv[2]));
  if (mode == "allocate" && argc > 2) return Allocate(argv[2]);
  std::cerr << "unknown mode\n";
  return 2;
}
