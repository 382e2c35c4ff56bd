#pragma once
// Owned character string of the flat interface. Every string has its own buffer of length + 1
// bytes (the empty string a one-byte buffer) from the application's array allocation; copies
// never share storage.

class cax_String {
public:
    cax_String();                   // the empty string
    explicit cax_String(int value);  // decimal text ("%d")
    cax_String(const char* text);   // a copy of the text (null gives the empty string)
    cax_String(const cax_String& other);
    ~cax_String();

    int length() const { return m_length; }
    char* GetString() { return m_chars; }
    const char* ConstGetString() const { return m_chars; }

    cax_String& operator=(const cax_String& other);
    cax_String& operator+=(const cax_String& other);
    // The index must lie within the text (0 .. length - 1).
    char& operator[](int index) { return m_chars[index]; }
    const char& operator[](int index) const { return m_chars[index]; }

    // -1, 0 or 1: the sign of the first differing byte, compared as unsigned.
    int Compare(const cax_String& other) const;
    // Removes the longest leading run of characters that occur in the set; returns *this.
    cax_String& LeftTrim(const char* set);
    // The characters from position to position + count (both clipped to the text).
    cax_String Substr(int position, int count) const;

private:
    // Takes ownership of a buffer already holding `length` characters and the terminator.
    cax_String(char* buffer, int length);
    friend cax_String cax_String_Sub(const char* text, int start, int end);
    friend cax_String operator+(const cax_String& a, const cax_String& b);

    int m_length;
    char* m_chars;
};

cax_String operator+(const cax_String& a, const cax_String& b);
bool operator==(const cax_String& a, const cax_String& b);

// The characters of the text from start up to (not including) end; start and end are clipped
// to the text, so a range reaching past its end stops at the terminator.
cax_String cax_String_Sub(const char* text, int start, int end);
