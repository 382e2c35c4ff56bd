/*
 * Turns the command line into an Options record and holds the two fixed texts that describe it.
 * ParseOptions walks the arguments once from left to right, storing values as it goes, then checks
 * which options were combined. Numeric values pass through ParseNumber, so text with a stray
 * suffix is refused before a range check sees it. Errors come back as a false result with a
 * sentence for the user; nothing is printed here. Whether files or folders exist is not looked at.
 */
#include "options.h"

#include <cmath>
#include <cstdlib>

namespace {

// True when the whole of `text` is one finite number. `value` is written even on failure, so
// callers must test the result before using it.
bool ParseNumber(const char* text, double& value) {
    char* end = nullptr;
    value = std::strtod(text, &end);
    // `end == text` means no number was found, as with an empty string; a character left at `end`
    // means trailing text, so "12mm" stops at the m and fails. The isfinite test is needed because
    // strtod accepts "inf" and "nan", and returns an infinity for a number too large for a double.
    return end && end != text && *end == '\0' && std::isfinite(value);
}

}  // namespace

// The result points to a string literal: it stays valid for the whole run and must not be freed.
const char* UsageLine() {
    return "usage: part_mesh [PART.step] [--size H | --fraction F] [--refine N] [--min-size S]\n"
           "                 [--mesher ghs|tgrid|auto] [--quad | --facets | --delaunay] [--fit]\n"
           "                 [--virtual] [--threads N] [--tour] [--force] [--verbose] [--out DIR] [--export FILE]...\n"
           "                 [--order 1|2]\n"
           "       part_mesh FOLDER [options]\n"
           "       part_mesh --list FILE.mdb\n"
           "       part_mesh --help\n";
}

