// The part job's summary and captions, from the facts its stages gathered.
#include "job_summary.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "stages.h"

namespace {

// The tetrahedra's volume further than this share from the part's (or a cell's) is told in the lead.
constexpr double kVolumeNoted = 0.05;

// The numbers, comma-separated.
std::string List(const std::vector<int>& numbers) {
    std::string text;
    // The separator goes before a number only when text already holds something: {3, 7, 12} gives
    // "3, 7, 12", and an empty list gives an empty string.
    for (int n : numbers) text += (text.empty() ? "" : ", ") + std::to_string(n);
    return text;
}

// The summary's line on the virtual topology.
std::string VirtualSummary(const VirtualFacts& v) {
    // The buffer takes only pieces made of numbers and fixed words. The before and after texts,
    // whose length is not bounded here, are joined on as std::string instead.
    char text[160];
    // Tested first, so that a run in which nothing was chosen is not reported as a part with
    // nothing to ignore.
    if (!v.chosen) return "not chosen (--virtual chooses and builds it, --tour tells the choice); the mesh is made on the real faces";
    if (v.NothingToIgnore()) {
        std::snprintf(text, sizeof text, "nothing to ignore (shortest edge %.6g, smallest face %.6g)", v.shortestEdge,
                      v.smallestFace);
        return text;
    }
    // Counts the real faces that go into groups, while faceGroups.size() counts the faces that
    // come out. Groups {1, 2, 3} and {7, 8} give "5 faces merge into 2".
    std::size_t merging = 0;
    for (const std::vector<int>& group : v.faceGroups) merging += group.size();
    std::snprintf(text, sizeof text, "%zu edges and %zu vertices to ignore, ", v.edges.size(), v.vertices.size());
    std::string line = text;
    if (merging == 0) {
        line += "no faces merge";
    } else {
        std::snprintf(text, sizeof text, "%zu faces merge into %zu", merging, v.faceGroups.size());
        line += text;
    }
    // The same counts are told whether or not the topology was built; only the ending differs,
    // because it says which faces the mesh was made on.
    if (v.built)
        return line + "; built: " + v.before + " -> " + v.after + "; the mesh is made on the virtual faces and edges";
    return line + "; not built (--virtual builds it); the mesh is made on the real faces";
}

}  // namespace

// Returns one of the caller's own pointers without copying, so both texts must outlive the use of
// the result; the string literals passed here do. Only 1 is singular, so 0 reads "0 faces". The
// arguments are endings rather than whole words: "vert" with "ex" and "ices" gives "vertex" or
// "vertices".
const char* Plural(long n, const char* one, const char* many) { return n == 1 ? one : many; }

// Tells the choice while the job runs, as lines of the "virtual topology" stage, where
// VirtualSummary makes the single line for the end. The limits come first, so that the edges,
// vertices and faces listed after them can be judged against the sizes and angles that picked
// them.
void PrintVirtualChoice(const VirtualFacts& v, double elementSize) {
    const IgnoreLimits& l = v.limits;
    Say("  at element size %.6g: edges shorter than %.6g, faces smaller than %.6g, slivers over %g:1, corners "
                "under %g deg; creases of %g deg or more kept\n",
                elementSize, l.shortEdge, l.smallFace, l.sliverRatio, l.cornerAngle, l.featureAngle);
    Say("  shortest edge %.6g, smallest face %.6g\n", v.shortestEdge, v.smallestFace);
    // Stands before the test for nothing to ignore, so the note is told even when the function
    // returns early.
    if (const std::string note = UnmergedNote(v); !note.empty()) Say("  %s\n", note.c_str());
    if (v.NothingToIgnore()) {
        Say("  nothing to ignore\n");
        return;
    }
    if (!v.edges.empty()) Say("  edges to ignore: %s\n", List(v.edges).c_str());
    if (!v.vertices.empty()) Say("  vertices to ignore: %s\n", List(v.vertices).c_str());
    for (const std::vector<int>& group : v.faceGroups) Say("  faces that merge: %s\n", List(group).c_str());
    // The counts after building are printed only when the virtual topology was built; a choice
    // alone ends with the lists above.
    if (v.built)
        Say("  built: %s -> %s; %d virtual faces of several faces, %d virtual edges of several edges\n",
                    v.before.c_str(), v.after.c_str(), v.mergedFaces, v.mergedEdges);
}

