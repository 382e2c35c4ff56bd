/*
 * Stores a list of id pairs as two separate int lists and joins them again on reading. The two
 * halves are linked by position alone: element i of one belongs to element i of the other, so
 * writer and reader must keep the same order and the same assignment of visitors and uids.
 */
#include "gml/impl/gml_PersIdLists.h"

#include <string>
#include <type_traits>
#include <vector>

#include "app/cls/cls_xp1DArrayListInt.h"
#include "app/dbm/dbm_DatabaseException.h"

// GetCArray of the id list hands out a block of the application allocator (freed with mem_Free).
static_assert(std::is_trivially_copyable_v<cax_PersId>);

#if !defined(__clang__) || __clang_major__ >= 15
template class cow_List<cax_PersId>;
template class cow_ListIter<cax_PersId>;
#endif

void WritePersIdVector(const cls_WriteVisitor& firstVisitor, const cls_Uid& firstUid,
                       const cls_WriteVisitor& secondVisitor, const cls_Uid& secondUid, const cow_List<cax_PersId>& ids) {
    std::vector<int> firsts;
    std::vector<int> seconds;
    firsts.reserve(static_cast<std::size_t>(ids.Size()));
    seconds.reserve(static_cast<std::size_t>(ids.Size()));
    // One pass fills both vectors, so they end with equal length: ids (4,1) and (9,2) become 4,9
    // and 1,2.
    for (const cax_PersId& id : ids) {
        firsts.push_back(id.first);
        seconds.push_back(id.second);
    }
    cls_xp1DArrayListInt(std::move(firsts), firstUid).DBWrite(firstVisitor);
    cls_xp1DArrayListInt(std::move(seconds), secondUid).DBWrite(secondVisitor);
}

cow_List<cax_PersId> ReadPersIdVector(const cls_ReadVisitor& firstVisitor, cls_Uid& firstUid,
                                      const cls_ReadVisitor& secondVisitor, cls_Uid& secondUid) {
    const cls_xp1DArrayListInt firsts(firstVisitor, &firstUid);
    const cls_xp1DArrayListInt seconds(secondVisitor, &secondUid);
    const std::vector<int>& a = firsts.Items();
    const std::vector<int>& b = seconds.Items();
    // Checked before pairing because the loop below indexes both vectors by the first one's size.
    // Surplus second integers are ignored: sizes 3 and 5 give three ids.
    if (b.size() < a.size())
        DBM_FAIL("A list of persistent ids is damaged: " + std::to_string(a.size()) + " entity numbers but only " +
                 std::to_string(b.size()) + " feature codes.");
    cow_List<cax_PersId> ids(cow_ListConstruct{}, static_cast<int>(a.size()));
    for (std::size_t i = 0; i < a.size(); ++i) ids.Append(cax_PersId{a[i], b[i]});
    return ids;
}
