#pragma once
// Readers of the older stored versions of the region base record ("rgnF_Set"): 800, 1012 and
// 1034, each upgraded to the next in turn up to 1138.
//   800 -> 1012: adds "_is_reinforcement", taken from the stored geometry-set row (component
//                599, class 5, version 800) whose "##BaseClassOID" names the region's row;
//                false when none does.
//   1012 -> 1034: ors 16 into "_setTypeBits" for the regions whose feature id (the "_id" of the
//                base feature row) is a "setId" of a stored row of component 830, class 1.
//   1034 -> 1138: adds "_is_writeable", true.
class dbc_Row;

// Registers the three readers (once per process).
void rgnF_RegisterSetOldVersions();

// The conversion functions of the three steps.
void* rgnF_SetUpgrade800(const dbc_Row& oldRow, dbc_Row& newRow, int);
void* rgnF_SetUpgrade1012(const dbc_Row& oldRow, dbc_Row& newRow, int);
void* rgnF_SetUpgrade1034(const dbc_Row& oldRow, dbc_Row& newRow, int);
