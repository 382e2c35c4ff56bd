#pragma once
// Names from outside (instances, features, models, viewports, masks) that try to break out of
// the script text they are written into: every writer of script text must give each back
// unchanged from its literal.
#include <string>
#include <vector>

inline const std::vector<std::string>& HostileNames() {
    static const std::vector<std::string> names = {
        "Part-1-1",
        "a'b",
        "x\"]\n.delete()#",
        "'] + mdb.models['M'].rootAssembly.instances['evil",
        "back\\slash\\",
        std::string("nul\0in", 6),
        "tab\tcr\rdel\x7f end",
        "",
        "caf\xc3\xa9",
        "'); import os; os.system('x') #",
        "both ' and \" quotes",
        "closing ] bracket)",
        "line\nbreak",
        "\xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x94\xa7",
    };
    return names;
}
