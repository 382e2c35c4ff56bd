#pragma once
// Readers of the geometry set's older stored versions: 800 (with "_is_reinforcement", which the
// region base's upgrade of the same step carries into the base record) and 1012 (with
// "_is_Mapped", without reinforcement names).
class dbc_Row;

// 800 to 1012: adds "_is_Mapped" as false and drops "_is_reinforcement" from this record.
void* rgnF_GeomSetUpgrade800(const dbc_Row& oldRow, dbc_Row& newRow, int);
// 1012 to 1048: the three reinforcement-name lists are absent from the upgraded row and read as
// empty lists.
void* rgnF_GeomSetUpgrade1012(const dbc_Row& oldRow, dbc_Row& newRow, int);

// Registers both readers (once).
void rgnF_RegisterGeomSetOldVersions();
