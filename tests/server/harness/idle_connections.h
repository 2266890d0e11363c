#pragma once
// Idle TCP connections opened from given loopback addresses (127.0.0.2 and
// so on, so a test can be several hosts), then each asked the same request,
// all at once, and the outcomes sorted.

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

// `preamble` goes first on each connection (a PROXY header, say).
class IdleConnections {
 public:
  IdleConnections(std::uint16_t port, const std::vector<std::string>& from, int each, const std::string& preamble = {}) {
    for (const auto& address : from)
      for (int i = 0; i < each; ++i) {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, address.c_str(), &local.sin_addr);
        sockaddr_in server{};
        server.sin_family = AF_INET;
        server.sin_port = htons(port);
        inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
            ::connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0) {
          ADD_FAILURE() << "cannot connect from " << address;
          if (fd >= 0) ::close(fd);
          continue;
        }
        if (!preamble.empty()) ::send(fd, preamble.data(), preamble.size(), MSG_NOSIGNAL);
        fds_.push_back(fd);
      }
  }
  ~IdleConnections() { closeAll(); }
  void closeAll() {
    for (int fd : fds_) ::close(fd);
    fds_.clear();
  }
  std::size_t size() const { return fds_.size(); }

  struct Tally {
    int answered = 0;  // 200 from /health
    int refused = 0;   // closed or reset by the server
    int silent = 0;    // neither, within the wait
  };
  /// Sends GET /health on every connection and sorts the outcomes. A
  /// connection the server neither answers nor closes counts as silent.
  Tally askHealth(std::chrono::milliseconds wait = std::chrono::seconds(20)) {
    return ask("GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", wait);
  }
  /// Sends `req` on every connection; answered means a 200.
  Tally ask(const std::string& req, std::chrono::milliseconds wait = std::chrono::seconds(20)) {
    std::vector<std::string> got(fds_.size());
    std::vector<int> state(fds_.size(), 0);  // 0 waiting, 1 answered, 2 refused
    Tally t;
    for (std::size_t i = 0; i < fds_.size(); ++i) {
      if (::send(fds_[i], req.data(), req.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(req.size())) state[i] = 2;
      fcntl(fds_[i], F_SETFL, fcntl(fds_[i], F_GETFL) | O_NONBLOCK);
    }
    auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
      std::vector<pollfd> p;
      std::vector<std::size_t> which;
      for (std::size_t i = 0; i < fds_.size(); ++i)
        if (state[i] == 0) p.push_back({fds_[i], POLLIN, 0}), which.push_back(i);
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (p.empty() || left.count() <= 0) break;
      if (::poll(p.data(), p.size(), static_cast<int>(left.count())) <= 0) break;
      for (std::size_t k = 0; k < p.size(); ++k) {
        if (!p[k].revents) continue;
        std::size_t i = which[k];
        char buf[4096];
        ssize_t n = ::recv(fds_[i], buf, sizeof buf, 0);
        if (n <= 0) {
          state[i] = 2;
          continue;
        }
        got[i].append(buf, static_cast<std::size_t>(n));
        if (got[i].find("\r\n\r\n") != std::string::npos) state[i] = got[i].rfind("HTTP/1.1 200", 0) == 0 ? 1 : 2;
      }
    }
    for (int s : state) (s == 1 ? t.answered : s == 2 ? t.refused : t.silent)++;
    return t;
  }

 private:
  std::vector<int> fds_;
};

}  // namespace testing_support
