/*
 * Reads the layer list of a build and compares it with the include rules. Parse turns each
 * `layer`, `name` or `folder` line into an entry of Layers and collects unreadable lines as
 * errors, which Check returns ahead of its own findings. Check reduces both sides of each rule to
 * top folders, looks up their layers and notes which other layers each layer reaches. Once all
 * rules are read, it compares those sets with the declared links, so a link too many is reported
 * as well as one too few.
 */
#include "layer_rules.h"

#include <algorithm>
#include <set>
#include <sstream>

namespace layer_rules {

namespace {

std::vector<std::string> Words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

std::string Joined(const std::set<std::string>& s) {
    std::string out;
    // A set iterates in sorted order, so links written `low app` are printed as `app low`.
    for (const std::string& w : s) out += (out.empty() ? "" : " ") + w;
    return out.empty() ? "(nothing)" : out;
}

}  // namespace

Layers Parse(std::istream& in, const std::string& fileName) {
    Layers layers;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // A comment needs its # in the first column; an indented one, or a line of blanks, goes on
        // to the checks below.
        if (line.empty() || line[0] == '#') continue;
        const auto colon = line.find(':');
        const std::vector<std::string> head = Words(line.substr(0, colon));
        // The colon test must come before colon + 1 is used: npos + 1 wraps to 0 and would take
        // the whole line as the rest.
        if (colon == std::string::npos || head.size() != 2) {
            layers.errors.push_back(fileName + ":" + std::to_string(number) + ": cannot read `" + line + "`");
            continue;
        }
        const std::string rest = line.substr(colon + 1);
        if (head[0] == "layer") {
            // The position in this list is the layer's rank, so the input must name the layers
            // from the bottom up.
            layers.order.push_back(head[1]);
            layers.links[head[1]] = Words(rest);
        } else if (head[0] == "name") {
            // A name keeps its inner spaces and loses the leading ones: `name low: low layer`
            // stores `low layer`, and a blank rest stores an empty name.
            layers.names[head[1]] = rest.substr(
                rest.find_first_not_of(' ') == std::string::npos ? rest.size() : rest.find_first_not_of(' '));
        } else if (head[0] == "folder") {
            const std::vector<std::string> w = Words(rest);
            layers.folderLayer[head[1]] = w.empty() ? std::string() : w[0];
        } else {
            layers.errors.push_back(fileName + ":" + std::to_string(number) + ": cannot read `" + line + "`");
        }
    }
    return layers;
}

std::string TopFolder(const std::string& path) {
    std::string p = path;
    if (p.size() >= 2 && p.compare(p.size() - 2, 2, "/*") == 0) p.resize(p.size() - 2);
    if (p.rfind("generated", 0) == 0) return "generated";
    for (const char* base : {"module/", "platform/"}) {
        const std::string b(base);
        // For `module/low/impl/low_A.h` the search from 7 finds the slash at 10, and 3 characters
        // give `module/low`. With no further slash the huge count is cut at the end of the string.
        if (p.rfind(b, 0) == 0) return b + p.substr(b.size(), p.find('/', b.size()) - b.size());
    }
    return {};
}

std::vector<std::string> Check(const Layers& layers, const include_rules::Rules& rules) {
    std::vector<std::string> broken = layers.errors;
    auto index = [&](const std::string& id) {
        // An id missing from the order gets the index order.size(), which ranks it above each
        // listed layer.
        return static_cast<int>(std::find(layers.order.begin(), layers.order.end(), id) - layers.order.begin());
    };
    auto layerOf = [&](const std::string& folder) -> std::string {
        const auto it = layers.folderLayer.find(folder);
        return it == layers.folderLayer.end() ? std::string() : it->second;
    };
    std::map<std::string, std::set<std::string>> reached;
    for (const include_rules::Rule& rule : rules.rules) {
        const std::string folder = TopFolder(rule.folder);
        const std::string own = layerOf(folder);
        if (own.empty()) {
            broken.push_back(rule.where + ": the build places " + folder + " on no layer (configure again)");
            continue;
        }
        for (const std::string& entry : rule.allowed) {
            const std::string target = TopFolder(entry);
            const std::string layer = layerOf(target);
            // Entries outside the known folders and entries within the rule's own folder say
            // nothing about layers, so they are dropped before the test for a missing layer can
            // report them.
            if (target.empty() || target == folder) continue;
            if (layer.empty()) {
                broken.push_back(rule.where + ": the build places " + target + " on no layer (configure again)");
            } else if (index(layer) > index(own)) {
                broken.push_back(rule.where + ": " + folder + " (layer " + own + ") may include " + entry +
                                 ", on the higher layer " + layer);
            } else if (layer != own) {
                reached[own].insert(layer);
            }
        }
    }
    for (const std::string& id : layers.order) {
        // at() relies on Parse filling order and links together; a Layers built by hand with an id
        // in one alone would throw.
        const std::vector<std::string>& l = layers.links.at(id);
        const std::set<std::string> linked(l.begin(), l.end());
        // Links are compared with direct reach, not through other layers. For a layer no rule
        // reached from, reached[id] creates an empty set, which equals an empty link list.
        if (linked != reached[id]) {
            broken.push_back("layer " + id + " links " + Joined(linked) + " but its rules reach " +
                             Joined(reached[id]));
        }
    }
    return broken;
}

}  // namespace layer_rules
