// qorv-media-server [--once] [ADDRESS [PORT]]: the stand-in media server. Listens on
// ADDRESS (default 127.0.0.1) and PORT (default 12679), accepts any number of
// connections and prints each command it receives on a line of its own as soon as it
// arrives. Once listening it says where on standard error ("listening on 127.0.0.1:12679",
// the actual port when PORT is 0). With --once it ends when the first of its connections ends.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "platform/unique_fd.h"
#include "tools/command_splitter.h"

namespace {

using qorv::platform::UniqueFd;
using qorv::tools::CommandSplitter;

struct Options {
  bool once = false;
  std::string address = "127.0.0.1";
  uint16_t port = 12679;
};

bool ParsePort(std::string_view text, uint16_t& port) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
  return error == std::errc() && end == text.data() + text.size();
}

bool ParseOptions(int argc, char** argv, Options& options) {
  std::vector<std::string_view> words(argv + 1, argv + argc);
  if (!words.empty() && words.front() == "--once") {
    options.once = true;
    words.erase(words.begin());
  }
  if (words.size() > 2) return false;
  if (!words.empty()) options.address = words[0];
  return words.size() < 2 || ParsePort(words[1], options.port);
}

UniqueFd Listen(const Options& options) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(options.port);
  if (inet_pton(AF_INET, options.address.c_str(), &address.sin_addr) != 1) {
    std::cerr << "qorv-media-server: not a dotted IPv4 address: " << options.address << '\n';
    return {};
  }
  UniqueFd listener(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  const int on = 1;
  setsockopt(listener.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  socklen_t length = sizeof address;
  if (!listener.valid() ||
      bind(listener.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener.get(), SOMAXCONN) != 0 ||
      getsockname(listener.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    std::cerr << "qorv-media-server: cannot listen on " << options.address << ':' << options.port
              << ": " << std::strerror(errno) << '\n';
    return {};
  }
  std::cerr << "listening on " << options.address << ':' << ntohs(address.sin_port) << std::endl;
  return listener;
}

struct Client {
  UniqueFd fd;
  CommandSplitter splitter;
};

// Reads what one client sent and prints the commands it completes; false once the client
// has closed its side or its connection broke.
bool Serve(Client& client) {
  char buffer[4096];
  ssize_t got = 0;
  do {
    got = read(client.fd.get(), buffer, sizeof buffer);
  } while (got < 0 && errno == EINTR);
  if (got <= 0) return false;
  for (const std::string& command : client.splitter.Feed({buffer, static_cast<size_t>(got)})) {
    std::cout << command << '\n';
  }
  std::cout.flush();
  return true;
}

int Run(const Options& options) {
  const UniqueFd listener = Listen(options);
  if (!listener.valid()) return 1;
  std::map<int, Client> clients;
  while (true) {
    std::vector<pollfd> polled{{listener.get(), POLLIN, 0}};
    for (const auto& [fd, client] : clients) polled.push_back({fd, POLLIN, 0});
    if (poll(polled.data(), polled.size(), -1) < 0) {
      if (errno == EINTR) continue;
      return 1;
    }
    for (size_t i = 1; i < polled.size(); ++i) {
      if (polled[i].revents == 0 || Serve(clients[polled[i].fd])) continue;
      clients.erase(polled[i].fd);
      if (options.once) return 0;
    }
    if (polled[0].revents & POLLIN) {
      UniqueFd accepted(accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
      if (accepted.valid()) {
        const int fd = accepted.get();
        clients[fd].fd = std::move(accepted);
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::cerr << "usage: qorv-media-server [--once] [ADDRESS [PORT]]\n";
    return 2;
  }
  return Run(options);
}
