#pragma once

// The files the program keeps beside a user's documents to keep or recover
// work, never documents themselves: a save's record of what it wrote and
// the record of the save before, an auto-save's files (each document's
// name plus ".as", and the ".as.bak" an earlier version kept of them), the
// auto-save's manifest, an earlier version's mark of an auto-save the user
// declined, the lock of a project open in a run, a commit's journal and
// lock, and the temporaries of its writers with the marker of a temporary
// folder (Temporaries.h). What they mean is the project's auto-save
// (src/project/AutoSave.h), its lock (src/project/ProjectLock.h) and the
// commit group's (CommitGroup.h); the names are here, below every writer
// that spells them.

// Written last in a save's commit: its documents, as written; the commit
// keeps the one before as its ".bak", the record of the save before. A
// version kept aside holds one of its own (src/project/KeptVersions.h).
constexpr const char* kSaveManifestName = "Save.manifest";
// A document's auto-save is the document's name plus this.
constexpr const char* kAutoSaveSuffix = ".as";
// Written last in an auto-save's commit: the files it wrote, as written.
constexpr const char* kAutoSaveManifestName = "AutoSave.manifest";
// An earlier version's mark beside an auto-save the user chose not to take:
// it declines nothing, and goes with the auto-save (src/project/AutoSave.h).
constexpr const char* kAutoSaveDeclinedName = "AutoSave.declined";
// In a project folder while a run has the project open.
constexpr const char* kProjectLockName = ".quil-open.lock";
// In a folder while a commit group saves into it (CommitGroup.h).
constexpr const char* kCommitLockName = ".quil-commit.lock";
// The journal of a commit group's commit, in its folder.
constexpr const char* kCommitJournalName = "Commit.journal";
// Where a commit keeps a file aside: its name plus this.
constexpr const char* kKeptSuffix = ".kept";

// True when name (a file name without folder) is one of these files: what an
// archive never brings in nor carries out, as its content belongs to the
// machine that wrote it.
bool IsRecoveryFileName(const char* name);
// True when name is a hidden one (PathUtils.h) the program gave: a
// temporary of its writers, a temporary folder's marker or a lock. Any
// other hidden name is another program's, never the program's to delete.
bool IsOwnHiddenName(const char* name);
// True for an auto-save's own files: "<document>.as" and "<document>.as.bak".
bool IsAutoSaveFileName(const char* name);
