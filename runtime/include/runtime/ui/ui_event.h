#pragma once
// A widget's event (a button's click, a slider's new value): listeners added
// by code, and calls bound in documents ("onClick": [{"target": "Menu",
// "component": "InitMenuScript", "method": "playOffline", "argument": 200}]).
// A bound call names a component type on the target object and a method
// registered with UiActions; its "argument" is passed as given, and without
// one a method that takes a value gets the event's own value (a toggle's
// state, a slider's value, a field's text).

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "runtime/component_registry.h"

namespace rt {

/// A method call bound in a document.
struct PersistentCall {
  GameObject* target = nullptr;
  std::string component;
  std::string method;
  Json argument;  // null: none
};

template <>
struct FieldCodec<PersistentCall> {
  static std::string read(const Json& j, PersistentCall& v, FieldContext& ctx);
};

/// Methods that documents may bind widget events to, by component type name.
/// A method registered for a type also serves the types derived from it: a
/// call naming "BasePopup" reaches a NoticePopup on the target, and a call
/// naming "NoticePopup" reaches BasePopup's method when NoticePopup has none
/// of its own.
class UiActions {
 public:
  using Call = std::function<std::string(Component&, const Json& argument)>;

  template <class T>
  static void add(std::string type, std::string method, void (T::*m)()) {
    put<T>(type, method, [m](Component& c, const Json&) {
      (static_cast<T&>(c).*m)();
      return std::string();
    });
  }
  template <class T, class A>
  static void add(std::string type, std::string method, void (T::*m)(A)) {
    using V = std::remove_cvref_t<A>;
    put<T>(type, method, [m](Component& c, const Json& arg) {
      V v{};
      if (arg.is_null()) return std::string("the method needs an argument");
      try {
        v = arg.get<V>();
      } catch (const std::exception& e) {
        return std::string("argument ") + arg.dump() + ": " + e.what();
      }
      (static_cast<T&>(c).*m)(v);
      return std::string();
    });
  }
  /// Runs a bound call; false, with the reason logged, when it cannot run.
  static bool invoke(const PersistentCall& call, const Json& eventValue);
  static bool has(std::string_view type, std::string_view method);

 private:
  struct Entry {
    std::string type, method;
    Call call;
    // true when the component is of the registered type (or derived from it)
    std::function<bool(Component&)> accepts;
  };
  template <class T>
  static void put(const std::string& type, const std::string& method, Call call) {
    Entry e{type, method, std::move(call), [](Component& c) { return dynamic_cast<T*>(&c) != nullptr; }};
    for (Entry& old : table()) {
      if (old.type == type && old.method == method) {
        old = std::move(e);
        return;
      }
    }
    table().push_back(std::move(e));
  }
  static std::vector<Entry>& table();
};

namespace detail {
// The event's value as a bound call's argument (values with no plain form pass none).
template <class V>
Json toJson(const V& v) {
  if constexpr (std::is_arithmetic_v<V> || std::is_convertible_v<V, std::string>) {
    return Json(v);
  } else {
    return Json();
  }
}
}  // namespace detail

template <class... Args>
class UiEvent {
 public:
  using Listener = std::function<void(Args...)>;

  /// Returns an id for removeListener.
  int addListener(Listener l) {
    listeners_.push_back({++nextId_, std::move(l)});
    return nextId_;
  }
  void removeListener(int id) {
    std::erase_if(listeners_, [id](const auto& e) { return e.first == id; });
  }
  /// Removes the listeners added by code (bound calls stay, as documents made them).
  void removeAllListeners() { listeners_.clear(); }
  std::size_t listenerCount() const { return listeners_.size() + calls.size(); }

  void invoke(Args... args) {
    // listeners may add or remove listeners while they run
    auto copy = listeners_;
    Json value;
    if constexpr (sizeof...(Args) == 1) value = detail::toJson(args...);
    for (const PersistentCall& c : std::vector<PersistentCall>(calls)) UiActions::invoke(c, value);
    for (auto& l : copy) l.second(args...);
  }

  std::vector<PersistentCall> calls;

 private:
  std::vector<std::pair<int, Listener>> listeners_;
  int nextId_ = 0;
};

}  // namespace rt
