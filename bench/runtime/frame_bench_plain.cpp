/*
 * Hands out counting objects through base pointers only, keeping their one class in this file's
 * unnamed namespace.
 */
#include "frame_bench_plain.h"

namespace {
struct PlainTrivial : PlainBase {
  int counter = 0;
  void update() override { ++counter; }
};
}  // namespace

std::vector<std::unique_ptr<PlainBase>> makePlainObjects(int count) {
  std::vector<std::unique_ptr<PlainBase>> out;
  for (int i = 0; i < count; ++i) out.push_back(std::make_unique<PlainTrivial>());
  return out;
}
