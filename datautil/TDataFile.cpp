/*
 * Reads and writes a file of named sections of name/value pairs, held in memory as a TFile byte
 * image. TDataFile owns a list of TFileHeader sections, and each section owns a list of TFileFlag
 * pairs. WriteOut sizes the image with _getbytesize, then writes the section count followed by
 * each section's name, its flag count and its name and value strings; ReadIn rebuilds both lists
 * in that same order. Lookups by name use maps that are rebuilt only when mustrege marks them
 * stale. findHeader and findFlag can select into currentHeader and currentFlag, which addFlag and
 * the getFlagValue readers use. crypt can move the image's bits by an allocation that the generate
 * methods build, and decrypt applies the inverse.
 */
#include "datautil/TDataFile.h"

#include <climits>
#include <cmath>

#include "datautil/TFastRandom.h"
#include "datautil/TFile.h"
#include "platform/Conv.h"
#include "platform/Text.h"

namespace {

// A section needs at least its name length and its value count, a value its
// name length and its text length: 8 bytes each.
constexpr int64_t kMinItemBytes = 8;

// Strings are stored one byte per character (its code's low 8 bits).
std::string ToFileBytes(const std::string& utf8)
{
    return platform::Utf8ToLatin1(utf8);
}

template <typename T>
std::shared_ptr<T> NthOf(const std::list<std::shared_ptr<T>>& list, int i)
{
    // Out-of-range indexes give null. Otherwise the list is walked from the front, so the cost
    // grows with i.
    if (i < 0 || i >= static_cast<int>(list.size())) return nullptr;
    auto it = list.begin();
    std::advance(it, i);
    return *it;
}

template <typename T>
int RemoveFirstOf(std::list<std::shared_ptr<T>>& list, const std::shared_ptr<T>& item)
{
    // Only the first matching reference is erased, and matching is by identity.
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (*it == item) {
            list.erase(it);
            return 1;
        }
    }
    return 0;
}

// The image's bit count when it fits an int position, else -1.
int64_t BitCount(int bytes)
{
    // The product is taken in 64 bits so it cannot overflow. For example, 300000000 bytes is
    // 2400000000 bits, which is above INT_MAX and so gives -1.
    int64_t m = static_cast<int64_t>(bytes) * 8;
    return m <= INT_MAX ? m : -1;
}

}  // namespace

// ---- TFileFlag ----

std::shared_ptr<TFileFlag> TFileFlag::Create(const std::string& name, const std::string& value,
                                             const std::shared_ptr<TFileHeader>& header, int reg)
{
    auto f = std::make_shared<TFileFlag>(Token{});
    f->Name = name;
    f->value = value;
    f->header = header;
    // With reg 0 the caller adds the flag itself, as TFileHeader::ReadIn does.
    if (reg != 0 && header) header->regFlag(f);
    return f;
}

int TFileFlag::setName(const std::string& name)
{
    Name = name;
    // A new name makes the header's name map stale. setValue leaves the map alone, since the map
    // is keyed only by name.
    if (auto h = header.lock()) h->mustrege = 1;
    return 1;
}

int TFileFlag::setValue(const std::string& text)
{
    value = text;
    return 1;
}

// ---- TFileHeader ----

std::shared_ptr<TFileHeader> TFileHeader::Create(const std::string& name,
                                                 const std::shared_ptr<TDataFile>& file, int reg)
{
    auto h = std::make_shared<TFileHeader>(Token{});
    h->Name = name;
    h->File = file;
    // Registering also selects the new section, so a following addFlag goes into it.
    if (reg != 0 && file) file->regHeader(h, 1);
    return h;
}

int TFileHeader::setName(const std::string& name)
{
    Name = name;
    if (auto f = File.lock()) f->mustrege = 1;
    return 1;
}

std::shared_ptr<TFileFlag> TFileHeader::getFlag(int i) const
{
    return NthOf(Flags, i);
}

int TFileHeader::regFlag(std::shared_ptr<TFileFlag> f)
{
    if (!f) return 0;
    Flags.push_back(std::move(f));
    mustrege = 1;
    return 1;
}

