#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "engine/src/error.h"

struct sqlite3;
struct sqlite3_stmt;

namespace nimbrale {

/// A statement's parameter. It only borrows a text.
struct SqlValue {
  SqlValue(std::int64_t integer) : value(integer) {}
  SqlValue(std::string_view text) : value(text) {}
  SqlValue(const std::string& text) : value(std::string_view(text)) {}
  template <class T>
  SqlValue(const std::optional<T>& optional) {
    if (optional) *this = SqlValue(*optional);
  }

  std::variant<std::monostate, std::int64_t, std::string_view> value;
};

using SqlValues = std::initializer_list<SqlValue>;

/// Reads the columns of a row from left to right, without conversion: a value of another type than
/// the one asked for fails the whole query.
class SqlRow {
 public:
  explicit SqlRow(sqlite3_stmt* statement) : statement_(statement) {}

  std::int64_t integer();
  std::string_view text();
  std::optional<std::int64_t> optional_integer();
  std::optional<std::string> optional_text();
  /// Into a string that may be there already, so that a long query allocates it once.
  void optional_text_into(std::optional<std::string>& text);

  [[nodiscard]] const std::optional<std::string>& fault() const { return fault_; }

 private:
  bool skip_null();
  void refuse(int column, std::string_view expected);

  sqlite3_stmt* statement_;
  int next_ = 0;
  std::optional<std::string> fault_;
};

/// A SQLite connection that prepares each statement once. `sql` must be a constant.
class Database {
 public:
  enum class Access { Read, Write };

  static EngineResult<Database> open(const platform::Path& path);

  EngineResult<void> execute_batch(const char* sql);
  EngineResult<void> execute(std::string_view sql, SqlValues values = {});
  EngineResult<void> for_each_row(std::string_view sql, SqlValues values,
                                  const std::function<void(SqlRow&)>& visit);

  template <class T>
  EngineResult<std::vector<T>> rows(std::string_view sql, SqlValues values, T (*read)(SqlRow&)) {
    std::vector<T> all;
    TRY(for_each_row(sql, values, [&](SqlRow& row) { all.push_back(read(row)); }));
    return all;
  }

  /// For a query that gives one row at most.
  template <class T>
  EngineResult<std::optional<T>> row(std::string_view sql, SqlValues values, T (*read)(SqlRow&)) {
    std::optional<T> found;
    TRY(for_each_row(sql, values, [&](SqlRow& row) { found = read(row); }));
    return found;
  }

  /// For a query that gives one integer; 0 when it gives no row.
  EngineResult<std::int64_t> integer(std::string_view sql, SqlValues values = {});

  /// Rolled back when `work` fails.
  EngineResult<void> transaction(Access access, const std::function<EngineResult<void>()>& work);

  [[nodiscard]] std::int64_t last_insert_id() const;

 private:
  struct Release {
    void operator()(sqlite3* connection) const;
    void operator()(sqlite3_stmt* statement) const;
  };

  Database() = default;
  EngineResult<sqlite3_stmt*> prepared(std::string_view sql);
  [[nodiscard]] EngineError last_error() const;

  std::unique_ptr<sqlite3, Release> connection_;
  std::unordered_map<std::string_view, std::unique_ptr<sqlite3_stmt, Release>> statements_;
};

}  // namespace nimbrale
