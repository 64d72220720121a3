/*
 * Keeps preferences in one table behind db_, either an SQLite database or a plain map in memory,
 * and decides which of the two it is. Opening picks the table by trying the file. After that,
 * reads, writes and group steps go through Run, which replaces a table found damaged by way of
 * StartAfresh and may repeat the operation there. Reads can therefore swap the table too, so the
 * helpers are const and change mutable members. Groups share one database transaction: groupDepth_
 * counts the open ones, and groupDropped_ condemns them all.
 */
#include "engine/store/PreferencesStore.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/platform/UserDataDir.h"
#include "engine/scene/Log.h"
#include "engine/store/MemoryPrefsTable.h"
#include "engine/store/PrefsDatabase.h"
#include "engine/store/StoreFiles.h"

namespace eng {

// ---- Group ----

PreferencesStore::Group::Group(Group&& other) noexcept : store_(other.store_) { other.store_ = nullptr; }

// A null store_ means the group was committed or moved from, so EndGroup runs exactly once for
// each BeginGroup and groupDepth_ stays balanced.
PreferencesStore::Group::~Group() {
  if (store_) store_->EndGroup(false);
}

// The pointer is cleared before the group ends, so the destructor does not end it a second time.
// Another Commit() on the same group returns false.
bool PreferencesStore::Group::Commit() {
  PreferencesStore* store = store_;
  store_ = nullptr;
  return store && store->EndGroup(true);
}

// ---- Opening ----

PreferencesStore::PreferencesStore(std::string path, Log& log) : path_(std::move(path)), log_(log) {}

// Defined here because PrefsTable is only declared in the header, and deleting db_ needs the
// complete type.
PreferencesStore::~PreferencesStore() = default;

std::unique_ptr<PreferencesStore> PreferencesStore::Open(const std::string& path, Log& log) {
  std::unique_ptr<PreferencesStore> store(new PreferencesStore(path, log));
  store->OpenFile();
  return store;
}

std::unique_ptr<PreferencesStore> PreferencesStore::OpenInMemory(Log& log) {
  std::unique_ptr<PreferencesStore> store(new PreferencesStore(std::string(), log));
  store->OpenMemory();
  return store;
}

std::string PreferencesStore::DefaultPath() { return UserDataDir("hoplark") + "/prefs.sqlite"; }

// The order of the tests matters: each branch that returns leaves a usable table in db_, and only
// the last step, reached with a file proven bad, moves anything aside.
void PreferencesStore::OpenFile() {
  if (path_.empty()) {
    OpenMemory();
    log_.Warning("Preferences: no store file was given; preferences are kept in memory for this session only.");
    return;
  }
  std::string error;
  if (!CreateParentFolders(path_, error)) {
    OpenMemory();
    detached_ = true;
    log_.Warning("Preferences: the store " + path_ + " cannot be created (" + error +
                 "); preferences are kept in memory until it can be.");
    return;
  }
  // A file the user has made read-only keeps its progress in view; moving it aside would hide it.
  if (PathExists(path_) && access(path_.c_str(), W_OK) != 0 && OpenReadOnly(std::strerror(errno))) return;
  DbOpenFailure failure;
  if (std::unique_ptr<PrefsDatabase> db = PrefsDatabase::Open(path_, failure)) {
    if (db->CreatedFresh()) SyncParentFolder(path_);
    db_ = std::move(db);
    return;
  }
  // Here the permission test above passed or its read-only attempt failed, yet SQLite itself could
  // open the file only for reading. If reading fails as well, the tests below go on with the first
  // failure.
  if (failure.readOnlyFile && OpenReadOnly(failure.reason)) return;
  if (failure.folder) {
    OpenMemory();
    log_.Warning("Preferences: the store " + path_ +
                 " is a folder, not a store file; it is left as it is, and preferences are kept in memory for this "
                 "session only.");
    return;
  }
  // Only a file that is there and proven wrong goes aside; a busy or unreachable one is left alone
  // and tried again later (see Reattach).
  if (failure.status != DbStatus::Damaged || !PathExists(path_)) {
    OpenMemory();
    detached_ = true;
    log_.Warning("Preferences: the store " + path_ + " cannot be opened (" + failure.reason +
                 "); it is left as it is, and preferences are kept in memory until it can be opened.");
    return;
  }
  StartAfresh("the store " + path_ + " could not be used (" + failure.reason + ")");
}

// On failure db_ is left null, so the caller must go on to a step that sets it again.
bool PreferencesStore::OpenReadOnly(const std::string& why) {
  DbOpenFailure failure;
  db_ = PrefsDatabase::Open(path_, failure, DbAccess::ReadOnly);
  if (!db_) return false;  // damaged or unreadable as well: handled as any other bad file
  readOnly_ = true;
  log_.Warning("Preferences: the store " + path_ + " cannot be written (" + why +
               "); progress is shown but will not be saved.");
  return true;
}

void PreferencesStore::CarryOver(const std::vector<Entry>& entries) const {
  if (entries.empty() || !db_) return;
  // One transaction: the rescued values land together or not at all.
  if (db_->Begin() != DbStatus::Ok) return;
  for (const Entry& entry : entries) {
    const DbStatus status = std::holds_alternative<int>(entry.value)
                                ? db_->WriteInt(entry.key, std::get<int>(entry.value))
                                : db_->WriteText(entry.key, std::get<std::string>(entry.value));
    if (status != DbStatus::Ok) {
      db_->Rollback();
      return;
    }
  }
  // A failed commit can leave the transaction open or already ended by SQLite, hence the question
  // before the rollback.
  if (db_->Commit() != DbStatus::Ok && db_->InTransaction()) db_->Rollback();
}

// The count picks the wording: 1 gives " with the 1 value that could still be read", 3 gives "
// with the 3 values ...". The leading space lets the callers append it directly.
std::string PreferencesStore::Rescued(std::size_t count) {
  if (count == 0) return "";
  return " with the " + std::to_string(count) + (count == 1 ? " value" : " values") + " that could still be read";
}

// Always a new, empty table: whatever db_ held before is released. detached_ is left to the
// caller, since only some reasons for using memory are worth a later Reattach().
void PreferencesStore::OpenMemory() const {
  db_ = std::make_unique<MemoryPrefsTable>();
  inMemory_ = true;
}

void PreferencesStore::StartAfresh(const std::string& problem) const {
  db_.reset();  // let go of the file before moving it
  readOnly_ = false;
  if (groupDepth_ > 0) {
    // The open group's earlier writes went with the old file, so none of it may land.
    groupDropped_ = true;
    // The replacement table has no transaction begun, so EndGroup must neither commit nor roll
    // back on it.
    transactionOpen_ = false;
  }
  if (inMemory_ || path_.empty()) {
    OpenMemory();
    log_.Warning("Preferences: " + problem + "; started afresh in memory.");
    return;
  }
  // Damage is often limited to a page or two: what can still be read goes into the fresh store,
  // and the digest test at start-up decides, as ever, whether the progress among it stands.
  const std::vector<Entry> rescued = PrefsDatabase::Rescue(path_);
  const std::string carried = Rescued(rescued.size());
  // Moving comes after the rescue, which reads the file at path_. An empty asideName means the
  // file was not moved; a name together with an error means it was, but a later step failed.
  const AsideResult aside = MoveAside(path_);
  if (aside.asideName.empty()) {
    OpenMemory();
    CarryOver(rescued);
    log_.Warning("Preferences: " + problem + "; it could not be moved aside (" + aside.error +
                 "), so preferences are kept in memory for this session only" + carried + ".");
    return;
  }
  if (!aside.error.empty()) {
    OpenMemory();
    CarryOver(rescued);
    log_.Warning("Preferences: " + problem + "; moved it to " + aside.asideName + " but " + aside.error +
                 ", so preferences are kept in memory for this session only" + carried + ".");
    return;
  }
  DbOpenFailure failure;
  db_ = PrefsDatabase::Open(path_, failure);
  if (!db_) {
    OpenMemory();
    CarryOver(rescued);
    log_.Warning("Preferences: " + problem + "; moved it to " + aside.asideName +
                 " but no new store could be made there (" + failure.reason +
                 "), so preferences are kept in memory for this session only" + carried + ".");
    return;
  }
  CarryOver(rescued);
  SyncParentFolder(path_);
  log_.Warning("Preferences: " + problem + "; moved it to " + aside.asideName + " and started a fresh store" + carried +
               ".");
}

std::string PreferencesStore::FilePath() const { return inMemory_ ? std::string() : path_; }

// Nothing changes until the file has opened, so a failed attempt keeps the values in memory. A
// damaged file also just gives false here and is not moved aside. An open group blocks the swap
// because its transaction belongs to the present table.
bool PreferencesStore::Reattach() {
  if (!detached_ || groupDepth_ > 0) return false;
  std::string error;
  if (!CreateParentFolders(path_, error)) return false;
  // No waiting here: a save point calls this, and another copy's lock means "next time".
  DbOpenFailure failure;
  std::unique_ptr<PrefsDatabase> db = PrefsDatabase::Open(path_, failure, DbAccess::ReadWrite, 0);
  if (!db) return false;
  if (db->CreatedFresh()) SyncParentFolder(path_);
  db_ = std::move(db);
  inMemory_ = false;
  detached_ = false;
  // Failures met while in memory should not silence the first one met with the file.
  failureLogged_ = false;
  log_.Info("Preferences: the store " + path_ + " can be opened now; preferences are saved in it from now on.");
  return true;
}

// ---- Running operations ----

template <class Operation>
DbStatus PreferencesStore::Run(const char* what, Retry retry, Operation operation) const {
  if (!db_) return DbStatus::Failed;
  DbStatus status = operation(*db_);
  if (status == DbStatus::Damaged) {
    // The message is built before StartAfresh releases the table, while LastError() can still be
    // asked.
    StartAfresh("the store " + (inMemory_ ? std::string("in memory") : path_) + " turned out damaged (" +
                db_->LastError() + ")");
    if (!db_) return DbStatus::Failed;
    // The table has been replaced by now, but the caller learns that its operation did not happen.
    if (retry == Retry::Never) return DbStatus::Damaged;
    // Repeated once only; a second Damaged goes back to the caller as it is.
    status = operation(*db_);
  }
  if (status == DbStatus::Failed && !failureLogged_) {
    failureLogged_ = true;
    log_.Error(std::string("Preferences: ") + what + " failed (" + db_->LastError() +
               "); later failures are not logged.");
  }
  return status;
}

// The setters return nothing, so a lost write inside a group shows only in the result of Commit().
template <class Operation>
void PreferencesStore::Write(Operation operation) {
  const bool inGroup = groupDepth_ > 0;
  if (readOnly_) {  // said once at open; a group of such writes cannot land
    if (inGroup) groupDropped_ = true;
    return;
  }
  if (inGroup && groupDropped_) return;  // nothing of this group will land anyway
  const DbStatus status = Run("a write", inGroup ? Retry::Never : Retry::OnFreshStore, operation);
  if (inGroup && status != DbStatus::Ok) groupDropped_ = true;
}

// A failed read looks the same as a missing key. Within a group it uses the same table as the
// writes, so it sees those not yet committed.
std::optional<PrefValue> PreferencesStore::Read(std::string_view key) const {
  std::optional<PrefValue> value;
  if (Run("a read", Retry::OnFreshStore, [&](PrefsTable& db) { return db.Read(key, value); }) != DbStatus::Ok)
    value.reset();
  return value;
}

// ---- Values ----

bool PreferencesStore::HasKey(std::string_view key) const { return Read(key).has_value(); }

int PreferencesStore::GetInt(std::string_view key) const {
  const std::optional<PrefValue> value = Read(key);
  return value && std::holds_alternative<int>(*value) ? std::get<int>(*value) : 0;
}

std::string PreferencesStore::GetText(std::string_view key) const {
  std::optional<PrefValue> value = Read(key);
  return value && std::holds_alternative<std::string>(*value) ? std::get<std::string>(std::move(*value))
                                                              : std::string();
}

void PreferencesStore::SetInt(std::string_view key, int value) {
  Write([&](PrefsTable& db) { return db.WriteInt(key, value); });
}

void PreferencesStore::SetText(std::string_view key, std::string_view value) {
  Write([&](PrefsTable& db) { return db.WriteText(key, value); });
}

std::vector<PreferencesStore::Entry> PreferencesStore::All() const {
  std::vector<Entry> entries;
  // Repeating is harmless because ReadAll clears the list first. After an error the list may hold
  // the rows read so far, so it is emptied rather than returned in part.
  if (Run("listing", Retry::OnFreshStore, [&](PrefsTable& db) { return db.ReadAll(entries); }) != DbStatus::Ok)
    entries.clear();
  return entries;
}

// ---- Groups ----

PreferencesStore::Group PreferencesStore::BeginGroup() {
  if (groupDepth_ == 0 && readOnly_) {
    groupDropped_ = true;
    transactionOpen_ = false;
  } else if (groupDepth_ == 0) {
    groupDropped_ = false;
    // This runs while groupDepth_ is still 0, so damage found here does not drop the group: the
    // store is replaced and the transaction begins on the new one.
    transactionOpen_ =
        Run("starting a group", Retry::OnFreshStore, [](PrefsTable& db) { return db.Begin(); }) == DbStatus::Ok;
    // Without a transaction the writes would land one by one: drop the group instead.
    groupDropped_ = !transactionOpen_;
  }
  // Counted even when the group is already dropped, since its Group object will call EndGroup
  // regardless.
  ++groupDepth_;
  return Group(this);
}

// Only the outermost group touches the transaction. With two open, dropping the inner one takes
// the depth from 2 to 1 and sets groupDropped_; the outer Commit() then reaches 0, rolls back and
// returns false.
bool PreferencesStore::EndGroup(bool commit) {
  if (!commit) groupDropped_ = true;
  if (--groupDepth_ > 0) return !groupDropped_;
  bool landed = false;
  if (transactionOpen_ && db_) {
    if (!groupDropped_)
      landed = Run("committing a group", Retry::Never, [](PrefsTable& db) { return db.Commit(); }) == DbStatus::Ok;
    // If the commit found damage, db_ is now a fresh table with no transaction, and the rollback
    // is skipped.
    if (!landed && db_ && db_->InTransaction())
      Run("rolling back a group", Retry::Never, [](PrefsTable& db) { return db.Rollback(); });
  }
  transactionOpen_ = false;
  groupDropped_ = false;
  return landed;
}

}  // namespace eng
