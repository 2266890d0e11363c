#pragma once
// Writes a record straight into a test server's database, past every check
// the server makes: what a damaged or hostile server could send the game.

#include <string>

/// The database URL of the test server (sqlite:PATH or postgres://...).
/// Fails the test when the row cannot be written.
void putRawRecord(const std::string& dbUrl, const std::string& accountId, const std::string& key,
                  const std::string& value);

/// A record as the test server's database holds it; empty when there is none.
std::string rawRecord(const std::string& dbUrl, const std::string& accountId, const std::string& key);
