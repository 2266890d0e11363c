// The Pro level against the standard computer: seeded headless matches on
// every stake table, the Pro in seat 1 (it breaks) in half of them and in
// seat 2 in the other half. Prints, per table: the Pro's wins, its pot rate
// on makeable shots (a clear pot line, a cut under 60 degrees; the ball it
// aimed at went down) under its execution noise, its break-and-run rate (of
// the matches it broke, those it won without the other seat ever shooting),
// fouls per match of each seat, and the Pro's thinking time per turn (thread
// CPU seconds: median, 95th percentile, worst).
//
// The matches run as `pool --autoplay` processes side by side; each Pro turn
// is planned on one thread, so the thinking times are one core's.
//
//   bench_pro [matches per table, default 200] [processes, default 6] [pool program]

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>
#include <unistd.h>

namespace {

struct Chunk {
  int table = 0;
  int seed = 0;
  int matches = 0;
  int proSeat = 1;
  std::string output;
};

struct Figures {
  int matches = 0, proWins = 0, stopped = 0;
  int makeable = 0, made = 0;
  int proBreaks = 0, breakAndRuns = 0;
  int proFouls = 0, standardFouls = 0;
  std::vector<double> think;
};

std::string program = POOL_PROGRAM;

std::string runChunk(const Chunk& c) {
  std::string data = (std::filesystem::temp_directory_path() /
                      ("pool-bench-pro-" + std::to_string(::getpid()) + "-" + std::to_string(c.table) + "-" +
                       std::to_string(c.seed)))
                         .string();
  std::string command = program + " --headless --offline --assets '" POOL_BUILD_ASSETS "' --data-dir '" +
                        data + "' --autoplay --table " + std::to_string(c.table) + " --seed " + std::to_string(c.seed) +
                        " --matches " + std::to_string(c.matches) + " --seat" + std::to_string(c.proSeat) + " pro 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  std::string out;
  if (!pipe) return out;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe.get())) out.append(buffer, n);
  std::error_code ignored;
  std::filesystem::remove_all(data, ignored);
  return out;
}

void addChunk(const Chunk& c, Figures& f) {
  std::vector<nlohmann::json> shots;
  std::size_t start = 0;
  while (start < c.output.size()) {
    std::size_t end = c.output.find('\n', start);
    if (end == std::string::npos) end = c.output.size();
    std::string line = c.output.substr(start, end - start);
    start = end + 1;
    if (line.empty() || line[0] != '{') continue;
    nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_discarded()) continue;
    if (!j.contains("table")) {
      shots.push_back(j);
      continue;
    }
    // the match's summary: its shots came before it
    ++f.matches;
    if (j.contains("stopped")) ++f.stopped;
    if (j["winner"].is_number() && j["winner"] == c.proSeat) ++f.proWins;
    const auto& pro = j["pro"];
    f.makeable += pro.value("makeable", 0);
    f.made += pro.value("made", 0);
    for (const auto& t : pro["thinkSeconds"]) f.think.push_back(t.get<double>());
    bool proBroke = !shots.empty() && shots.front()["seat"] == c.proSeat;
    bool onlyPro = std::all_of(shots.begin(), shots.end(), [&](const nlohmann::json& s) { return s["seat"] == c.proSeat; });
    if (proBroke) {
      ++f.proBreaks;
      if (onlyPro && j["winner"] == c.proSeat) ++f.breakAndRuns;
    }
    for (const auto& s : shots) {
      if (!s["foul"].is_string()) continue;
      (s["seat"] == c.proSeat ? f.proFouls : f.standardFouls) += 1;
    }
    shots.clear();
  }
}

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  std::size_t i = std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
  return v[i];
}

}  // namespace

int main(int argc, char** argv) {
  int perTable = argc > 1 ? std::max(2, std::atoi(argv[1])) : 200;
  int processes = argc > 2 ? std::max(1, std::atoi(argv[2])) : 6;
  if (argc > 3) program = argv[3];
  constexpr int kChunk = 10;
  std::vector<Chunk> chunks;
  for (int table = 0; table < 4; ++table) {
    for (int done = 0, k = 0; done < perTable; done += kChunk, ++k) {
      Chunk c;
      c.table = table;
      c.seed = 5000 + 100 * table + k;
      c.matches = std::min(kChunk, perTable - done);
      c.proSeat = k % 2 == 0 ? 1 : 2;
      chunks.push_back(c);
    }
  }
  std::printf("Pro against the standard computer: %d seeded matches per table, %d at a time\n", perTable, processes);
  std::fflush(stdout);
  std::size_t next = 0;
  std::vector<std::thread> workers;
  std::mutex lock;
  for (int w = 0; w < processes; ++w) {
    workers.emplace_back([&] {
      while (true) {
        std::size_t i;
        {
          std::lock_guard guard(lock);
          if (next >= chunks.size()) return;
          i = next++;
        }
        chunks[i].output = runChunk(chunks[i]);
      }
    });
  }
  for (auto& w : workers) w.join();

  const char* names[] = {"MaCao", "Paris", "New York", "Cairo"};
  std::printf("\n| table | matches | Pro wins | makeable pots made | break and run | fouls per match (Pro / standard) | "
              "thinking per turn, CPU s (median / p95 / worst) |\n");
  std::printf("|---|---|---|---|---|---|---|\n");
  Figures all;
  for (int table = 0; table < 4; ++table) {
    Figures f;
    for (const Chunk& c : chunks) {
      if (c.table == table) addChunk(c, f);
    }
    auto pct = [](int a, int b) { return b ? 100.0 * a / b : 0.0; };
    std::printf("| %s | %d | %.1f %% | %.1f %% (%d of %d) | %.1f %% (%d of %d breaks) | %.2f / %.2f | %.3f / %.3f / %.3f |\n",
                names[table], f.matches, pct(f.proWins, f.matches), pct(f.made, f.makeable), f.made, f.makeable,
                pct(f.breakAndRuns, f.proBreaks), f.breakAndRuns, f.proBreaks,
                f.matches ? static_cast<double>(f.proFouls) / f.matches : 0.0,
                f.matches ? static_cast<double>(f.standardFouls) / f.matches : 0.0, percentile(f.think, 0.5),
                percentile(f.think, 0.95), f.think.empty() ? 0.0 : *std::max_element(f.think.begin(), f.think.end()));
    if (f.stopped) std::printf("  (%d matches on %s stopped without a winner)\n", f.stopped, names[table]);
    all.think.insert(all.think.end(), f.think.begin(), f.think.end());
    all.matches += f.matches;
    all.proWins += f.proWins;
    all.made += f.made;
    all.makeable += f.makeable;
  }
  std::printf("\nall tables: Pro wins %.1f %% of %d, makeable pots made %.1f %%, thinking median %.3f s, p95 %.3f s over %zu turns\n",
              all.matches ? 100.0 * all.proWins / all.matches : 0.0, all.matches,
              all.makeable ? 100.0 * all.made / all.makeable : 0.0, percentile(all.think, 0.5), percentile(all.think, 0.95),
              all.think.size());
  std::printf("goals: Pro wins >= 85 %%, makeable pots >= 90 %%, thinking median < 1.5 s, worst < 5 s\n");
  return 0;
}
