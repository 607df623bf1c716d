#pragma once

// The sectioned data file (TDataFile), its sections (TFileHeader) and their
// values (TFileFlag).

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Object.h"

class TFile;
class TDataFile;
class TFileHeader;

// One named text value of a section.
class TFileFlag : public platform::Object {
    struct Token {
        explicit Token() = default;
    };

public:
    // Values are made through Create.
    explicit TFileFlag(Token) {}

    // A new value belonging to header; when reg is not 0 it is appended to
    // the header's values.
    static std::shared_ptr<TFileFlag> Create(const std::string& name, const std::string& value,
                                             const std::shared_ptr<TFileHeader>& header, int reg);

    std::string getName() const { return Name; }
    // Renaming marks the section's name index for rebuilding. Returns 1.
    int setName(const std::string& name);
    std::string getValue() const { return value; }
    int setValue(const std::string& text);

private:
    std::weak_ptr<TFileHeader> header;
    std::string Name;
    std::string value;
};

// One named section of a data file: an ordered list of values with an index
// by name. Several values may share a name; a look-up finds the last of them.
class TFileHeader : public platform::Object {
    struct Token {
        explicit Token() = default;
    };

public:
    // Sections are made through Create.
    explicit TFileHeader(Token) {}

    // A new section of file; when reg is not 0 it is appended to the file's
    // sections and selected.
    static std::shared_ptr<TFileHeader> Create(const std::string& name,
                                               const std::shared_ptr<TDataFile>& file, int reg);

    std::string GetName() const { return Name; }
    // Renaming marks the file's name index for rebuilding. Returns 1.
    int setName(const std::string& name);
    int countFlags() const { return static_cast<int>(Flags.size()); }
    // Value i in list order; none outside 0 .. count - 1.
    std::shared_ptr<TFileFlag> getFlag(int i) const;
    // Appends f (none is refused with 0). Returns 1.
    int regFlag(std::shared_ptr<TFileFlag> f);
    // Removes the first occurrence of the object f; 1 when one was removed.
    int remFlag(const std::shared_ptr<TFileFlag>& f);
    // The last value of that name, or none.
    std::shared_ptr<TFileFlag> findFlag(const std::string& name);
    int Clear();
    // Reads this section's values from the file's image at its read position.
    // 1 on success; 0 on a count or text that is negative, cut short or larger
    // than what is left (the values read before stay).
    int ReadIn();
    // Writes the value count and the values into the file's image. Returns 0.
    int WriteOut();
    int _generateMap();

private:
    friend class TFileFlag;
    friend class TDataFile;

    std::weak_ptr<TDataFile> File;
    std::string Name;
    std::list<std::shared_ptr<TFileFlag>> Flags;
    std::map<std::string, std::shared_ptr<TFileFlag>> flagMap;
    int mustrege = 0;
};

// Named sections of named text values in a small binary file. Every number is
// 4 bytes, most significant first; a string is its length and then one byte
// per character (the low 8 bits of its code). The sections are turned into a
// byte image (WriteOut) that is saved whole (Save), and read back from a
// loaded image (ReadIn). Between these steps the image may be shuffled bit by
// bit (crypt, decrypt): that is a reversible rearrangement anyone can undo,
// not encryption, and nothing may rely on it to protect a secret.
class TDataFile : public platform::Object {
    struct Token {
        explicit Token() = default;
    };

public:
    static constexpr int numberByteSize = 4;

    // Data files are made through Create or Load.
    explicit TDataFile(Token) {}

    // A data file over a new empty image for path; nothing is read.
    static std::shared_ptr<TDataFile> Create(const std::string& path);
    // A data file over the image of the file at path, not yet parsed (call
    // ReadIn, after decrypt if the image is shuffled); none when the file
    // cannot be read.
    static std::shared_ptr<TDataFile> Load(const std::string& path);

    // Size of the byte image in bytes.
    int getSize() const;
    std::string GetFilename() const;
    // Returns the empty text.
    std::string setFilename(const std::string& path);

    // Bit positions: position p is bit p mod 8 (weight 2^(p mod 8)) of byte
    // p div 8. An allocation a sends the bit at position p to position a[p];
    // it has to be made for the image it is applied to.

