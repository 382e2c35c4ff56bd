// Stand-in for the Open CASCADE 7.6 header NCollection_AliasedArray.hxx, which the distribution's
// development package leaves out although Poly_ArrayOfNodes.hxx and Poly_ArrayOfUVNodes.hxx
// include it (so does everything that reaches Poly_Triangulation.hxx, e.g. BRep_Builder.hxx).
// Written to the same object layout as the class the libraries were built with (data pointer,
// element size, element count, ownership flag; aligned allocation through Standard), since the
// library code and these inline functions share the objects.
#ifndef _NCollection_AliasedArray_HeaderFile
#define _NCollection_AliasedArray_HeaderFile

#include <Standard.hxx>
#include <Standard_DimensionMismatch.hxx>
#include <Standard_Macro.hxx>
#include <Standard_OutOfMemory.hxx>
#include <Standard_OutOfRange.hxx>
#include <Standard_RangeError.hxx>
#include <Standard_TypeMismatch.hxx>

#include <algorithm>
#include <cstring>

// Holds a run of equally sized elements as raw bytes, with the element type named at each access
// instead of in the class. Typed accessors compare the requested type's size with the stride, then
// go through the byte accessors, which check the index and compute the address. The ownership flag
// ties the rest together: storage that was allocated here is freed by the destructor, Move or
// Resize, while wrapped storage is left to its owner. Copying duplicates the elements, whereas
// moving hands over the flag along with the pointer.
template <int MyAlignSize = 16>
class NCollection_AliasedArray {
public:
    // Covers new and delete of the array object itself; the element buffer comes from allocate and
    // is released with Standard::FreeAligned.
    DEFINE_STANDARD_ALLOC

    explicit NCollection_AliasedArray(Standard_Integer theStride)
        : myData(NULL), myStride(theStride), mySize(0), myDeletable(false) {
        // The stride is fixed here though no storage exists yet; Resize later allocates from it,
        // so zero or a negative size is refused at once.
        if (theStride <= 0) throw Standard_RangeError("NCollection_AliasedArray: bad element size");
    }

    // Allocates room for theLength elements without initialising them; call Init or write each
    // element before reading it. If a check or the allocation throws, the destructor does not run,
    // so the ownership flag set in the initialiser list frees nothing.
    NCollection_AliasedArray(Standard_Integer theStride, Standard_Integer theLength)
        : myData(NULL), myStride(theStride), mySize(theLength), myDeletable(true) {
        if (theLength <= 0 || theStride <= 0) throw Standard_RangeError("NCollection_AliasedArray: bad size");
        myData = allocate(SizeBytes());
    }

    // Makes an owned deep copy even when the source only wraps a caller's buffer, so the copy may
    // outlive that buffer. An empty source gives an empty array with the same stride and no
    // allocation.
    NCollection_AliasedArray(const NCollection_AliasedArray& theOther)
        : myData(NULL), myStride(theOther.myStride), mySize(theOther.mySize), myDeletable(false) {
        if (mySize != 0) {
            myData = allocate(SizeBytes());
            // Set only after allocate has returned, so the flag never claims storage that was not
            // obtained.
            myDeletable = true;
            Assign(theOther);
        }
    }

    NCollection_AliasedArray(NCollection_AliasedArray&& theOther) noexcept
        : myData(theOther.myData), myStride(theOther.myStride), mySize(theOther.mySize),
          myDeletable(theOther.myDeletable) {
        // Both objects now hold the same pointer; clearing the source's flag leaves a single
        // owner, without which the buffer would be freed twice. The source keeps its size and
        // pointer, so its elements are reachable only while the new owner lives.
        theOther.myDeletable = false;
    }

