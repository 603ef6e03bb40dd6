#pragma once

#include <sys/types.h>

#include <string>

namespace qorv::testing {

// An X server of the test's own: Xvfb picks a free display number itself (-displayfd),
// and DISPLAY names it for the life of the object. Stopped and waited for at the end.
class XvfbServer {
 public:
  XvfbServer();
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  // False when no Xvfb program is installed, or it did not come up (why() says which).
  bool running() const { return pid_ > 0 && !display_.empty(); }
  const std::string& why() const { return why_; }
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
  std::string why_;
  std::string old_display_;
  bool had_display_ = false;
};

}  // namespace qorv::testing
