#pragma once
// The readers of records written by older versions of the mesh module's classes, and the
// conversions they bind: msh_DiscreteEntity 800 and 819, msh_Interface 800, msh_Reinforcement
// 800. Registered once per process by the module's start-up.

class dbc_Row;

// Registers the four readers with the old-class registrar (msh_DiscreteEntity_800,
// msh_Interface_800, msh_Reinforcement_800, msh_DiscreteEntity_819); later calls do nothing.
void msh_RegisterOldVersions();

// "_acisVersion" becomes the running kernel version minus one: the next rewire finds the
// component by its stored point.
void* msh_SetAcisVersionBelowCurrent(const dbc_Row& oldRow, dbc_Row& newRow, int);
// The same for a reinforcement's "acisVersion".
void* msh_SetRnfAcisVersionBelowCurrent(const dbc_Row& oldRow, dbc_Row& newRow, int);
// "manuallyCreated" becomes 0.
void* msh_ClearManuallyCreated(const dbc_Row& oldRow, dbc_Row& newRow, int);
