/*
 * Stores one group of face codes per call and answers colour queries by searching the groups from
 * newest to oldest.
 */
#include "app/bmg/bmg_ElemColorTable.h"

#include <algorithm>

#include "app/bme/bme_FEMList.h"
#include "app/nex/nex_AssertException.h"

void bmg_ElemColorTable::AddElementFaces(const bme_FEMFaceList& faces, const g3d_Color& color) {
    if (!faces.BelongsTo(m_Mesh))
        NEX_THROW(nex_AssertException(atr_String("bmg_ElemColorTable: the face list belongs to another mesh")));
    Group g{color, {}};
    g.faces.reserve(faces.Count());
    // The codes must go in ascending, because GetFaceColor searches them by halving.
    for (int f = faces.First(); f >= 0; f = faces.Next(f)) g.faces.push_back(static_cast<std::uint32_t>(f));
    m_Groups.push_back(std::move(g));
}

bool bmg_ElemColorTable::GetFaceColor(std::uint32_t faceCode, g3d_Color& color) const {
    // Walking backwards gives a face in groups 0 and 2 the colour of group 2.
    for (auto it = m_Groups.rbegin(); it != m_Groups.rend(); ++it)
        if (std::binary_search(it->faces.begin(), it->faces.end(), faceCode)) {
            color = it->color;
            return true;
        }
    return false;
}
