#include "runtime/tag.h"

#include <deque>
#include <unordered_map>

namespace rt {
namespace {

struct TagTable {
  std::deque<std::string> names{"Untagged"};
  std::unordered_map<std::string, std::uint32_t> ids{{"Untagged", 0}};
};

TagTable& table() {
  static TagTable t;
  return t;
}

}  // namespace

Tag Tag::of(std::string_view name) {
  TagTable& t = table();
  std::string key(name);
  auto it = t.ids.find(key);
  if (it != t.ids.end()) return Tag(it->second);
  auto id = static_cast<std::uint32_t>(t.names.size());
  t.names.push_back(key);
  t.ids.emplace(std::move(key), id);
  return Tag(id);
}

const std::string& Tag::name() const { return table().names[id_]; }

}  // namespace rt