// The ranges and exclusions told here are enforced separately in ParseOptions (0 to 6 for
// --refine, 1 to 64 for --threads, the pairs that do not go together), so a change to one must be
// made in both.
const char* HelpText() {
    return "The main job: a STEP part in, a checked mesh out, stored in a model database and drawn.\n"
           "\n"
           "PART.step            the part (default: examples/parts/i14o_s7.step); a relative path is taken\n"
           "                     from the folder the program was started in\n"
           "FOLDER               every STEP file (.step, .stp) in the folder, each by a run of its own with\n"
           "                     the options given: one line per part (meshed or the error, time, elements,\n"
           "                     the smallest scaled Jacobian), a total, each run's output in DIR/PART.log;\n"
           "                     status 1 when any part failed\n"
           "--size H             element size H (a length in the part's units); without --size or\n"
           "                     --fraction, a tenth of the diagonal of the part's bounding box but no\n"
           "                     more than half the box's smallest extent (two elements across a bar)\n"
           "--fraction F         element size F times the diagonal of the part's bounding box\n"
           "                     (0 < F < 1); not with --size\n"
           "--refine N           halve the element size N times (0 to 6)\n"
           "--threads N          the threads the faces' facets are made on and the worker processes\n"
           "                     the faces are meshed in (1 to 64; default the cores the job may\n"
           "                     run on, at most 8); the mesh is the same whatever N\n"
           "--min-size S         the smallest size (a length): curvature seeds and the sizes inside the\n"
           "                     faces no smaller, short edges kept as they are (default: a tenth of the\n"
           "                     element size); below the element size\n"
           "--mesher M           the tetrahedral mesher bridge: ghs (GHS3D), tgrid (TGrid) or auto (GHS3D,\n"
           "                     then TGrid when GHS3D fails; the default)\n"
           "--quad               quad-dominant surface by the QMorph mesher\n"
           "--facets             the faces' display facets as they are, not sized to the element size\n"
           "--delaunay           faces closed round their surface split along their seams first, so\n"
           "                     that every face can be meshed from its boundary (free triangles only:\n"
           "                     not with --quad or --facets)\n"
           "--fit                the facet road: each face's display facets fitted to the seeds, without\n"
           "                     the face's own road from its boundary (the default tries that road first\n"
           "                     and fits the facets only where it fails); not with --delaunay or --facets\n"
           "--virtual            build the virtual faces and edges the automatic virtual topology chooses\n"
           "                     and mesh on them (seeds, surface, tetrahedra and the stored model);\n"
           "                     without it the choice is made and told only with --tour\n"
           "--tour               after the mesh, tour the library's other capabilities on the part: the\n"
           "                     largest planar face sketched and constrained, regions, the feature list,\n"
           "                     the evaluated geometry, the part scene, picks, the scripting and datum\n"
           "                     objects, the pick step and the sketch transform, and the virtual\n"
           "                     topology's choice (the job only meshes without it)\n"
           "--force              mesh even when the estimate is over 20 million tetrahedra\n"
           "--verbose            show the STEP reader's own messages\n"
           "--out DIR            the folder of the database DIR/PART.mdb and the picture DIR/PART.svg\n"
           "                     (default main_job_out; made when missing; checked before meshing)\n"
           "--export FILE        write the final mesh to FILE, the format from its extension: .inp (solver\n"
           "                     deck), .msh (MSH 4.1 text), .bin.msh (MSH 4.1 binary), .vtu (XML\n"
           "                     unstructured grid), .stl (the surface); may be given more than once. Every\n"
           "                     part face has a node set FACE<n> and a surface FACE<n>_S, every cell a set\n"
           "                     CELL<n>; the job's mesh regions (a face's nodes and element faces) go too.\n"
           "                     In a folder run, each part writes FILE's folder/<part>.<extension>.\n"
           "                     The paths are checked before meshing; a file is written whole or not at\n"
           "                     all\n"
           "--order N            1 (default) or 2: the exported mesh second order (C3D10 and six-node\n"
           "                     triangles, the mid-side nodes of the surface on the part's faces)\n"
           "--list FILE.mdb      list a model database: its roots and stored objects by class\n"
           "--help, -h           this text\n"
           "\n"
           "Exit status: 0 done; 1 the part could not be read or meshed, or the mesh failed its checks\n"
           "(an inverted element, a database that reads back different); 2 bad options, an output folder\n"
           "that cannot be written, or a size whose estimate is over 20 million tetrahedra (without\n"
           "--force); 130 interrupted by Ctrl-C (the database keeps the model saved before meshing).\n"
           "\n"
           "Terms of the summary:\n"
           "  shape factor        of a triangle or tetrahedron: its area (volume) over that of the\n"
           "                      equilateral triangle (regular tetrahedron) in the same circumscribed\n"
           "                      circle (sphere); 1 at best, towards 0 as it flattens\n"
           "  scaled Jacobian     of a tetrahedron: the Jacobian at its worst corner over the product of the\n"
           "                      three sides there, scaled to 1 for the regular one; 0 or less: inverted\n"
           "  angular deviation   of a quad: the largest difference of a corner angle from 90 degrees\n"
           "  GHS3D, TGrid        the two tetrahedral mesher bridges of the library; both fill the closed\n"
           "                      surface mesh with tetrahedra\n"
           "  QMorph              the quad mesher that turns the sized triangles into quads from the\n"
           "                      face boundaries inwards, leaving triangles where a quad does not fit\n"
           "  solver element checks  the analysis solver's checks of the elements it gets: a solid's\n"
           "                      tetrahedra, a sheet's shells (what they fail is printed with the count;\n"
           "                      a solid's surface triangles that would fail as shells are counted apart)\n";
}

