/*
 * Checks the quoted includes of a source tree against a text file of folder rules. Parse turns
 * that text into allow rules, private-header rules and a list of errors. Check begins its report
 * with those errors, finds the rule for each source file, resolves its includes to files on disk
 * and adds a message for each one that breaks a rule. An empty report means that nothing was
 * found. Matching is done on strings relative to the top of the tree with forward slashes, so rule
 * folders must be written that way.
 */
#include "include_rules.h"

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>

namespace include_rules {

namespace fs = std::filesystem;

namespace {

// Stripping the carriage return lets a rule file with Windows line ends parse like any other.
std::string Trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

std::vector<std::string> Words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// Whether `path` is `folder` or lies under it.
bool Within(const std::string& path, const std::string& folder) {
    // The slash test keeps sibling names apart: app/mem holds app/mem/a.h but not app/memory/a.h.
    return path == folder || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                              path[folder.size()] == '/');
}

// The rule whose folder is the longest one holding the path, or null.
const Rule* RuleOf(const Rules& rules, const std::string& path) {
    // With rules for app and app/mem, the file app/mem/a.h gets the second. Between equal folders
    // the first rule wins, because a later one must be strictly longer.
    const Rule* best = nullptr;
    for (const Rule& r : rules.rules)
        if (Within(path, r.folder) && (!best || r.folder.size() > best->folder.size())) best = &r;
    return best;
}

bool Allows(const Rules& rules, const Rule& rule, const std::string& target) {
    const Rule* targetRule = RuleOf(rules, target);
    const std::string targetFolder = targetRule ? targetRule->folder : std::string();
    if (targetFolder == rule.folder) return true;
    for (const std::string& entry : rule.allowed) {
        if (entry == target || entry == targetFolder) return true;
        // The size check comes first because size() - 2 would wrap around on a shorter entry.
        if (entry.size() > 2 && entry.compare(entry.size() - 2, 2, "/*") == 0) {
            const std::string base = entry.substr(0, entry.size() - 2);
            if (Within(target, base)) return true;
        }
    }
    return false;
}

bool IsSource(const fs::path& p) {
    const std::string ext = p.extension().string();
    return ext == ".h" || ext == ".hpp" || ext == ".cpp" || ext == ".cc" || ext == ".inl";
}

std::string Relative(const fs::path& p, const fs::path& top) { return p.lexically_relative(top).generic_string(); }

// The file of the tree a quoted include names (include roots first, then the including folder).
std::string Resolve(const Tree& tree, const fs::path& includer, const std::string& name) {
    for (const std::string& root : tree.includeRoots) {
        const fs::path p = tree.top / root / name;
        if (fs::is_regular_file(p)) return Relative(p.lexically_normal(), tree.top);
    }
    const fs::path local = (includer.parent_path() / name).lexically_normal();
    if (fs::is_regular_file(local)) return Relative(local, tree.top);
    // An empty result means the name matches no file, as for a library header; Check then ignores
    // the include.
    return {};
}

}  // namespace

Rules Parse(std::istream& in, const std::string& fileName) {
    Rules rules;
    std::string line;
    enum { none, rule, hidden } last = none;  // what an indented line continues
    for (int number = 1; std::getline(in, line); ++number) {
        const std::string text = Trim(line.substr(0, line.find('#')));
        // Blank and comment lines leave last alone, so they may stand in the middle of a continued
        // rule.
        if (text.empty()) continue;
        const std::string where = fileName + ":" + std::to_string(number);
        // Indentation is read from the raw line, since text is already trimmed. The back() calls
        // below have an element to return because last is set just after a push.
        if ((line[0] == ' ' || line[0] == '\t') && last != none) {
            for (const std::string& e : Words(text)) {
                if (last == rule) rules.rules.back().allowed.push_back(e);
                else rules.privates.back().paths.push_back(rules.privates.back().folder + "/" + e);
            }
            (last == rule ? rules.rules.back().text : rules.privates.back().text) += " " + text;
            continue;
        }
        // After a malformed line this stays none, so indented lines that follow are not attached
        // to an earlier rule.
        last = none;
        const auto colon = text.find(':');
        std::vector<std::string> head = Words(text.substr(0, colon == std::string::npos ? text.size() : colon));
        if (colon == std::string::npos || head.empty() || head.size() > 2 ||
            (head.size() == 2 && head[0] != "private")) {
            rules.errors.push_back(where + ": expected `<folder>: <entries>` or `private <folder>: <headers>`");
            continue;
        }
        const std::vector<std::string> entries = Words(text.substr(colon + 1));
        if (head.size() == 2) {
            PrivateRule p{head[1], {}, where, text};
            for (const std::string& e : entries) p.paths.push_back(head[1] + "/" + e);
            rules.privates.push_back(std::move(p));
            last = hidden;
            continue;
        }
        // A repeated folder is an error, but its rule is still stored so that its continuation
        // lines have somewhere to go.
        const bool twice = std::any_of(rules.rules.begin(), rules.rules.end(),
                                       [&](const Rule& r) { return r.folder == head[0]; });
        if (twice) rules.errors.push_back(where + ": a second rule for " + head[0]);
        rules.rules.push_back(Rule{head[0], entries, where, text});
        last = rule;
    }
    return rules;
}

std::vector<std::string> Check(const Tree& tree, const Rules& rules) {
    std::vector<std::string> broken = rules.errors;
    // Matches quoted includes and captures the name between the quotes; angle bracket includes do
    // not match.
    const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::vector<fs::path> files;
    for (const std::string& folder : tree.checked) {
        const fs::path dir = tree.top / folder;
        // A missing folder is skipped, as the iterator would throw on it.
        if (!fs::is_directory(dir)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(dir))
            if (entry.is_regular_file() && IsSource(entry.path())) files.push_back(entry.path());
    }
    // Directory iteration has no fixed order, so sorting keeps the report the same between runs.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        const std::string path = Relative(file, tree.top);
        const Rule* rule = RuleOf(rules, path);
        // Reported once per file; without a rule there is nothing to check its includes against.
        if (!rule) {
            broken.push_back(path + ": no rule in the rule file covers this folder (add one, and a line "
                                    "in module/README.md for a module)");
            continue;
        }
        std::ifstream in(file);
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            // A cheap text search spares most lines the much slower regex.
            if (line.find("include") == std::string::npos) continue;
            std::smatch m;
            if (!std::regex_search(line, m, include)) continue;
            const std::string target = Resolve(tree, file, m[1].str());
            if (target.empty()) continue;
            const std::string at = path + ":" + std::to_string(number) + ": includes \"" + m[1].str() + "\"";
            if (!Allows(rules, *rule, target)) {
                const Rule* targetRule = RuleOf(rules, target);
                broken.push_back(at + " (" + (targetRule ? targetRule->folder : target) +
                                 "), which the rule `" + rule->text + "` (" + rule->where + ") does not allow");
                // Leaving here means a disallowed include is not reported a second time as
                // private.
                continue;
            }
            // Private rules apply even to includes that the allow rules accept. Files under the
            // owning folder are exempt, and a listed path may be a header or a whole subfolder.
            for (const PrivateRule& p : rules.privates) {
                const bool hidden = std::any_of(p.paths.begin(), p.paths.end(),
                                                [&](const std::string& q) { return Within(target, q); });
                if (hidden && !Within(path, p.folder)) {
                    broken.push_back(at + ", which is private to " + p.folder + " by the rule `" + p.text + "` (" +
                                     p.where + ")");
                }
            }
        }
    }
    return broken;
}

}  // namespace include_rules
