#include "runtime/stored_settings.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <system_error>

#include "runtime/log.h"

namespace rt {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr std::string_view kFormatName = "pool-stored-settings";
constexpr int kFormatVersion = 1;

std::string utcStamp() {
  auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
  auto days = std::chrono::floor<std::chrono::days>(now);
  std::chrono::year_month_day ymd{days};
  std::chrono::hh_mm_ss hms{now - days};
  return fmt::format("{:04}{:02}{:02}T{:02}{:02}{:02}Z", static_cast<int>(ymd.year()),
                     static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                     hms.hours().count(), hms.minutes().count(), hms.seconds().count());
}

const char* stepName(StoredSettings::SaveStep step) {
  switch (step) {
    case StoredSettings::SaveStep::OpenTemp: return "create temporary file";
    case StoredSettings::SaveStep::WriteTemp: return "write temporary file";
    case StoredSettings::SaveStep::SyncTemp: return "sync temporary file";
    case StoredSettings::SaveStep::CloseTemp: return "close temporary file";
    case StoredSettings::SaveStep::Rename: return "replace settings file";
    case StoredSettings::SaveStep::SyncFolder: return "sync data folder";
  }
  return "?";
}

bool writeAll(int fd, const std::string& data) {
  const char* p = data.data();
  std::size_t left = data.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

bool fitsInt32(const json& v) {
  if (v.is_number_unsigned()) {
    return v.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
  }
  if (!v.is_number_integer()) return false;
  auto x = v.get<std::int64_t>();
  return x >= std::numeric_limits<std::int32_t>::min() && x <= std::numeric_limits<std::int32_t>::max();
}

// Reads the whole file; 0 or the errno of the failure.
int readFile(const fs::path& file, std::string& out) {
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  char chunk[8192];
  for (;;) {
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      return err;
    }
    if (n == 0) break;
    out.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return 0;
}

}  // namespace

StoredSettings::StoredSettings(std::filesystem::path folder, std::string fileName)
    : folder_(std::move(folder)), file_(folder_ / fileName) {
  load();
}

void StoredSettings::load() {
  std::error_code ec;
  // A temporary file left by a save that was cut short holds nothing the
  // settings file does not; the settings file is the last complete save.
  std::string tempPrefix = file_.filename().string() + ".tmp-";
  for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name.rfind(tempPrefix, 0) == 0) {
      log::warn("removing unfinished settings save {}", it->path().string());
      fs::remove(it->path(), ec);
    }
  }

  ec.clear();
  if (!fs::exists(file_, ec)) {
    if (ec) {
      log::error("cannot check settings file {}: {}; starting with empty settings", file_.string(),
                 ec.message());
    }
    return;
  }

  std::string text;
  int readError = readFile(file_, text);
  if (readError != 0) {
    moveAside(fmt::format("cannot be read ({})", std::strerror(readError)));
    return;
  }

  json doc = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("values") ||
      !doc["values"].is_object()) {
    moveAside("is not a valid settings document");
    return;
  }

  bool droppedSome = false;
  for (auto& [name, value] : doc["values"].items()) {
    if (value.is_string()) {
      values_.emplace(name, value.get<std::string>());
    } else if (fitsInt32(value)) {
      values_.emplace(name, static_cast<std::int32_t>(value.get<std::int64_t>()));
    } else {
      std::string shown = value.dump();
      if (shown.size() > 200) shown = shown.substr(0, 200) + "...";
      log::error("settings file {}: entry {} holds {}, not an integer or text; dropping it",
                 file_.string(), name, shown);
      droppedSome = true;
    }
  }
  if (droppedSome) {
    // Keep the original beside the store so the dropped entries can be recovered.
    std::string aside = file_.string() + ".corrupt-" + utcStamp();
    fs::copy_file(file_, aside, fs::copy_options::skip_existing, ec);
    if (ec) {
      log::error("cannot keep a copy of settings file {} as {}: {}", file_.string(), aside,
                 ec.message());
      corruptFileInPlace_ = true;
    } else {
      log::error("kept the original settings file as {}", aside);
    }
  }
}

