/*
 * Gathers shells, faces and coedges into vectors by following the kernel's own links; a null
 * argument gives an empty vector. Shells and faces come in lump order, because aci_BodyFaces
 * builds on aci_BodyShells.
 */
#include "aci/impl/aci_BodyWalk.h"

#include <algorithm>
#include <unordered_set>

#include "kernel/topology.h"

std::vector<SHELL*> aci_BodyShells(const BODY* body) {
    std::vector<SHELL*> shells;
    if (!body) return shells;
    for (LUMP* lump = body->lump(); lump; lump = lump->next())
        for (SHELL* shell = lump->shell(); shell; shell = shell->next()) shells.push_back(shell);
    return shells;
}

std::vector<FACE*> aci_BodyFaces(const BODY* body) {
    std::vector<FACE*> faces;
    for (SHELL* shell : aci_BodyShells(body))
        for (FACE* f = shell->first_face(); f; f = f->next_face()) faces.push_back(f);
    return faces;
}

std::vector<COEDGE*> aci_FaceLoopCoedges(const FACE* face) {
    std::vector<COEDGE*> all;
    if (!face) return all;
    for (LOOP* loop = face->loop(); loop; loop = loop->next()) {
        std::vector<COEDGE*> ring;
        loop->coedges(ring);
        all.insert(all.end(), ring.begin(), ring.end());
    }
    return all;
}

std::vector<COEDGE*> aci_WireCoedgeClosure(const WIRE* wire) {
    std::vector<COEDGE*> out;
    if (!wire || !wire->coedge()) return out;
    std::unordered_set<const COEDGE*> seen;
    out.push_back(wire->coedge());
    seen.insert(wire->coedge());
    // The vector grows while it is walked, so the loop uses an index and reads the size anew;
    // push_back could invalidate iterators. The set ends the walk: in a closed ring of three, the
    // first coedge adds the other two and they add nothing.
    for (std::size_t i = 0; i < out.size(); ++i)
        for (COEDGE* c : {out[i]->next(), out[i]->previous()})
            if (c && seen.insert(c).second) out.push_back(c);
    return out;
}
