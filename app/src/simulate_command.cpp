#include "simulate_command.h"

#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>

#include "match/game_manager.h"
#include "match/shot_on_table.h"
#include "match/shot_request.h"
#include "runtime/engine.h"

namespace {

std::optional<ShotRequest> readShotFile(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::cerr << "pool: " << file << ": cannot be read\n";
    return std::nullopt;
  }
  std::stringstream text;
  text << in.rdbuf();
  rt::Json doc = rt::Json::parse(text.str(), nullptr, false);
  if (doc.is_discarded()) {
    std::cerr << "pool: " << file << ": not valid JSON\n";
    return std::nullopt;
  }
  ShotRequestParse parsed = parseShotRequest(doc);
  if (!parsed.request) std::cerr << "pool: " << file << ": " << parsed.error << '\n';
  return parsed.request;
}

}  // namespace

bool writeJsonFile(const std::string& file, const nlohmann::json& document) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (out) out << document.dump() << '\n';
  if (!out) {
    std::cerr << "pool: " << file << ": cannot be written\n";
    return false;
  }
  return true;
}

int runSimulateCommand(const std::filesystem::path& assetRoot, const std::string& file, int cuePower,
                       const std::string& traceFile) {
  std::optional<ShotRequest> request = readShotFile(file);
  if (!request) return 2;
  ShotTable::Loaded table = ShotTable::load(assetRoot.string());
  if (!table.table) {
    std::cerr << "pool: cannot simulate: " << table.error << '\n';
    return 1;
  }
  ShotMotion motion;
  ShotOutcome outcome = simulateRequest(*table.table, *request, cuePower, 60, traceFile.empty() ? nullptr : &motion);
  std::cout << outcomeJson(outcome).dump(1) << '\n';
  if (!traceFile.empty() && !writeJsonFile(traceFile, shotMotionJson(motion, table.table->layout.ballRadius))) return 1;
  return 0;
}

int runSimulateOnTable(rt::Engine& engine, const std::string& file) {
  std::optional<ShotRequest> request = readShotFile(file);
  if (!request) return 2;
  // the scene's first frame racks and starts everything; the shot replaces the rack
  engine.runFrame();
  ShotOnTable shot = playShotOnTable(engine, tableStateOf(*request), aimDirectionOf(*request), request->power,
                                     request->spin);
  if (!shot.played) {
    std::cerr << "pool: cannot simulate: the game scene is not loaded\n";
    return 1;
  }
  std::cout << outcomeJson(shot.outcome).dump(1) << '\n';
  return 0;
}