int TFileHeader::remFlag(const std::shared_ptr<TFileFlag>& f)
{
    // The map is marked stale even when f was not in the list.
    mustrege = 1;
    return RemoveFirstOf(Flags, f);
}

std::shared_ptr<TFileFlag> TFileHeader::findFlag(const std::string& name)
{
    // The map is rebuilt only on the first lookup after a change.
    if (mustrege) _generateMap();
    auto it = flagMap.find(name);
    return it == flagMap.end() ? nullptr : it->second;
}

int TFileHeader::Clear()
{
    Flags.clear();
    flagMap.clear();
    return 1;
}

int TFileHeader::_generateMap()
{
    flagMap.clear();
    // Later entries overwrite earlier ones: a name finds the last of its values.
    for (const auto& f : Flags) flagMap[f->getName()] = f;
    mustrege = 0;
    return 1;
}

int TFileHeader::ReadIn()
{
    auto file = File.lock();
    if (!file) return 0;
    // The count is read at the file's current position, so the caller must already have read the
    // section's name.
    int count = file->_readBigShort();
    Clear();
    if (count < 0) return 0;
    // A count that cannot fit in what is left fails before anything is built.
    if (count * kMinItemBytes > file->bytesLeft()) return 0;
    auto self = std::static_pointer_cast<TFileHeader>(shared_from_this());
    for (int i = 0; i < count; ++i) {
        int error = 0;
        std::string name = file->_readString(error);
        std::string text = file->_readString(error);
        if (error) return 0;
        // Flags are created unregistered and appended here, which avoids raising mustrege through
        // regFlag on every one.
        Flags.push_back(TFileFlag::Create(name, text, self, 0));
        // Set on every append, so a read that fails later leaves a usable index.
        mustrege = 1;
    }
    mustrege = 1;
    return 1;
}

int TFileHeader::WriteOut()
{
    auto file = File.lock();
    if (!file) return 0;
    // Writes at the file's current position, in the order ReadIn reads it back.
    file->_writeBigShort(countFlags());
    for (const auto& f : Flags) {
        file->_writeString(f->getName());
        file->_writeString(f->getValue());
    }
    return 0;
}

// ---- TDataFile: the image ----

std::shared_ptr<TDataFile> TDataFile::Create(const std::string& path)
{
    auto d = std::make_shared<TDataFile>(Token{});
    d->File = TFile::Create(path);
    return d;
}

std::shared_ptr<TDataFile> TDataFile::Load(const std::string& path)
{
    // Unlike Create, Load gives null when the image cannot be loaded.
    auto image = TFile::Load(path);
    if (!image) return nullptr;
    auto d = std::make_shared<TDataFile>(Token{});
    d->File = std::move(image);
    return d;
}

int TDataFile::getSize() const
{
    return File ? File->getSize() : 0;
}

std::string TDataFile::GetFilename() const
{
    return File ? File->GetFilename() : std::string();
}

std::string TDataFile::setFilename(const std::string& path)
{
    if (File) File->setFilename(path);
    return std::string();
}

int TDataFile::Save()
{
    return File ? File->Save() : 0;
}

int64_t TDataFile::bytesLeft() const
{
    // Taken in 64 bits, and negative when the position has been moved past the end.
    return static_cast<int64_t>(getSize()) - filepos;
}

int TDataFile::_seekFile(int position)
{
    // The position is not range-checked here. Reads and writes outside the image fail at the byte
    // level instead.
    filepos = position;
    return 1;
}

int TDataFile::_endOfFile() const
{
    return filepos >= getSize() ? 1 : 0;
}

int TDataFile::_WriteByte(int v)
{
    // Writing outside the image returns 0 and leaves the position where it was. The image has to
    // be sized before writing, as WriteOut does.
    if (!File || filepos < 0 || filepos >= File->getSize()) return 0;
    File->SetByte(TByte::Create(v), filepos);
    ++filepos;
    return 1;
}

int TDataFile::_ReadByte()
{
    if (!File || filepos < 0 || filepos >= File->getSize()) return -1;
    auto b = File->GetByte(filepos);
    if (!b) return -1;
    ++filepos;
    return b->GetValue();
}

