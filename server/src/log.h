#pragma once
// The server's own log: one line per event on stderr, with time and level.
// Nothing secret (passwords, tokens, hashes, record values) is ever passed here.

#include <fmt/format.h>
#include <string_view>

namespace srv::log {

enum class Level { Debug, Info, Warn, Error };

void write(Level level, std::string_view text);
void setLevel(Level level);

template <class... A>
void debug(fmt::format_string<A...> f, A&&... a) { write(Level::Debug, fmt::format(f, std::forward<A>(a)...)); }
template <class... A>
void info(fmt::format_string<A...> f, A&&... a) { write(Level::Info, fmt::format(f, std::forward<A>(a)...)); }
template <class... A>
void warn(fmt::format_string<A...> f, A&&... a) { write(Level::Warn, fmt::format(f, std::forward<A>(a)...)); }
template <class... A>
void error(fmt::format_string<A...> f, A&&... a) { write(Level::Error, fmt::format(f, std::forward<A>(a)...)); }

}  // namespace srv::log
