#include "storage/store.h"

#include <sodium.h>

#include "log.h"

namespace srv {
namespace {

using db::Conn;
using db::Param;
using db::Rows;

struct Migration {
  int version;
  std::vector<const char*> statements;
};

// Written in the SQL both engines accept. Append new versions; never edit old ones.
const std::vector<Migration> kMigrations = {
    {1,
     {
         "CREATE TABLE accounts (id TEXT PRIMARY KEY, custom_id TEXT UNIQUE, email TEXT UNIQUE, password_hash TEXT, "
         "display_name TEXT NOT NULL DEFAULT '', created_at BIGINT NOT NULL)",
         "CREATE TABLE records (account_id TEXT NOT NULL REFERENCES accounts(id), record_key TEXT NOT NULL, "
         "record_value TEXT NOT NULL, permission TEXT NOT NULL, updated_at BIGINT NOT NULL, "
         "PRIMARY KEY (account_id, record_key))",
         "CREATE TABLE friends (account_id TEXT NOT NULL REFERENCES accounts(id), friend_id TEXT NOT NULL "
         "REFERENCES accounts(id), created_at BIGINT NOT NULL, PRIMARY KEY (account_id, friend_id))",
         "CREATE TABLE sessions (token_hash TEXT PRIMARY KEY, account_id TEXT NOT NULL REFERENCES accounts(id), "
         "expires_at BIGINT NOT NULL)",
         "CREATE INDEX sessions_account ON sessions(account_id)",
         "CREATE TABLE service_tokens (token_hash TEXT PRIMARY KEY, account_id TEXT NOT NULL REFERENCES "
         "accounts(id), session_hash TEXT NOT NULL, app_id TEXT NOT NULL, expires_at BIGINT NOT NULL)",
         "CREATE INDEX service_tokens_session ON service_tokens(session_hash)",
         "CREATE INDEX service_tokens_account ON service_tokens(account_id)",
         "CREATE TABLE recovery_tokens (token_hash TEXT PRIMARY KEY, account_id TEXT NOT NULL REFERENCES "
         "accounts(id), expires_at BIGINT NOT NULL)",
     }},
    // Friends keep the order they were added in, even within one second.
    {2,
     {
         "ALTER TABLE friends ADD COLUMN position BIGINT NOT NULL DEFAULT 0",
     }},
    // Remembered e-mail logins of devices, so no device keeps a password.
    {3,
     {
         "CREATE TABLE device_credentials (token_hash TEXT PRIMARY KEY, account_id TEXT NOT NULL REFERENCES "
         "accounts(id), expires_at BIGINT NOT NULL)",
         "CREATE INDEX device_credentials_account ON device_credentials(account_id)",
     }},
};

std::string newAccountId() {
  unsigned char b[8];
  randombytes_buf(b, sizeof b);
  static const char* hex = "0123456789ABCDEF";
  std::string s;
  for (auto c : b) s += hex[c >> 4], s += hex[c & 15];
  return s;
}

std::int64_t toInt(const std::optional<std::string>& v) { return v ? std::stoll(*v) : 0; }

std::vector<std::string> column(const Rows& rows) {
  std::vector<std::string> out;
  for (const auto& r : rows) out.push_back(r[0].value_or(""));
  return out;
}

}  // namespace

Store::Store(std::unique_ptr<db::Database> db) : db_(std::move(db)) {}

int Store::schemaVersion() {
  int v = 0;
  db_->run([&](Conn& c) {
    auto rows = c.exec("SELECT MAX(version) FROM schema_migrations");
    v = static_cast<int>(toInt(rows.at(0).at(0)));
  });
  return v;
}

void Store::migrate() {
  bool postgres = std::string(db_->kind()) == "postgres";
  db_->transaction([&](Conn& c) {
    // PostgreSQL's IF NOT EXISTS is no guard against nodes of a cluster that
    // start at the same moment: they take turns here as well.
    if (postgres) c.exec("SELECT pg_advisory_xact_lock(7480)");
    c.exec("CREATE TABLE IF NOT EXISTS schema_migrations (version BIGINT PRIMARY KEY, applied_at BIGINT NOT NULL)");
  });
  int current = schemaVersion();
  for (const auto& m : kMigrations) {
    if (m.version <= current) continue;
    bool applied = false;
    db_->transaction([&](Conn& c) {
      // Servers starting together on one PostgreSQL database take turns; the
      // version is read again under the lock (SQLite's write lock does the same).
      if (postgres) c.exec("SELECT pg_advisory_xact_lock(7480)");
      if (toInt(c.exec("SELECT MAX(version) FROM schema_migrations").at(0).at(0)) >= m.version) return;
      applied = true;
      for (const char* s : m.statements) c.exec(s);
      c.exec("INSERT INTO schema_migrations (version, applied_at) VALUES ($1, $2)",
             {Param{std::int64_t{m.version}}, Param{std::int64_t{static_cast<std::int64_t>(time(nullptr))}}});
    });
    if (applied) log::info("storage: schema migrated to version {}", m.version);
  }
}

std::optional<std::pair<std::string, bool>> Store::loginCustom(const std::string& customId, bool create,
                                                               std::int64_t now) {
  for (int attempt = 0; attempt < 4; ++attempt) {
    std::optional<std::string> found;
    db_->run([&](Conn& c) {
      auto rows = c.exec("SELECT id FROM accounts WHERE custom_id = $1", {customId});
      if (!rows.empty()) found = rows[0][0];
    });
    if (found) return std::make_pair(*found, false);
    if (!create) return std::nullopt;
    std::string id = newAccountId();
    try {
      db_->run([&](Conn& c) {
        c.exec("INSERT INTO accounts (id, custom_id, created_at) VALUES ($1, $2, $3)", {id, customId, now});
      });
      return std::make_pair(id, true);
    } catch (const db::Error& e) {
      // Another login made the same custom id at the same moment, or the
      // random id collided: look again.
      if (!e.constraint) throw;
    }
  }
  throw db::Error("could not create an account", false);
}

std::optional<std::string> Store::createEmailAccount(const std::string& email, const std::string& passwordHash,
                                                     std::int64_t now) {
  for (int attempt = 0; attempt < 4; ++attempt) {
    if (emailAccount(email)) return std::nullopt;
    std::string id = newAccountId();
    try {
      db_->run([&](Conn& c) {
        c.exec("INSERT INTO accounts (id, email, password_hash, created_at) VALUES ($1, $2, $3, $4)",
               {id, email, passwordHash, now});
      });
      return id;
    } catch (const db::Error& e) {
      if (!e.constraint) throw;
    }
  }
  return std::nullopt;
}

std::optional<std::pair<std::string, std::string>> Store::emailAccount(const std::string& email) {
  std::optional<std::pair<std::string, std::string>> out;
  db_->run([&](Conn& c) {
    auto rows = c.exec("SELECT id, password_hash FROM accounts WHERE email = $1", {email});
    if (!rows.empty()) out = std::make_pair(rows[0][0].value_or(""), rows[0][1].value_or(""));
  });
  return out;
}

bool Store::accountExists(const std::string& id) {
  bool found = false;
  db_->run([&](Conn& c) { found = !c.exec("SELECT 1 FROM accounts WHERE id = $1", {id}).empty(); });
  return found;
}

void Store::setPassword(const std::string& accountId, const std::string& passwordHash) {
  db_->run([&](Conn& c) { c.exec("UPDATE accounts SET password_hash = $1 WHERE id = $2", {passwordHash, accountId}); });
}

std::vector<Record> Store::records(const std::string& accountId) {
  std::vector<Record> out;
  db_->run([&](Conn& c) {
    auto rows = c.exec(
        "SELECT record_key, record_value, permission FROM records WHERE account_id = $1 ORDER BY record_key",
        {accountId});
    for (auto& r : rows) out.push_back({r[0].value_or(""), r[1].value_or(""), r[2].value_or("")});
  });
  return out;
}

bool Store::putRecords(const std::string& accountId, const std::map<std::string, std::string>& values,
                       const std::string& permission, std::size_t maxRecords, std::int64_t now) {
  bool ok = true;
  db_->transaction([&](Conn& c) {
    auto keys = column(c.exec("SELECT record_key FROM records WHERE account_id = $1", {accountId}));
    std::size_t total = keys.size();
    for (const auto& [k, v] : values)
      if (std::find(keys.begin(), keys.end(), k) == keys.end()) ++total;
    if (total > maxRecords) {
      ok = false;
      return;
    }
    for (const auto& [k, v] : values)
      c.exec(
          "INSERT INTO records (account_id, record_key, record_value, permission, updated_at) "
          "VALUES ($1, $2, $3, $4, $5) ON CONFLICT (account_id, record_key) DO UPDATE SET "
          "record_value = excluded.record_value, permission = excluded.permission, updated_at = excluded.updated_at",
          {accountId, k, v, permission, now});
  });
  return ok;
}

void Store::setDisplayName(const std::string& accountId, const std::string& name) {
  db_->run([&](Conn& c) { c.exec("UPDATE accounts SET display_name = $1 WHERE id = $2", {name, accountId}); });
}

std::string Store::displayName(const std::string& accountId) {
  std::string out;
  db_->run([&](Conn& c) {
    auto rows = c.exec("SELECT display_name FROM accounts WHERE id = $1", {accountId});
    if (!rows.empty()) out = rows[0][0].value_or("");
  });
  return out;
}

std::vector<FriendEntry> Store::friends(const std::string& accountId) {
  std::vector<FriendEntry> out;
  db_->run([&](Conn& c) {
    auto rows = c.exec(
        "SELECT f.friend_id, a.display_name FROM friends f JOIN accounts a ON a.id = f.friend_id "
        "WHERE f.account_id = $1 ORDER BY f.position, f.friend_id",
        {accountId});
    for (auto& r : rows) out.push_back({r[0].value_or(""), r[1].value_or("")});
  });
  return out;
}

bool Store::addFriend(const std::string& accountId, const std::string& friendId, std::int64_t now) {
  try {
    db_->run([&](Conn& c) {
      c.exec(
          "INSERT INTO friends (account_id, friend_id, created_at, position) VALUES ($1, $2, $3, "
          "(SELECT COALESCE(MAX(position), 0) + 1 FROM friends WHERE account_id = $1))",
          {accountId, friendId, now});
    });
    return true;
  } catch (const db::Error& e) {
    if (!e.constraint) throw;
    return false;
  }
}

bool Store::removeFriend(const std::string& accountId, const std::string& friendId) {
  bool removed = false;
  db_->transaction([&](Conn& c) {
    removed = !c.exec("SELECT 1 FROM friends WHERE account_id = $1 AND friend_id = $2", {accountId, friendId}).empty();
    c.exec("DELETE FROM friends WHERE account_id = $1 AND friend_id = $2", {accountId, friendId});
  });
  return removed;
}

void Store::putSession(const std::string& hash, const std::string& accountId, std::int64_t expiresAt) {
  db_->run([&](Conn& c) {
    c.exec("INSERT INTO sessions (token_hash, account_id, expires_at) VALUES ($1, $2, $3)", {hash, accountId, expiresAt});
  });
}

std::optional<TokenOwner> Store::session(const std::string& hash, std::int64_t now) {
  std::optional<TokenOwner> out;
  db_->run([&](Conn& c) {
    auto rows = c.exec("SELECT account_id, expires_at FROM sessions WHERE token_hash = $1 AND expires_at > $2",
                       {hash, now});
    if (!rows.empty()) out = TokenOwner{rows[0][0].value_or(""), toInt(rows[0][1])};
  });
  return out;
}

std::vector<std::string> Store::deleteSession(const std::string& hash) {
  std::vector<std::string> out;
  db_->transaction([&](Conn& c) {
    out = column(c.exec("SELECT token_hash FROM service_tokens WHERE session_hash = $1", {hash}));
    c.exec("DELETE FROM service_tokens WHERE session_hash = $1", {hash});
    c.exec("DELETE FROM sessions WHERE token_hash = $1", {hash});
  });
  return out;
}

std::vector<std::string> Store::deleteAccountTokens(const std::string& accountId) {
  std::vector<std::string> out;
  db_->transaction([&](Conn& c) {
    out = column(c.exec("SELECT token_hash FROM service_tokens WHERE account_id = $1", {accountId}));
    c.exec("DELETE FROM service_tokens WHERE account_id = $1", {accountId});
    c.exec("DELETE FROM sessions WHERE account_id = $1", {accountId});
    c.exec("DELETE FROM device_credentials WHERE account_id = $1", {accountId});
  });
  return out;
}

void Store::putServiceToken(const std::string& hash, const std::string& accountId, const std::string& sessionHash,
                            const std::string& appId, std::int64_t expiresAt) {
  db_->run([&](Conn& c) {
    c.exec(
        "INSERT INTO service_tokens (token_hash, account_id, session_hash, app_id, expires_at) "
        "VALUES ($1, $2, $3, $4, $5)",
        {hash, accountId, sessionHash, appId, expiresAt});
  });
}

std::optional<TokenOwner> Store::serviceToken(const std::string& hash, std::int64_t now) {
  std::optional<TokenOwner> out;
  db_->run([&](Conn& c) {
    auto rows = c.exec("SELECT account_id, expires_at FROM service_tokens WHERE token_hash = $1 AND expires_at > $2",
                       {hash, now});
    if (!rows.empty()) out = TokenOwner{rows[0][0].value_or(""), toInt(rows[0][1])};
  });
  return out;
}

void Store::putDeviceCredential(const std::string& hash, const std::string& accountId, std::int64_t expiresAt) {
  db_->run([&](Conn& c) {
    c.exec("INSERT INTO device_credentials (token_hash, account_id, expires_at) VALUES ($1, $2, $3)",
           {hash, accountId, expiresAt});
  });
}

std::optional<TokenOwner> Store::deviceCredential(const std::string& hash, std::int64_t now) {
  std::optional<TokenOwner> out;
  db_->run([&](Conn& c) {
    auto rows = c.exec("SELECT account_id, expires_at FROM device_credentials WHERE token_hash = $1 AND expires_at > $2",
                       {hash, now});
    if (!rows.empty()) out = TokenOwner{rows[0][0].value_or(""), toInt(rows[0][1])};
  });
  return out;
}

void Store::deleteDeviceCredential(const std::string& hash) {
  db_->run([&](Conn& c) { c.exec("DELETE FROM device_credentials WHERE token_hash = $1", {hash}); });
}

void Store::putRecoveryToken(const std::string& hash, const std::string& accountId, std::int64_t expiresAt) {
  db_->run([&](Conn& c) {
    c.exec("INSERT INTO recovery_tokens (token_hash, account_id, expires_at) VALUES ($1, $2, $3)",
           {hash, accountId, expiresAt});
  });
}

std::optional<std::string> Store::takeRecoveryToken(const std::string& hash, std::int64_t now) {
  std::optional<std::string> out;
  db_->transaction([&](Conn& c) {
    auto rows = c.exec("SELECT account_id FROM recovery_tokens WHERE token_hash = $1 AND expires_at > $2", {hash, now});
    if (!rows.empty()) out = rows[0][0];
    c.exec("DELETE FROM recovery_tokens WHERE token_hash = $1", {hash});
  });
  return out;
}

void Store::purgeExpired(std::int64_t now) {
  db_->transaction([&](Conn& c) {
    c.exec("DELETE FROM service_tokens WHERE expires_at <= $1", {now});
    c.exec("DELETE FROM sessions WHERE expires_at <= $1", {now});
    c.exec("DELETE FROM recovery_tokens WHERE expires_at <= $1", {now});
    c.exec("DELETE FROM device_credentials WHERE expires_at <= $1", {now});
  });
}

}  // namespace srv