int TDataFile::_writeBigShort(int v)
{
    for (int k = 0; k < numberByteSize; ++k) {
        // Bytes go most significant first. With a width of 4, the value 258 is written as 0, 0, 1,
        // 2.
        double weight = std::pow(256.0, numberByteSize - 1 - k);
        _WriteByte(static_cast<int>(std::fmod(v / weight, 256.0)));
    }
    return 1;
}

int TDataFile::_readBigShort()
{
    double r = 0;
    for (int k = 0; k < numberByteSize; ++k) {
        int b = _ReadByte();
        // A missing byte (-1) counts with its weight like any other, which
        // makes a number cut short at its first bytes negative.
        r = std::trunc(std::pow(256.0, numberByteSize - 1 - k) * b + r);
    }
    // Values from 2^31 up do not fit an int: report them as a failure.
    if (r > INT_MAX) return -1;
    return static_cast<int>(r);
}

int TDataFile::_writeString(const std::string& s)
{
    std::string bytes = ToFileBytes(s);
    // The length is the count of file bytes after conversion, so a character that takes two UTF-8
    // bytes counts as one.
    _writeBigShort(static_cast<int>(bytes.size()));
    for (char c : bytes) _WriteByte(static_cast<unsigned char>(c));
    return 1;
}

std::string TDataFile::_readString(int& error)
{
    int n = _readBigShort();
    // A negative length, or one longer than what remains, fails before any byte is read.
    if (n < 0 || n > bytesLeft()) {
        error = 1;
        return std::string();
    }
    return _readOnlyString(n, error);
}

std::string TDataFile::_readOnlyString(int n, int& error)
{
    // Checked before anything is allocated: a broken length must not make
    // the reader reserve gigabytes.
    if (n > bytesLeft()) {
        error = 1;
        return std::string();
    }
    std::string bytes;
    if (n > 0) bytes.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        int b = _ReadByte();
        if (b < 0) {
            error = 1;
            return std::string();
        }
        bytes += static_cast<char>(b);
    }
    // The file's single-byte characters are turned back into UTF-8.
    return platform::Latin1ToUtf8(bytes);
}

int TDataFile::_getbytesize() const
{
    // The size is the section count, plus for each section its name's length field, its flag count
    // and its name bytes, plus for each flag two length fields and both strings. This is exactly
    // what WriteOut writes.
    int64_t size = numberByteSize;
    for (const auto& h : Headers) {
        size += 2 * numberByteSize + static_cast<int64_t>(ToFileBytes(h->Name).size());
        for (const auto& f : h->Flags) {
            size += 2 * numberByteSize + static_cast<int64_t>(ToFileBytes(f->getName()).size()) +
                    static_cast<int64_t>(ToFileBytes(f->getValue()).size());
        }
    }
    return size <= INT_MAX ? static_cast<int>(size) : INT_MAX;
}

// ---- TDataFile: sections ----

int TDataFile::WriteOut()
{
    if (!File) return 0;
    // The old bytes are discarded and the image is resized to fit before writing starts at
    // position 0.
    File->Clear();
    File->setSize(_getbytesize());
    filepos = 0;
    _writeBigShort(countHeaders());
    for (const auto& h : Headers) {
        _writeString(h->Name);
        h->WriteOut();
    }
    return 1;
}

int TDataFile::ReadIn()
{
    if (!File) return 0;
    // The sections are cleared first. A failed read leaves the sections that were complete before
    // the failure.
    Clear();
    filepos = 0;
    int count = _readBigShort();
    if (count < 0) return 0;
    if (count * kMinItemBytes > bytesLeft()) return 0;
    auto self = std::static_pointer_cast<TDataFile>(shared_from_this());
    for (int i = 0; i < count; ++i) {
        int error = 0;
        std::string name = _readString(error);
        if (error) return 0;
        // The section is created unregistered and appended only after its flags have read cleanly,
        // so a broken section is never kept.
        auto h = TFileHeader::Create(name, self, 0);
        if (!h->ReadIn()) return 0;
        Headers.push_back(std::move(h));
        // Set on every append, so a read that fails later leaves a usable index.
        mustrege = 1;
    }
    mustrege = 1;
    return 1;
}

