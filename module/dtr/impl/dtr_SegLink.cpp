/*
 * Keeps a segment's point positions in one heap array that grows by doubling, and throws on a bad
 * slot number. Each method that changes the points also empties both triangle lists, since these
 * are indexed by piece and one more point renumbers the pieces.
 */
#include "dtr/impl/dtr_SegLink.h"

#include <algorithm>

#include "app/pnt/pnt_DebugPrint.h"
#include "app/typ/typ_DebugFlags.h"
#include "mut/impl/mut_ThrowMes.h"

namespace {
const char kSource[] = "dtr/impl/dtr_SegLink";
}

dtr_SegLink::dtr_SegLink() : m_Points(new int[10]) { std::fill(m_Points, m_Points + m_Capacity, -1); }

dtr_SegLink::~dtr_SegLink() { delete[] m_Points; }

void dtr_SegLink::Grow(int minCapacity) {
    // Starts from at least 1, because doubling 0 would never end. A capacity of 10 asked for 25
    // slots goes to 20, then 40.
    int cap = std::max(m_Capacity, 1);
    while (cap < minCapacity) cap *= 2;
    if (cap == m_Capacity) return;
    int* grown = new int[cap];
    std::fill(grown, grown + cap, -1);
    std::copy(m_Points, m_Points + m_Capacity, grown);
    delete[] m_Points;
    m_Points = grown;
    m_Capacity = cap;
}

int dtr_SegLink::DelPt(int i) const {
    if (i < 0 || i >= m_Count) mut_ThrowMesException("dtr_SegLink*** array bound exceeded", kSource, __LINE__);
    return m_Points[i];
}

void dtr_SegLink::AddDelPt(int position) {
    if (m_Count >= m_Capacity) Grow(2 * m_Capacity);
    m_Points[m_Count++] = position;
    ClearTris();
}

void dtr_SegLink::AddDelPt(int i, int position) {
    if (i < 0) mut_ThrowMesException("dtr_SegLink*** array bound exceeded", kSource, __LINE__);
    if (i >= m_Capacity) Grow(i + 1);
    m_Points[i] = position;
    ++m_Count;
    ClearTris();
}

void dtr_SegLink::AddDelPtAfterIndex(int position, int i) {
    if (i < 0 || i > m_Count - 2) mut_ThrowMesException("dtr_SegLink*** array bound exceeded", kSource, __LINE__);
    if (m_Count >= m_Capacity) Grow(2 * m_Capacity);
    // Shifts from the end down so that no entry is overwritten before it is copied. The bound
    // above keeps the last point last.
    for (int k = m_Count; k > i + 1; --k) m_Points[k] = m_Points[k - 1];
    m_Points[i + 1] = position;
    ++m_Count;
    ClearTris();
}

void dtr_SegLink::ReplaceContents(int* positions, int count, int capacity) {
    // The new array is later released with delete[], so it must come from new int[].
    delete[] m_Points;
    m_Points = positions;
    m_Count = count;
    m_Capacity = capacity;
    ClearTris();
    m_RecoveryDone = false;
}

void dtr_SegLink::Print() const {
    if (typ_DebugFlags::GetDebugFlags(806) <= 1) return;
    pnt_PrettyPrint::StartDebug(__FILE__, __LINE__);
    pnt_debugPrint << "\n\n********** DEBUG OF EDGE SEGMENTS ************" << "\n";
    for (int i = 0; i < m_Count; ++i) pnt_debugPrint << m_Points[i] << "\n";
    pnt_PrettyPrint::EndDebug();
}
