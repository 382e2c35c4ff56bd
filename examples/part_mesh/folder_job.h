#pragma once
// The main job on every STEP file of a folder: each part is meshed by a run of the program of
// its own (the same options, the part's output beside the others in the output folder, its
// whole output kept in <part>.log there), so that a part that fails or ends its process leaves
// the others alone. One line per part (meshed or the error, time, elements, the worst scaled
// Jacobian) and a total.

#include <string>
#include <vector>

// What one part's run came to, read from its output.
struct FolderPartResult {
    std::string part;        // the file's name
    int status = 0;          // the run's exit status (-1 when it could not be started)
    double seconds = 0.0;
    int triangles = 0, quads = 0, tetrahedra = 0;
    double minScaledJacobian = 0.0;
    bool meshed = false;     // status 0 and a summary read
    std::string error;       // the run's first error line when it failed
};

// The STEP files (.step, .stp, any case) of the folder, sorted by name.
std::vector<std::string> StepFilesIn(const std::string& folder);

// Reads a part run's summary lines (elements, scaled Jacobian) and first error line into r.
void ReadPartOutput(const std::string& output, FolderPartResult& r);

// The part's line of the table.
std::string FolderLine(const FolderPartResult& r);

// The program's arguments for each part's run: all but the folder (the argument `folder` as
// given) and --out with its value; --export files made absolute (RunFolder names one a part).
std::vector<std::string> PartRunArguments(int argc, char** argv, const std::string& folder);

// Meshes every STEP file of the folder with the program at `program`, passing it `args` (the
// options without the folder) and --out `out`; prints the lines and the total. The status is 0
// when every part meshed, 1 when one failed or the folder holds no STEP file, 130 when a run was
// interrupted (the remaining parts are not started).
int RunFolder(const std::string& program, const std::string& folder, const std::vector<std::string>& args,
              const std::string& out);
