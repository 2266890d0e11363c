#pragma once
// A small JSON settings document of the game (data/*.json): read whole, or
// nothing with a log line saying which file and why (the caller keeps its
// defaults).

#include <filesystem>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

/// The document's top-level object; `what` names it in log lines.
std::optional<nlohmann::json> ReadJsonDocument(const std::filesystem::path& file, std::string_view what);