    // Wraps caller-owned storage of theLength elements without copying.
    template <typename Type_t>
    NCollection_AliasedArray(const Type_t& theBegin, Standard_Integer theLength)
        : myData((Standard_Byte*)&theBegin), myStride((int)sizeof(Type_t)), mySize(theLength), myDeletable(false) {
        // The stride was taken from sizeof(Type_t), so only the length needs checking. The wrapped
        // storage must outlive this object, and writes through ChangeValue reach it directly.
        if (theLength <= 0) throw Standard_RangeError("NCollection_AliasedArray: bad length");
    }

    ~NCollection_AliasedArray() {
        if (myDeletable) Standard::FreeAligned(myData);
    }

    Standard_Integer Stride() const { return myStride; }
    Standard_Integer Size() const { return mySize; }
    Standard_Integer Length() const { return mySize; }
    Standard_Boolean IsEmpty() const { return mySize == 0; }
    Standard_Integer Lower() const { return 0; }
    // Gives -1 for an empty array, so a loop from Lower() to Upper() runs zero times.
    Standard_Integer Upper() const { return mySize - 1; }
    Standard_Boolean IsDeletable() const { return myDeletable; }
    Standard_Boolean IsAllocated() const { return myDeletable; }
    // Both factors are widened before multiplying: 100,000,000 elements of 24 bytes need
    // 2,400,000,000 bytes, more than a 32-bit int can hold.
    Standard_Size SizeBytes() const { return size_t(myStride) * size_t(mySize); }

    // Copies element bytes into the storage already held and never reallocates, so stride and size
    // must match beforehand. On an array that wraps a caller's buffer, the bytes land in that
    // buffer.
    NCollection_AliasedArray& Assign(const NCollection_AliasedArray& theOther) {
        if (&theOther == this) return *this;
        if (myStride != theOther.myStride || mySize != theOther.mySize)
            throw Standard_DimensionMismatch("NCollection_AliasedArray::Assign: sizes differ");
        if (myData != NULL) std::memcpy(myData, theOther.myData, SizeBytes());
        return *this;
    }

    // Takes over the other array's storage; the other keeps pointing at it but no longer owns it.
    NCollection_AliasedArray& Move(NCollection_AliasedArray& theOther) {
        // Without this test, moving an array onto itself would free its own buffer and then keep
        // the dangling pointer.
        if (&theOther == this) return *this;
        if (myDeletable) Standard::FreeAligned(myData);
        myData = theOther.myData;
        myStride = theOther.myStride;
        mySize = theOther.mySize;
        myDeletable = theOther.myDeletable;
        theOther.myDeletable = false;
        return *this;
    }

    // Copy assignment keeps Assign's rule: arrays of different size throw instead of being
    // resized. Move assignment has no such limit, since it replaces pointer, stride and size
    // together.
    NCollection_AliasedArray& operator=(const NCollection_AliasedArray& theOther) { return Assign(theOther); }
    NCollection_AliasedArray& operator=(NCollection_AliasedArray&& theOther) { return Move(theOther); }

    // Always ends with owned storage unless the length is unchanged, in which case a wrapped
    // buffer stays wrapped. With a stride of 24, going from 10 elements to 4 with copying keeps
    // the first 96 bytes; going from 4 to 10 also copies 96 bytes and leaves the last 6 elements
    // uninitialised.
    void Resize(Standard_Integer theLength, Standard_Boolean theToCopyData) {
        if (theLength <= 0) throw Standard_RangeError("NCollection_AliasedArray::Resize: bad length");
        if (theLength == mySize) return;
        Standard_Byte* old = myData;
        const Standard_Integer oldSize = mySize;
        const bool oldOwned = myDeletable;
        mySize = theLength;
        myData = allocate(SizeBytes());
        myDeletable = true;
        if (theToCopyData && old != NULL)
            std::memcpy(myData, old, size_t(std::min(oldSize, theLength)) * size_t(myStride));
        // Released only after the copy above has read from it; a wrapped buffer is left to its
        // owner.
        if (oldOwned) Standard::FreeAligned(old);
    }

