#pragma once
// Permutation inversion and the 3 x 3 determinant of the mesher utilities.

// r[p[i]] = i for i = 0 .. n - 1 (p a permutation of 0 .. n - 1). Entries of p outside
// 0 .. n - 1 are skipped; entries no p[i] names are -1 (int form) or 0 (unsigned form).
// The result is a new array released by the caller with mem_Free.
int* mut_InvertVector(int n, const int* p);
unsigned* mut_InvertVector(unsigned n, const unsigned* p);
// r has `size` entries, all -1, then r[p[i]] = i; entries of p outside 0 .. size - 1 are skipped.
int* mut_InvertVector(int n, int size, const int* p);
// As above without the -1 fill (entries no p[i] names are 0); callers read only named entries.
unsigned* mut_InvertVector(unsigned n, unsigned size, const unsigned* p);

// Determinant of a 3 x 3 matrix given row by row, expanded along the first column.
double mut_DeterminatMatrix3X3(const double* m);