    // A permutation of the image's bit positions that depends only on key and
    // the image size (key 0 uses the generator's default seed).
    std::vector<int> generateKeyAllocation(int key) const;
    // Position p goes to (offset + p) mod 8n, the remainder keeping the sign
    // of offset + p (so a negative offset can give entries crypt refuses).
    std::vector<int> generateMovementAllocation(int offset) const;
    // Each block of pattern-length positions is rearranged by the pattern,
    // wrapping past the end; an empty pattern gives an empty allocation.
    std::vector<int> generateMovementKeyAllocation(const std::vector<int>& pattern) const;
    // Moves every bit object to the position the allocation gives. 1, or 0
    // with the image unchanged when the allocation is not a permutation of
    // the image's bit positions.
    int crypt(const std::vector<int>& allocation);
    // Undoes crypt with the same allocation; refuses what crypt refuses.
    int decrypt(const std::vector<int>& allocation);
    // 1 when the allocation has 8 x size entries, each from 0 to 8 x size - 1
    // (it does not test that they all differ).
    int _checkAlloc(const std::vector<int>& allocation) const;

    // Parses the image into sections. 1 on success; 0 at the first failure
    // (a negative, oversized or cut-short count or text), keeping the
    // sections completely read before it.
    int ReadIn();
    int _generateMap();
    // Serialises the sections into the image, sized exactly. 1, or 0 when
    // there is no image.
    int WriteOut();
    // Writes the image to its path. 1, or 0 (old file intact) on failure.
    int Save();
    // Empties the sections; the selection stays.
    int Clear();

    int _seekFile(int position);
    // Stores TByte::Create(v) (low 8 bits; 0 for a negative v) at the write position and moves
    // on. 1, or 0 when the position lies outside the image (nothing stored).
    int _WriteByte(int v);
    // Serialised size of the current sections.
    int _getbytesize() const;
    int _writeBigShort(int v);
    int _writeString(const std::string& s);
    // The byte at the read position, then moves on; -1, without moving, at
    // the end of the image or on an empty entry.
    int _ReadByte();
    // A 4-byte number; negative when a byte is missing or when the value is
    // 2^31 or more (both are failures for every caller).
    int _readBigShort();
    // A length and that many characters; sets error to 1 and gives the empty
    // text when the length is negative or more than the bytes left.
    std::string _readString(int& error);
    // n characters; sets error to 1 and gives the empty text when they are
    // not all there.
    std::string _readOnlyString(int n, int& error);
    int _endOfFile() const;

    // Appends h, selecting it when select is not 0 (none is refused with 0).
    int regHeader(std::shared_ptr<TFileHeader> h, int select);
    // A new section appended and selected.
    std::shared_ptr<TFileHeader> addHeader(const std::string& name);
    // A new value appended to the selected section; none when none is selected.
    std::shared_ptr<TFileFlag> addFlag(const std::string& name, const std::string& value);
    // Removes the first occurrence of the object h; 1 when one was removed.
    // The selection stays.
    int remHeader(const std::shared_ptr<TFileHeader>& h);
    int countHeaders() const { return static_cast<int>(Headers.size()); }
    // Section i in list order; none outside 0 .. count - 1.
    std::shared_ptr<TFileHeader> getHeader(int i) const;
    // The last section of that name, or none; when select is not 0 the result
    // (none included) becomes the selected section.
    std::shared_ptr<TFileHeader> findHeader(const std::string& name, int select);
    // The last value of that name in the selected section, or none; when
    // select is not 0 the result (none included) becomes the selected value.
    std::shared_ptr<TFileFlag> findFlag(const std::string& name, int select);
    // The selected value's text, or dflt when no value is selected.
    std::string getFlagValue(const std::string& dflt) const;
    // The selected value's text read as an integer ("$" hex, "%" binary).
    int getFlagValueInt(int dflt) const;
    float getFlagValueFloat(float dflt) const;
    double getFlagValueDouble(double dflt) const;
    // The integer reading's low 8 bits.
    uint8_t getFlagValueByte(uint8_t dflt) const;
    int selectHeader(std::shared_ptr<TFileHeader> h);
    int selectFlag(std::shared_ptr<TFileFlag> f);
    std::shared_ptr<TFileHeader> getCurrentHeader() const { return currentHeader; }
    std::shared_ptr<TFileFlag> getCurrentFlag() const { return currentFlag; }

private:
    friend class TFileHeader;

    // Bytes from the read position to the end of the image.
    int64_t bytesLeft() const;
    bool isPermutation(const std::vector<int>& allocation) const;

    std::shared_ptr<TFile> File;
    std::list<std::shared_ptr<TFileHeader>> Headers;
    std::map<std::string, std::shared_ptr<TFileHeader>> headerMap;
    int filepos = 0;
    int mustrege = 0;
    // Held by counted reference, so a selection stays usable after its
    // section is removed, cleared or read anew.
    std::shared_ptr<TFileHeader> currentHeader;
    std::shared_ptr<TFileFlag> currentFlag;
};
