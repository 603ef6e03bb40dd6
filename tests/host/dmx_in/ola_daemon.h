#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <ola/Callback.h>
#include <ola/Clock.h>
#include <ola/DmxBuffer.h>
#include <ola/client/ClientArgs.h>
#include <ola/client/OlaClient.h>
#include <ola/io/SelectServer.h>
#include <ola/network/SocketAddress.h>
#include <ola/network/TCPSocket.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/unique_fd.h"

namespace qorv::host::testing {

// A port of the loopback interface that nothing listens on now.
inline uint16_t FreeLoopbackPort() {
  const platform::UniqueFd probe(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (bind(probe.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(probe.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    return 0;
  }
  return ntohs(address.sin_port);
}

// An OLA daemon of the test's own on 127.0.0.1 at `port`. olad refuses to run as root, so
// under root it runs as the unprivileged user 65534, with a configuration folder that user
// owns. Every plug-in that could open a network socket or a device is disabled there, so
// the daemon listens on the loopback interface only and nothing it does leaves it. Clients
// reach each other through the daemon without any plug-in.
class OlaDaemon {
 public:
  static constexpr uid_t kUnprivileged = 65534;

  explicit OlaDaemon(uint16_t port, bool start = true) : port_(port) {
    char folder[] = "/tmp/qorv-olad-XXXXXX";
    if (mkdtemp(folder) == nullptr) return;
    config_ = folder;
    for (const char* plugin : {"artnet",
                               "dummy",
                               "e131",
                               "espnet",
                               "ftdidmx",
                               "gpio",
                               "karate",
                               "kinet",
                               "milinst",
                               "opendmx",
                               "openpixelcontrol",
                               "osc",
                               "pathport",
                               "renard",
                               "sandnet",
                               "shownet",
                               "spi",
                               "stageprofi",
                               "uartdmx",
                               "usbdmx",
                               "usbserial"}) {
      std::ofstream(config_ / ("ola-" + std::string(plugin) + ".conf")) << "enabled = false\n";
    }
    if (geteuid() == 0) {
      for (const auto& entry : std::filesystem::recursive_directory_iterator(config_)) {
        (void)!chown(entry.path().c_str(), kUnprivileged, kUnprivileged);
      }
      (void)!chown(config_.c_str(), kUnprivileged, kUnprivileged);
    }
    if (start) Start();
  }
  ~OlaDaemon() {
    Stop();
    std::error_code ignored;
    std::filesystem::remove_all(config_, ignored);
  }
  OlaDaemon(const OlaDaemon&) = delete;
  OlaDaemon& operator=(const OlaDaemon&) = delete;

  uint16_t port() const { return port_; }
  bool running() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

  // Starts the daemon and waits, at most ten seconds, until it takes connections; false
  // when it does not.
  bool Start() {
    std::vector<std::string> words;
    if (geteuid() == 0) {
      words = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    }
    words.insert(words.end(), {"/usr/bin/olad", "-c", config_.string(), "--no-http",
                               "--no-register-with-dns-sd", "-r", std::to_string(port_)});
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string log = (config_ / "olad.log").string();
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (running() && !Answers()) {
      if (std::chrono::steady_clock::now() > deadline || waitpid(pid_, nullptr, WNOHANG) != 0) {
        Stop();
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return running();
  }

  // Stops the daemon by its process id and waits for its end.
  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (waitpid(pid_, nullptr, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pid_ = 0;
  }

  // What the daemon printed.
  std::string Log() const {
    std::ifstream file(config_ / "olad.log");
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }

 private:
  bool Answers() const {
    const platform::UniqueFd client(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port_);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return connect(client.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }

  uint16_t port_;
  std::filesystem::path config_;
  pid_t pid_ = 0;
};

// A second OLA client, as a desk's input would be: it sends whole frames of 512 channels to
// the daemon at `port`, each frame the previous one of its universe with some channels
// changed. A send returns once the daemon has taken the frame, and the daemon has then
// written it to every client registered for the universe: frames sent one after the other
// wait together in the host's socket until the host reads.
class OlaSender {
 public:
  explicit OlaSender(uint16_t port)
      : socket_(ola::network::TCPSocket::Connect(
            ola::network::IPV4SocketAddress(ola::network::IPV4Address::Loopback(), port))) {
    if (!socket_) return;
    client_ = std::make_unique<ola::client::OlaClient>(socket_.get());
    set_up_ = client_->Setup() && select_.AddReadDescriptor(socket_.get());
  }
  ~OlaSender() {
    if (set_up_) select_.RemoveReadDescriptor(socket_.get());
    if (client_) client_->Stop();
  }
  OlaSender(const OlaSender&) = delete;
  OlaSender& operator=(const OlaSender&) = delete;

  bool set_up() const { return set_up_; }

  // Channels count from 1 within the universe. The first frame of a universe makes the
  // universe, as the desk's input port patched to it does. False when the daemon refuses the
  // frame or does not answer within five seconds.
  bool Send(uint32_t universe, const std::vector<std::pair<int, uint8_t>>& changes) {
    if (!set_up_) return false;
    auto [frame, added] = frames_.try_emplace(universe);
    if (added) {
      frame->second.Blackout();
      if (!Answered([&](ola::client::SetCallback* answer) {
            client_->RegisterUniverse(universe, ola::client::REGISTER, answer);
          })) {
        return false;
      }
    }
    for (const auto& [channel, value] : changes) frame->second.SetChannel(channel - 1, value);
    return Answered([&](ola::client::SetCallback* answer) {
      client_->SendDMX(universe, frame->second, ola::client::SendDMXArgs(answer));
    });
  }

 private:
  // Makes the request and serves the client until the daemon answers it; whether it succeeded.
  bool Answered(const std::function<void(ola::client::SetCallback*)>& request) {
    answer_.reset();
    request(ola::NewSingleCallback(this, &OlaSender::TakeAnswer));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!answer_ && std::chrono::steady_clock::now() < deadline) {
      select_.RunOnce(ola::TimeInterval(0, 50'000));
    }
    return answer_.value_or(false);
  }
  void TakeAnswer(const ola::client::Result& result) { answer_ = result.Success(); }

  ola::io::SelectServer select_;
  std::unique_ptr<ola::network::TCPSocket> socket_;
  std::unique_ptr<ola::client::OlaClient> client_;
  bool set_up_ = false;
  std::optional<bool> answer_;
  std::map<uint32_t, ola::DmxBuffer> frames_;
};

}  // namespace qorv::host::testing
