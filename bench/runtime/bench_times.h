#pragma once
// Keeps every benchmark's time per iteration, by name, so a benchmark
// program can print the ratio of two that ran in the same process.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class BenchTimes : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.iterations <= 0) continue;
      cpu_[r.benchmark_name()] = r.GetAdjustedCPUTime();
      real_[r.benchmark_name()] = r.real_accumulated_time / static_cast<double>(r.iterations);
    }
    ConsoleReporter::ReportRuns(runs);
  }
  /// CPU time per iteration in the benchmark's time unit (nanoseconds unless set); 0 when it did not run.
  double cpu(const std::string& name) const { return valueOf(cpu_, name); }
  /// Wall seconds per iteration; 0 when it did not run.
  double real(const std::string& name) const { return valueOf(real_, name); }

 private:
  static double valueOf(const std::map<std::string, double>& m, const std::string& name) {
    auto it = m.find(name);
    return it == m.end() ? 0.0 : it->second;
  }
  std::map<std::string, double> cpu_, real_;
};
