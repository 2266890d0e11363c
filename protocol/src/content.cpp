#include "protocol/content.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "protocol/limits.h"
#include "protocol/text.h"

namespace proto {
namespace {

void putU32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
void putI32(std::string& out, std::int32_t v) { putU32(out, static_cast<std::uint32_t>(v)); }
void putF32(std::string& out, float f) { putU32(out, std::bit_cast<std::uint32_t>(f)); }

class Reader {
 public:
  explicit Reader(std::string_view b) : b_(b) {}
  bool u8(std::uint8_t& v) {
    if (b_.size() - pos_ < 1) return false;
    v = static_cast<std::uint8_t>(b_[pos_++]);
    return true;
  }
  bool u32(std::uint32_t& v) {
    if (b_.size() - pos_ < 4) return false;
    v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(b_[pos_ + i])) << (8 * i);
    pos_ += 4;
    return true;
  }
  bool i32(std::int32_t& v) {
    std::uint32_t u;
    if (!u32(u)) return false;
    v = static_cast<std::int32_t>(u);
    return true;
  }
  bool f32(float& f) {
    std::uint32_t u;
    if (!u32(u)) return false;
    f = std::bit_cast<float>(u);
    return std::isfinite(f);
  }
  bool bytes(std::size_t n, std::string_view& v) {
    if (b_.size() - pos_ < n) return false;
    v = b_.substr(pos_, n);
    pos_ += n;
    return true;
  }
  std::size_t left() const { return b_.size() - pos_; }

 private:
  std::string_view b_;
  std::size_t pos_ = 0;
};

bool vec3(Reader& r, Vec3& v) { return r.f32(v.x) && r.f32(v.y) && r.f32(v.z); }

std::optional<Content> fail(std::string* why, const char* text) {
  if (why) *why = text;
  return std::nullopt;
}

}  // namespace

const char* kindName(ContentKind k) {
  switch (k) {
    case ContentKind::None: return "none";
    case ContentKind::Int: return "int";
    case ContentKind::Bool: return "bool";
    case ContentKind::String: return "string";
    case ContentKind::IntArray: return "int array";
    case ContentKind::Vector3: return "vector3";
    case ContentKind::Vector3Array: return "vector3 array";
    case ContentKind::Rotation: return "rotation";
  }
  return "unknown";
}

void encodeContent(const Content& content, std::string& out) {
  out.push_back(static_cast<char>(content.index()));
  std::visit(
      [&out](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::int32_t>) {
          putI32(out, v);
        } else if constexpr (std::is_same_v<T, bool>) {
          out.push_back(v ? 1 : 0);
        } else if constexpr (std::is_same_v<T, std::string>) {
          putU32(out, static_cast<std::uint32_t>(v.size()));
          out += v;
        } else if constexpr (std::is_same_v<T, std::vector<std::int32_t>>) {
          putU32(out, static_cast<std::uint32_t>(v.size()));
          for (auto i : v) putI32(out, i);
        } else if constexpr (std::is_same_v<T, Vec3>) {
          putF32(out, v.x), putF32(out, v.y), putF32(out, v.z);
        } else if constexpr (std::is_same_v<T, std::vector<Vec3>>) {
          putU32(out, static_cast<std::uint32_t>(v.size()));
          for (const auto& e : v) putF32(out, e.x), putF32(out, e.y), putF32(out, e.z);
        } else if constexpr (std::is_same_v<T, Rotation>) {
          putF32(out, v.x), putF32(out, v.y), putF32(out, v.z), putF32(out, v.w);
        }
      },
      content);
}

std::string encodeContent(const Content& content) {
  std::string out;
  encodeContent(content, out);
  return out;
}

std::optional<Content> decodeContent(std::string_view bytes, std::string* why) {
  if (bytes.size() > limits::kContent) return fail(why, "content too large");
  Reader r(bytes);
  std::uint8_t kind;
  if (!r.u8(kind)) return fail(why, "empty content");
  Content result;
  switch (static_cast<ContentKind>(kind)) {
    case ContentKind::None:
      result = std::monostate{};
      break;
    case ContentKind::Int: {
      std::int32_t v;
      if (!r.i32(v)) return fail(why, "truncated int");
      result = v;
      break;
    }
    case ContentKind::Bool: {
      std::uint8_t v;
      if (!r.u8(v) || v > 1) return fail(why, "bad bool");
      result = v == 1;
      break;
    }
    case ContentKind::String: {
      std::uint32_t n;
      std::string_view s;
      if (!r.u32(n) || !r.bytes(n, s)) return fail(why, "truncated string");
      if (!validUtf8(s)) return fail(why, "string is not UTF-8");
      result = std::string(s);
      break;
    }
    case ContentKind::IntArray: {
      std::uint32_t n;
      if (!r.u32(n)) return fail(why, "truncated array");
      if (n > limits::kContentItems || n * 4ull > r.left()) return fail(why, "bad array length");
      std::vector<std::int32_t> v(n);
      for (auto& i : v) r.i32(i);
      result = std::move(v);
      break;
    }
    case ContentKind::Vector3: {
      Vec3 v;
      if (!vec3(r, v)) return fail(why, "bad vector3");
      result = v;
      break;
    }
    case ContentKind::Vector3Array: {
      std::uint32_t n;
      if (!r.u32(n)) return fail(why, "truncated array");
      if (n > limits::kContentItems || n * 12ull > r.left()) return fail(why, "bad array length");
      std::vector<Vec3> v(n);
      for (auto& e : v)
        if (!vec3(r, e)) return fail(why, "bad vector3");
      result = std::move(v);
      break;
    }
    case ContentKind::Rotation: {
      Rotation q;
      if (!(r.f32(q.x) && r.f32(q.y) && r.f32(q.z) && r.f32(q.w))) return fail(why, "bad rotation");
      result = q;
      break;
    }
    default:
      return fail(why, "unknown content kind");
  }
  if (r.left() != 0) return fail(why, "trailing bytes after content");
  return result;
}

}  // namespace proto
