#include "kernel/helpers/coedge_walk.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "kernel/topology.h"

namespace {

// The coedges met so far on a walk round a loop or wire. Most loops have a few coedges, and the
// walks run on every loop of a body at every conversion and Boolean: a short list looked through
// costs far less there than a hashed set's node for each coedge; a long ring moves to the set.
class seen_coedges {
public:
    // False when c was met already.
    bool insert(COEDGE* c) {
        if (!big_.empty()) return big_.insert(c).second;
        if (std::find(few_, few_ + n_, c) != few_ + n_) return false;
        if (n_ < kFew) {
            few_[n_++] = c;
            return true;
        }
        big_.insert(few_, few_ + n_);
        return big_.insert(c).second;
    }
    bool count(COEDGE* c) const { return big_.empty() ? std::find(few_, few_ + n_, c) != few_ + n_ : big_.count(c) > 0; }

private:
    static constexpr std::size_t kFew = 24;
    COEDGE* few_[kFew];
    std::size_t n_ = 0;
    std::unordered_set<COEDGE*> big_;
};

}  // namespace

std::vector<COEDGE*> coedge_ring(COEDGE* start) {
    std::vector<COEDGE*> out;
    seen_coedges seen;
    for (COEDGE* c = start; c && seen.insert(c); c = c->next()) out.push_back(c);
    return out;
}

std::vector<COEDGE*> coedge_chain(COEDGE* start) {
    if (!start) return {};
    seen_coedges seen;
    seen.insert(start);
    COEDGE* first = start;
    for (COEDGE* c = start->previous(); c && seen.insert(c); c = c->previous()) first = c;
    if (first->previous() && seen.count(first->previous()) && first->previous() != start) first = start;
    return coedge_ring(first);
}

std::vector<COEDGE*> wire_coedges(WIRE* w) {
    COEDGE* c = w->coedge();
    seen_coedges seen;
    while (c && c->previous() && c->previous() != c && seen.insert(c)) c = c->previous();
    if (c && seen.count(c) && c->previous()) c = w->coedge();   // a ring: start anywhere
    return coedge_ring(c);
}
