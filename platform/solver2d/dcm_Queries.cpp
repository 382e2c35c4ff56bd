// Undo, reset and the degree-of-freedom balance of a whole system.
#include <cmath>
#include <limits>

#include "solver2d/dcm_Evaluate.h"
#include "solver2d/dcm_Internal.h"

namespace dcm {

void Undo(System& s) { Rollback(s); }

void Reset(System& s) {
    // The nodes stay; what the solver learnt from solving goes: its copy of the values, the
    // senses, its own help values and the statuses. The next evaluation reads everything anew.
    s.journal.clear();
    s.Changed();
    for (auto& n : s.nodes) {
        if (!n->alive) continue;
        n->fresh = true;
        switch (n->type) {
        case NodeType::Geom: {
            auto* g = static_cast<Geom*>(n.get());
            if (g->kind != kSpline) g->read = false;
            g->status = 4;
            break;
        }
        case NodeType::Dim: {
            auto* d = static_cast<Dim*>(n.get());
            d->sense = 0;
            d->ownHelp[0] = d->ownHelp[1] = std::numeric_limits<double>::quiet_NaN();
            d->status = 0;
            d->read = false;
            break;
        }
        case NodeType::Param: static_cast<Param*>(n.get())->read = false; break;
        case NodeType::Var: {
            auto* v = static_cast<Var*>(n.get());
            v->read = false;
            v->status = 0;
            break;
        }
        default:
            break;
        }
    }
}

int Balance(System& s, int* freedom, int* redundant, int* overdefined) {
    // Counted at the solver's current values (what the last evaluation left); nodes it has
    // never read are read first. Dependent rows do not take a degree of freedom away, so a
    // consistent redundancy never counts twice.
    ++s.generation;
    std::vector<Saved> kept; // the undo journal of the last evaluation stays as it was
    kept.swap(s.journal);
    int f = 0, red = 0, over = 0;
    try {
        for (Component& c : CachedComponents(s).comps) {
            for (Geom* g : c.geoms) {
                g->hold = 0;
                if (!g->read && g->kind != kSpline) ReadGeom(s, *g);
            }
            for (Dim* d : c.dims) {
                if (!d->read) ReadDim(s, *d);
                for (int k = 0; k < d->ng; ++k)
                    if (!d->g[k]->read && d->g[k]->kind != kSpline) ReadGeom(s, *d->g[k]);
            }
            for (Param* p : c.params)
                if (!p->read) ReadParam(s, *p);
            for (Var* v : c.vars)
                if (!v->read) ReadVar(s, *v);
            Prepare(s, c, 1.0);
            // Senses and own help values not captured yet are taken as a solve would take them.
            std::vector<double> lv;
            for (Source& src : c.sources) {
                Dim* d = src.dim;
                if (d == nullptr) continue;
                lv.resize(src.value.size());
                for (std::size_t i = 0; i < lv.size(); ++i) lv[i] = *src.value[i];
                for (int w = 0; w < 2; ++w)
                    if (d->helpCol[w] >= 0 && std::isnan(d->ownHelp[w])) {
                        Save(s, d);
                        d->ownHelp[w] = PlaceHelp(src.view, lv.data(), w);
                        lv[src.view.help[w]] = d->ownHelp[w];
                    }
                if (d->sense == 0) {
                    Save(s, d);
                    d->sense = HasSense(d->kind, d->ng, src.view.gk)
                                   ? CaptureSense(src.view, lv.data())
                                   : 1.0;
                }
                src.view.sense = d->sense;
            }
            std::vector<double> r;
            std::vector<int> ji, jj;
            std::vector<double> jv;
            Evaluate(s, c, r, &ji, &jj, &jv);
            const Analysis a = Analyse(c, ji, jj, jv, false);
            f += static_cast<int>(c.column.size()) - a.rank;
            int row = 0;
            for (const Source& src : c.sources) {
                bool dependent = false, ok = true;
                for (int k = 0; k < src.rows; ++k) {
                    dependent = dependent || a.dependent[row + k];
                    ok = ok && std::fabs(r[row + k]) <= s.linear;
                }
                if (src.dim != nullptr) {
                    if (!ok || src.dim->status == 1 || src.dim->status == 2) ++over;
                    else if (dependent) ++red;
                }
                row += src.rows;
            }
        }
    } catch (...) {
        Rollback(s);
        s.journal.swap(kept);
        return -1;
    }
    s.journal.swap(kept);
    if (freedom != nullptr) *freedom = f;
    if (redundant != nullptr) *redundant = red;
    if (overdefined != nullptr) *overdefined = over;
    return 0;
}

} // namespace dcm