int TDataFile::_generateMap()
{
    headerMap.clear();
    // Later entries overwrite earlier ones: a name finds the last of its sections.
    for (const auto& h : Headers) headerMap[h->Name] = h;
    mustrege = 0;
    return 1;
}

int TDataFile::Clear()
{
    Headers.clear();
    headerMap.clear();
    return 1;
}

int TDataFile::regHeader(std::shared_ptr<TFileHeader> h, int select)
{
    if (!h) return 0;
    Headers.push_back(h);
    if (select != 0) selectHeader(h);
    mustrege = 1;
    return 1;
}

std::shared_ptr<TFileHeader> TDataFile::addHeader(const std::string& name)
{
    return TFileHeader::Create(name, std::static_pointer_cast<TDataFile>(shared_from_this()), 1);
}

std::shared_ptr<TFileFlag> TDataFile::addFlag(const std::string& name, const std::string& value)
{
    // Without a selected section nothing is added, and null is returned.
    if (!currentHeader) return nullptr;
    return TFileFlag::Create(name, value, currentHeader, 1);
}

int TDataFile::remHeader(const std::shared_ptr<TFileHeader>& h)
{
    mustrege = 1;
    return RemoveFirstOf(Headers, h);
}

std::shared_ptr<TFileHeader> TDataFile::getHeader(int i) const
{
    return NthOf(Headers, i);
}

std::shared_ptr<TFileHeader> TDataFile::findHeader(const std::string& name, int select)
{
    if (mustrege) _generateMap();
    auto it = headerMap.find(name);
    auto h = it == headerMap.end() ? nullptr : it->second;
    // With select set, a missing name selects null and clears the previous selection.
    if (select != 0) currentHeader = h;
    return h;
}

std::shared_ptr<TFileFlag> TDataFile::findFlag(const std::string& name, int select)
{
    // Only the selected section is searched.
    auto f = currentHeader ? currentHeader->findFlag(name) : nullptr;
    if (select != 0) currentFlag = f;
    return f;
}

int TDataFile::selectHeader(std::shared_ptr<TFileHeader> h)
{
    currentHeader = std::move(h);
    return 1;
}

int TDataFile::selectFlag(std::shared_ptr<TFileFlag> f)
{
    currentFlag = std::move(f);
    return 1;
}

std::string TDataFile::getFlagValue(const std::string& dflt) const
{
    return currentFlag ? currentFlag->getValue() : dflt;
}

int TDataFile::getFlagValueInt(int dflt) const
{
    // A missing flag gives the default by way of text: TextToInt(IntToText(dflt)).
    return platform::TextToInt(getFlagValue(platform::IntToText(dflt)));
}

float TDataFile::getFlagValueFloat(float dflt) const
{
    return platform::TextToFloat(getFlagValue(platform::FloatToText(dflt)));
}

double TDataFile::getFlagValueDouble(double dflt) const
{
    // The default is returned as it is: passing it through text could round it.
    if (!currentFlag) return dflt;
    return platform::TextToDouble(currentFlag->getValue());
}

uint8_t TDataFile::getFlagValueByte(uint8_t dflt) const
{
    // Only the low 8 bits are kept, so a stored 300 reads as 44.
    return static_cast<uint8_t>(platform::TextToInt(getFlagValue(platform::IntToText(dflt))) &
                                0xFF);
}

// ---- TDataFile: bit shuffling ----

