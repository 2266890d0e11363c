#pragma once
// Component types register their name and fields once; scene and template
// documents then build them from JSON.
//
//   registry.add<SpawnBallsScript>("SpawnBallsScript")
//       .field("ballPrefab", &SpawnBallsScript::ballPrefab)
//       .field("transformSpawnBase", &SpawnBallsScript::transformSpawnBase);
//
// Field kinds: bool, integers, float, double, string, enums (as integers),
// Vec2, Vec3, Quat (Euler degrees), Color, GameObject*, Transform*, pointers
// to components (the first component of that type on the named object),
// AssetRef, TemplateRef, and std::vector of any of these.
//
// A type may also name methods that documents can call (an animation state
// calling a behaviour when it ends):
//
//   registry.add<YouWinMessageChangeSprite>("YouWinMessageChangeSprite")
//       .method("loadWinnerScene", &YouWinMessageChangeSprite::loadWinnerScene);

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "runtime/asset_ref.h"
#include "runtime/component.h"
#include "runtime/game_object.h"
#include "runtime/math.h"

namespace rt {

/// What a field reader needs to resolve names: objects of the document being
/// loaded and live objects, and the asset folder.
class FieldContext {
 public:
  virtual ~FieldContext() = default;
  virtual GameObject* findObject(std::string_view nameOrPath) = 0;
  /// True when the asset exists (always true when no asset folder is set).
  virtual bool assetExists(std::string_view name) = 0;
};

using Json = nlohmann::json;

/// Reads one field value; returns an error text, empty on success.
template <class T, class Enable = void>
struct FieldCodec;

namespace detail {
inline std::string typeError(const char* expected, const Json& j) {
  return std::string("expected ") + expected + ", got " + j.dump();
}
bool readFloats(const Json& j, float* out, std::size_t n);
}  // namespace detail

template <>
struct FieldCodec<bool> {
  static std::string read(const Json& j, bool& v, FieldContext&) {
    if (!j.is_boolean()) return detail::typeError("true or false", j);
    v = j.get<bool>();
    return {};
  }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static std::string read(const Json& j, T& v, FieldContext&) {
    if (!j.is_number_integer()) return detail::typeError("an integer", j);
    if constexpr (std::is_unsigned_v<T>) {
      if (j.is_number_unsigned() || j.get<long long>() >= 0) {
        v = static_cast<T>(j.get<unsigned long long>());
        return {};
      }
      return detail::typeError("a non-negative integer", j);
    } else {
      v = static_cast<T>(j.get<long long>());
      return {};
    }
  }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_enum_v<T>>> {
  static std::string read(const Json& j, T& v, FieldContext&) {
    if (!j.is_number_integer()) return detail::typeError("an integer", j);
    v = static_cast<T>(j.get<long long>());
    return {};
  }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static std::string read(const Json& j, T& v, FieldContext&) {
    if (!j.is_number()) return detail::typeError("a number", j);
    v = j.get<T>();
    return {};
  }
};

template <>
struct FieldCodec<std::string> {
  static std::string read(const Json& j, std::string& v, FieldContext&) {
    if (!j.is_string()) return detail::typeError("a string", j);
    v = j.get<std::string>();
    return {};
  }
};

template <>
struct FieldCodec<Vec2> {
  static std::string read(const Json& j, Vec2& v, FieldContext&) {
    float f[2];
    if (!detail::readFloats(j, f, 2)) return detail::typeError("an array of 2 numbers", j);
    v = {f[0], f[1]};
    return {};
  }
};

template <>
struct FieldCodec<Vec3> {
  static std::string read(const Json& j, Vec3& v, FieldContext&) {
    float f[3];
    if (!detail::readFloats(j, f, 3)) return detail::typeError("an array of 3 numbers", j);
    v = {f[0], f[1], f[2]};
    return {};
  }
};

template <>
struct FieldCodec<Quat> {
  static std::string read(const Json& j, Quat& v, FieldContext&) {
    float f[3];
    if (!detail::readFloats(j, f, 3)) return detail::typeError("Euler angles [x, y, z] in degrees", j);
    v = Quat::euler(f[0], f[1], f[2]);
    return {};
  }
};

template <>
struct FieldCodec<Color> {
  /// [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
  static std::string read(const Json& j, Color& v, FieldContext&);
};

template <>
struct FieldCodec<AssetRef> {
  static std::string read(const Json& j, AssetRef& v, FieldContext& ctx) {
    if (!j.is_string()) return detail::typeError("an asset name", j);
    std::string name = j.get<std::string>();
    if (!name.empty() && !ctx.assetExists(name)) return "asset '" + name + "' not found";
    v.name = std::move(name);
    return {};
  }
};

template <>
struct FieldCodec<TemplateRef> {
  static std::string read(const Json& j, TemplateRef& v, FieldContext& ctx) {
    if (!j.is_string()) return detail::typeError("a template name", j);
    std::string name = j.get<std::string>();
    if (!name.empty() && !ctx.assetExists(name)) return "template '" + name + "' not found";
    v.name = std::move(name);
    return {};
  }
};

template <>
struct FieldCodec<GameObject*> {
  static std::string read(const Json& j, GameObject*& v, FieldContext& ctx) {
    if (j.is_null()) { v = nullptr; return {}; }
    if (!j.is_string()) return detail::typeError("an object name or path", j);
    v = ctx.findObject(j.get<std::string>());
    if (!v) return "no object named '" + j.get<std::string>() + "'";
    return {};
  }
};

template <>
struct FieldCodec<Transform*> {
  static std::string read(const Json& j, Transform*& v, FieldContext& ctx) {
    GameObject* o = nullptr;
    std::string e = FieldCodec<GameObject*>::read(j, o, ctx);
    v = o ? &o->transform() : nullptr;
    return e;
  }
};

template <class T>
struct FieldCodec<T*, std::enable_if_t<std::is_base_of_v<Component, T>>> {
  static std::string read(const Json& j, T*& v, FieldContext& ctx) {
    GameObject* o = nullptr;
    std::string e = FieldCodec<GameObject*>::read(j, o, ctx);
    if (!e.empty()) return e;
    if (!o) { v = nullptr; return {}; }
    v = o->getComponent<T>();
    if (!v) return "object '" + o->path() + "' has no component of the wanted type";
    return {};
  }
};

template <class T>
struct FieldCodec<std::vector<T>> {
  static std::string read(const Json& j, std::vector<T>& v, FieldContext& ctx) {
    if (!j.is_array()) return detail::typeError("an array", j);
    std::vector<T> out(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) {
      if constexpr (std::is_same_v<T, bool>) {
        bool b = false;
        std::string e = FieldCodec<bool>::read(j[i], b, ctx);
        if (!e.empty()) return "[" + std::to_string(i) + "]: " + e;
        out[i] = b;
      } else {
        std::string e = FieldCodec<T>::read(j[i], out[i], ctx);
        if (!e.empty()) return "[" + std::to_string(i) + "]: " + e;
      }
    }
    v = std::move(out);
    return {};
  }
};

template <class T, std::size_t N>
struct FieldCodec<std::array<T, N>> {
  static std::string read(const Json& j, std::array<T, N>& v, FieldContext& ctx) {
    if (!j.is_array() || j.size() != N) return detail::typeError(("an array of " + std::to_string(N)).c_str(), j);
    for (std::size_t i = 0; i < N; ++i) {
      std::string e = FieldCodec<T>::read(j[i], v[i], ctx);
      if (!e.empty()) return "[" + std::to_string(i) + "]: " + e;
    }
    return {};
  }
};

/// A registered component type: how to make one and how to set its fields.
struct ComponentType {
  using Setter = std::function<std::string(Component&, const Json&, FieldContext&)>;
  using Method = std::function<void(Component&)>;
  std::string name;
  std::function<std::unique_ptr<Component>()> create;
  std::map<std::string, Setter, std::less<>> fields;
  /// Methods without arguments that documents may call by name.
  std::map<std::string, Method, std::less<>> methods;
};

class ComponentRegistry {
 public:
  template <class T>
  class Builder {
   public:
    explicit Builder(ComponentType& type) : type_(type) {}
    /// A field read from documents into the member.
    template <class M>
    Builder& field(std::string name, M T::*member) {
      type_.fields[std::move(name)] = [member](Component& c, const Json& j, FieldContext& ctx) {
        return FieldCodec<M>::read(j, static_cast<T&>(c).*member, ctx);
      };
      return *this;
    }
    /// A field read through a setter of the component (for values with side effects).
    template <class V>
    Builder& property(std::string name, void (T::*setter)(V)) {
      using Value = std::remove_cvref_t<V>;
      type_.fields[std::move(name)] = [setter](Component& c, const Json& j, FieldContext& ctx) {
        Value v{};
        std::string e = FieldCodec<Value>::read(j, v, ctx);
        if (e.empty()) (static_cast<T&>(c).*setter)(v);
        return e;
      };
      return *this;
    }
    /// A method documents may call by name.
    template <class R>
    Builder& method(std::string name, R (T::*member)()) {
      type_.methods[std::move(name)] = [member](Component& c) { (static_cast<T&>(c).*member)(); };
      return *this;
    }

   private:
    ComponentType& type_;
  };

  /// Registers (or re-registers) a component type under its name.
  template <class T>
  Builder<T> add(std::string name) {
    static_assert(std::is_base_of_v<Component, T>);
    auto& type = types_[name];
    type.name = name;
    type.create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
    type.fields.clear();
    type.methods.clear();
    byType_[std::type_index(typeid(T))] = &type;
    return Builder<T>(type);
  }

  const ComponentType* find(std::string_view name) const {
    auto it = types_.find(name);
    return it == types_.end() ? nullptr : &it->second;
  }
  /// The registered type of this component's own class, or null.
  const ComponentType* typeOf(const Component& c) const {
    auto it = byType_.find(std::type_index(typeid(c)));
    return it == byType_.end() ? nullptr : it->second;
  }
  /// The named method of the component's registered type, or null.
  const ComponentType::Method* findMethod(const Component& c, std::string_view name) const {
    const ComponentType* type = typeOf(c);
    if (!type) return nullptr;
    auto it = type->methods.find(name);
    return it == type->methods.end() ? nullptr : &it->second;
  }

 private:
  std::map<std::string, ComponentType, std::less<>> types_;
  std::map<std::type_index, ComponentType*> byType_;
};

}  // namespace rt
