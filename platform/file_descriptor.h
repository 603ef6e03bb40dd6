#pragma once

#include <string_view>

namespace qorv::platform {

// Owns a POSIX file descriptor; a negative one stands for a failed open.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor();
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Closes now, reporting what close reports (a delayed write error shows up here).
  bool Close();

 private:
  int fd_;
};

// Writes every byte, retrying short writes and interruptions.
bool WriteAll(int fd, std::string_view bytes);

}  // namespace qorv::platform
