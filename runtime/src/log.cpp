#include "runtime/log.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>

namespace rt {
namespace {

struct LoggerState {
  LogLevel level = LogLevel::Info;
  bool quiet = false;
  std::ofstream file;
  LogCapture* capture = nullptr;
};

LoggerState& state() {
  static LoggerState s;
  return s;
}

const char* levelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "?";
}

}  // namespace

namespace log {

void write(LogLevel level, std::string_view text) {
  LoggerState& s = state();
  if (s.capture) s.capture->lines_.push_back({level, std::string(text)});
  if (level < s.level) return;
  if (!s.quiet) {
    std::cerr << "[" << levelName(level) << "] " << text << '\n';
  }
  if (s.file.is_open()) {
    auto now = std::chrono::floor<std::chrono::milliseconds>(std::chrono::system_clock::now());
    s.file << fmt::format("{} [{}] {}\n", now.time_since_epoch().count(), levelName(level), text);
    s.file.flush();
  }
}

void setLevel(LogLevel level) { state().level = level; }

bool setFile(const std::filesystem::path& file) {
  LoggerState& s = state();
  if (s.file.is_open()) s.file.close();
  if (file.empty()) return true;
  s.file.open(file, std::ios::app);
  if (!s.file.is_open()) {
    std::cerr << "[error] cannot open log file " << file.string() << "; logging to stderr only\n";
    return false;
  }
  return true;
}

void setQuiet(bool quiet) { state().quiet = quiet; }

}  // namespace log

LogCapture::LogCapture() : previous_(state().capture) { state().capture = this; }

LogCapture::~LogCapture() { state().capture = previous_; }

bool LogCapture::contains(std::string_view text) const {
  for (const LogLine& line : lines_) {
    if (line.text.find(text) != std::string::npos) return true;
  }
  return false;
}

}  // namespace rt
