#pragma once
// The game's shot table, read once from the built assets, for tests that
// simulate shots.

#include <stdexcept>

#include "match/shot_simulation.h"

inline const ShotTable& sharedShotTable() {
  static const ShotTable table = [] {
    auto loaded = ShotTable::load(POOL_BUILD_ASSETS);
    if (!loaded.table) throw std::runtime_error(loaded.error);
    return *loaded.table;
  }();
  return table;
}