// Returns false at the first problem, with the message in `why`; on success `why` is left
// untouched. Apart from the part, `o` is not reset: options not named keep what the caller put
// there, and after a failure it holds whatever was stored up to then. When an option with a value
// is repeated the last one wins, except --export, which accumulates.
bool ParseOptions(int argc, char** argv, const std::string& defaultPart, Options& o, std::string& why) {
    o.part = defaultPart;
    // These record what the user typed, which the values in `o` cannot show: `o.part`, for one, is
    // already filled with the default.
    bool partGiven = false, sizeGiven = false, fractionGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Moves `i` on to the option's value, so the loop does not see that argument again. The
        // bounds test comes first: on the last argument `i` stays put and argv is not read past
        // its end. The next argument is taken whatever it looks like, so "--size --quad" fails as
        // a bad number.
        auto value = [&](double& v) { return i + 1 < argc && ParseNumber(argv[++i], v); };
        // The counterpart for text: the next argument is taken as it stands, a leading dash
        // included, and an empty one is refused.
        auto text = [&](std::string& v) {
            if (i + 1 >= argc) return false;
            v = argv[++i];
            return !v.empty();
        };
        if (a == "--size") {
            // `value` must run before the comparison, which reads the number it stores. The comma
            // operator sets the message and then makes false the returned value; the other error
            // returns work the same way.
            if (!value(o.size) || o.size <= 0) return why = "--size needs a positive length", false;
            sizeGiven = true;
        } else if (a == "--fraction") {
            if (!value(o.fraction) || o.fraction <= 0 || o.fraction >= 1) return why = "--fraction needs 0 < F < 1", false;
            // The local flag serves the clash test with --size below; the member tells the caller
            // that a fraction was asked for.
            fractionGiven = o.fractionGiven = true;
        } else if (a == "--refine") {
            double n = 0;
            // Counts are read as doubles, so "3.0" passes and "2.5" fails the floor test. The
            // range is checked before the cast, which keeps the conversion to int well defined.
            if (!value(n) || n < 0 || n > 6 || n != std::floor(n)) return why = "--refine needs 0 to 6", false;
            o.refine = static_cast<int>(n);
        } else if (a == "--threads") {
            double n = 0;
            if (!value(n) || n < 1 || n > 64 || n != std::floor(n)) return why = "--threads needs 1 to 64", false;
            o.threads = static_cast<int>(n);
        } else if (a == "--min-size") {
            // Just the sign is checked: the upper limit, the element size, can depend on the
            // part's bounding box, which is not known while parsing.
            if (!value(o.minSize) || o.minSize <= 0) return why = "--min-size needs a positive length", false;
        } else if (a == "--mesher") {
            // The names are compared exactly, so "GHS" is refused.
            if (!text(o.mesher) || (o.mesher != "tgrid" && o.mesher != "ghs" && o.mesher != "auto"))
                return why = "--mesher needs tgrid, ghs or auto", false;
        } else if (a == "--quad") {
            o.quad = true;
        } else if (a == "--facets") {
            o.facets = true;
        } else if (a == "--delaunay") {
            o.delaunay = true;
        } else if (a == "--fit") {
            o.fit = true;
        } else if (a == "--virtual") {
            o.virtualTopology = true;
        } else if (a == "--tour") {
            o.tour = true;
        } else if (a == "--verbose") {
            o.verbose = true;
        } else if (a == "--force") {
            o.force = true;
        } else if (a == "--out") {
            if (!text(o.out)) return why = "--out needs a folder", false;
        } else if (a == "--export") {
            std::string file;
            if (!text(file)) return why = "--export needs a file", false;
            o.exports.push_back(file);
        } else if (a == "--order") {
            double n = 0;
            if (!value(n) || (n != 1 && n != 2)) return why = "--order needs 1 or 2", false;
            o.order = static_cast<int>(n);
        } else if (a == "--list") {
            if (!text(o.list)) return why = "--list needs a model database file", false;
        } else if (a == "--help" || a == "-h") {
            // Parsing goes on after this, so a bad option later on the line is still an error.
            o.help = true;
        } else if (!a.empty() && a[0] == '-') {
            // Must follow the known options, since they begin with a dash too. A lone "-" ends
            // here as well; a negative number after --size does not, because `value` has already
            // consumed it.
            return why = "unknown option " + a, false;
        } else if (partGiven) {
            // A folder counts as the part too, so a file and a folder together are refused.
            return why = "one part at a time", false;
        } else {
            o.part = a;
            partGiven = true;
        }
    }
    // Help comes before the combination checks: "--help --quad --facets" succeeds.
    if (o.help) return true;
    // The combinations are tested after the loop so that the order of the options does not matter.
    if (sizeGiven && fractionGiven) return why = "--size and --fraction do not go together: give one of them", false;
    if (o.quad && o.facets) return why = "--quad and --facets do not go together: the display facets are triangles", false;
    if (o.delaunay && (o.quad || o.facets))
        return why = "--delaunay goes with free triangles only, not with --quad or --facets", false;
    // --fit with --quad is allowed.
    if (o.fit && (o.delaunay || o.facets))
        return why = "--fit goes with the sized surface only, not with --delaunay or --facets", false;
    // An explicit "--order 1" without an export passes.
    if (o.order == 2 && o.exports.empty()) return why = "--order 2 shapes the exported mesh: give --export FILE too", false;
    // Counting arguments catches extras of whatever kind. The program name, --list and its file
    // make 3, and --verbose may add one: "--list a.mdb --verbose" has 4 against a limit of 4 and
    // passes, while "--list a.mdb --tour" has 4 against 3 and is refused.
    if (!o.list.empty() && (argc > 3 + (o.verbose ? 1 : 0)))
        return why = "--list takes only the database file", false;
    return true;
}
