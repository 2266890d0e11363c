#pragma once
// A real game process for tests: `pool --headless --autoplay --online`
// against a server, its JSON lines (one per shot, a summary per match) and
// its log read back. Killed when the test ends.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace testing_support {

/// A run of `pool` with a data folder of its own, its output in out.jsonl:
/// `pool --headless --autoplay --online` at a table for `matches` matches at
/// four times real speed, or with the options given.
class PoolClient {
 public:
  PoolClient(const std::filesystem::path& dir, const std::string& name, const std::string& server, int seed, int table = 0,
             std::vector<std::string> extra = {}, int matches = 1)
      : PoolClient(dir / name, [&] {
          std::vector<std::string> args = {"--headless", "--autoplay", "--online", "--server", server,
                                           "--table", std::to_string(table), "--matches", std::to_string(matches),
                                           "--seed", std::to_string(seed), "--time-scale", "4"};
          args.insert(args.end(), extra.begin(), extra.end());
          return args;
        }()) {}
  PoolClient(const std::filesystem::path& dir, std::vector<std::string> options) : dir_(dir) {
    std::filesystem::create_directories(dir_);
    std::vector<std::string> args = {POOL_PROGRAM};
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), {"--data-dir", dir_.string()});
    std::string out = (dir_ / "out.jsonl").string();
    pid_ = fork();
    if (pid_ == 0) {
      int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(fd, 1);
      int null = ::open("/dev/null", O_WRONLY);
      dup2(null, 2);
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
  }
  ~PoolClient() {
    if (pid_ > 0 && status_ < 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  /// The exit code once the process ended by itself within the limit, else -1.
  int wait(std::chrono::steady_clock::duration limit = std::chrono::minutes(6)) {
    auto until = std::chrono::steady_clock::now() + limit;
    while (status_ < 0 && std::chrono::steady_clock::now() < until) {
      int st = 0;
      if (::waitpid(pid_, &st, WNOHANG) == pid_) {
        status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return status_;
  }
  void killNow() {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    status_ = 137;
  }
  std::vector<nlohmann::json> lines() const {
    std::vector<nlohmann::json> out;
    std::ifstream in(dir_ / "out.jsonl");
    for (std::string l; std::getline(in, l);) {
      nlohmann::json j = nlohmann::json::parse(l, nullptr, false);
      if (!j.is_discarded()) out.push_back(j);
    }
    return out;
  }
  std::vector<nlohmann::json> shots() const {
    std::vector<nlohmann::json> out;
    for (auto& j : lines())
      if (j.contains("shot")) out.push_back(j);
    return out;
  }
  nlohmann::json summary() const {
    auto all = summaries();
    return all.empty() ? nlohmann::json() : all.front();
  }
  std::vector<nlohmann::json> summaries() const {
    std::vector<nlohmann::json> out;
    for (auto& j : lines())
      if (j.contains("goldBefore")) out.push_back(j);
    return out;
  }
  std::string log() const {
    std::ifstream in(dir_ / "pool.log");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

 private:
  std::filesystem::path dir_;
  pid_t pid_ = -1;
  int status_ = -1;
};

}  // namespace testing_support
