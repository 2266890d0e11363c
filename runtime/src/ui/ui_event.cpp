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

std::vector<UiActions::Entry>& UiActions::table() {
  static std::vector<Entry> t;
  return t;
}

bool UiActions::has(std::string_view type, std::string_view method) {
  for (const Entry& e : table()) {
    if (e.type == type && e.method == method) return true;
  }
  return false;
}

bool UiActions::invoke(const PersistentCall& call, const Json& eventValue) {
  if (!call.target || call.target->destroyed()) {
    log::warn("interface: the target of {}.{} is gone", call.component, call.method);
    return false;
  }
  // the component the call names (by its type name, or derived from the registered type)
  // and a registered method that serves it
  const Entry* exact = nullptr;
  for (const Entry& e : table()) {
    if (e.type == call.component && e.method == call.method) exact = &e;
  }
  Component* target = nullptr;
  const Entry* use = nullptr;
  for (const auto& c : call.target->components()) {
    bool named = call.component == c->typeName();
    if (exact && (named || exact->accepts(*c))) {
      target = c.get();
      use = exact;
      break;
    }
    if (!exact && named) {
      for (const Entry& e : table()) {
        if (e.method == call.method && e.accepts(*c)) {
          target = c.get();
          use = &e;
          break;
        }
      }
      if (use) break;
    }
  }
  if (!use) {
    bool known = exact != nullptr;
    for (const Entry& e : table()) known = known || e.method == call.method;
    if (!known) {
      log::warn("interface: no method {}.{} is registered; the bound call does nothing", call.component, call.method);
    } else {
      log::warn("interface: '{}' has no {} with a registered {}", call.target->path(), call.component, call.method);
    }
    return false;
  }
  std::string error = use->call(*target, call.argument.is_null() ? eventValue : call.argument);
  if (!error.empty()) {
    log::warn("interface: {}.{} on '{}' not called: {}", call.component, call.method, call.target->path(), error);
    return false;
  }
  return true;
}

}  // namespace rt
