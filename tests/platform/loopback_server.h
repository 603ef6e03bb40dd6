#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include "platform/unique_fd.h"

namespace qorv::testing {

// A TCP server on 127.0.0.1 for tests, on one thread with the client: the system accepts
// connections into its backlog on its own, so the test accepts and reads when it chooses.
class LoopbackServer {
 public:
  // One end of a connection.
  struct Connection {
    platform::UniqueFd fd;

    // Whether the other end has closed, waiting for it at most `timeout`.
    bool Closed(std::chrono::milliseconds timeout = std::chrono::seconds(5)) const {
      char byte;
      return Ready(fd.get(), timeout) && read(fd.get(), &byte, 1) == 0;
    }
  };

  // A client connection to 127.0.0.1 at `port`, made at once; invalid when refused.
  static Connection ConnectTo(uint16_t port) {
    Connection connection{platform::UniqueFd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))};
    const sockaddr_in address = Loopback(port);
    if (connect(connection.fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) !=
        0) {
      connection.fd.Reset();
    }
    return connection;
  }

  // Port 0 lets the system choose; `receive_buffer` > 0 shrinks what connections buffer;
  // `backlog` is how many connections the system accepts before the test takes them. A
  // fixed port that another program holds is waited for, up to half a minute.
  explicit LoopbackServer(uint16_t port = 0, int receive_buffer = 0, int backlog = 16)
      : listener_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    const int on = 1;
    setsockopt(listener_.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (receive_buffer > 0) {
      setsockopt(listener_.get(), SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
    }
    sockaddr_in address = Loopback(port);
    socklen_t length = sizeof address;
    if (!Bind(address) || listen(listener_.get(), backlog) != 0 ||
        getsockname(listener_.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      listener_.Reset();
      return;
    }
    port_ = ntohs(address.sin_port);
  }

  bool listening() const { return listener_.valid(); }
  uint16_t port() const { return port_; }
  int client() const { return client_.get(); }

  // Takes the next connection, waiting at most `timeout`; false when none came.
  bool Accept(std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    if (!Ready(listener_.get(), timeout)) return false;
    client_ = platform::UniqueFd(accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
    return client_.valid();
  }

  // Reads until `count` bytes have come, the client closed or `timeout` passed.
  std::string Read(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    std::string bytes;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (bytes.size() < count) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0 || !Ready(client_.get(), left)) break;
      char buffer[4096];
      const ssize_t got =
          read(client_.get(), buffer, std::min(sizeof buffer, count - bytes.size()));
      if (got <= 0) break;
      bytes.append(buffer, static_cast<size_t>(got));
    }
    return bytes;
  }

  // Whatever has arrived within `wait`, for showing that nothing came.
  std::string ReadAvailable(std::chrono::milliseconds wait = std::chrono::milliseconds(50)) {
    return Read(1 << 20, wait);
  }

  void CloseClient() { client_.Reset(); }
  // The accepted connection, which the server no longer reads.
  Connection TakeClient() { return {std::move(client_)}; }
  void Stop() { listener_.Reset(); }

 private:
  bool Bind(const sockaddr_in& address) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (bind(listener_.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) !=
           0) {
      if (errno != EADDRINUSE || address.sin_port == 0 ||
          std::chrono::steady_clock::now() >= deadline) {
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
  }

  static sockaddr_in Loopback(uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
  }

  static bool Ready(int fd, std::chrono::milliseconds timeout) {
    pollfd polled{fd, POLLIN, 0};
    return poll(&polled, 1, static_cast<int>(timeout.count())) == 1;
  }

  platform::UniqueFd listener_;
  platform::UniqueFd client_;
  uint16_t port_ = 0;
};

}  // namespace qorv::testing