bool StoredSettings::moveAside(std::string_view reason) {
  std::string stamp = utcStamp();
  std::error_code ec;
  fs::path target;
  for (int n = 1;; ++n) {
    target = file_.string() + ".corrupt-" + stamp + (n == 1 ? "" : fmt::format("-{}", n));
    if (!fs::exists(target, ec)) break;
  }
  fs::rename(file_, target, ec);
  if (ec) {
    log::error("settings file {} {}; it cannot be moved aside ({}); starting with empty settings "
               "and keeping it until it can be moved",
               file_.string(), reason, ec.message());
    corruptFileInPlace_ = true;
    return false;
  }
  log::error("settings file {} {}; moved it to {} and starting with empty settings",
             file_.string(), reason, target.string());
  corruptFileInPlace_ = false;
  return true;
}

bool StoredSettings::hasKey(std::string_view name) const { return values_.find(name) != values_.end(); }

std::optional<std::int32_t> StoredSettings::getInt(std::string_view name) const {
  auto it = values_.find(name);
  if (it == values_.end()) return std::nullopt;
  if (const auto* v = std::get_if<std::int32_t>(&it->second)) return *v;
  return std::nullopt;
}

std::int32_t StoredSettings::getInt(std::string_view name, std::int32_t defaultValue) const {
  return getInt(name).value_or(defaultValue);
}

std::optional<std::string> StoredSettings::getText(std::string_view name) const {
  auto it = values_.find(name);
  if (it == values_.end()) return std::nullopt;
  if (const auto* v = std::get_if<std::string>(&it->second)) return *v;
  return std::nullopt;
}

std::string StoredSettings::getText(std::string_view name, std::string_view defaultValue) const {
  auto v = getText(name);
  return v ? *v : std::string(defaultValue);
}

void StoredSettings::markChanged() {
  dirty_ = true;
  ++changeCount_;
}

void StoredSettings::setInt(std::string_view name, std::int32_t value) {
  auto it = values_.find(name);
  if (it == values_.end()) {
    values_.emplace(std::string(name), value);
  } else if (const auto* v = std::get_if<std::int32_t>(&it->second); v && *v == value) {
    return;
  } else {
    it->second = value;
  }
  markChanged();
}

void StoredSettings::setText(std::string_view name, std::string_view value) {
  auto it = values_.find(name);
  if (it == values_.end()) {
    values_.emplace(std::string(name), std::string(value));
  } else if (const auto* v = std::get_if<std::string>(&it->second); v && *v == value) {
    return;
  } else {
    it->second = std::string(value);
  }
  markChanged();
}

bool StoredSettings::deleteKey(std::string_view name) {
  auto it = values_.find(name);
  if (it == values_.end()) return false;
  values_.erase(it);
  markChanged();
  return true;
}

void StoredSettings::deleteAll() {
  if (values_.empty()) return;
  values_.clear();
  markChanged();
}

