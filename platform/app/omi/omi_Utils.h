#pragma once
// Small helpers of the object-model library.

// Smallest prime at or above n (2 for n <= 2).
int omi_nextPrime(int n);

// Process-wide time stamp counter: every call returns a value larger than every earlier one.
unsigned long omi_gettimecounter();
