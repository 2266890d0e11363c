#pragma once
// The one logger of the game: every line goes to stderr and, once a data
// folder is known, to pool.log in it. Tests capture lines with LogCapture.

#include <filesystem>
#include <fmt/format.h>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

enum class LogLevel { Debug, Info, Warning, Error };

struct LogLine {
  LogLevel level;
  std::string text;
};

namespace log {

/// Writes one line at the given level.
void write(LogLevel level, std::string_view text);

/// Lines below this level are dropped (default Info).
void setLevel(LogLevel level);

/// Also append every line to this file from now on; empty path stops it.
/// Returns false (and logs to stderr) when the file cannot be opened.
bool setFile(const std::filesystem::path& file);

/// Silences stderr output (the file and captures still receive lines).
void setQuiet(bool quiet);

template <class... Args>
void debug(fmt::format_string<Args...> f, Args&&... a) { write(LogLevel::Debug, fmt::format(f, std::forward<Args>(a)...)); }
template <class... Args>
void info(fmt::format_string<Args...> f, Args&&... a) { write(LogLevel::Info, fmt::format(f, std::forward<Args>(a)...)); }
template <class... Args>
void warn(fmt::format_string<Args...> f, Args&&... a) { write(LogLevel::Warning, fmt::format(f, std::forward<Args>(a)...)); }
template <class... Args>
void error(fmt::format_string<Args...> f, Args&&... a) { write(LogLevel::Error, fmt::format(f, std::forward<Args>(a)...)); }

}  // namespace log

/// While alive, records every logged line (all levels) for a test to read.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogLine>& lines() const { return lines_; }
  /// True when some captured line contains the text.
  bool contains(std::string_view text) const;
  void clear() { lines_.clear(); }

 private:
  friend void log::write(LogLevel, std::string_view);
  std::vector<LogLine> lines_;
  LogCapture* previous_;
};

}  // namespace rt
