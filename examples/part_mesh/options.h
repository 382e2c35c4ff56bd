#pragma once
// The part job's command line: the options, their checks and the help text.
#include <string>
#include <vector>

struct Options {
    std::string part;
    double size = 0.0;
    double fraction = 0.1;
    bool fractionGiven = false;  // without --size or --fraction the job picks the size (DefaultSize)
    int refine = 0;
    int threads = 0;  // 0: the job's default (the cores it may run on, at most 8)
    double minSize = 0.0;  // the smallest size; 0 for a tenth of the element size
    std::string mesher = "auto";
    bool quad = false;
    bool facets = false;
    bool delaunay = false;
    bool fit = false;  // the facet road: each face fitted from its display facets only
    bool virtualTopology = false;
    bool tour = false;  // the tour of the library's other capabilities after the mesh
    bool verbose = false;
    bool force = false;
    bool help = false;
    std::string list;  // a model database to list instead of meshing
    std::string out = "main_job_out";
    std::vector<std::string> exports;  // files to write the final mesh to (--export)
    int order = 1;                     // 2: the exported mesh is second order
};

// Reads the arguments into `o` (the part defaults to `defaultPart`); false with the reason in
// `why` when an option is unknown, lacks its value or has a bad one, or options do not go
// together.
bool ParseOptions(int argc, char** argv, const std::string& defaultPart, Options& o, std::string& why);

// The one-line usage, and the whole help (options, exit statuses, the terms of the summary).
const char* UsageLine();
const char* HelpText();
