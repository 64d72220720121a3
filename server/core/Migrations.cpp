#include "core/Migrations.h"

#include <array>

namespace scores {
namespace {

// Append only: a step that has shipped is never edited, a change is a new step.
constexpr std::array<const char*, 2> kSteps = {
    R"sql(
CREATE TABLE players (
  id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  name text NOT NULL,
  token_hash bytea NOT NULL UNIQUE,
  created_at timestamptz NOT NULL DEFAULT now()
);
CREATE TABLE runs (
  id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  player_id bigint NOT NULL REFERENCES players (id),
  leaderboard text NOT NULL,
  claimed_score bigint NOT NULL,
  replay bytea NOT NULL,
  replay_sha256 bytea NOT NULL,
  status text NOT NULL DEFAULT 'pending' CHECK (status IN ('pending', 'verified', 'rejected')),
  score bigint,
  frames bigint,
  reason text NOT NULL DEFAULT '',
  submitted_at timestamptz NOT NULL DEFAULT now(),
  decided_at timestamptz,
  UNIQUE (player_id, leaderboard, replay_sha256, claimed_score)
);
CREATE INDEX runs_status ON runs (status);
CREATE TABLE verify_jobs (
  run_id bigint PRIMARY KEY REFERENCES runs (id) ON DELETE CASCADE,
  attempts integer NOT NULL DEFAULT 0,
  lease_owner text,
  lease_token bigint,
  lease_until timestamptz,
  enqueued_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX verify_jobs_ready ON verify_jobs (lease_until NULLS FIRST, run_id);
CREATE TABLE best_runs (
  leaderboard text NOT NULL,
  player_id bigint NOT NULL REFERENCES players (id),
  run_id bigint NOT NULL REFERENCES runs (id),
  score bigint NOT NULL,
  achieved_at timestamptz NOT NULL,
  PRIMARY KEY (leaderboard, player_id)
);
CREATE INDEX best_runs_order ON best_runs (leaderboard, score DESC, achieved_at, run_id);
)sql",
    // A queue row lives for seconds, and a busy service makes a thousand a second: every claim's
    // scan steps over the dead ones left at the head, so they are cleaned once a thousand gather.
    R"sql(
ALTER TABLE verify_jobs SET (autovacuum_vacuum_threshold = 1000, autovacuum_vacuum_scale_factor = 0,
  autovacuum_vacuum_cost_delay = 0);
)sql",
};

}  // namespace

int LatestSchemaVersion() { return static_cast<int>(kSteps.size()); }

int ApplyMigrations(DbConnection& db) {
  DbTransaction tx(db);
  // One key for the whole service: held until this transaction ends.
  db.Exec("SELECT pg_advisory_xact_lock(4242001)");
  db.Exec(
      "CREATE TABLE IF NOT EXISTS schema_migrations ("
      " version integer PRIMARY KEY, applied_at timestamptz NOT NULL DEFAULT now())");
  DbResult r = db.Exec("SELECT coalesce(max(version), 0) FROM schema_migrations");
  int version = static_cast<int>(r.Int(0, 0));
  if (version > LatestSchemaVersion()) {
    throw DbError("the database's schema version " + std::to_string(version) + " is newer than this build's " +
                      std::to_string(LatestSchemaVersion()),
                  "");
  }
  for (; version < LatestSchemaVersion(); ++version) {
    // A step is several statements of fixed text: the simple protocol runs them.
    db.ExecScript(kSteps[static_cast<size_t>(version)]);
    db.Exec("INSERT INTO schema_migrations (version) VALUES ($1)", {DbParam::Int(version + 1)});
  }
  tx.Commit();
  return version;
}

}  // namespace scores