bool StoredSettings::save() {
  if (!dirty_ && !corruptFileInPlace_) return true;
  if (corruptFileInPlace_ && fs::exists(file_) && !moveAside("was unreadable at load")) {
    log::error("not saving settings over the unreadable file {}", file_.string());
    return false;
  }
  corruptFileInPlace_ = false;

  std::error_code ec;
  fs::create_directories(folder_, ec);
  if (ec) {
    log::error("cannot save settings to {}: cannot create folder {}: {}", file_.string(),
               folder_.string(), ec.message());
    return false;
  }

  json values = json::object();
  for (const auto& [name, value] : values_) {
    std::visit([&values, &name](const auto& v) { values[name] = v; }, value);
  }
  json doc = {{"format", kFormatName}, {"version", kFormatVersion}, {"values", std::move(values)}};
  // Invalid UTF-8 in a text would make the whole save fail; such bytes are
  // written as U+FFFD instead.
  std::string data = doc.dump(1, '\t', false, json::error_handler_t::replace) + "\n";

  fs::path temp = file_.string() + ".tmp-" + std::to_string(::getpid());
  int fd = -1;
  auto fail = [&](SaveStep step, int err) {
    log::error("cannot save settings to {}: {} {} failed: {}; the previous file is unchanged",
               file_.string(), stepName(step), temp.string(), std::strerror(err));
    if (fd >= 0) ::close(fd);
    ::unlink(temp.c_str());
    return false;
  };

  if (fails(SaveStep::OpenTemp)) return fail(SaveStep::OpenTemp, EIO);
  fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return fail(SaveStep::OpenTemp, errno);

  if (fails(SaveStep::WriteTemp)) {
    // A write cut short leaves part of the data behind, as a full disk would.
    (void)!::write(fd, data.data(), data.size() / 2);
    return fail(SaveStep::WriteTemp, ENOSPC);
  }
  if (!writeAll(fd, data)) return fail(SaveStep::WriteTemp, errno);

  if (fails(SaveStep::SyncTemp)) return fail(SaveStep::SyncTemp, EIO);
  if (::fsync(fd) != 0) return fail(SaveStep::SyncTemp, errno);

  int closeResult = ::close(fd);
  fd = -1;
  if (fails(SaveStep::CloseTemp)) return fail(SaveStep::CloseTemp, EIO);
  if (closeResult != 0) return fail(SaveStep::CloseTemp, errno);

  if (fails(SaveStep::Rename)) return fail(SaveStep::Rename, EIO);
  if (::rename(temp.c_str(), file_.c_str()) != 0) return fail(SaveStep::Rename, errno);

  ++fileWriteCount_;
  int err = 0;
  if (fails(SaveStep::SyncFolder)) {
    err = EIO;
  } else {
    int dirFd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0 || ::fsync(dirFd) != 0) err = errno;
    if (dirFd >= 0) ::close(dirFd);
  }
  if (err != 0) {
    // The new file is in place but may not survive a power cut; stay dirty so
    // the next save tries again.
    log::error("saved settings to {} but {} failed: {}", file_.string(),
               stepName(SaveStep::SyncFolder), std::strerror(err));
    return false;
  }
  dirty_ = false;
  return true;
}

// ---- the game's one store and its data folder ----

namespace {

struct SettingsState {
  std::optional<std::filesystem::path> folder;
  std::unique_ptr<StoredSettings> store;
};

SettingsState& settingsState() {
  static SettingsState s;
  return s;
}

bool ensureFolder(const std::filesystem::path& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    log::error("cannot create data folder {}: {}", folder.string(), ec.message());
    return false;
  }
  return true;
}

}  // namespace

std::filesystem::path defaultDataDirectory(const char* xdgDataHome, const char* home) {
  // Relative XDG paths are to be ignored, as the base directory rules say.
  if (xdgDataHome && *xdgDataHome && fs::path(xdgDataHome).is_absolute()) {
    return fs::path(xdgDataHome) / "pool";
  }
  if (home && *home) return fs::path(home) / ".local" / "share" / "pool";
  return fs::path("pool-data");
}

bool setDataDirectory(const std::filesystem::path& folder) {
  SettingsState& s = settingsState();
  if (s.store && s.folder && *s.folder != folder) {
    log::warn("data folder changed from {} to {}; reopening the stored settings", s.folder->string(),
              folder.string());
    s.store.reset();
  }
  s.folder = folder;
  return ensureFolder(folder);
}

const std::filesystem::path& dataDirectory() {
  SettingsState& s = settingsState();
  if (!s.folder) {
    s.folder = defaultDataDirectory(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    ensureFolder(*s.folder);
  }
  return *s.folder;
}

StoredSettings& storedSettings() {
  SettingsState& s = settingsState();
  if (!s.store) s.store = std::make_unique<StoredSettings>(dataDirectory());
  return *s.store;
}

void resetStoredSettings() { settingsState().store.reset(); }

}  // namespace rt
