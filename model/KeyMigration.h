// Key migration: how a relationship keeps its child's foreign-key columns in
// step with the parent's primary key. The operations are members of
// TBRNRelationship (model/zRelationship.h); the program options they read are
// in model/ProgramOptions.h.
//
// - MigrateParentKey: a new relationship receives the parent's key columns
//   (new or reused columns, put into the child's key when identifying).
// - ApplyRelationshipType, MakeForeignKeyNotNull: after the dialog changed the
//   type or the mandatory flag.
// - SynchronizePairs: one pass after parents' keys changed; the data
//   dictionary repeats passes until none changes anything, so a key change
//   travels down any depth of identifying relationships.
// - RemovePair, RemoveAllPairs: pairs leave, their child columns are deleted
//   where that is safe.
// - HasIdentifyingCycle: identifying relationships that lead back to the
//   parent are refused; synchronization never follows such a cycle.
#pragma once

#include "model/ProgramOptions.h"
#include "model/zRelationship.h"
