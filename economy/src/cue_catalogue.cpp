/*
 * Reads the cue catalogue from JSON, checks it against the rules the game fixes in code, and holds
 * the installed copy for the rest of the program. Load passes the file's text to Parse, which
 * fills one CueData per index and reports problems through a Checker. Parse goes on after most
 * errors so that one run lists them, but a single error is enough to return nothing. Install then
 * publishes a catalogue and Current reads it.
 */
#include "economy/cue_catalogue.h"

#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "runtime/log.h"

namespace {

using nlohmann::json;

// Far above any sensible value; keeps sums of increments from overflowing.
constexpr std::int64_t kMaxAttribute = 1000;

// A text member, or "" when it is missing or not a text.
std::string textMember(const json& obj, const char* name) {
  auto it = obj.find(name);
  return it != obj.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Collects every problem of the document so one run shows them all.
struct Checker {
  // A view, not a copy: the text it refers to must outlive the checker.
  std::string_view source;
  bool ok = true;

  template <class... Args>
  void fail(fmt::format_string<Args...> f, Args&&... args) {
    ok = false;
    rt::log::error("cue catalogue {}: {}", source, fmt::format(f, std::forward<Args>(args)...));
  }

  // A whole-number member in 0..max.
  std::int32_t count(const json& obj, const char* name, int cue,
                     std::int64_t max = std::numeric_limits<std::int32_t>::max()) {
    auto it = obj.find(name);
    // A number too large for int64 turns negative in the conversion, so the test below 0 refuses
    // it as well.
    if (it == obj.end() || !it->is_number_integer() || it->get<std::int64_t>() < 0 ||
        it->get<std::int64_t>() > max) {
      fail("cue {}: \"{}\" must be a whole number from 0 to {}", cue, name, max);
      // The 0 only lets checking go on; ok is already false, so it never reaches a returned
      // catalogue.
      return 0;
    }
    return static_cast<std::int32_t>(it->get<std::int64_t>());
  }

  CueStats stats(const json& obj, int cue) {
    return {count(obj, "force", cue, kMaxAttribute), count(obj, "aim", cue, kMaxAttribute),
            count(obj, "time", cue, kMaxAttribute), count(obj, "bonus", cue, kMaxAttribute)};
  }
};

}  // namespace

// Only force and aim are rescaled for the match; time and bonus pass through unchanged.
CueProperties ToMatchAttributes(NameCue cue, const CueStats& s) {
  return {static_cast<std::int32_t>(cue), ToMatchScale(s.force), ToMatchScale(s.aim), s.time, s.bonus};
}

// Adds the increments of the stars already earned: 2 stars add entries 0 and 1 to the base. A
// negative count gives the base alone, and one above kMaxStars counts as kMaxStars.
CueStats CueData::EffectiveAttributes(std::int32_t stars) const {
  CueStats total = base;
  for (std::int32_t s = 0; s < stars && s < kMaxStars; ++s) total = total + attributeStar[static_cast<std::size_t>(s)];
  return total;
}

// The present star count is the index of the next step: at 0 stars it gives entry 0, the pieces
// for the first star. At kMaxStars there is no next step, hence nothing.
std::optional<std::int32_t> CueData::NextStarRequirement(std::int32_t stars) const {
  if (stars < 0 || stars >= kMaxStars) return std::nullopt;
  return pieceNeedPerStar[static_cast<std::size_t>(stars)];
}

std::optional<CueCatalogue> CueCatalogue::Load(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    rt::log::error("cannot read cue catalogue {}", file.string());
    return std::nullopt;
  }
  std::stringstream text;
  text << in.rdbuf();
  return Parse(text.str(), file.string());
}

