#pragma once
// Lists of persistent ids, and their storage in the model database as two parallel int lists
// (the entity numbers, then the feature codes), each a list record of its own under its own uid.

#include "app/cow/cow_List.h"
#include "cax/impl/cax_Types.h"

class cls_ReadVisitor;
class cls_Uid;
class cls_WriteVisitor;

// clang before 15 instantiates, in an explicit instantiation, also the members whose constraints
// the element type does not meet (the comparisons of elements that have none): there these lists
// are instantiated where they are used.
#if !defined(__clang__) || __clang_major__ >= 15
extern template class cow_List<cax_PersId>;
extern template class cow_ListIter<cax_PersId>;
#endif

// Writes the first integers of the ids through firstVisitor under firstUid and the second
// integers through secondVisitor under secondUid, in list order.
void WritePersIdVector(const cls_WriteVisitor& firstVisitor, const cls_Uid& firstUid,
                       const cls_WriteVisitor& secondVisitor, const cls_Uid& secondUid, const cow_List<cax_PersId>& ids);

// Reads the two lists back and pairs them element by element; the uids of the two stored lists
// are written to firstUid and secondUid. The result has the size of the first list. A second
// list shorter than the first (a damaged record) throws dbm_DatabaseException.
cow_List<cax_PersId> ReadPersIdVector(const cls_ReadVisitor& firstVisitor, cls_Uid& firstUid,
                                      const cls_ReadVisitor& secondVisitor, cls_Uid& secondUid);
