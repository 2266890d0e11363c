// Merges the generators' part lists and the copied files into manifest.json,
// the list the game checks at start-up. Every listed file must exist; files
// left in the assets folder by earlier builds (renamed or removed assets) are
// deleted, so the folder holds exactly what the manifest lists.
//
//   asset_manifest <assets folder> <manifest.json> <part lists...> -- <kind:name...>

#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc < 3) {
    fmt::print(stderr, "usage: asset_manifest <assets folder> <manifest.json> <part lists...> -- <kind:name...>\n");
    return 2;
  }
  try {
    const fs::path root = argv[1];
    std::map<std::string, nlohmann::json> entries;
    auto add = [&](nlohmann::json e, const std::string& from) {
      const std::string name = e.at("name").get<std::string>();
      if (!fs::is_regular_file(root / name)) {
        // Dropping the part list makes the next build rerun the generator that lists the file.
        if (fs::is_regular_file(from)) fs::remove(from);
        throw std::runtime_error(fmt::format("{} lists {}, which is missing; build again to regenerate it", from, name));
      }
      e["bytes"] = fs::file_size(root / name);
      if (!entries.emplace(name, std::move(e)).second) throw std::runtime_error(fmt::format("{} is listed twice", name));
    };
    int i = 3;
    for (; i < argc && std::string(argv[i]) != "--"; ++i) {
      std::ifstream f(argv[i]);
      if (!f) throw std::runtime_error(fmt::format("cannot open part list {}", argv[i]));
      const auto part = nlohmann::json::parse(f);
      for (const auto& e : part) add(e, argv[i]);
    }
    for (++i; i < argc; ++i) {
      const std::string entry = argv[i];
      const auto colon = entry.find(':');
      if (colon == std::string::npos) throw std::runtime_error(fmt::format("bad file entry {}", entry));
      add({{"name", entry.substr(colon + 1)}, {"kind", entry.substr(0, colon)}}, "the build");
    }
    for (const char* folder : {"textures", "sounds", "fonts", "data"}) {
      if (!fs::is_directory(root / folder)) continue;
      std::vector<fs::path> stale;
      for (const auto& f : fs::recursive_directory_iterator(root / folder))
        if (f.is_regular_file() && !entries.count(fs::relative(f.path(), root).generic_string())) stale.push_back(f.path());
      for (const auto& f : stale) {
        fmt::print(stderr, "asset_manifest: removing {}, which no build step writes any more\n", fs::relative(f, root).generic_string());
        fs::remove(f);
      }
    }
    nlohmann::json list = nlohmann::json::array();
    for (auto& [name, e] : entries) list.push_back(std::move(e));
    const nlohmann::json manifest = {{"version", 1}, {"assets", std::move(list)}};
    const fs::path out = argv[2];
    const fs::path tmp = out.string() + ".tmp";
    {
      std::ofstream o(tmp);
      o << manifest.dump(1) << '\n';
      if (!o) throw std::runtime_error(fmt::format("cannot write {}", tmp.string()));
    }
    fs::rename(tmp, out);
    return 0;
  } catch (const std::exception& e) {
    fmt::print(stderr, "asset_manifest: {}\n", e.what());
    return 1;
  }
}
