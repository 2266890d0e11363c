/*
 * Writes and reads single rows of the records table directly, through SQLite or PostgreSQL as the
 * database URL's prefix decides. Each call opens its own connection and closes it when done, so no
 * state is kept between calls. Both databases share the same SQL text. A failed write fails the
 * running test, while a failed read just gives an empty string.
 */
#include "raw_records.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <ctime>

namespace {

// SQLite takes $1 to $4 as names and numbers them by first appearance, so they must stay in
// ascending order to match the bind indexes. On a conflict just the value changes; the row keeps
// its permission and updated_at.
const char* kUpsert =
    "INSERT INTO records (account_id, record_key, record_value, permission, updated_at) VALUES ($1, $2, $3, 'Public', $4) "
    "ON CONFLICT (account_id, record_key) DO UPDATE SET record_value = excluded.record_value";

void sqlitePut(const std::string& path, const std::string& id, const std::string& key, const std::string& value) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  // Waits up to five seconds for a lock held by another connection instead of failing at once.
  sqlite3_busy_timeout(db, 5000);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, kUpsert, -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_bind_text(st, 1, id.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(st, 2, key.c_str(), -1, SQLITE_TRANSIENT);
  // Bound with its length, so a value with a NUL byte inside is stored whole.
  sqlite3_bind_text(st, 3, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int64(st, 4, static_cast<sqlite3_int64>(std::time(nullptr)));
  EXPECT_EQ(sqlite3_step(st), SQLITE_DONE) << sqlite3_errmsg(db);
  sqlite3_finalize(st);
  sqlite3_close(db);
}

void pgPut(const std::string& url, const std::string& id, const std::string& key, const std::string& value) {
  PGconn* c = PQconnectdb(url.c_str());
  ASSERT_EQ(PQstatus(c), CONNECTION_OK) << PQerrorMessage(c);
  std::string now = std::to_string(std::time(nullptr));
  const char* params[] = {id.c_str(), key.c_str(), value.c_str(), now.c_str()};
  PGresult* r = PQexecParams(c, kUpsert, 4, nullptr, params, nullptr, nullptr, 0);
  EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQerrorMessage(c);
  PQclear(r);
  PQfinish(c);
}

}  // namespace

void putRawRecord(const std::string& dbUrl, const std::string& accountId, const std::string& key,
                  const std::string& value) {
  const std::string sqlite = "sqlite:";
  // "sqlite:/tmp/a.db" opens /tmp/a.db; any other URL goes to libpq unchanged.
  if (dbUrl.rfind(sqlite, 0) == 0) sqlitePut(dbUrl.substr(sqlite.size()), accountId, key, value);
  else pgPut(dbUrl, accountId, key, value);
}

std::string rawRecord(const std::string& dbUrl, const std::string& accountId, const std::string& key) {
  const char* kSelect = "SELECT record_value FROM records WHERE account_id = $1 AND record_key = $2";
  std::string out;
  const std::string sqlite = "sqlite:";
  if (dbUrl.rfind(sqlite, 0) == 0) {
    sqlite3* db = nullptr;
    if (sqlite3_open(dbUrl.substr(sqlite.size()).c_str(), &db) != SQLITE_OK) return out;
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, kSelect, -1, &st, nullptr) == SQLITE_OK) {
      sqlite3_bind_text(st, 1, accountId.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 2, key.c_str(), -1, SQLITE_TRANSIENT);
      // Copied here because finalizing the statement frees the column's text.
      if (sqlite3_step(st) == SQLITE_ROW) out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
  }
  PGconn* c = PQconnectdb(dbUrl.c_str());
  const char* params[] = {accountId.c_str(), key.c_str()};
  PGresult* r = PQexecParams(c, kSelect, 2, nullptr, params, nullptr, nullptr, 0);
  // A failed connection also ends here, as a status other than PGRES_TUPLES_OK, and leaves the
  // result empty.
  if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1) out = PQgetvalue(r, 0, 0);
  PQclear(r);
  PQfinish(c);
  return out;
}
