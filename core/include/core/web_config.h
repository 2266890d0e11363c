#pragma once
// Configuration of the in-house web service and the facts about this device
// and build that go with every request. For now it holds what the stored
// settings need: the build identifier (the application's package identifier)
// that stored names are scrambled with.

#include <filesystem>
#include <string>

class WebConfig {
 public:
  /// Where the application settings document lives inside the asset folder.
  static constexpr const char* kAppConfigAssetPath = "data/app_config.json";

  /// The configuration, created on first use.
  static WebConfig& Instance();

  /// Forgets the configuration, for tests.
  static void ResetInstance();

  /// Reads the application settings document (assets/data/app_config.json)
  /// and takes the device and build facts from it. False, with a log line
  /// naming the file and the problem, when the document is missing or wrong;
  /// the build identifier is then left as it was.
  bool LoadAppConfig(const std::filesystem::path& file);

  /// Takes the build facts from the loaded settings: the build identifier is
  /// the application's package identifier.
  void InitPhoneInfos();

  /// The build identifier; "" until InitPhoneInfos has run with settings.
  const std::string& BuildID() const { return _buildID; }

  /// The package identifier setting ("" until a settings document is read).
  const std::string& PackageIdentifier() const { return _packageIdentifier; }

  /// Sets the package identifier setting directly (tests, other platforms).
  void SetPackageIdentifier(std::string id) { _packageIdentifier = std::move(id); }

 private:
  WebConfig() = default;

  std::string _packageIdentifier;
  std::string _buildID;
};