    // Byte address of an element, the base of the typed read accessors: with a stride of 24, index
    // 3 lies 72 bytes from the start. The range check is a macro that builds defining No_Exception
    // compile out.
    const Standard_Byte* value(Standard_Integer theIndex) const {
        Standard_OutOfRange_Raise_if(theIndex < 0 || theIndex >= mySize, "NCollection_AliasedArray: index");
        return myData + size_t(myStride) * size_t(theIndex);
    }
    Standard_Byte* changeValue(Standard_Integer theIndex) {
        Standard_OutOfRange_Raise_if(theIndex < 0 || theIndex >= mySize, "NCollection_AliasedArray: index");
        return myData + size_t(myStride) * size_t(theIndex);
    }

    template <typename Type_t> void Init(const Type_t& theValue) {
        for (Standard_Integer i = 0; i < mySize; ++i) ChangeValue<Type_t>(i) = theValue;
    }
    // The type must have exactly the stride's size. Only sizes are compared, so a different type
    // of equal size passes, and the caller must name the type that was stored.
    template <typename Type_t> const Type_t& Value(Standard_Integer theIndex) const {
        Standard_TypeMismatch_Raise_if(size_t(myStride) != sizeof(Type_t), "NCollection_AliasedArray: type");
        return *reinterpret_cast<const Type_t*>(value(theIndex));
    }
    template <typename Type_t> void Value(Standard_Integer theIndex, Type_t& theValue) const {
        theValue = Value<Type_t>(theIndex);
    }
    template <typename Type_t> Type_t& ChangeValue(Standard_Integer theIndex) {
        Standard_TypeMismatch_Raise_if(size_t(myStride) != sizeof(Type_t), "NCollection_AliasedArray: type");
        return *reinterpret_cast<Type_t*>(changeValue(theIndex));
    }
    // Views an element as a smaller type (a prefix of its components).
    template <typename Type_t> const Type_t& Value2(Standard_Integer theIndex) const {
        // The stride may be larger than the type: a 16-byte type can view the start of each
        // 24-byte element, and consecutive indices still step by 24 bytes.
        Standard_TypeMismatch_Raise_if(size_t(myStride) < sizeof(Type_t), "NCollection_AliasedArray: type");
        return *reinterpret_cast<const Type_t*>(value(theIndex));
    }
    template <typename Type_t> void Value2(Standard_Integer theIndex, Type_t& theValue) const {
        theValue = Value2<Type_t>(theIndex);
    }
    template <typename Type_t> Type_t& ChangeValue2(Standard_Integer theIndex) {
        Standard_TypeMismatch_Raise_if(size_t(myStride) < sizeof(Type_t), "NCollection_AliasedArray: type");
        return *reinterpret_cast<Type_t*>(changeValue(theIndex));
    }
    template <typename Type_t> const Type_t& First() const { return Value<Type_t>(0); }
    template <typename Type_t> Type_t& ChangeFirst() { return ChangeValue<Type_t>(0); }
    // On an empty array this asks for index -1, which the range check in value rejects.
    template <typename Type_t> const Type_t& Last() const { return Value<Type_t>(mySize - 1); }
    template <typename Type_t> Type_t& ChangeLast() { return ChangeValue<Type_t>(mySize - 1); }

protected:
    // Turns a null result into an exception, so callers can use the pointer untested. The
    // alignment is MyAlignSize, 16 bytes by default.
    static Standard_Byte* allocate(Standard_Size bytes) {
        Standard_Byte* p = (Standard_Byte*)Standard::AllocateAligned(bytes, MyAlignSize);
        if (p == NULL) throw Standard_OutOfMemory("NCollection_AliasedArray: allocation failed");
        return p;
    }

    Standard_Byte* myData;
    Standard_Integer myStride;
    Standard_Integer mySize;
    // True when myData came from allocate and this object must free it; false for wrapped,
    // moved-from or empty arrays.
    Standard_Boolean myDeletable;
};

#endif
