/*
 * Runs SQL on one SQLite connection and turns its failures into EngineError::Database. Queries
 * with parameters all go through for_each_row(), which takes a statement from the cache of
 * prepared(), binds the values, steps through the rows and hands each to a visitor as a SqlRow.
 * SqlRow keeps its place in the row, so the order of the reads must follow the order of the
 * selected columns. A read of the wrong type doesn't stop the visitor; it leaves a fault that
 * for_each_row() finds afterwards and returns as the error.
 */
#include "engine/src/index/database.h"

#include <fmt/core.h>
#include <sqlite3.h>

#include "base/src/overloaded.h"
#include "base/src/unicode.h"

namespace nimbrale {
namespace {

constexpr int kBusyTimeoutMs = 10'000;

// A statement left half-way would hold its snapshot of the file open.
struct Reset {
  // Serves as the deleter of the pointer in for_each_row(), so each way out resets the statement.
  // It must not finalize it: the cache still owns it.
  void operator()(sqlite3_stmt* statement) const { sqlite3_reset(statement); }
};

// SQLITE_STATIC makes SQLite keep the address without copying the text, so a bound text has to
// stay alive until the stepping is over.
int bind(sqlite3_stmt* statement, int position, const SqlValue& parameter) {
  return std::visit(
      Overloaded{
          [&](std::monostate) { return sqlite3_bind_null(statement, position); },
          [&](std::int64_t integer) { return sqlite3_bind_int64(statement, position, integer); },
          [&](std::string_view text) {
            // An empty view may have no address, which SQLite would take for NULL.
            return sqlite3_bind_text64(statement, position, text.empty() ? "" : text.data(),
                                       text.size(), SQLITE_STATIC, SQLITE_UTF8);
          }},
      parameter.value);
}

}  // namespace

std::int64_t SqlRow::integer() {
  const int column = next_++;
  // refuse() only notes the fault, so the read goes on and the visitor receives SQLite's converted
  // value for this row.
  if (sqlite3_column_type(statement_, column) != SQLITE_INTEGER) refuse(column, "un entier");
  return sqlite3_column_int64(statement_, column);
}

// The view points into SQLite's own memory and is good until the next step or reset; a caller that
// keeps the text must copy it.
std::string_view SqlRow::text() {
  const int column = next_++;
  if (sqlite3_column_type(statement_, column) == SQLITE_TEXT) {
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    const auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement_, column));
    if (bytes != nullptr && is_valid_utf8({bytes, size})) return {bytes, size};
  }
  refuse(column, "un texte");
  return {};
}

std::optional<std::int64_t> SqlRow::optional_integer() {
  // skip_null() moves on only past a NULL; otherwise integer() reads the same column, so one
  // column is used up either way.
  return skip_null() ? std::nullopt : std::optional(integer());
}

std::optional<std::string> SqlRow::optional_text() {
  return skip_null() ? std::nullopt : std::optional<std::string>(text());
}

void SqlRow::optional_text_into(std::optional<std::string>& text) {
  if (skip_null()) {
    text.reset();
  } else if (text) {
    text->assign(this->text());
  } else {
    text.emplace(this->text());
  }
}

bool SqlRow::skip_null() {
  if (sqlite3_column_type(statement_, next_) != SQLITE_NULL) return false;
  ++next_;
  return true;
}

void SqlRow::refuse(int column, std::string_view expected) {
  // A second refusal in the same row replaces the first, so the message names the last bad column.
  fault_ = fmt::format("la colonne {} ne contient pas {}", sqlite3_column_name(statement_, column),
                       expected);
}

void Database::Release::operator()(sqlite3* connection) const { sqlite3_close_v2(connection); }
void Database::Release::operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }

EngineResult<Database> Database::open(const platform::Path& path) {
  // NOMUTEX leaves out the connection's lock: two threads must not use one Database at the same
  // time.
  constexpr int kFlags =
      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
  sqlite3* connection = nullptr;
  const int status = sqlite3_open_v2(path.bytes().c_str(), &connection, kFlags, nullptr);
  Database database;
  // Taken over before the status is tested, since SQLite usually gives a handle even when opening
  // fails: it holds the message and must be closed too.
  database.connection_.reset(connection);
  if (status != SQLITE_OK) return fail(database.last_error());
  sqlite3_busy_timeout(connection, kBusyTimeoutMs);
  return database;
}

EngineResult<void> Database::execute_batch(const char* sql) {
  if (sqlite3_exec(connection_.get(), sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
    return fail(last_error());
  }
  return {};
}

EngineResult<void> Database::execute(std::string_view sql, SqlValues values) {
  return for_each_row(sql, values, [](SqlRow&) {});
}

EngineResult<void> Database::for_each_row(std::string_view sql, SqlValues values,
                                          const std::function<void(SqlRow&)>& visit) {
  // One SQL text means one shared statement, so a visitor must not run the text of the query that
  // is calling it.
  const std::unique_ptr<sqlite3_stmt, Reset> statement(TRY(prepared(sql)));
  int position = 0;
  for (const SqlValue& value : values) {
    if (bind(statement.get(), ++position, value) != SQLITE_OK) return fail(last_error());
  }
  for (int status = 0; (status = sqlite3_step(statement.get())) != SQLITE_DONE;) {
    if (status != SQLITE_ROW) return fail(last_error());
    SqlRow row(statement.get());
    visit(row);
    // Tested after the visit, so whatever the visitor did with this row and the earlier ones has
    // already happened.
    if (const auto& fault = row.fault()) return fail(EngineError::Database{*fault});
  }
  return {};
}

EngineResult<std::int64_t> Database::integer(std::string_view sql, SqlValues values) {
  std::int64_t found = 0;
  TRY(for_each_row(sql, values, [&](SqlRow& row) { found = row.integer(); }));
  return found;
}

EngineResult<void> Database::transaction(Access access,
                                         const std::function<EngineResult<void>()>& work) {
  // A writer takes its lock first: one that began as a reader would fail instead of waiting.
  TRY(execute(access == Access::Write ? "BEGIN IMMEDIATE" : "BEGIN"));
  // COMMIT runs only if the work succeeded. If either fails, the ROLLBACK's own result is dropped
  // so that the first error is the one returned. Calls can't be nested, as SQLite refuses a BEGIN
  // inside a transaction.
  auto outcome = work().and_then([&] { return execute("COMMIT"); });
  if (!outcome) execute("ROLLBACK");
  return outcome;
}

std::int64_t Database::last_insert_id() const {
  return sqlite3_last_insert_rowid(connection_.get());
}

EngineResult<sqlite3_stmt*> Database::prepared(std::string_view sql) {
  // The key is a view of the caller's text, which must outlive the connection. A failed
  // preparation leaves an empty slot, and the next call tries again.
  auto& cached = statements_[sql];
  if (!cached) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(connection_.get(), sql.data(), static_cast<int>(sql.size()),
                           SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
      return fail(last_error());
    }
    cached.reset(statement);
  }
  return cached.get();
}

EngineError Database::last_error() const {
  // SQLite keeps the message of the latest call only, so this has to run before anything else uses
  // the connection.
  return EngineError::Database{sqlite3_errmsg(connection_.get())};
}

}  // namespace nimbrale