// Builds the caption lines for the job's pictures. The volume and quality pointers may be null and
// failedFace may be 0, and each then leaves out its part. RunJob uses both forms: the finished
// mesh comes with volume and quality and no failed face, while a surface that stopped part-way
// comes with two null pointers and the number of the face that failed.
std::vector<std::string> Legend(const std::string& stem, double h, const SurfaceMesh& surface, const VolumeMesh* volume,
                                const QualityFacts* quality, int failedFace) {
    // One buffer serves line after line, because push_back and += copy the text into a std::string
    // before the next snprintf overwrites it.
    char text[256];
    std::vector<std::string> lines;
    std::snprintf(text, sizeof text, "%s, element size %.4g", stem.c_str(), h);
    lines.push_back(text);
    // The tetrahedra text is a temporary string; it lives until the end of this statement, so its
    // c_str() is still valid while snprintf reads it.
    std::snprintf(text, sizeof text, "%d surface triangle%s, %d quad%s%s", surface.Triangles(),
                  Plural(surface.Triangles(), "", "s"), surface.Quads(), Plural(surface.Quads(), "", "s"),
                  volume ? (", " + std::to_string(volume->Tets()) + " tetrahedra").c_str() : "");
    lines.push_back(text);
    if (quality) {
        std::string worst = "worst:";
        // An element type with a count of zero has no worst element, so its piece is left out.
        // Each piece brings its own leading space, which lets any of the three follow "worst:"
        // directly.
        if (quality->triangles.count) {
            std::snprintf(text, sizeof text, " triangle shape factor %.3g, smallest angle %.1f deg;",
                          quality->triangles.worstShape, quality->triangles.smallestAngle);
            worst += text;
        }
        // Quads are captioned by their angular deviation, taken from quadShape, and not by a shape
        // factor as the triangles and tetrahedra are.
        if (quality->quads.count) {
            std::snprintf(text, sizeof text, " quad angular deviation %.1f deg;", quality->quadShape.largestDeviation);
            worst += text;
        }
        if (quality->tets.count) {
            std::snprintf(text, sizeof text, " tetrahedron shape factor %.3g, scaled Jacobian %.3g",
                          quality->tets.worstShape, quality->minScaledJacobian);
            worst += text;
        }
        lines.push_back(worst);
    }
    // Zero stands for no failed face, so this line appears only in the picture of an interrupted
    // surface mesh.
    if (failedFace)
        lines.push_back("face " + std::to_string(failedFace) + " (red) could not be meshed; the faces before it are shown");
    // A run whose very first face failed may have no surface elements to outline, and the caption
    // then does not promise any.
    if (surface.Triangles() + surface.Quads() > 0)
        lines.push_back("outlined in red: the ten surface elements of lowest shape factor");
    return lines;
}

