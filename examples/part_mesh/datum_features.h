#pragma once
// Datum features of the part's feature list: a datum point half-way along a straight edge (by
// its edge parameter) and a datum coordinate system from two straight edges that meet at a
// vertex, both found again through their references whenever the list regenerates.
#include <string>

class ftr_FeatureList;

// Gives the list's part (instance 1000) its evaluated datum store, where datum features put
// their results; a list read back from the database needs it again.
void InstallDatumStore(ftr_FeatureList& list);
// Adds the two datum features on edges of the part's model; false, with the reason, when the
// part has no straight edge or no two straight edges that meet.
bool AddDatumFeatures(ftr_FeatureList& list, std::string& reason);
// The regenerated datums of the list's datum features, for the summary: the point, then the
// origin and axes of the coordinate system; empty when the list has none.
std::string DatumText(const ftr_FeatureList& list);
