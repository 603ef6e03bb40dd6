#pragma once

// net/: the TCP client socket control the media remote talks through, standing in for the
// Windows socket control: a connect that does not block, sends that never wait, and the
// connection's events through the user-interface loop.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/event_loop.h"
#include "platform/unique_fd.h"

// The TCP client socket control: connects without blocking, hands bytes over without
// waiting and reports what happens to the connection through the event loop (DoEvents and
// the host's idle passes). User-interface thread only.
namespace qorv::platform::winsock {

enum class SocketState {
  kClosed,
  kConnecting,  // resolving the host name or waiting for the server to answer
  kConnected,
  kFailed,  // the address was refused, could not be resolved or reached
};

// Bytes that may wait for a server that does not read; beyond them Send drops.
inline constexpr size_t kSendQueueLimit = 1 << 20;

class TcpClient {
 public:
  TcpClient();
  ~TcpClient();
  TcpClient(const TcpClient&) = delete;
  TcpClient& operator=(const TcpClient&) = delete;

  SocketState state() const { return state_; }
  // Bytes handed to Send that the system has not taken yet.
  size_t queued_bytes() const { return queue_.size(); }

  // Starts connecting to `host` (a dotted IPv4 address or a host name) at `port` from a
  // local port the system chooses, and returns at once in state kConnecting; a name is
  // resolved away from the user-interface thread. An earlier connection is closed first.
  // An empty or malformed address, or one the system refuses outright, fails at once
  // (state kFailed, no event); otherwise the outcome arrives through the event loop as
  // on_connect or on_error.
  void Connect(std::string_view host, uint16_t port);

  // Hands `bytes` to the connection without waiting and answers true; what the system
  // cannot take now is queued and sent as the server reads. Answers false, dropping
  // `bytes` whole, when the socket is not connected or the queue would pass
  // kSendQueueLimit.
  bool Send(std::string_view bytes);

  // Closes whatever the state; the socket is then closed. Raises no event.
  void Close();

  // Events, run by the event loop.
  std::function<void()> on_connect;
  // The connection attempt failed; the socket is kFailed.
  std::function<void()> on_error;
  // The server closed the connection or it broke; the socket is kClosed.
  std::function<void()> on_close;

 private:
  struct Resolution;

  void ConnectTo(uint32_t address, uint16_t port);
  void Resolve(std::string host, uint16_t port);
  void OnResolved();
  void OnConnectReady(short revents);
  void OnConnectedReady(short revents);
  void Flush();
  void Fail();
  void Drop();
  void Raise(const std::function<void()>& event) const;

  SocketState state_ = SocketState::kClosed;
  UniqueFd fd_;
  ui::DescriptorWatch watch_;
  std::shared_ptr<Resolution> resolution_;
  std::string queue_;
};

// Whether `host` can name a server at all: a non-empty host name or dotted address of
// letters, digits, "-", "_" and ".", at most 253 characters.
bool IsWellFormedHost(std::string_view host);

}  // namespace qorv::platform::winsock
