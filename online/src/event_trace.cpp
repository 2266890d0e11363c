#include "online/event_trace.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

struct Trace {
  std::FILE* file = nullptr;
  std::array<long, 64> sent{}, received{};
  ~Trace() {
    if (file) std::fclose(file);
  }
};

Trace& trace() {
  static Trace t;
  return t;
}

void line(char kind, int code, std::array<long, 64>& counts) {
  Trace& t = trace();
  if (!t.file || code < 0 || code >= static_cast<int>(counts.size())) return;
  long n = ++counts[static_cast<std::size_t>(code)];
  long long us = std::chrono::duration_cast<std::chrono::microseconds>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count();
  std::fprintf(t.file, "%c %d %ld %lld\n", kind, code, n, us);
}

}  // namespace

namespace event_trace {

void openFromEnvironment() {
  Trace& t = trace();
  if (t.file) return;
  if (const char* path = std::getenv("POOL_EVENT_TRACE"); path && *path) t.file = std::fopen(path, "w");
}

void sent(int code) { line('s', code, trace().sent); }
void received(int code) { line('r', code, trace().received); }

}  // namespace event_trace
