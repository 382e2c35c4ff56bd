#pragma once
// The scripting layer's plain values: None, integers, booleans, floats, strings and tuples.
// A tuple owns its items; a slot not yet set holds no object.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/omu/omu_Primitive.h"

class omu_PrimNone : public omu_Primitive {
public:
    cow_String TypeString() const override { return cow_String("NoneType"); }
    cow_String AsString() const override { return cow_String("None"); }
    bool operator==(const omu_Primitive& other) const override;
    omu_Primitive* Copy() const override { return new omu_PrimNone(*this); }
};

class omu_PrimInt : public omu_Primitive {
public:
    explicit omu_PrimInt(long value) : m_Value(value) {}
    long Value() const { return m_Value; }
    cow_String TypeString() const override { return cow_String("int"); }
    cow_String AsString() const override;
    bool operator==(const omu_Primitive& other) const override;
    omu_Primitive* Copy() const override { return new omu_PrimInt(*this); }

private:
    long m_Value;
};

// A boolean: an integer 0 or 1 that writes itself as False or True.
class omu_PrimBool : public omu_PrimInt {
public:
    explicit omu_PrimBool(bool value) : omu_PrimInt(value ? 1 : 0) {}
    cow_String TypeString() const override { return cow_String("bool"); }
    cow_String AsString() const override { return cow_String(Value() ? "True" : "False"); }
    omu_Primitive* Copy() const override { return new omu_PrimBool(*this); }
};

class omu_PrimFloat : public omu_Primitive {
public:
    explicit omu_PrimFloat(double value) : m_Value(value) {}
    double Value() const { return m_Value; }
    cow_String TypeString() const override { return cow_String("float"); }
    // The shortest text that reads back as the same double.
    cow_String AsString() const override;
    bool operator==(const omu_Primitive& other) const override;
    omu_Primitive* Copy() const override { return new omu_PrimFloat(*this); }

private:
    double m_Value;
};

class omu_PrimString : public omu_Primitive {
public:
    explicit omu_PrimString(std::string text) : m_Text(std::move(text)) {}
    const std::string& Value() const { return m_Text; }
    cow_String TypeString() const override { return cow_String("str"); }
    // The string as a script literal (AsString(0)).
    cow_String AsString() const override { return AsString(0); }
    // 0: a quoted literal in single quotes in which every quote, backslash and control
    // character is escaped, so any text (a hostile name included) stays one literal that reads
    // back as the same text; any other mode: the bare text.
    cow_String AsString(int mode) const;
    bool operator==(const omu_Primitive& other) const override;
    omu_Primitive* Copy() const override { return new omu_PrimString(*this); }

    static std::string Quote(std::string_view text);
    // Reads one quoted literal (single or double quotes, with the escapes Quote writes) at pos;
    // on success pos is past the closing quote. False for anything else.
    static bool ReadLiteral(std::string_view text, std::size_t& pos, std::string& out);

private:
    std::string m_Text;
};

// A tuple: written in round brackets (a one-item tuple with its trailing comma) or, made with
// '[', as a list in square brackets. Put fills the first unset slot (or adds one); Begin, Get and
// End read the items back in order.
class omu_PrimTuple : public omu_Primitive {
public:
    // A tuple of count slots, each holding no object until set.
    explicit omu_PrimTuple(std::size_t count = 0) : m_Items(count) {}
    omu_PrimTuple(std::size_t count, char bracket) : m_Items(count), m_Bracket(bracket == '[' ? '[' : '(') {}
    omu_PrimTuple(const omu_PrimTuple& other);
    omu_PrimTuple& operator=(const omu_PrimTuple& other);

    std::size_t Size() const { return m_Items.size(); }
    // The item at i, null for an unset slot or i past the end.
    const omu_Primitive* Get(std::size_t i) const { return i < m_Items.size() ? m_Items[i].get() : nullptr; }
    // Takes the item over into slot i (ignored, and the item deleted, past the end).
    void Set(std::size_t i, omu_Primitive* item);
    // Takes the item over as a new last slot.
    void Append(omu_Primitive* item) {
        std::unique_ptr<omu_Primitive> held(item);
        m_Items.push_back(std::move(held));
    }

    void Put(long value);
    void Put(int value) { Put(static_cast<long>(value)); }
    void Put(double value);
    void Put(const std::string& text);
    void Put(const char* text) { Put(std::string(text ? text : "")); }
    // Takes the item over (a nested tuple, an expression ...).
    void Put(omu_Primitive* item);
    char Bracket() const { return m_Bracket; }

    // Reading back: Begin, then each Get takes the next item when it is of the asked kind (an int
    // is a float too) and answers false, without moving on, otherwise or past the end; End is
    // true when every item was read.
    void Begin() const { m_Read = 0; }
    bool Get(long& out) const;
    bool Get(double& out) const;
    bool Get(std::string& out) const;
    bool Get(const omu_PrimTuple*& out) const;
    bool End() const { return m_Read == m_Items.size(); }
    // The next unread item (null past the end or for an unset slot), left unread; Skip moves past
    // it. Lookups that take an item only when it is of their type read the tuple so.
    const omu_Primitive* Peek() const { return Get(m_Read); }
    void Skip() const {
        if (m_Read < m_Items.size()) ++m_Read;
    }
    // The item at i (as Get(i)).
    const omu_Primitive* Index(std::size_t i) const { return Get(i); }

    cow_String TypeString() const override { return cow_String(m_Bracket == '[' ? "list" : "tuple"); }
    cow_String AsString() const override;
    bool operator==(const omu_Primitive& other) const override;
    omu_Primitive* Copy() const override { return new omu_PrimTuple(*this); }

private:
    std::vector<std::unique_ptr<omu_Primitive>> m_Items;
    // Every slot before this one holds an item (Put's search starts here).
    std::size_t m_Filled = 0;
    char m_Bracket = '(';
    mutable std::size_t m_Read = 0;
};
