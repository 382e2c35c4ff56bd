#pragma once
// Hash table that finds a real number again within a tolerance and hands out the index first
// stored with it. Keys are divided by the step (the tolerance unit); two scaled values match
// when they differ by less than 1.0. Open addressing over a prime number of buckets; after the
// first position, probing follows a pseudo-random sequence from a generator of the table's own,
// seeded from the key and its first position, so probing is deterministic per key and touches
// no process-wide state.

#include "app/mem/mem_AllocationOperators.h"

struct mut_RBucket {
    double value;  // the stored scaled value
    int index;     // the caller's index; -1 while the bucket is empty
};

class mut_HashTableReals : public mem_AllocationOperators {
public:
    // The table has omi_nextPrime(size) buckets; a size of 0 or less gives a table without
    // buckets, in which nothing is ever stored.
    mut_HashTableReals(int size, double step);
    ~mut_HashTableReals();
    mut_HashTableReals(const mut_HashTableReals&) = delete;
    mut_HashTableReals& operator=(const mut_HashTableReals&) = delete;

    // True (index = the stored index) when an equal value is present; otherwise stores the value
    // with the caller's index and answers false (also when no bucket could take it).
    bool Insert(double value, int& index);

    int TableSize() const { return m_tableSize; }
    double Step() const { return m_step; }
    // Statistics.
    int ProbeCount() const { return m_probeCount; }
    int RehashCount() const { return m_rehashCount; }
    int LongestProbe() const { return m_longestProbe; }
    int ValuesEntered() const { return m_valuesEntered; }
    int ValuesStored() const { return m_valuesStored; }
    // The bucket at a position (for inspection), null outside the table.
    const mut_RBucket* Bucket(int position) const;

private:
    // Found or not, with the bucket position (-1 when every probe met another value).
    bool Locate(double key, int& position);

    mut_RBucket* m_buckets;
    int m_tableSize;
    double m_step;
    int m_probeCount;
    int m_rehashCount;
    int m_longestProbe;
    int m_valuesEntered;
    int m_valuesStored;
};
