#include "runtime/ui/ui_event.h"

#include "runtime/log.h"

namespace rt {

std::string FieldCodec<PersistentCall>::read(const Json& j, PersistentCall& v, FieldContext& ctx) {
  if (!j.is_object()) return detail::typeError("{\"target\", \"component\", \"method\", \"argument\"}", j);
  PersistentCall out;
  if (!j.contains("target") || !j.contains("component") || !j.contains("method")) {
    return "a bound call needs \"target\", \"component\" and \"method\"";
  }
  std::string e = FieldCodec<GameObject*>::read(j["target"], out.target, ctx);
  if (!e.empty()) return "target: " + e;
  if (!j["component"].is_string() || !j["method"].is_string()) return "component and method are names";
  out.component = j["component"].get<std::string>();
  out.method = j["method"].get<std::string>();
  if (j.contains("argument")) out.argument = j["argument"];
  for (const auto& [k, _] : j.items()) {
    if (k != "target" && k != "component" && k != "method" && k != "argument") return "unknown key '" + k + "'";
  }
  v = std::move(out);
  return {};
}

std::map<std::string, UiActions::Call, std::less<>>& UiActions::table() {
  static std::map<std::string, Call, std::less<>> t;
  return t;
}

bool UiActions::has(std::string_view type, std::string_view method) { return table().count(key(type, method)) > 0; }

bool UiActions::invoke(const PersistentCall& call, const Json& eventValue) {
  auto it = table().find(key(call.component, call.method));
  if (it == table().end()) {
    log::warn("interface: no method {}.{} is registered; the bound call does nothing", call.component, call.method);
    return false;
  }
  if (!call.target || call.target->destroyed()) {
    log::warn("interface: the target of {}.{} is gone", call.component, call.method);
    return false;
  }
  for (const auto& c : call.target->components()) {
    if (call.component != c->typeName()) continue;
    std::string error = it->second(*c, call.argument.is_null() ? eventValue : call.argument);
    if (!error.empty()) {
      log::warn("interface: {}.{} on '{}' not called: {}", call.component, call.method, call.target->path(), error);
      return false;
    }
    return true;
  }
  log::warn("interface: '{}' has no {} for the bound call {}", call.target->path(), call.component, call.method);
  return false;
}

}  // namespace rt
