#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/store/PrefEntry.h"

namespace eng {

class Log;
class PrefsTable;
enum class DbStatus;

// The persistent key-value store of the player's preferences and progress: integers and texts by key.
// Every write is on disk when it returns; a Group makes several writes land together or not at all.
// A damaged or foreign file is moved aside with one warning in the log, and the store starts afresh
// with whatever values could still be read from it; a sound file the user may not write is read
// only, with one warning that nothing will be saved. Nothing here throws or crashes on bad files.
// One thread only.
class PreferencesStore {
 public:
  using Entry = PrefEntry;

  // Writes between BeginGroup() and Commit() reach the disk together or not at all, even if the
  // process dies half-way. Destroying a group without Commit() throws its writes away. A group begun
  // while another is open joins it: nothing lands before the outermost Commit(), and if any
  // member is dropped uncommitted the whole outer group is dropped. Must not outlive its store.
  class Group {
   public:
    Group(Group&& other) noexcept;
    Group& operator=(Group&&) = delete;
    Group(const Group&) = delete;
    ~Group();
    // True when the writes are on disk (or, for a joined group, will be with the outer Commit()).
    // False when the group was dropped or the commit failed; then none of its writes landed.
    bool Commit();

   private:
    friend class PreferencesStore;
    explicit Group(PreferencesStore* store) : store_(store) {}
    PreferencesStore* store_;
  };

  // Opens the store file at path, creating it and its folders when missing. Never fails: on a file
  // proven damaged it starts fresh (see above); a file that cannot be opened for now (locked,
  // no descriptors left) is left alone and the store is Detached(); a folder at path is never
  // touched. In both cases values live in memory, with one warning. log must outlive the store.
  static std::unique_ptr<PreferencesStore> Open(const std::string& path, Log& log);
  // A store that lives in memory only and starts empty; for tests and tools.
  static std::unique_ptr<PreferencesStore> OpenInMemory(Log& log);
  // The per-user store file: <user data folder>/hoplark/prefs.sqlite (see UserDataDir).
  static std::string DefaultPath();

  ~PreferencesStore();
  PreferencesStore(const PreferencesStore&) = delete;
  PreferencesStore& operator=(const PreferencesStore&) = delete;

  // True when key holds a value of either kind.
  bool HasKey(std::string_view key) const;
  // The integer under key; 0 when the key is missing or holds a text.
  int GetInt(std::string_view key) const;
  // Stores an integer under key, replacing any value of either kind. Durable on return (outside a group).
  void SetInt(std::string_view key, int value);
  // The text under key; empty when the key is missing or holds an integer.
  std::string GetText(std::string_view key) const;
  // Stores a text (any bytes) under key, replacing any value of either kind. Durable on return (outside a group).
  void SetText(std::string_view key, std::string_view value);
  // Every key with its value, keys in byte order (the state dump lists them so).
  std::vector<Entry> All() const;
  // Keys starting with "Secret" hold what must never be logged, dumped or shown (sign-in tokens).
  static bool IsSecretKey(std::string_view key) { return key.starts_with("Secret"); }

  // Starts an atomic group of writes; see Group.
  [[nodiscard]] Group BeginGroup();

  // The file the values are kept in; empty while they live in memory only.
  std::string FilePath() const;
  // True when the file can be read but not written: writes are dropped (and groups fail).
  bool ReadOnly() const { return readOnly_; }
  // True while the values live in memory because the file could not be opened for a passing
  // reason (locked by another program, no file descriptors or inodes left). The file was left
  // as it was; Reattach() tries it again.
  bool Detached() const { return detached_; }
  // Tries the file of a detached store again, without waiting for locks. On success the store
  // reads and writes the file from then on (the values kept in memory meanwhile are dropped: the
  // caller carries over what it needs, see All()) and logs one line. False, silently, while the
  // file still cannot be opened, when the store is not detached, or inside a group.
  bool Reattach();

 private:
  // Whether a failed operation may run again once a damaged file has been replaced. Writes of a
  // group may not: the group's earlier writes went with the old file.
  enum class Retry { OnFreshStore, Never };

  PreferencesStore(std::string path, Log& log);
  template <class Operation>
  DbStatus Run(const char* what, Retry retry, Operation operation) const;
  template <class Operation>
  void Write(Operation operation);
  std::optional<PrefValue> Read(std::string_view key) const;
  void OpenFile();
  bool OpenReadOnly(const std::string& why);
  void CarryOver(const std::vector<Entry>& entries) const;
  void StartAfresh(const std::string& problem) const;
  // " with the N values that could still be read", or nothing for none.
  static std::string Rescued(std::size_t count);
  void OpenMemory() const;
  bool EndGroup(bool commit);

  std::string path_;  // the file asked for; empty for a store made in memory
  Log& log_;
  // Replaced when the file turns out damaged, which reads can discover too. Values kept in memory
  // only live in a plain table, with no database under it.
  mutable std::unique_ptr<PrefsTable> db_;
  mutable bool inMemory_ = false;
  mutable bool readOnly_ = false;
  bool detached_ = false;
  mutable bool failureLogged_ = false;
  int groupDepth_ = 0;
  mutable bool groupDropped_ = false;  // some write of the open group is lost: roll it all back
  mutable bool transactionOpen_ = false;
};

}  // namespace eng
