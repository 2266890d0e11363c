#pragma once
// The baseline of the frame benchmark: objects whose class the calling loop
// cannot see, so each call is a real virtual call, as in the engine.

#include <memory>
#include <vector>

struct PlainBase {
  virtual ~PlainBase() = default;
  virtual void update() = 0;
};

std::vector<std::unique_ptr<PlainBase>> makePlainObjects(int count);