namespace {

// The tour's lines: what the library's other capabilities made of the part.
void PrintTour(const JobFacts& facts) {
    // The references only shorten the names below; nothing is copied or changed. Most of these
    // facts share one convention: an empty difference means that the stage found nothing wrong,
    // and a filled one carries the text to print.
    const ModelFacts& model = facts.model;
    const FaceSketchFacts& faceSketch = facts.faceSketch;
    const FeatureListFacts& featureList = facts.featureList;
    const SketchTransformFacts& sketchTransform = facts.sketchTransform;
    const EvaluatedGeometryFacts& evaluated = facts.evaluated;
    const PartSceneFacts& partScene = facts.partScene;
    const PickJournalFacts& picks = facts.picks;
    const GeometryObjectFacts& geometryObjects = facts.geometryObjects;
    const DatumObjectFacts& datumObjects = facts.datumObjects;
    const PickStepFacts& pickStep = facts.pickStep;
    const RegionFacts& regionFacts = facts.regionFacts;
    std::printf("sketch: %s\n", faceSketch.Summary().c_str());
    std::printf("sketch constrained: %s\n", faceSketch.AutoSummary().c_str());
    std::printf("sketch stored: %s\n", faceSketch.StoredSummary().c_str());
    // The long sentence is printed only when onFace is set. Otherwise the difference text takes
    // its place and no face number is shown.
    if (sketchTransform.onFace)
        std::printf("sketch transform: on the largest planar face %d, stored as a \"gcu_Transform\" record, read back "
                    "and regenerated on the part: the sketch lies on the face, orientation %s\n",
                    sketchTransform.face, sketchTransform.orientation.c_str());
    else
        std::printf("sketch transform: %s\n", sketchTransform.difference.c_str());
    std::printf("feature list: %d feature%s in regeneration order: %s; saved and read back: %s\n",
                featureList.features, Plural(featureList.features, "", "s"), featureList.order.c_str(),
                featureList.same ? "the same model summary and datums" : featureList.difference.c_str());
    std::printf("datums: %s\n", featureList.datums.empty() ? "none" : featureList.datums.c_str());
    // The counts are printed only when the difference is empty. On a mismatch the line keeps the
    // record's name, so the reader still learns what was stored, and gives the difference instead
    // of the counts.
    if (evaluated.difference.empty())
        std::printf("evaluated geometry: stored as a \"%s\" record of the part (instance 1000); read back unread until "
                    "asked, then %d face%s, %d edge%s, %d vert%s, %d cell%s and the stored box; display data: %d "
                    "brp_DisplayGeom with %d brp_Body whose box is the model's\n",
                    evaluated.record.c_str(), evaluated.faces, Plural(evaluated.faces, "", "s"), evaluated.edges,
                    Plural(evaluated.edges, "", "s"), evaluated.vertices, Plural(evaluated.vertices, "ex", "ices"),
                    evaluated.cells, Plural(evaluated.cells, "", "s"), evaluated.displayGeoms, evaluated.bodies);
    else
        std::printf("evaluated geometry: stored as a \"%s\" record; read back: %s\n", evaluated.record.c_str(),
                    evaluated.difference.c_str());
    // The wording of the good case is fixed text with no figures in it, so it rests wholly on the
    // part scene stage leaving difference empty. A change to what that stage checks needs a change
    // to this sentence as well.
    if (partScene.difference.empty())
        std::printf("part scene: the part (instance 1000) shown through its feature list; after meshing the refresh "
                    "marked only the part's mesh and rebuilt only its mesh display data (the geometry's kept with its "
                    "time stamp)\n");
    else
        std::printf("part scene: %s\n", partScene.difference.c_str());
    {
        // Four counts are held against the model summary, but the interesting points against
        // modelIPs, which the scene facts carry themselves. One mismatch among the five is enough
        // to print "NOT equal to"; the counts printed beside it help to find which.
        const bool same = partScene.cells == model.cells && partScene.faces == model.faces &&
                          partScene.edges == model.edges && partScene.vertices == model.vertices &&
                          partScene.ips == partScene.modelIPs;
        std::printf("part queries: %d cell%s, %d face%s, %d edge%s, %d vert%s, %d interesting point%s through the part "
                    "queries: %s the model summary\n",
                    partScene.cells, Plural(partScene.cells, "", "s"), partScene.faces, Plural(partScene.faces, "", "s"),
                    partScene.edges, Plural(partScene.edges, "", "s"), partScene.vertices,
                    Plural(partScene.vertices, "ex", "ices"), partScene.ips, Plural(partScene.ips, "", "s"),
                    same ? "equal to" : "NOT equal to");
    }
    // The picks as the journal keeps them, in both forms, and the reference point's record.
    std::printf("picks: %s; %s\n", picks.root.c_str(), picks.temporaries.c_str());
    // The two last arguments work as a pair: the ": " is printed only when there is a difference
    // to follow it, so a good line ends without a dangling colon. The geometry objects, datum
    // objects and pick step lines do the same.
    std::printf("picks: largest face %d (area %.6g) by index %s, by coordinates %s, %.3g from the face; longest edge "
                "%d (length %.6g) by index %s, by coordinates %s, %.3g from the edge (within %.3g)%s%s\n",
                picks.face, picks.faceArea, picks.faceByIndex.c_str(), picks.faceByPoint.c_str(), picks.faceDistance,
                picks.edge, picks.edgeLength, picks.edgeByIndex.c_str(), picks.edgeByPoint.c_str(), picks.edgeDistance,
                picks.tolerance, picks.difference.empty() ? "" : ": ", picks.difference.c_str());
    std::printf("reference point: %d at the box centre (%.6g, %.6g, %.6g) stored as a \"ref_Dot\" record: %s\n",
                picks.refPoint, picks.centre[0], picks.centre[1], picks.centre[2],
                picks.refPointBack ? "read back equal" : "NOT read back equal");
    // The part read through its scripting objects, against the model summary.
    {
        const GeometryObjectFacts& g = geometryObjects;
        // The verdict covers the four array lengths only. The sum of getSize is printed beside the
        // part's volume for the reader to compare, and findAt has its own count; neither changes
        // "equal to".
        const bool same = g.vertices == model.vertices && g.edges == model.edges && g.faces == model.faces &&
                          g.cells == model.cells;
        std::string radii;
        // At most eight radii are written out, to keep the line readable on a part with many holes
        // or fillets. With ten radii the text holds the first eight and then ", ...", while the
        // count printed before it still says 10.
        for (std::size_t i = 0; i < g.radii.size() && i < 8; ++i) {
            char r[32];
            std::snprintf(r, sizeof r, "%s%.6g", i ? ", " : "", g.radii[i]);
            radii += r;
        }
        if (g.radii.size() > 8) radii += ", ...";
        std::printf("geometry objects: %s: len(vertices) %d, len(edges) %d, len(faces) %d, len(cells) %d: %s the model "
                    "summary; getSize of the cell%s %.6g (part volume %.6g); getRadius of %zu circular edge%s%s%s%s; "
                    "findAt at each face's pointOn gives that face back: %d of %d%s%s\n",
                    g.path.c_str(), g.vertices, g.edges, g.faces, g.cells, same ? "equal to" : "NOT equal to",
                    Plural(g.cells, "", "s"), g.cellSize, model.volume, g.radii.size(),
                    Plural(static_cast<int>(g.radii.size()), "", "s"), radii.empty() ? "" : " (", radii.c_str(),
                    radii.empty() ? "" : ")", g.facesFoundBack, g.faces, g.difference.empty() ? "" : ": ",
                    g.difference.c_str());
    }
    {
        const DatumObjectFacts& d = datumObjects;
        // The corner asked for and the origin read back are both printed, so that a "NOT the same
        // datum" can be followed up from the line itself.
        std::printf("datum objects: a coordinate system at the box corner (%.6g, %.6g, %.6g) is %s, its first axis %s; "
                    "brp_ReadDatum of the object: %s, origin (%.6g, %.6g, %.6g)%s%s\n",
                    d.corner[0], d.corner[1], d.corner[2], d.csysPath.c_str(), d.axisPath.c_str(),
                    d.sameDatum ? "the same datum" : "NOT the same datum", d.origin[0], d.origin[1], d.origin[2],
                    d.difference.empty() ? "" : ": ", d.difference.c_str());
    }
    // No verdict is worked out here: the face aimed at and the face picked stand side by side, and
    // a mismatch shows as two different numbers.
    std::printf("pick step: largest planar face %d, looking down its normal: picked face %d (%d pick%s), "
                "arguments %s after %s%s%s\n",
                pickStep.face, pickStep.picked, pickStep.picks, Plural(pickStep.picks, "", "s"),
                pickStep.argument.c_str(), pickStep.temporaries.c_str(), pickStep.difference.empty() ? "" : ": ",
                pickStep.difference.c_str());
    // One output line is built from several calls: the heading, a piece for each region, and the
    // closing text that brings the newline. Nothing else may print in between.
    std::printf("regions:");
    // The number of faces and the number found stand next to each other, so a region that lost a
    // face shows it, for example as "4 faces, 3 found".
    for (const RegionFacts::Region& g : regionFacts.regions)
        std::printf(" %s (%s) %d face%s, %d found;", g.name.c_str(), g.surface ? "surface" : "set", g.faces,
                    Plural(g.faces, "", "s"), g.found);
    std::printf(" saved, read back and regenerated: %s\n", regionFacts.same ? "every face found" : regionFacts.difference.c_str());
}

// What a user came for, first: the mesh's counts, its quality, the files written and the faces
// that needed another road or carry sharp triangles. Every figure here is repeated in the details
// below, which follow under their own heading.
void PrintLead(const JobFacts& facts, const pmj_JobQuality& result, const std::string& picture) {
    const SurfaceMesh& surface = facts.surface;
    const VolumeMesh& volume = facts.volume;
    const QualityFacts& quality = facts.quality;
    // A part meshed all in quads has triangles all the same: the quads' halves the tetrahedra
    // stand on.
    char angle[96];
    // Chooses which angle the quality line quotes. As soon as there is one triangle, the
    // triangles' own smallest angle is taken, also in a mesh with quads. With 0 triangles and 500
    // quads it is the smallest angle of the quads' halves, and the text says so. With neither
    // there is no angle to quote, and the buffer still gets a text, because both quality lines
    // print it.
    if (surface.Triangles() > 0)
        std::snprintf(angle, sizeof angle, "smallest triangle angle %.2f deg", result.smallestTriangleAngle);
    else if (surface.Quads() > 0)
        std::snprintf(angle, sizeof angle, "smallest triangle angle %.2f deg (of the quads' halves)",
                      result.smallestQuadHalfAngle);
    else
        std::snprintf(angle, sizeof angle, "no surface triangles");
    if (facts.model.sheet)
        std::printf("sheet: the part is a sheet (faces that enclose no volume), meshed as shells: S3 and S4 "
                    "elements, no tetrahedra\n");
    // On a sheet there is no volume mesh to count nodes in, so the total is taken from the surface
    // and both node figures are the same.
    std::printf("mesh: %d triangles, %d quads, %d tetrahedra; %d nodes (%d on the surface)\n", surface.Triangles(),
                surface.Quads(), volume.Tets(), facts.model.sheet ? surface.Nodes() : volume.Nodes(), surface.Nodes());
    // The test also guards the division by the number of tetrahedra. With 12 poor ones among 48000
    // the share is 100.0 * 12 / 48000, printed as 0.0250 %; the 100.0 comes first so that the sum
    // is done in floating point.
    if (volume.Tets())
        std::printf("quality: scaled Jacobian min %.3g, mean %.3f, %d below 0.2 (%.4f %%); %s; %d inverted\n",
                    quality.minScaledJacobian, quality.meanScaledJacobian, quality.below02,
                    100.0 * quality.below02 / volume.Tets(), angle, quality.inverted);
    else
        std::printf("quality: %s; %d inverted\n", angle, quality.inverted);
    // RunJob may replace stored.path with the database's final place once the swap has finished,
    // so the summary has to be printed after that to name the right file.
    std::string files = facts.stored.path + (facts.stored.equal ? " (read back equal)" : " (read back DIFFERENT)");
    files += ", " + picture;
    for (const std::string& f : facts.exported) files += ", " + f;
    std::printf("files: %s\n", files.c_str());
    if (surface.fittedFaces.empty())
        std::printf("faces: every face meshed by its own road\n");
    else
        std::printf("faces: %zu meshed from their display facets, their own road having refused them: %s\n",
                    surface.fittedFaces.size(), List(surface.fittedFaces).c_str());
    if (!result.sharpFaces.empty()) {
        std::vector<int> faces, narrow, corners;
        // Sorts each sharp face into exactly one list, and a forcing corner outranks narrowness.
        // If face 4 is neither, face 9 is narrow and face 12 is both, the text becomes "face 4;
        // face 9, narrower than the smallest size; face 12, its corner forcing it".
        for (const pmj_SharpFace& f : result.sharpFaces) (f.cornerForced ? corners : f.narrow ? narrow : faces).push_back(f.face);
        // The faces whose own corner forces the angle are told apart: no mesh does better there;
        // so are those narrower than the smallest size, whose sides' seeds stand farther apart
        // than they are wide.
        std::string text;
        if (!faces.empty()) text = std::string(faces.size() == 1 ? "face " : "faces ") + List(faces);
        if (!narrow.empty())
            text += std::string(text.empty() ? "" : "; ") + (narrow.size() == 1 ? "face " : "faces ") + List(narrow) +
                    ", narrower than the smallest size";
        if (!corners.empty())
            text += std::string(text.empty() ? "" : "; ") + (corners.size() == 1 ? "face " : "faces ") + List(corners) +
                    (corners.size() == 1 ? ", its corner forcing it" : ", their corners forcing it");
        std::printf("sharp triangles: below %.0f deg on %s\n", result.sharpAngle, text.c_str());
    }
    // The job has checked that the tetrahedra fill the surface exactly: a volume far from the
    // part's is the surface's (chords standing off curved faces at the element size, or faces
    // off their own edges), and is told here rather than passed over.
    std::string off;
    // Adds a share to the text when a volume is off by more than kVolumeNoted of its own value.
    // For an own volume of 200 the limit is 10: 192 is passed over in silence, and 188 adds "-6.0
    // %" with the name of what it belongs to. An own volume of zero or less is skipped, since no
    // share can be taken of it.
    auto note = [&](double made, double own, const std::string& what) {
        if (own <= 0.0 || std::abs(made - own) <= kVolumeNoted * own) return;
        char share[32];
        std::snprintf(share, sizeof share, "%+.1f %%", 100.0 * (made - own) / own);
        off += (off.empty() ? "" : ", ") + std::string(share) + " " + what;
    };
    // The whole part is compared only when there are no entries by cell. With entries, the loop
    // below tells each cell by itself, which also shows up errors that cancel out in the total.
    if (volume.cells.empty()) note(volume.volume, facts.model.volume, "for the part");
    for (const CellFill& c : volume.cells) note(c.volume, c.cellVolume, "for cell " + std::to_string(c.cell));
    if (!off.empty())
        std::printf("volume: the tetrahedra's differs from the model's by %s (they fill the surface exactly: the "
                    "surface stands off the faces, by its chords at this size or by faces off their edges)\n",
                    off.c_str());
}

}  // namespace

