#pragma once
#include "core/Db.h"

namespace scores {

// Brings the schema up to the newest version, one numbered step after another, all in one
// transaction, each recorded in schema_migrations. Several processes starting at once take turns
// under an advisory lock. Returns the version the schema is at.
int ApplyMigrations(DbConnection& db);
// The newest version this build knows.
int LatestSchemaVersion();

}  // namespace scores
