#pragma once

#include <string_view>
#include <utility>

namespace qorv::platform {

// Owns one POSIX file descriptor and closes it when it goes; a negative one stands for a
// failed open.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    Reset(std::exchange(other.fd_, -1));
    return *this;
  }
  ~UniqueFd() { Reset(); }

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  void Reset(int fd = -1);
  // Closes now, reporting what close reports (a delayed write error shows up here).
  bool Close();

 private:
  int fd_ = -1;
};

// Writes every byte, retrying short writes and interruptions.
bool WriteAll(int fd, std::string_view bytes);

}  // namespace qorv::platform
