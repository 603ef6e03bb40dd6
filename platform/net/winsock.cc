#include "platform/net/winsock.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace qorv::platform::winsock {
namespace {

constexpr size_t kMaxHostLength = 253;

bool IsHostCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_';
}

bool LooksNumeric(std::string_view host) {
  return std::ranges::all_of(host, [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

std::optional<uint32_t> DottedAddress(const std::string& host) {
  in_addr address{};
  if (inet_pton(AF_INET, host.c_str(), &address) != 1) return std::nullopt;
  return address.s_addr;
}

// Blocks on the system's resolver: run only away from the user-interface thread.
std::optional<uint32_t> LookUp(const std::string& host) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0) return std::nullopt;
  const uint32_t address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
  freeaddrinfo(found);
  return address;
}

int SocketError(int fd) {
  int error = 0;
  socklen_t length = sizeof error;
  if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return errno;
  return error;
}

constexpr short kTrouble = POLLERR | POLLHUP;

}  // namespace

// A name being resolved on its own thread. The thread and the socket share it, so a socket
// closed meanwhile leaves the thread a place to write its answer to.
struct TcpClient::Resolution {
  UniqueFd done{eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)};  // readable once answered
  std::mutex mutex;
  std::optional<uint32_t> address;
  uint16_t port = 0;
};

bool IsWellFormedHost(std::string_view host) {
  return !host.empty() && host.size() <= kMaxHostLength &&
         std::ranges::all_of(host, IsHostCharacter);
}

TcpClient::TcpClient() = default;

TcpClient::~TcpClient() { Close(); }

void TcpClient::Connect(std::string_view host, uint16_t port) {
  Close();
  state_ = SocketState::kFailed;
  if (!IsWellFormedHost(host)) return;
  const std::string name(host);
  if (const auto address = DottedAddress(name)) return ConnectTo(*address, port);
  if (LooksNumeric(name)) return;
  Resolve(name, port);
}

void TcpClient::Resolve(std::string host, uint16_t port) {
  auto resolution = std::make_shared<Resolution>();
  if (!resolution->done.valid()) return;
  resolution->port = port;
  try {
    std::thread([resolution, host = std::move(host)] {
      const auto address = LookUp(host);
      {
        std::lock_guard lock(resolution->mutex);
        resolution->address = address;
      }
      const uint64_t one = 1;
      static_cast<void>(write(resolution->done.get(), &one, sizeof one));
    }).detach();
  } catch (const std::system_error&) {
    return;  // no thread to resolve on: the attempt fails
  }
  resolution_ = std::move(resolution);
  state_ = SocketState::kConnecting;
  watch_ = ui::DescriptorWatch(resolution_->done.get(), POLLIN, [this](short) { OnResolved(); });
}

void TcpClient::OnResolved() {
  std::optional<uint32_t> address;
  {
    std::lock_guard lock(resolution_->mutex);
    address = resolution_->address;
  }
  const uint16_t port = resolution_->port;
  watch_.Reset();
  resolution_.reset();
  if (!address) return Fail();
  ConnectTo(*address, port);
  if (state_ == SocketState::kFailed) Raise(on_error);
}

void TcpClient::ConnectTo(uint32_t address, uint16_t port) {
  state_ = SocketState::kFailed;
  fd_ = UniqueFd(socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!fd_.valid()) return;
  // Commands are a few bytes each and must leave at once, not wait for the last one's
  // acknowledgement.
  const int on = 1;
  setsockopt(fd_.get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  sockaddr_in server{};
  server.sin_family = AF_INET;
  server.sin_port = htons(port);
  server.sin_addr.s_addr = address;
  if (connect(fd_.get(), reinterpret_cast<const sockaddr*>(&server), sizeof server) != 0 &&
      errno != EINPROGRESS) {
    fd_.Reset();
    return;
  }
  // Even a connection made at once is reported through the event loop, as any other.
  state_ = SocketState::kConnecting;
  watch_ =
      ui::DescriptorWatch(fd_.get(), POLLOUT, [this](short revents) { OnConnectReady(revents); });
}

void TcpClient::OnConnectReady(short) {
  if (SocketError(fd_.get()) != 0) return Fail();
  state_ = SocketState::kConnected;
  watch_ =
      ui::DescriptorWatch(fd_.get(), POLLIN, [this](short revents) { OnConnectedReady(revents); });
  Raise(on_connect);
}

// The server's bytes are read and thrown away; what matters is seeing the end of the
// connection as soon as it comes.
void TcpClient::OnConnectedReady(short revents) {
  if (revents & (POLLIN | kTrouble)) {
    char discard[4096];
    while (true) {
      const ssize_t got = recv(fd_.get(), discard, sizeof discard, MSG_DONTWAIT);
      if (got > 0) continue;
      if (got < 0 && errno == EINTR) continue;
      if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      return Drop();
    }
  }
  if (revents & POLLOUT) Flush();
}

bool TcpClient::Send(std::string_view bytes) {
  if (state_ != SocketState::kConnected || queue_.size() + bytes.size() > kSendQueueLimit) {
    return false;
  }
  queue_.append(bytes);
  Flush();
  return true;
}

// Hands the queue to the system as far as it takes it; a broken connection shows up on the
// next pass of the event loop, which then drops it.
void TcpClient::Flush() {
  size_t taken = 0;
  while (taken < queue_.size()) {
    const ssize_t sent =
        send(fd_.get(), queue_.data() + taken, queue_.size() - taken, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent >= 0) {
      taken += static_cast<size_t>(sent);
    } else if (errno != EINTR) {
      if (errno != EAGAIN && errno != EWOULDBLOCK) taken = queue_.size();
      break;
    }
  }
  queue_.erase(0, taken);
  watch_.set_events(queue_.empty() ? POLLIN : POLLIN | POLLOUT);
}

void TcpClient::Close() {
  watch_.Reset();
  fd_.Reset();
  resolution_.reset();
  queue_.clear();
  state_ = SocketState::kClosed;
}

void TcpClient::Fail() {
  Close();
  state_ = SocketState::kFailed;
  Raise(on_error);
}

void TcpClient::Drop() {
  Close();
  Raise(on_close);
}

// A handler may replace the handlers or destroy the socket, so it runs from a copy.
void TcpClient::Raise(const std::function<void()>& event) const {
  if (const auto handler = event) handler();
}

}  // namespace qorv::platform::winsock
