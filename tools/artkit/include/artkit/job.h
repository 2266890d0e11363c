#pragma once
// The command line every generator shares and the list of what it wrote.
//
//   <generator> --out <assets folder> --list <part list.json> [--data <doc.json>] [--geometry <doc.json>]
//
// Each generator writes its files under the assets folder and a part list
// (name, kind, size) that the manifest step merges into manifest.json.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "artkit/image.h"

namespace art {

class Job {
 public:
  /// Parses the command line; throws std::invalid_argument on unknown or missing options.
  Job(int argc, char** argv);

  /// Value of --name; throws when it was not given.
  const std::string& option(const std::string& name) const;
  bool has(const std::string& name) const { return options_.count(name) != 0; }

  /// Reads the JSON document named by --name; throws naming the file when it cannot be parsed.
  nlohmann::json document(const std::string& name) const;

  /// Writes a picture under the assets folder (e.g. "textures/ball_1.png") and lists it.
  void save(const Image& image, const std::string& name);

  /// Lists a file the generator wrote itself (sounds), with extra fields for the manifest.
  void record(const std::string& name, const std::string& kind, nlohmann::json extra);

  std::filesystem::path path(const std::string& name) const { return out_ / name; }

  /// Writes the part list; call once at the end.
  void finish() const;

 private:
  std::map<std::string, std::string> options_;
  std::filesystem::path out_;
  nlohmann::json entries_ = nlohmann::json::array();
};

/// Reads and parses a JSON file; throws std::runtime_error naming it.
nlohmann::json readJson(const std::filesystem::path& file);

/// Runs a generator body, printing any error with the program name; returns the exit code.
int runGenerator(const char* name, int argc, char** argv, void (*body)(Job&));

}  // namespace art
