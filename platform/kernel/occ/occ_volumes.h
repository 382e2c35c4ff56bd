// The volumes a shape read from outside holds, and the shape with each volume once. Private to
// the kernel: it pulls in Open CASCADE headers.
#pragma once

#include <vector>

#include <TopoDS_Compound.hxx>
#include <TopoDS_Shape.hxx>

// The volumes of a shape: its solids, its closed shells outside solids (as solids), and the
// closed shells its loose faces sew into (as solids); with what holds faces and closes nothing
// (the loose faces as they were read, or the open shells the sewing left). Faces of open shells
// count as loose: a file may hold each face of a solid as a shell of its own.
struct occ_volumes {
    std::vector<TopoDS_Shape> solids;
    TopoDS_Compound rest;
    bool any_rest = false;
    int sewn = 0;   // of the solids, those the loose faces sewed into
    // A shape of no volume at all: its faces sewn into as few sheets as they make (open shells,
    // and the faces the sewing found no neighbour for), so that faces meeting along an edge share
    // it. Empty beside any volume: there the faces that close nothing stay as they were read.
    TopoDS_Compound sheets;
    bool any_sheet = false;
};
occ_volumes occ_volumes_of(const TopoDS_Shape& shape);

// The shape with each of its volumes once: a file may hold a part as a solid and again as a
// closed shell or as loose faces, which the conversion would make lumps of their own, open
// where the faces share no edges. A shape that holds its faces in one way only (solids alone,
// shells alone, faces alone) comes back as it is; otherwise a compound of its distinct volumes
// (two volumes of one measure, centre and box are one) and the faces that close nothing, with
// loose edges and points left out.
TopoDS_Shape occ_each_volume_once(const TopoDS_Shape& shape);