std::optional<CueCatalogue> CueCatalogue::Parse(std::string_view text, std::string_view source) {
  Checker check{source};
  // With exceptions off, malformed text gives a discarded value, which the next test must catch
  // before doc is used.
  json doc = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("cues") || !doc["cues"].is_array()) {
    check.fail("not a JSON object with a \"cues\" list");
    return std::nullopt;
  }
  const json& list = doc["cues"];
  if (list.size() != kCueCount) check.fail("{} cues listed, there must be {}", list.size(), kCueCount);

  CueCatalogue catalogue;
  std::array<bool, kCueCount> seen{};
  for (const json& entry : list) {
    if (!entry.is_object() || !entry.contains("index") || !entry["index"].is_number_integer()) {
      check.fail("every cue needs a whole-number \"index\"");
      continue;
    }
    auto index = entry["index"].get<std::int64_t>();
    // Checked at 64 bits before narrowing, because the index goes straight into seen and cues_.
    if (index < 0 || index >= kCueCount) {
      check.fail("cue index {} is not 0..{}", index, kCueCount - 1);
      continue;
    }
    int i = static_cast<int>(index);
    // The later entry writes over the earlier one, but the failure keeps the mixed result from
    // being returned.
    if (seen[static_cast<std::size_t>(i)]) check.fail("cue {} is listed twice", i);
    seen[static_cast<std::size_t>(i)] = true;

    CueData& cue = catalogue.cues_[static_cast<std::size_t>(i)];
    cue.index = static_cast<NameCue>(i);
    // The type follows from the index; the document's \"type\" is only compared with it, so data
    // can't turn one kind of cue into the other.
    cue.type = TypeOf(cue.index);

    auto typeText = textMember(entry, "type");
    if (ParseCueType(typeText) != cue.type) {
      check.fail("cue {} ({}) must have \"type\" \"{}\"", i, ToString(cue.index), ToString(cue.type));
    }
    cue.name = textMember(entry, "name");
    if (cue.name.empty()) check.fail("cue {} needs a \"name\"", i);
    auto rank = ParseRankCue(textMember(entry, "rank"));
    if (!rank) {
      check.fail("cue {}: \"rank\" must be one of C, B, A, S", i);
    } else if (auto fixed = CollectionRank(cue.index); fixed && *fixed != *rank) {
      check.fail("cue {} ({}) has rank {}, collection cue ranks are fixed", i, ToString(cue.index), ToString(*fixed));
    } else {
      cue.rank = *rank;
    }
    cue.base = check.stats(entry, i);

    if (cue.type == CueType::Normal) {
      cue.star = check.count(entry, "star", i);
      if (cue.star > kMaxStars) check.fail("cue {}: \"star\" must be 0..{}", i, kMaxStars);
      auto price = entry.find("price");
      // The parser stores whole numbers without a minus sign as unsigned, so this one test refuses
      // negative prices and fractions.
      if (price == entry.end() || !price->is_number_unsigned()) {
        check.fail("cue {}: \"price\" must be a whole number of gold", i);
      } else {
        cue.price = price->get<std::uint64_t>();
        if (cue.price == 0 && cue.index != NameCue::Classic) check.fail("cue {}: only the first cue is free", i);
      }
      // A normal cue ends here, so piece counts or star increments written for it are neither read
      // nor checked.
      continue;
    }

    cue.pieceNeed = check.count(entry, "pieceNeed", i);
    if (cue.pieceNeed == 0) check.fail("cue {}: \"pieceNeed\" must be at least 1", i);
    const json* perStar = entry.contains("pieceNeedPerStar") ? &entry["pieceNeedPerStar"] : nullptr;
    if (!perStar || !perStar->is_array() || perStar->size() != kMaxStars) {
      check.fail("cue {}: \"pieceNeedPerStar\" must list {} piece counts", i, kMaxStars);
    } else {
      for (int s = 0; s < kMaxStars; ++s) {
        const json& n = (*perStar)[static_cast<std::size_t>(s)];
        if (!n.is_number_integer() || n.get<std::int64_t>() < 1 ||
            n.get<std::int64_t>() > std::numeric_limits<std::int32_t>::max()) {
          // Entry 0 belongs to star 1, so messages name s + 1.
          check.fail("cue {}: star {} must need at least one piece", i, s + 1);
        } else {
          cue.pieceNeedPerStar[static_cast<std::size_t>(s)] = static_cast<std::int32_t>(n.get<std::int64_t>());
        }
      }
    }
    const json* increments = entry.contains("attributeStar") ? &entry["attributeStar"] : nullptr;
    if (!increments || !increments->is_array() || increments->size() != kMaxStars) {
      check.fail("cue {}: \"attributeStar\" must list {} increments [force, aim, time, bonus]", i, kMaxStars);
    } else {
      for (int s = 0; s < kMaxStars; ++s) {
        const json& inc = (*increments)[static_cast<std::size_t>(s)];
        std::array<std::int32_t, 4> v{};
        bool good = inc.is_array() && inc.size() == 4;
        // Stops at the first bad number, so an increment is stored only when all four are valid.
        for (std::size_t k = 0; good && k < 4; ++k) {
          good = inc[k].is_number_integer() && inc[k].get<std::int64_t>() >= 0 && inc[k].get<std::int64_t>() <= kMaxAttribute;
          if (good) v[k] = static_cast<std::int32_t>(inc[k].get<std::int64_t>());
        }
        if (!good) {
          check.fail("cue {}: increment of star {} must be four whole numbers 0..{}", i, s + 1, kMaxAttribute);
        } else {
          cue.attributeStar[static_cast<std::size_t>(s)] = {v[0], v[1], v[2], v[3]};
        }
      }
    }
  }
  // The size check alone isn't enough: a list of the right length with cue 3 twice and cue 7 left
  // out passes it and is caught here.
  for (int i = 0; i < kCueCount; ++i) {
    if (!seen[static_cast<std::size_t>(i)]) check.fail("cue {} ({}) is missing", i, ToString(static_cast<NameCue>(i)));
  }
  if (!check.ok) return std::nullopt;
  return catalogue;
}

// Uses the base attributes without stars. The result is in index order, whatever order the
// document lists the cues in.
std::vector<CueProperties> CueCatalogue::MatchAttributes() const {
  std::vector<CueProperties> out;
  out.reserve(cues_.size());
  for (const CueData& cue : cues_) out.push_back(ToMatchAttributes(cue.index, cue.base));
  return out;
}

namespace {
// A local static is built on first use, so it is ready even for code that runs during static
// initialisation.
std::optional<CueCatalogue>& installed() {
  static std::optional<CueCatalogue> catalogue;
  return catalogue;
}
}  // namespace

// Null until Install has been called, so callers have to check.
const CueCatalogue* CueCatalogue::Current() { return installed() ? &*installed() : nullptr; }

// Replaces the contents in place: a pointer taken earlier from Current then reads the new
// catalogue, but references to the old names must not be kept.
void CueCatalogue::Install(CueCatalogue catalogue) { installed() = std::move(catalogue); }
