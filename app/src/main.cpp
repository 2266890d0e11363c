#include <iostream>
#include <string>
#include <vector>

#include "cli.h"
#include "game_app.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  ParseResult parsed = parseCommandLine(args);
  if (!parsed.options) {
    std::cerr << "pool: " << parsed.error << '\n';
    return 2;
  }
  return runGame(*parsed.options, argc > 0 ? argv[0] : "pool");
}
