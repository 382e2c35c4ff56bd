#pragma once
// The include rules of the source tree (dependency_rules.txt at the top of the tree) and their
// check: which folders the code of each folder may include, and which headers are private to a
// folder. See the rule file for its syntax.

#include <filesystem>
#include <istream>
#include <string>
#include <vector>

namespace include_rules {

struct Rule {
    std::string folder;                // the folder the rule is for
    std::vector<std::string> allowed;  // folders, `folder/*` or single headers
    std::string where;                 // "<rule file>:<line>"
    std::string text;                  // the line as written
};

struct PrivateRule {
    std::string folder;              // only code under this folder may include ...
    std::vector<std::string> paths;  // ... these headers or subfolders (full paths)
    std::string where;
    std::string text;
};

struct Rules {
    std::vector<Rule> rules;
    std::vector<PrivateRule> privates;
    std::vector<std::string> errors;  // malformed lines, with their place
};

Rules Parse(std::istream& in, const std::string& fileName);

// The folders whose code is checked and the include roots the build uses, relative to the top.
struct Tree {
    std::filesystem::path top;
    std::vector<std::string> checked{"module", "platform", "generated"};
    std::vector<std::string> includeRoots{"module", "platform", "generated/include"};
};

// Every broken rule: "<file>:<line>: ..." naming the include and the rule that forbids it, and
// files that no rule covers. Quoted includes that resolve to no file of the tree are left alone.
std::vector<std::string> Check(const Tree& tree, const Rules& rules);

// Findings one to a line, for a failure message.
inline std::string Joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    return all;
}

}  // namespace include_rules