// Prints the whole report to standard output: first the lead with what matters most, then the
// details. RunJob calls it only when no stage failed; a failed run gets its failure and stage
// times instead. The measured facts come from the job's stages, while the sharp faces and the
// angles the lead quotes come from the quality inside result.
void PrintSummary(const std::string& part, const JobFacts& facts, const pmj_JobResult& result, const std::string& picture) {
    const ModelFacts& model = facts.model;
    const GeometryPictureFacts& geometry = facts.geometry;
    const VirtualFacts& virtualFacts = facts.virtualFacts;
    const SeedFacts& seeds = facts.seeds;
    const SurfaceMesh& surface = facts.surface;
    const VolumeMesh& volume = facts.volume;
    const QualityFacts& quality = facts.quality;
    const StoreFacts& stored = facts.stored;
    std::printf("\nsummary of %s\n", part.c_str());
    PrintLead(facts, result.quality, picture);
    std::printf("\ndetails:\n");
    std::printf("part: %d face%s, %d edge%s, %d vert%s, %d cell%s, volume %.6g, area %.6g, size %.6g\n", model.faces,
                Plural(model.faces, "", "s"), model.edges, Plural(model.edges, "", "s"), model.vertices,
                Plural(model.vertices, "ex", "ices"), model.cells, Plural(model.cells, "", "s"), model.volume,
                model.area, model.partSize);
    std::printf("geometric model: %s\n", model.summary.c_str());
    // Faces between two cells stand inside the solid, and the shaded view leaves them out.
    const int outside = model.faces - geometry.insideFaces;
    // The text begins with its own space and the word "outside", so it can follow "faces"
    // directly, and it is empty when no face lies between cells. With 12 faces of which 2 are
    // inside, the line reads "the model's 10 faces outside (2 inside, between cells, not shaded)".
    const std::string inside =
        geometry.insideFaces > 0 ? " outside (" + std::to_string(geometry.insideFaces) + " inside, between cells, not shaded)" : "";
    // The shaded faces are held against the outside faces, not against all of the model's, while
    // the edges are held against the full count. Both must agree for "equal to".
    std::printf("geometry picture: %d face%s shaded and %d edge%s drawn (%d seam%s) through the display editor, "
                "%s the model's %d faces%s and %d edges: %s\n",
                geometry.faceBatches, Plural(geometry.faceBatches, "", "s"), geometry.edgeBatches,
                Plural(geometry.edgeBatches, "", "s"), geometry.seams, Plural(geometry.seams, "", "s"),
                geometry.faceBatches == outside && geometry.edgeBatches == model.edges ? "equal to" : "NOT equal to",
                outside, inside.c_str(), model.edges, geometry.path.c_str());
    std::printf("interesting points: %d, %d marker%s drawn into the geometry picture (%s the model's count), "
                "the centres of %d of %d circular edge%s among them: %s\n",
                geometry.interestingPoints, geometry.markers, Plural(geometry.markers, "", "s"),
                geometry.markers == geometry.interestingPoints ? "equal to" : "NOT equal to", geometry.centresFound,
                geometry.circularEdges, Plural(geometry.circularEdges, "", "s"), geometry.pointList.c_str());
    // Only a run with the tour has these stages. Without this test the lines would print facts
    // that no stage has filled, and comparisons with the model would be reported as failed.
    if (facts.tour) PrintTour(facts);
    std::printf("virtual topology: %s\n", VirtualSummary(virtualFacts).c_str());
    std::printf("controls: element size %.6g, %d elements along %d edges after curvature refinement, "
                "propagation and matching (%d from the part seed's own counts)\n",
                seeds.elementSize, seeds.elementsAlongEdges, seeds.edges, seeds.elementsBeforeCurvature);
    std::printf("smallest size: %.6g (curvature seeds and the sizes inside faces no smaller)\n", seeds.smallestSize);
    // The estimate counts triangles, so a quad is counted as two: 1000 triangles and 500 quads
    // make 2000, which against an estimate of 1800 prints as 1.1 times. An estimate of zero prints
    // 0 instead of dividing by it.
    std::printf("estimate from the seeds: %.0f surface triangles, %.0f tetrahedra; made %d and %d (%.2g and %.2g "
                "times)\n",
                seeds.triangles, seeds.tetrahedra, surface.Triangles() + 2 * surface.Quads(), volume.Tets(),
                seeds.triangles > 0 ? (surface.Triangles() + 2 * surface.Quads()) / seeds.triangles : 0.0,
                seeds.tetrahedra > 0 ? volume.Tets() / seeds.tetrahedra : 0.0);
    // An empty message means that the intervals could be matched; otherwise it gives the reason,
    // followed by the number of faces in conflict.
    if (seeds.matchMessage.empty())
        std::printf("intervals: %d mapped faces matched\n", seeds.mappedFaces);
    else
        std::printf("intervals: %d mapped faces, no match (%s; %zu faces in conflict)\n", seeds.mappedFaces,
                    seeds.matchMessage.c_str(), seeds.conflictFaces.size());
    std::printf("surface mesh: %s\n", surface.method.c_str());
    std::printf("smoothing: %s\n", surface.smoothing.c_str());
    if (surface.delaunayRoad) {
        // This call leaves the line open without a newline. The one after the loop closes it, with
        // the failures in brackets if there are any.
        std::printf("Delaunay road: %d face%s from the triangulation, %zu fitted from facets", surface.delaunayFaces,
                    surface.delaunayFaces == 1 ? "" : "s", surface.fittedFaces.size());
        std::string failed;
        for (const FaceRoadFailure& f : surface.delaunayFailures) failed += (failed.empty() ? "" : "; ") + f.Text();
        std::printf("%s%s%s\n", failed.empty() ? "" : " (failed: ", failed.c_str(), failed.empty() ? "" : ")");
    }
    if (surface.edgeSeeds > 0)
        std::printf("edge seeds: %d of %d inside the edges are surface nodes\n", surface.seedNodes, surface.edgeSeeds);
    const CrossingFacts& crossings = facts.crossings;
    // The order of these tests carries meaning. A crossing of the sheet's own faces is told before
    // anything else, with a face number above 0 marking that one was found. An empty list of faces
    // says that nothing crossed only if a check was made, so the unchecked case and the check made
    // by the tetrahedral bridge both have to come before it.
    if (crossings.sheetOwnCrossing.first > 0)
        std::printf("self-intersection: the sheet's own faces %d and %d cross each other; their shells cross there "
                    "as the faces do\n",
                    crossings.sheetOwnCrossing.first, crossings.sheetOwnCrossing.second);
    else if (!crossings.checked)
        std::printf("self-intersection: not checked (%s); left to the tetrahedral bridges\n", crossings.why.c_str());
    else if (crossings.withTetrahedra)
        std::printf("self-intersection: none (checked by the tetrahedral bridge as it made the tetrahedra)\n");
    else if (crossings.faces.empty())
        std::printf(model.sheet ? "self-intersection: none (checked on the sheet's shells)\n"
                                : "self-intersection: none (checked before the tetrahedra)\n");
    else
        std::printf("self-intersection: triangles of face%s %s crossed; meshed again %d time%s (%d edge%s seeded finer), "
                    "none cross now\n",
                    crossings.faces.size() > 1 ? "s" : "", List(crossings.faces).c_str(), crossings.rounds,
                    crossings.rounds == 1 ? "" : "s", crossings.reseededEdges, crossings.reseededEdges == 1 ? "" : "s");
    if (model.sheet)
        std::printf("volume mesh: none, the part is a sheet\n");
    else
        std::printf("volume mesh: %s, tetrahedra%s\n", volume.mesher.c_str(),
                    surface.Quads() ? " from the surface's triangles and its quads split along their shorter diagonals "
                                      "(surface and volume conform: each quad is two tetrahedron faces)"
                                    : " on the surface's triangles");
    std::printf("nodes: surface %d, volume %d\n", surface.Nodes(), volume.Nodes());
    std::printf("elements: S3 %d, S4 %d, C3D4 %d\n", surface.Triangles(), surface.Quads(), volume.Tets());
    std::printf("tetrahedra volume: %.6g (part %.6g)\n", volume.volume, model.volume);
    // Parts of several cells: each cell's tetrahedra against its own volume.
    for (const CellFill& c : volume.cells)
        std::printf("cell %d: %d tetrahedra, volume %.6g (the cell's own %.6g, %+.2f%%); %s\n", c.cell, c.tets,
                    c.volume, c.cellVolume, c.cellVolume > 0 ? 100.0 * (c.volume - c.cellVolume) / c.cellVolume : 0.0,
                    c.sharedFaces ? (std::to_string(c.sharedFaces) + (c.sharedFaces == 1 ? " face" : " faces") +
                                     " shared with other cells: " + std::to_string(c.conformingTriangles) + " of " +
                                     std::to_string(c.sharedTriangles) + " triangles there are faces of its tetrahedra")
                                        .c_str()
                                  : "a solid of its own");
    // The loop goes over pointers to the members themselves, because the body tells the quads
    // apart by comparing addresses. A loop over copies would never match &quality.quads.
    for (const TypeQuality* t : {&quality.triangles, &quality.quads, &quality.tets}) {
        // A type without elements has nothing to sort into ranges, so it gets no lines at all; a
        // mesh of triangles alone shows nothing for S4.
        if (t->count == 0) continue;
        if (t != &quality.quads)
            std::printf("shape factor %s: 0-0.2 %d, 0.2-0.4 %d, 0.4-0.6 %d, 0.6-0.8 %d, 0.8-1 %d; worst %.3g\n",
                        t->type.c_str(), t->shapeBins[0], t->shapeBins[1], t->shapeBins[2], t->shapeBins[3],
                        t->shapeBins[4], t->worstShape);
        else
            std::printf("angular deviation S4: <10 %d, 10-20 %d, 20-30 %d, 30-45 %d, >45 %d; largest %.2f deg, "
                        "largest corner angle %.2f deg, largest aspect ratio %.3g\n",
                        quality.quadShape.deviationBins[0], quality.quadShape.deviationBins[1],
                        quality.quadShape.deviationBins[2], quality.quadShape.deviationBins[3],
                        quality.quadShape.deviationBins[4], quality.quadShape.largestDeviation,
                        quality.quadShape.largestAngle, quality.quadShape.largestAspectRatio);
        // Printed for all three types, unlike the lines above, which differ for quads. The ranges
        // are in degrees and the last one is open: everything over 40.
        std::printf("smallest angle %s: <10 %d, 10-20 %d, 20-30 %d, 30-40 %d, >40 %d; smallest %.2f deg\n",
                    t->type.c_str(), t->angleBins[0], t->angleBins[1], t->angleBins[2], t->angleBins[3],
                    t->angleBins[4], t->smallestAngle);
        // The tetrahedra stand on triangles, so a quad's own corner angles do not tell how sharp
        // the faces under them are; the halves' angle does.
        if (t == &quality.quads)
            std::printf("smallest angle S4 halves (the triangles the tetrahedra stand on): %.2f deg\n",
                        quality.quadShape.smallestHalfAngle);
    }
    std::printf("scaled jacobian C3D4: <0.2 %d, 0.2-0.4 %d, 0.4-0.6 %d, 0.6-0.8 %d, 0.8-1 %d; min %.3g, mean %.3f\n",
                quality.jacobianBins[0], quality.jacobianBins[1], quality.jacobianBins[2], quality.jacobianBins[3],
                quality.jacobianBins[4], quality.minScaledJacobian, quality.meanScaledJacobian);
    // Without tetrahedra there is no share to work out and nothing the improver could have moved,
    // so the line is left out.
    if (volume.Tets())
        std::printf("poor tetrahedra: scaled jacobian below 0.2 %d (%.4f %%), below 0.1 %d; %d interior nodes "
                    "moved, %d flips and %d edge splits by the improver (worst before %.3g)\n",
                    quality.below02, 100.0 * quality.below02 / volume.Tets(), quality.below01, volume.improvedNodes,
                    volume.improverFlips, volume.improverSplits, volume.worstBeforeImproving);
    if (quality.poorOnShortSides > 0) {
        std::string faces;
        // Each entry is a face number with its count in brackets, in the order in which the
        // quality stage left them: faces 14 and 3 with counts 6 and 2 give "14 (6), 3 (2)".
        for (const auto& [face, count] : quality.shortSideFaces)
            faces += (faces.empty() ? "" : ", ") + std::to_string(face) + " (" + std::to_string(count) + ")";
        std::printf("poor tetrahedra on short surface sides: %d of the %d below 0.2 have a surface element side under a "
                    "quarter of their longest edge as their shortest (%d sides; the surface holds them there); most on "
                    "faces %s\n",
                    quality.poorOnShortSides, quality.below02, quality.shortSides, faces.c_str());
    }
    // The C3D4 figure is not stored but worked out as the total less the quads: 5 inverted with 2
    // of them quads leaves 3. The total must therefore include the quads.
    std::printf("inverted: %d (C3D4 %d, S4 %d)\n", quality.inverted, quality.inverted - quality.invertedQuads,
                quality.invertedQuads);
    // The solver's checks fail inside-out elements only (a linear tetrahedron has one Jacobian, so
    // their Jacobian-ratio warning cannot fire): the shape is judged by the lines above. A shell
    // also fails with a corner so sharp that its sides have no direction between them.
    if (facts.model.sheet || volume.Tets() == 0)
        std::printf("solver element checks: %d of the shells failed (they fail inside-out shells and a corner under "
                    "about 0.6 deg)\n",
                    quality.solverFailures);
    else
        std::printf("solver element checks: %d failed (C3D4, the elements the solver gets; they fail inside-out "
                    "elements; shape and angles are not checked there); as shells, %d surface triangles would "
                    "fail (a corner under about 0.6 deg): the solver gets them only as faces of the tetrahedra\n",
                    quality.solverFailures, quality.surfaceSolverFailures);
    const std::vector<pmj_SharpFace>& sharp = result.quality.sharpFaces;
    if (sharp.empty()) {
        // With no surface elements nothing was measured, so "none below" is not claimed and the
        // line is left out.
        if (surface.Triangles() > 0 || surface.Quads() > 0)
            std::printf("sharp triangles: none below %.0f deg\n", result.quality.sharpAngle);
    } else {
        std::string list;
        for (const pmj_SharpFace& f : sharp) {
            char text[96];
            // Both remarks can stand on one face here, whereas the lead puts a face under its
            // corner alone. The separator is chosen by whether list is still empty, which is why
            // the text is joined on only afterwards.
            std::snprintf(text, sizeof text, "%sface %d (%.2f deg%s%s)", list.empty() ? "" : ", ", f.face, f.smallestAngle,
                          f.cornerForced ? ", its corner" : "", f.narrow ? ", narrower than the smallest size" : "");
            list += text;
        }
        // Counts every narrow face, including those whose corner forces the angle, so this number
        // can be larger than the group of narrow faces in the lead.
        const auto narrow = std::count_if(sharp.begin(), sharp.end(), [](const pmj_SharpFace& f) { return f.narrow; });
        const std::string narrowText =
            narrow > 0 ? " (" + std::to_string(narrow) + " narrower than the smallest size)" : std::string();
        std::printf("sharp triangles: below %.0f deg on %zu face%s%s: %s\n", result.quality.sharpAngle, sharp.size(),
                    sharp.size() == 1 ? "" : "s", narrowText.c_str(), list.c_str());
    }
    for (const WorstElement& w : quality.worst) {
        // A face number other than 0 places the element on the surface. Without one the line names
        // no face and calls the angle a face angle, since such an element has several faces.
        if (w.face)
            std::printf("worst: %s %d on face %d, shape factor %.3g, smallest angle %.2f deg\n", w.type.c_str(),
                        w.index, w.face, w.shape, w.smallAngle);
        else
            std::printf("worst: %s %d, shape factor %.3g, smallest face angle %.2f deg\n", w.type.c_str(), w.index,
                        w.shape, w.smallAngle);
    }
    // In this list the shape field holds the angular deviation in degrees and not a shape factor,
    // so the values must not be compared with those of the lines above.
    for (const WorstElement& w : quality.quadShape.worst)
        std::printf("worst: S4 %d on face %d, angular deviation %.2f deg\n", w.index, w.face, w.shape);
    // The association's counts are printed only if the store stage set this flag; otherwise they
    // would read as a mesh that lies on nothing.
    if (stored.associated) {
        const AssociationFacts& a = stored.association;
        std::printf("associated mesh: %d discrete vertices, %d coedges, %d faces, %d cell%s; nodes on "
                    "vertices/edges/faces/inside %d/%d/%d/%d; surface nodes inside %d, coedges unordered %d, "
                    "edges associated from their seeds %d\n",
                    a.vertices, a.coedges, a.faces, a.cells, a.cells == 1 ? "" : "s", a.onVertex, a.onEdge,
                    a.onFace, a.inside, a.surfaceNodesInside, a.unorderedCoedges, a.edgesFromSeeds);
    }
    // The joined text is a temporary that lasts until printf returns, so taking its c_str() inside
    // the call is valid.
    std::printf("database: %s, %lld bytes, read back %s\n", stored.path.c_str(), stored.bytes,
                stored.equal ? "equal" : ("DIFFERENT: " + stored.difference).c_str());
    // The sentence has no wording for a failure, so the flag must be set only after the regions
    // have been read back and compared. The same holds for seedsChecked below.
    if (stored.meshRegionsChecked) {
        std::printf("mesh regions on face %d and the worst elements: saved with the mesh, read back with the same "
                    "members\n",
                    stored.meshRegions.face);
        for (const std::string& counts : stored.meshRegions.counts) std::printf("  %s\n", counts.c_str());
    }
    if (stored.seedsChecked)
        std::printf("part seed: a feature of the part's feature list, saved with the model, read back and "
                    "regenerated: every one of the %d edges carries the same seeds\n",
                    stored.seededEdges);
    std::printf("picture: %s\n", picture.c_str());
    // The first count is widened to long, which makes the additions run in long instead of int.
    // Surface elements and tetrahedra are both counted.
    const long elements = static_cast<long>(surface.Triangles()) + surface.Quads() + volume.Tets();
    const long peak = PeakResidentKB();
    // The peak is in kilobytes: divided by 1024 it gives megabytes, multiplied by 1024 it gives
    // bytes. A peak of 512000 with 400000 elements prints 500.0 MB and 1311 bytes per element.
    // With no elements the second figure is 0 and the division is not made.
    std::printf("memory: peak resident %.1f MB, %.0f bytes per element of the final mesh\n", peak / 1024.0,
                elements ? 1024.0 * peak / elements : 0.0);
}
