/*
 * Implements the host's own statements: opening a project, queueing answers for the scripted file,
 * folder and message-box dialogs, waiting, scheduling a cancel, and printing text, text files,
 * archive members and folder listings. Each reads its arguments through Statement and throws
 * StatementError on bad input. Output goes to the context's stream. Windows paths are mapped with
 * winpath::ToHost before the host file system is touched. Archive listings come from running the
 * prefix's bsdtar.exe with its output on a pipe.
 */
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <vector>

#include "host/prefix/host_layout.h"
#include "host/script/script_context.h"
#include "host/script/statement_error.h"
#include "platform/error.h"
#include "platform/files/winpath.h"
#include "platform/processes/pipe.h"
#include "platform/processes/process.h"
#include "platform/text/codepage.h"
#include "platform/ui/event_loop.h"
#include "platform/ui/msgbox.h"

// Statements of the host itself: its project, the user's answers, time and output.
namespace qorv::host {
namespace {

namespace ui = platform::ui;

void Project(ScriptContext& context, const Statement& statement) {
  // Rest(1) keeps blanks inside the name, so a base filename with spaces stays one argument.
  const std::string base_filename = statement.Rest(1);
  if (base_filename.empty()) throw StatementError("project: missing BaseFilename");
  context.session.OpenProject(base_filename);
}

struct ButtonName {
  std::string_view name;
  int result;
};

// The button names the answer statement accepts, each mapped to the ui result value it stands for.
constexpr std::array<ButtonName, 7> kButtons{{
    {"ok", ui::kOk},
    {"cancel", ui::kCancel},
    {"abort", ui::kAbort},
    {"retry", ui::kRetry},
    {"ignore", ui::kIgnore},
    {"yes", ui::kYes},
    {"no", ui::kNo},
}};

// The button is word 2, as in "answer msgbox yes", and exactly two arguments are required.
int ButtonOf(const Statement& statement) {
  statement.ExpectWords(2);
  for (const ButtonName& button : kButtons) {
    if (statement.Word(2) == button.name) return button.result;
  }
  throw StatementError("answer msgbox: unknown button " + statement.Word(2));
}

// A path, or "cancel".
std::optional<std::string> ChosenPath(const Statement& statement) {
  const std::string path = statement.Rest(2);
  if (path.empty()) throw StatementError("answer: missing path or cancel");
  // The word cancel queues a cancelled dialog, so a path spelled exactly "cancel" cannot be given
  // as an answer.
  if (path == "cancel") return std::nullopt;
  return path;
}

void Answer(ScriptContext& context, const Statement& statement) {
  const std::string& kind = statement.Word(1);
  ui::ScriptedUi& answers = context.session.ui();
  if (kind == "file") {
    answers.QueueFileAnswer(ChosenPath(statement));
  } else if (kind == "folder") {
    answers.QueueFolderAnswer(ChosenPath(statement));
  } else if (kind == "msgbox") {
    answers.QueueMessageBoxAnswer(ButtonOf(statement));
  } else {
    throw StatementError("answer: unknown kind " + kind);
  }
}

void Wait(ScriptContext&, const Statement& statement) {
  statement.ExpectWords(1);
  ui::RunFor(statement.Number(1, 0, 3'600'000));
}

// cancel after <ms>
void Cancel(ScriptContext& context, const Statement& statement) {
  statement.ExpectWords(2);
  if (statement.Word(1) != "after") throw StatementError("cancel: expected after <ms>");
  // The delay, 0 to 3 600 000 ms, goes to the session as a chrono duration.
  context.session.CancelLongRunAfter(std::chrono::milliseconds(statement.Number(2, 0, 3'600'000)));
}

void Echo(ScriptContext& context, const Statement& statement) {
  context.out << statement.Rest(1) << '\n';
}

std::string ReadTextFile(const std::string& path) {
  std::filesystem::path host_path;
  try {
    host_path = platform::winpath::ToHost(path);
  } catch (const platform::Error& error) {
    throw StatementError("cat: " + path + ": " + error.what());
  }
  // Checked before opening, so a folder gets its own message instead of the no-file one.
  if (std::filesystem::is_directory(host_path)) {
    throw StatementError("cat: " + path + " is a folder, not a file");
  }
  std::ifstream file(host_path, std::ios::binary);
  if (!file) throw StatementError("cat: no file " + path);
  // Reads the whole file in binary mode, so CR LF pairs reach Cat unchanged.
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Prints a text file the way Windows programs write them: ANSI code page, CR LF.
void Cat(ScriptContext& context, const Statement& statement) {
  const std::string path = statement.Rest(1);
  if (path.empty()) throw StatementError("cat: missing path");
  // Converts the bytes from the ANSI code page to UTF-8 before splitting. Each line then loses a
  // trailing CR, and a last line without a line break is still printed.
  std::istringstream text(platform::codepage::AnsiToUtf8(ReadTextFile(path)));
  for (std::string line; std::getline(text, line);) {
    if (line.ends_with('\r')) line.pop_back();
    context.out << line << '\n';
  }
}

// The archive's member names as the prefix's bsdtar lists them, which reads tar and zip.
std::string ListedMembers(const std::string& archive) {
  std::optional<platform::process::Pipe> pipe = platform::process::Pipe::Create();
  if (!pipe) throw StatementError("members: no pipe");
  // Only bsdtar's standard output goes to the pipe; its input and errors go to the null stream.
  platform::process::Process lister = platform::process::Process::Start(
      "\"" + Join(kToolFolder, "bsdtar.exe") + "\" -tf \"" + archive + "\"",
      {platform::process::kNullStream, pipe->write_end.get(), platform::process::kNullStream});
  // Closes this side's write end, so read sees end of file once bsdtar exits and the loop can
  // finish.
  pipe->write_end.Reset();
  std::string listing;
  char buffer[4096];
  // Reads until end of file. An interrupted read (EINTR) is retried, and any other error ends the
  // loop with what has been read so far.
  for (ssize_t count; (count = read(pipe->read_end.get(), buffer, sizeof buffer)) != 0;) {
    if (count > 0) listing.append(buffer, static_cast<size_t>(count));
    if (count < 0 && errno != EINTR) break;
  }
  // A non-zero exit status fails the statement even if some members were already read.
  if (lister.Wait() != 0) throw StatementError("members: cannot list " + archive);
  return listing;
}

void Members(ScriptContext& context, const Statement& statement) {
  // The names are sorted by byte value, so the printed order does not follow the archive's own
  // order.
  std::istringstream listing(ListedMembers(statement.Rest(1)));
  std::vector<std::string> members;
  for (std::string line; std::getline(listing, line);) members.push_back(line);
  std::ranges::sort(members);
  for (const std::string& member : members) context.out << member << '\n';
}

// The entries of a folder by name, a file with its size, a folder with a trailing "\".
void Files(ScriptContext& context, const Statement& statement) {
  const std::string folder = statement.Rest(1);
  std::error_code error;
  std::filesystem::directory_iterator entries(platform::winpath::ToHost(folder + "\\"), error);
  if (error) throw StatementError("files: no folder " + folder);
  std::vector<std::string> lines;
  for (const std::filesystem::directory_entry& entry : entries) {
    const std::string name = entry.path().filename().string();
    // Each line is the name followed by "  N bytes", e.g. "show.txt  120 bytes", or "Daten\" for a
    // folder. Sorting the finished lines orders them by name.
    lines.push_back(entry.is_directory(error)
                        ? name + "\\"
                        : name + "  " + std::to_string(entry.file_size(error)) + " bytes");
  }
  std::ranges::sort(lines);
  context.out << folder << ":\n";
  for (const std::string& line : lines) context.out << "  " << line << '\n';
}

constexpr StatementEntry kStatements[] = {
    {"project", Project}, {"answer", Answer},   {"wait", Wait},   {"echo", Echo},
    {"cat", Cat},         {"members", Members}, {"files", Files}, {"cancel", Cancel},
};

}  // namespace

std::span<const StatementEntry> HostStatements() { return kStatements; }

}  // namespace qorv::host
