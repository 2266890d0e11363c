#include "simulate_command.h"

#include <fstream>
#include <iostream>
#include <sstream>

#include "match/shot_simulator.h"
#include "runtime/engine.h"

int runSimulateCommand(rt::Engine& engine, const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::cerr << "pool: " << file << ": cannot be read\n";
    return 2;
  }
  std::stringstream text;
  text << in.rdbuf();
  rt::Json doc = rt::Json::parse(text.str(), nullptr, false);
  if (doc.is_discarded()) {
    std::cerr << "pool: " << file << ": not valid JSON\n";
    return 2;
  }
  SimulationParse parsed = parseSimulationRequest(doc);
  if (!parsed.request) {
    std::cerr << "pool: " << file << ": " << parsed.error << '\n';
    return 2;
  }
  // the scene's first frame racks and starts everything; the shot replaces the rack
  engine.runFrame();
  rt::Json result = runSimulation(engine, *parsed.request);
  std::cout << result.dump(1) << '\n';
  return 0;
}
