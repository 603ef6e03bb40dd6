/*
 * Helpers for host tests: PrefixTest points QORV_PREFIX at a fresh folder for each test, and the
 * file readers turn host or Windows paths into bytes or INI values. RunQorvHost runs the built
 * program to its end, with its standard streams going through files in the work folder.
 * RunningQorvHost keeps the program running with its output on a pipe that ReadLine polls, and
 * Wait or the destructor reaps it. Both start the program through SpawnQorvHost. RunTool runs a
 * system program with a PATH of its own and the prefix's locale entries, and TreeOf takes a
 * snapshot of a folder for comparison.
 */
#include "tests/host/host_test_support.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "platform/files/profile.h"
#include "platform/files/winpath.h"
#include "platform/processes/child_locale.h"

extern char** environ;

namespace qorv::host::testing {

// prefix_ is built from folder_.path(), so folder_ must stay declared before prefix_. The 1
// replaces any QORV_PREFIX already set.
PrefixTest::PrefixTest() : folder_("qorv-host-test-"), prefix_(folder_.path() / "prefix") {
  setenv("QORV_PREFIX", prefix_.c_str(), 1);
}

PrefixTest::~PrefixTest() { unsetenv("QORV_PREFIX"); }

std::string ReadHostFile(const std::filesystem::path& path) {
  // A file that can't be opened yields no bytes, so the result is an empty string rather than an
  // error.
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();  // in one copy: the trees compared are tens of megabytes
  return std::move(bytes).str();
}

std::string ReadWindowsFile(std::string_view windows_path) {
  return ReadHostFile(platform::winpath::ToHost(windows_path));
}

std::string IniValue(std::string_view windows_file, std::string_view section,
                     std::string_view key) {
  return platform::profile::GetString(section, key, "<missing>", 1024, windows_file);
}

namespace {

// Starts qorv-host, through `launcher` when one is given, with standard input from `in`,
// standard output on `out_fd` and standard error into `err`.
pid_t SpawnQorvHost(const std::vector<std::string>& arguments, const std::filesystem::path& in,
                    int out_fd, const std::filesystem::path& err,
                    const std::vector<std::string>& launcher = {}) {
  // The actions run in the child in this order: standard input is opened from `in`, out_fd is
  // copied onto fd 1, then standard error is truncated into `err`.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // argv is the launcher's words, then the program, then the arguments. argv[0] is also the path
  // given to posix_spawn, which does no PATH search, so a launcher must be named by its path.
  std::vector<std::string> words = launcher;
  words.push_back(QORV_HOST_PROGRAM);
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // The pointers point into `words`, which outlives the spawn.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  // -1 marks a failed start; callers test pid > 0.
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

int ExitStatus(int wait_status) {
  // Example: an exit with 3 gives 3, an end by SIGKILL gives 128 + 9 = 137, and anything else,
  // such as a stop, gives -1.
  if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
  return WIFSIGNALED(wait_status) ? 128 + WTERMSIG(wait_status) : -1;
}

}  // namespace

ProgramRun RunQorvHost(const std::vector<std::string>& arguments, std::string_view input,
                       const std::filesystem::path& work,
                       const std::vector<std::string>& launcher) {
  const std::filesystem::path in = work / "stdin.txt";
  const std::filesystem::path out = work / "stdout.txt";
  const std::filesystem::path err = work / "stderr.txt";
  // The temporary stream is destroyed at the end of the statement, so the input is written and
  // closed before the spawn.
  std::ofstream(in, std::ios::binary) << input;
  // Standard output and error go to files rather than pipes, so the program can write any amount
  // while this thread only waits for its end.
  const int out_fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const pid_t pid = SpawnQorvHost(arguments, in, out_fd, err, launcher);
  // O_CLOEXEC keeps other spawned children from holding the file. The child's copy on fd 1 is not
  // close-on-exec, so the parent can close its own copy now.
  close(out_fd);
  ProgramRun run;
  // status stays -1 when the start fails, when the wait fails, and when a signal ended the
  // program.
  if (int status = 0; pid > 0 && waitpid(pid, &status, 0) == pid) {
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  run.out = ReadHostFile(out);
  run.err = ReadHostFile(err);
  return run;
}

RunningQorvHost::RunningQorvHost(const std::vector<std::string>& arguments, std::string_view input,
                                 const std::filesystem::path& work, bool output_blocked) {
  const std::filesystem::path in = work / "stdin.txt";
  std::ofstream(in, std::ios::binary) << input;
  int pipe_ends[2];
  if (pipe2(pipe_ends, O_CLOEXEC) != 0) return;
  output_ = pipe_ends[0];
  if (output_blocked) {
    // F_SETPIPE_SZ returns the size actually set, which may be more than 4096, and the filler is
    // that many bytes (none on failure). Once the filler is written the pipe is full before the
    // child starts, so its first write blocks until the test reads. The filler dots are read
    // before the program's own output, so they begin the first line ReadLine returns.
    const int size = fcntl(pipe_ends[1], F_SETPIPE_SZ, 4096);
    const std::string filler(size > 0 ? size : 0, '.');
    fcntl(pipe_ends[1], F_SETFL, O_NONBLOCK);
    if (write(pipe_ends[1], filler.data(), filler.size()) < 0) return;
    // O_NONBLOCK belongs to the open pipe shared with the child's fd 1, so it is cleared here to
    // keep the child's writes blocking on a full pipe instead of failing.
    fcntl(pipe_ends[1], F_SETFL, 0);
  }
  pid_ = SpawnQorvHost(arguments, in, pipe_ends[1], work / "stderr.txt");
  // The parent's write end is closed so that the read end sees end of file once the program closes
  // its standard output.
  close(pipe_ends[1]);
}

RunningQorvHost::~RunningQorvHost() {
  // The program is killed first so that the wait that follows doesn't hang on a live program;
  // waitpid then reaps it. After Wait, pid_ is -1 and both steps are skipped.
  if (Running()) Signal(SIGKILL);
  if (pid_ > 0) waitpid(pid_, nullptr, 0);
  if (output_ >= 0) close(output_);
}

std::string RunningQorvHost::ReadLine() {
  for (size_t end; (end = buffered_.find('\n')) == std::string::npos;) {
    pollfd ready{.fd = output_, .events = POLLIN, .revents = 0};
    char chunk[512];
    const ssize_t got = poll(&ready, 1, 20'000) == 1 ? read(output_, chunk, sizeof chunk) : 0;
    if (got <= 0) return "<none>";
    buffered_.append(chunk, got);
  }
  // Example: a buffer of "ab\ncd" gives "ab" and keeps "cd" for the next call.
  const size_t end = buffered_.find('\n');
  std::string line = buffered_.substr(0, end);
  buffered_.erase(0, end + 1);
  return line;
}

bool RunningQorvHost::Running() const {
  if (pid_ <= 0) return false;
  siginfo_t info{};
  // WNOWAIT leaves an ended child waitable for Wait or the destructor. si_pid stays 0 while
  // nothing has ended, which is why info starts zeroed.
  return waitid(P_PID, pid_, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

void RunningQorvHost::Signal(int signal_number) const { kill(pid_, signal_number); }

int RunningQorvHost::Wait() {
  // A program that has not ended after a minute hangs: it is killed and fails the test.
  for (int tries = 0; tries < 6000 && Running(); ++tries) usleep(10'000);
  // The loop gives up after 6000 × 10 ms = 60 s. A program still running then is killed, reaped
  // and reported as -1.
  const bool hangs = Running();
  if (hangs) Signal(SIGKILL);
  int status = 0;
  if (pid_ <= 0 || waitpid(pid_, &status, 0) != pid_) return -1;
  // Once the program is reaped, pid_ is -1, so the destructor neither kills nor waits again.
  pid_ = -1;
  return hangs ? -1 : ExitStatus(status);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  // Splits at '\n' only: "a\n\nb\n" gives "a", "", "b" with no empty last entry, and a '\r' stays
  // on its line.
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

Tree TreeOf(const std::filesystem::path& root) {
  Tree tree;
  // The iterator throws if root can't be opened. The map sorts the keys, so two trees compare with
  // == whatever order the walk took.
  for (const std::filesystem::directory_entry& entry :
       std::filesystem::recursive_directory_iterator(root)) {
    const std::string relative = entry.path().lexically_relative(root).string();
    tree[relative] = entry.is_directory() ? kDirectory : ReadHostFile(entry.path());
  }
  return tree;
}

namespace {

// The system's program of that name: a bare name is looked for in /usr/bin, then /bin, never
// through the caller's PATH, where another Python or tar may come first.
std::string SystemProgram(const std::string& name) {
  // Example: "tar" gives /usr/bin/tar if it is executable there, else /bin/tar, else "tar"
  // unchanged. "./x" is returned as it stands.
  if (name.find('/') != std::string::npos) return name;
  for (const char* folder : {"/usr/bin/", "/bin/"}) {
    if (access((folder + name).c_str(), X_OK) == 0) return folder + name;
  }
  return name;
}

}  // namespace

int RunTool(std::vector<std::string> words) {
  // The child gets only PATH and the locale entries for this program, and none of the caller's
  // environment.
  std::vector<std::string> environment{"PATH=/usr/bin:/bin"};
  // words must hold at least the program name.
  for (std::string& entry : platform::child_locale::ChildEnvironmentEntries(words.front())) {
    environment.push_back(std::move(entry));
  }
  std::vector<char*> argv, envp;
  // argv[0] stays the name as given, while the spawn uses the resolved path.
  for (std::string& word : words) argv.push_back(word.data());
  for (std::string& entry : environment) envp.push_back(entry.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  pid_t pid;
  const std::string program = SystemProgram(words.front());
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0)
    return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  // A failed start or an end by signal gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace qorv::host::testing
