#pragma once
// Two faces of a sliver of the solid (a small fillet and the flat that cuts it off, less apart
// than the sag the seeds allow) may each be meshed on their boundary nodes alone: their
// triangles then lie on each other, a side inside both is used by four triangles, two of each
// face running it both ways, and the surface encloses nothing there. The sides are parted as the
// faces part: each is split at its middle, moved onto the face that stands farther from it.

#include <vector>

#include "pmj/impl/pmj_PartJob.h"

class gml_GeometricModel;

// A side inside two faces at once (used by four triangles, two of each, each face running it
// both ways): its nodes and its faces (1-based).
struct SideInsideTwoFaces {
    int a = 0, b = 0;
    int faceA = 0, faceB = 0;
};
std::vector<SideInsideTwoFaces> SidesInsideTwoFaces(const std::vector<int>& triangles, const std::vector<int>& faceOf);

// Splits every side inside two faces at its middle, projected onto the face farther from it
// (the foot inside that face; the face's triangles on the side split in two, turned as they
// were). Faces with quads and sides whose middle lies on both faces within a millionth of the
// surface's size (faces that really lie on each other) are left. Returns the sides split.
int PartFacesOnEachOther(gml_GeometricModel& model, SurfaceMesh& surface);
