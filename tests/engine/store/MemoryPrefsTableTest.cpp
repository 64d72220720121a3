// The preferences table in plain memory against the SQLite one in memory: the same steps give the
// same statuses, values, listings and transaction states, step by step.
#include "engine/store/MemoryPrefsTable.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "engine/store/PrefsDatabase.h"

namespace {

using namespace std::string_literals;
using eng::DbStatus;
using eng::PrefEntry;
using eng::PrefsTable;
using eng::PrefValue;

enum class Op { Int, Text, Read, All, Begin, Commit, Rollback };

// Int needs an int in value and Text a string, because std::get throws on the other kind. The
// remaining operations ignore value, and All and the transaction steps ignore key as well.
struct Step {
  Op op;
  std::string key;
  PrefValue value = 0;
};

// Names the kind along with the value, so the number 7 ("int 7") and the text "7" ("text '7'")
// can't pass for each other.
std::string Describe(const std::optional<PrefValue>& v) {
  if (!v) return "(none)";
  if (const int* i = std::get_if<int>(&*v)) return "int " + std::to_string(*i);
  return "text '" + std::get<std::string>(*v) + "'";
}

// Keeps the order of the entries, so two tables that list the same values in a different order
// give different texts.
std::string Describe(const std::vector<PrefEntry>& entries) {
  std::string out;
  for (const PrefEntry& e : entries) out += "[" + e.key + "]=" + Describe(e.value) + " ";
  return out;
}

// What one step did: its status, what it read, whether a transaction is open, and the message of
// a failure.
std::string Apply(PrefsTable& table, const Step& s) {
  // Stays Ok unless the table answers otherwise; every operation below overwrites it.
  DbStatus status = DbStatus::Ok;
  std::string seen;
  switch (s.op) {
    case Op::Int: status = table.WriteInt(s.key, std::get<int>(s.value)); break;
    case Op::Text: status = table.WriteText(s.key, std::get<std::string>(s.value)); break;
    case Op::Read: {
      std::optional<PrefValue> v = PrefValue(12345);  // must be cleared when the key is missing
      status = table.Read(s.key, v);
      seen = Describe(v);
      break;
    }
    case Op::All: {
      std::vector<PrefEntry> entries{{"stale", 1}};  // must be replaced
      status = table.ReadAll(entries);
      seen = Describe(entries);
      break;
    }
    case Op::Begin: status = table.Begin(); break;
    case Op::Commit: status = table.Commit(); break;
    case Op::Rollback: status = table.Rollback(); break;
  }
  // All observations go into one string, so a single comparison covers them. LastError is added
  // for failed steps alone, which means both tables must word their failures alike.
  return "status " + std::to_string(static_cast<int>(status)) + " " + seen +
         (table.InTransaction() ? " in transaction" : "") +
         (status != DbStatus::Ok ? " error: " + table.LastError() : "");
}

struct Case {
  const char* name;
  std::vector<Step> steps;
};

TEST(MemoryPrefsTableTest, AnswersEveryStepAsTheSqliteTableDoes) {
  // The s suffix keeps bytes after a zero: "a\0"s is a two-byte key, distinct from "a". In the
  // last case the second Begin fails but leaves the first transaction open, so the Commit after it
  // lands in=1. The next Commit and Rollback find nothing open and fail, and the final listing
  // still shows in=1.
  const Case cases[] = {
      {"values of either kind replace each other",
       {{Op::Read, "a"},
        {Op::Int, "a", 7},
        {Op::Read, "a"},
        {Op::Text, "a", "seven"s},
        {Op::Read, "a"},
        {Op::Int, "a", INT_MIN},
        {Op::Int, "b", INT_MAX},
        {Op::Text, "c", ""s},
        {Op::Read, "c"},
        {Op::Read, "d"},
        {Op::All, ""}}},
      {"keys and texts are bytes, listed in byte order",
       {{Op::Int, "b", 1},
        {Op::Int, "B", 2},
        {Op::Int, "", 3},
        {Op::Int, "a\0"s, 4},
        {Op::Int, "a", 5},
        {Op::Int, "\xc3\xa9t\xc3\xa9", 6},
        {Op::Int, "\xff", 7},
        {Op::Text, "nul", "x\0y"s},
        {Op::Text, "'; DROP TABLE prefs; --", "x' OR '1'='1"s},
        {Op::Read, "a\0"s},
        {Op::Read, "a"},
        {Op::Read, ""},
        {Op::Read, "nul"},
        {Op::All, ""}}},
      {"a committed transaction keeps its writes",
       {{Op::Int, "kept", 1},
        {Op::Begin, ""},
        {Op::Int, "kept", 2},
        {Op::Text, "new", "n"s},
        {Op::Read, "kept"},
        {Op::All, ""},
        {Op::Commit, ""},
        {Op::All, ""}}},
      {"a rolled back transaction leaves every value as it was",
       {{Op::Int, "kept", 1},
        {Op::Text, "word", "w"s},
        {Op::Begin, ""},
        {Op::Text, "kept", "changed"s},
        {Op::Int, "word", 3},
        {Op::Int, "new", 4},
        {Op::Rollback, ""},
        {Op::Read, "new"},
        {Op::All, ""},
        {Op::Begin, ""},
        {Op::Int, "later", 5},
        {Op::Commit, ""},
        {Op::All, ""}}},
      {"misused transactions fail and change nothing",
       {{Op::Commit, ""},
        {Op::Rollback, ""},
        {Op::Begin, ""},
        {Op::Int, "in", 1},
        {Op::Begin, ""},
        {Op::Read, "in"},
        {Op::Commit, ""},
        {Op::Commit, ""},
        {Op::Rollback, ""},
        {Op::All, ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    eng::DbOpenFailure failure;
    // SQLite gives each ":memory:" connection a private database, so both tables start every case
    // empty and no step depends on an earlier case.
    std::unique_ptr<eng::PrefsDatabase> sqlite = eng::PrefsDatabase::Open(":memory:", failure);
    // Without the SQLite table there is nothing to compare with, and the loop below would
    // dereference null.
    ASSERT_TRUE(sqlite) << failure.reason;
    eng::MemoryPrefsTable memory;
    // Both tables take a step before either takes the next, so the reported index is where they
    // first part. EXPECT lets the later steps run too, and one early difference may therefore show
    // up again in the steps after it.
    for (size_t i = 0; i < c.steps.size(); ++i)
      EXPECT_EQ(Apply(memory, c.steps[i]), Apply(*sqlite, c.steps[i])) << "step " << i;
  }
}

}  // namespace
