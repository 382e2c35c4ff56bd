#pragma once
// The layers the build made (the file CMake writes beside the build, cae_layers.txt) checked
// against the include rules: no rule reaches a higher layer, and each layer library links exactly
// the lower layers its folders' rules name.

#include <istream>
#include <map>
#include <string>
#include <vector>

#include "include_rules.h"

namespace layer_rules {

struct Layers {
    std::vector<std::string> order;                         // layer ids from the bottom
    std::map<std::string, std::string> names;               // id -> name in module/README.md
    std::map<std::string, std::vector<std::string>> links;  // id -> the layers it links
    std::map<std::string, std::string> folderLayer;         // module/<prefix>, platform/<name> -> id
    std::vector<std::string> errors;
};

Layers Parse(std::istream& in, const std::string& fileName);

// module/<prefix>, platform/<name> or generated for a path or rule entry of the tree.
std::string TopFolder(const std::string& path);

// Rules that reach a higher layer, folders the build does not place, and layers whose links
// differ from what their rules name.
std::vector<std::string> Check(const Layers& layers, const include_rules::Rules& rules);

}  // namespace layer_rules