std::vector<int> TDataFile::generateKeyAllocation(int key) const
{
    int64_t m = BitCount(getSize());
    if (m <= 0) return {};
    auto gen = TFastRandom::Create(key);
    // Each step hands the next number to the (d + 1)-th position still free,
    // counting from the start. A Fenwick tree over the free positions finds
    // it in log time; the result is the same as walking the array.
    const int n = static_cast<int>(m);
    std::vector<int> tree(static_cast<size_t>(n) + 1);
    // Each tree node counts the free positions in a span of i & -i positions. At the start every
    // position is free, so each count equals its span.
    for (int i = 1; i <= n; ++i) tree[i] = i & -i;
    int top = 1;
    while (top * 2 <= n) top *= 2;
    std::vector<int> r(static_cast<size_t>(n), -1);
    for (int j = 0; j < n; ++j) {
        // k is 1-based: the k-th free position receives step number j. For example, with n = 4 and
        // a first draw of 2, k is 3 and position 2 gets 0.
        int k = gen->GetIntIn(0, n - 1 - j) + 1;
        int pos = 0;
        for (int step = top; step > 0; step >>= 1) {
            // The descent skips whole spans with fewer than k free positions, taking their count
            // from k, and stops just before the k-th free position.
            if (pos + step <= n && tree[pos + step] < k) {
                pos += step;
                k -= tree[pos];
            }
        }
        r[pos] = j;
        // The chosen position (1-based pos + 1) is marked taken in every node that covers it.
        for (int i = pos + 1; i <= n; i += i & -i) --tree[i];
    }
    return r;
}

std::vector<int> TDataFile::generateMovementAllocation(int offset) const
{
    int64_t m = BitCount(getSize());
    if (m <= 0) return {};
    std::vector<int> r(static_cast<size_t>(m));
    // A rotation: with 16 bits and offset 3, position 13 is sent to 0.
    for (int64_t p = 0; p < m; ++p) r[p] = static_cast<int>((offset + p) % m);
    return r;
}

std::vector<int> TDataFile::generateMovementKeyAllocation(const std::vector<int>& pattern) const
{
    int64_t m = BitCount(getSize());
    int64_t q = static_cast<int64_t>(pattern.size());
    if (m <= 0 || q == 0) return {};
    std::vector<int> r(static_cast<size_t>(m));
    // The pattern reorders positions within blocks of q. With q = 4 and pattern {2, 0, 3, 1},
    // position 5 lies in the block starting at 4 and goes to 4 + pattern[1] = 4.
    for (int64_t p = 0; p < m; ++p) r[p] = static_cast<int>(((p / q) * q + pattern[p % q]) % m);
    return r;
}

int TDataFile::_checkAlloc(const std::vector<int>& allocation) const
{
    int64_t m = static_cast<int64_t>(getSize()) * 8;
    // The allocation needs exactly one target for each bit of the image, and every target must lie
    // inside it.
    if (static_cast<int64_t>(allocation.size()) != m) return 0;
    for (int v : allocation)
        if (v < 0 || v >= m) return 0;
    return 1;
}

bool TDataFile::isPermutation(const std::vector<int>& allocation) const
{
    if (!_checkAlloc(allocation)) return false;
    // Two positions sending their bits to one place would leave a byte with a
    // bit missing and another with a bit shared.
    std::vector<bool> seen(allocation.size());
    for (int v : allocation) {
        if (seen[v]) return false;
        seen[v] = true;
    }
    return true;
}

int TDataFile::crypt(const std::vector<int>& allocation)
{
    if (!File || !isPermutation(allocation)) return 0;
    const int n = File->getSize();
    // Every byte is checked before any bit moves, so a missing byte fails without leaving the
    // image half moved.
    for (int i = 0; i < n; ++i)
        if (!File->GetByte(i)) return 0;
    std::vector<std::shared_ptr<TBit>> bits(allocation.size());
    // All the bits are gathered before any is written, so no write overwrites a bit that has not
    // yet been read. Position p is bit p % 8 of byte p / 8; position 19 is bit 3 of byte 2.
    for (size_t p = 0; p < bits.size(); ++p) {
        bits[p] = File->GetByte(static_cast<int>(p / 8))->getBit(static_cast<int>(p % 8));
    }
    for (size_t p = 0; p < bits.size(); ++p) {
        int to = allocation[p];
        File->GetByte(to / 8)->SetBit(to % 8, bits[p]);
    }
    return 1;
}

int TDataFile::decrypt(const std::vector<int>& allocation)
{
    if (!isPermutation(allocation)) return 0;
    std::vector<int> inverse(allocation.size());
    // Each bit that crypt sends from p to allocation[p] is sent back from allocation[p] to p.
    for (size_t p = 0; p < allocation.size(); ++p) inverse[allocation[p]] = static_cast<int>(p);
    return crypt(inverse);
}
