#pragma once

// The byte and bit image of a file (TFile), made of bytes (TByte) made of bits
// (TBit).

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Object.h"

class TArrayList;

// One bit as an object, so bits can be taken out of bytes and put back
// elsewhere (or shared between bytes).
class TBit : public platform::Object {
public:
    static std::shared_ptr<TBit> Create(int v);
    // 1 for any non-zero v, else 0. Returns 0.
    int SetValue(int v);
    int GetValue() const { return value; }
    std::shared_ptr<TBit> clone() const { return Create(value); }

private:
    uint8_t value = 0;
};

// One byte made of eight bit objects; its value is the weighted sum of the
// bits each time it is read (bit 0 has weight 1).
class TByte : public platform::Object {
    struct Token {
        explicit Token() = default;
    };

public:
    // The upper-case hexadecimal digits "0" to "F", shared by every byte.
    static const std::array<std::string, 16> charHexContainer;

    // Bytes are made through Create, fromBinary or fromHex.
    explicit TByte(Token) {}

    // A byte with eight fresh bits, set to v (see SetValue).
    static std::shared_ptr<TByte> Create(int v);
    static std::shared_ptr<TByte> fromBinary(const std::string& s);
    static std::shared_ptr<TByte> fromHex(const std::string& s);

    // Binary text, padded with "0" in front to eight characters and cut to
    // its first eight; each character counts 1 when it reads as a non-zero
    // integer, so "2" sets a bit as "1" does. Returns 0.
    int setBinary(const std::string& s);
    // Eight "0"/"1" characters, most significant bit first.
    std::string getBinary() const;
    // Two upper-case hexadecimal digits (a shorter text gets "0" in front, a
    // longer one is cut to two); other characters, lower case included, count 0.
    // Returns 0.
    int setHex(const std::string& s);
    // Two upper-case digits, high half first.
    std::string getHex() const;
    int GetValue() const;
    // Keeps v's low eight bits; a negative v clears every bit. Returns 0.
    int SetValue(int v);
    // The bit object of weight 2^(i mod 8); none for a negative i.
    std::shared_ptr<TBit> getBit(int i) const;
    // Stores the object b itself as bit i mod 8, so two bytes may share one
    // bit. A negative i or no bit changes nothing. Returns 0.
    int SetBit(int i, std::shared_ptr<TBit> b);
    // A new byte with new bits of the same value.
    std::shared_ptr<TByte> clone() const { return Create(GetValue()); }

private:
    std::array<std::shared_ptr<TBit>, 8> bit;
};

// A whole file held in memory as an editable array of byte objects, with the
// path it is read from and saved to. Meant for small files: every byte costs
// nine objects.
class TFile : public platform::Object {
public:
    using ByteArray = std::vector<std::shared_ptr<TByte>>;

    // A new empty image bound to path; nothing is read.
    static std::shared_ptr<TFile> Create(const std::string& path);
    // Create, then ReadIn; none when the file cannot be read.
    static std::shared_ptr<TFile> Load(const std::string& path);

    int getSize() const { return static_cast<int>(data.size()); }
    // n empty entries (none for n < 0). Returns 0.
    int setSize(int n);
    int Clear();
    int addByteAtLast(std::shared_ptr<TByte> b);
    int addByteAtFirst(std::shared_ptr<TByte> b);
    // Inserts before entry i: i < 0 changes nothing, i >= size appends. Returns 0.
    int addByteAtPos(std::shared_ptr<TByte> b, int i);
    // Removes entry i when it exists. Returns 0.
    int removeByte(int i);
    // Entry i; none outside 0 .. size - 1.
    std::shared_ptr<TByte> GetByte(int i) const;
    // 1 when the very object b is in the image (not an equal value).
    int containsByte(const std::shared_ptr<TByte>& b) const;
    // Index of the first entry that is the object b, or -1.
    int findByte(const std::shared_ptr<TByte>& b) const;
    // Entry i becomes b; an index outside the image changes nothing. Returns 0.
    int SetByte(std::shared_ptr<TByte> b, int i);
    // The image array itself, not a copy.
    ByteArray& getByteArray() { return data; }
    int setByteArray(ByteArray a);
    // A new list over a copy of the image.
    std::shared_ptr<TArrayList> toArrayList() const;
    // The image becomes a copy of the list's elements (anything that is not
    // a byte becomes an empty entry). Returns 0.
    int fromArrayList(const std::shared_ptr<TArrayList>& l);
    int setFilename(const std::string& path);
    std::string GetFilename() const { return filename; }

    // Replaces the image by the file's bytes. 1 on success; 0, with the image
    // unchanged, when the file cannot be opened or read whole.
    int ReadIn();
    // Writes exactly the image (an empty entry as 0) through a temporary file
    // that replaces the old one only when every byte reached the disk. 1 on
    // success; 0 on any failure, with the old file left as it was.
    int Save() const;

private:
    ByteArray data;
    std::string filename;
};
