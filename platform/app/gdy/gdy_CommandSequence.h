#pragma once
// Command text of a selection of mesh entity codes, as the journal replays it: index subscripts
// under a collection path ("path[3:5]+path[9:10]"), or a mask, a tuple of string literals that
// stands for a bit set over the codes of one mesh. gdy_GetMaskFromString reads back exactly the
// set gdy_createCommandSequenceInMask wrote.
//
// Mask text: a tuple of strings, each "#" followed by space-separated tokens; a token is a 32-bit
// word in hexadecimal (lowest word first, bit n of the set is bit n % 32 of word n / 32), or
// "word*count" for count equal words (count in hexadecimal). The tokens of all strings follow one
// another.
#include "app/cow/cow_List.h"
#include "app/cow/cow_String.h"

class omi_BlkBitVect;

// Largest mask the reader accepts, in 32-bit words (2^27 codes).
inline constexpr int gdy_MaskMaxWords = 1 << 22;

// Subscript text selecting the codes, in order and with repeats, under the path: runs of
// consecutive ascending codes become one slice "path[a:b]", joined by "+". No codes (or only
// negative ones) give "path[0:0]".
cow_String gdy_createCommandSequence(const cow_String& path, const cow_List<int>& codes);

// The mask of the set bits, "prefix" followed by the tuple of strings; tokensPerString limits
// the tokens of each string (0: 64).
cow_String gdy_createCommandSequenceInMask(const cow_String& prefix, const omi_BlkBitVect& bits, int tokensPerString);

// Decodes the strings of a mask into the bit set (cleared first). A malformed mask (missing "#",
// a token that is not hexadecimal, a zero or overlong count, more than gdy_MaskMaxWords words)
// throws omu_ValueErrorException naming the fault; the set is then left empty.
void gdy_GetMaskFromString(const cow_List<cow_String>& strings, omi_BlkBitVect& bits);
