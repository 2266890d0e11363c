#include "artkit/job.h"

#include <cairo.h>
#include <fmt/format.h>
#include <fontconfig/fontconfig.h>

#include <exception>
#include <fstream>
#include <stdexcept>

namespace art {

Job::Job(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--", 0) != 0 || i + 1 >= argc) throw std::invalid_argument("bad argument " + arg);
    options_[arg.substr(2)] = argv[++i];
  }
  out_ = option("out");
  option("list");
}

const std::string& Job::option(const std::string& name) const {
  const auto it = options_.find(name);
  if (it == options_.end()) throw std::invalid_argument("missing option --" + name);
  return it->second;
}

nlohmann::json Job::document(const std::string& name) const { return readJson(option(name)); }

void Job::save(const Image& image, const std::string& name) {
  image.writePng(out_ / name);
  entries_.push_back({{"name", name}, {"kind", "texture"}, {"width", image.width()}, {"height", image.height()}});
}

void Job::record(const std::string& name, const std::string& kind, nlohmann::json extra) {
  extra["name"] = name;
  extra["kind"] = kind;
  entries_.push_back(std::move(extra));
}

void Job::finish() const {
  const std::filesystem::path list = option("list");
  std::filesystem::create_directories(list.parent_path());
  const std::filesystem::path tmp = list.string() + ".tmp";
  {
    std::ofstream f(tmp);
    f << entries_.dump(1) << '\n';
    if (!f) throw std::runtime_error("cannot write " + tmp.string());
  }
  std::filesystem::rename(tmp, list);
}

nlohmann::json readJson(const std::filesystem::path& file) {
  std::ifstream f(file);
  if (!f) throw std::runtime_error("cannot open " + file.string());
  try {
    return nlohmann::json::parse(f, nullptr, true, true);
  } catch (const std::exception& e) {
    throw std::runtime_error("cannot parse " + file.string() + ": " + e.what());
  }
}

int runGenerator(const char* name, int argc, char** argv, void (*body)(Job&)) {
  int status = 0;
  try {
    Job job(argc, argv);
    body(job);
    job.finish();
  } catch (const std::exception& e) {
    fmt::print(stderr, "{}: {}\n", name, e.what());
    status = 1;
  }
  // Release cairo's and fontconfig's caches so leak checkers see a clean exit.
  cairo_debug_reset_static_data();
  FcFini();
  return status;
}

}  // namespace art
