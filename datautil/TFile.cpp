/*
 * Holds a file's contents as byte objects. TBit keeps 0 or 1. TByte holds eight separate TBit
 * objects, where slot k has weight 2^k, and converts them to and from a number, binary text and
 * two-digit hex text. TFile keeps an ordered array of shared TByte pointers for a path. ReadIn
 * replaces the array with the whole file's bytes, and Save writes all of it back. Inserting or
 * removing at a position copies the array into a TArrayList, edits that copy and copies it back.
 */
#include "datautil/TFile.h"

#include "datautil/TArrayList.h"
#include "platform/Conv.h"
#include "platform/Files.h"
#include "platform/Text.h"

std::shared_ptr<TBit> TBit::Create(int v)
{
    auto b = std::make_shared<TBit>();
    b->SetValue(v);
    return b;
}

int TBit::SetValue(int v)
{
    // Any non-zero input is stored as 1.
    value = v != 0 ? 1 : 0;
    return 0;
}

const std::array<std::string, 16> TByte::charHexContainer = {
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "A", "B", "C", "D", "E", "F"};

std::shared_ptr<TByte> TByte::Create(int v)
{
    auto b = std::make_shared<TByte>(Token{});
    // Each slot gets its own bit object before any value is set, because the getters use the slots
    // without testing them.
    for (auto& slot : b->bit) slot = TBit::Create(0);
    if (v != 0) b->SetValue(v);
    return b;
}

std::shared_ptr<TByte> TByte::fromBinary(const std::string& s)
{
    auto b = Create(0);
    b->setBinary(s);
    return b;
}

std::shared_ptr<TByte> TByte::fromHex(const std::string& s)
{
    auto b = Create(0);
    b->setHex(s);
    return b;
}

int TByte::setBinary(const std::string& s)
{
    // Short text is padded at the front with '0', and only the first eight characters are read.
    // For example, "101" becomes "00000101", which is value 5.
    std::u32string chars = platform::DecodeUtf8(s);
    while (chars.size() < 8) chars.insert(chars.begin(), U'0');
    for (int p = 1; p <= 8; ++p) {
        std::string one = platform::CodePointToUtf8(chars[p - 1]);
        // The leftmost character goes to bit 7. A character counts as 1 when TextToInt gives a
        // non-zero result.
        bit[8 - p]->SetValue(platform::TextToInt(one) != 0 ? 1 : 0);
    }
    return 0;
}

std::string TByte::getBinary() const
{
    std::string out;
    // Most significant bit first, the same order that setBinary reads.
    for (int k = 7; k >= 0; --k) out += bit[k]->GetValue() ? '1' : '0';
    return out;
}

int TByte::setHex(const std::string& s)
{
    std::u32string chars = platform::DecodeUtf8(s);
    // Only the first two characters count, and a single character is padded, so "F" becomes "0F".
    // Matching is exact against the uppercase table, so "a" or any other unlisted character counts
    // as digit 0.
    if (chars.size() > 2) chars.resize(2);
    while (chars.size() < 2) chars.insert(chars.begin(), U'0');
    for (int half = 0; half < 2; ++half) {
        std::string ch = platform::CodePointToUtf8(chars[half]);
        int d = 0;
        for (int i = 0; i < 16; ++i) {
            if (charHexContainer[i] == ch) {
                d = i;
                break;
            }
        }
        // The first character fills bits 4 to 7. For example, "A5" gives 10, which sets bits 7 and
        // 5, then 5, which sets bits 2 and 0, for a value of 165.
        int base = half == 0 ? 4 : 0;
        for (int j = 3; j >= 0; --j) {
            int weight = 1 << j;
            if (weight <= d) {
                bit[base + j]->SetValue(1);
                d -= weight;
            } else {
                bit[base + j]->SetValue(0);
            }
        }
    }
    return 0;
}

std::string TByte::getHex() const
{
    int high = 0;
    int low = 0;
    for (int j = 0; j < 4; ++j) {
        low += bit[j]->GetValue() << j;
        high += bit[4 + j]->GetValue() << j;
    }
    return charHexContainer[high] + charHexContainer[low];
}

int TByte::GetValue() const
{
    int v = 0;
    for (int k = 0; k < 8; ++k) v += bit[k]->GetValue() << k;
    return v;
}

int TByte::SetValue(int v)
{
    // The remainder takes v's sign; a negative one clears every bit.
    int r = v % 256;
    for (int k = 7; k >= 0; --k) {
        int weight = 1 << k;
        if (r >= weight) {
            bit[k]->SetValue(1);
            r -= weight;
        } else {
            bit[k]->SetValue(0);
        }
    }
    return 0;
}

std::shared_ptr<TBit> TByte::getBit(int i) const
{
    if (i < 0) return nullptr;
    // The index wraps modulo 8, so 9 reaches bit 1.
    return bit[i % 8];
}

int TByte::SetBit(int i, std::shared_ptr<TBit> b)
{
    // A byte always holds eight bit objects; an empty one would break every read.
    if (i < 0 || !b) return 0;
    // The given object itself becomes the slot, so whoever else holds it shares this byte's bit.
    bit[i % 8] = std::move(b);
    return 0;
}

std::shared_ptr<TFile> TFile::Create(const std::string& path)
{
    auto f = std::make_shared<TFile>();
    f->filename = path;
    return f;
}

std::shared_ptr<TFile> TFile::Load(const std::string& path)
{
    auto f = Create(path);
    if (!f->ReadIn()) return nullptr;
    return f;
}

int TFile::setSize(int n)
{
    // A zero or negative size gives an empty image.
    data = ByteArray(n > 0 ? static_cast<size_t>(n) : 0);
    return 0;
}

int TFile::Clear()
{
    data = ByteArray();
    return 0;
}

int TFile::addByteAtLast(std::shared_ptr<TByte> b)
{
    data.push_back(std::move(b));
    return 0;
}

int TFile::addByteAtFirst(std::shared_ptr<TByte> b)
{
    data.insert(data.begin(), std::move(b));
    return 0;
}

int TFile::addByteAtPos(std::shared_ptr<TByte> b, int i)
{
    auto list = toArrayList();
    list->InsertBefore(i, std::move(b));
    fromArrayList(list);
    return 0;
}

int TFile::removeByte(int i)
{
    auto list = toArrayList();
    list->RemoveAt(i);
    fromArrayList(list);
    return 0;
}

std::shared_ptr<TByte> TFile::GetByte(int i) const
{
    // An index outside the image gives none.
    if (i < 0 || i >= getSize()) return nullptr;
    return data[i];
}

int TFile::containsByte(const std::shared_ptr<TByte>& b) const
{
    return findByte(b) >= 0 ? 1 : 0;
}

int TFile::findByte(const std::shared_ptr<TByte>& b) const
{
    for (int i = 0; i < getSize(); ++i)
        if (data[i] == b) return i;
    return -1;
}

int TFile::SetByte(std::shared_ptr<TByte> b, int i)
{
    // An index outside the image is ignored silently, and the result is 0 either way.
    if (i < 0 || i >= getSize()) return 0;
    data[i] = std::move(b);
    return 0;
}

int TFile::setByteArray(ByteArray a)
{
    data = std::move(a);
    return 0;
}

std::shared_ptr<TArrayList> TFile::toArrayList() const
{
    return TArrayList::FromArray(TArrayList::Array(data.begin(), data.end()));
}

int TFile::fromArrayList(const std::shared_ptr<TArrayList>& l)
{
    if (!l) return 0;
    ByteArray next;
    next.reserve(static_cast<size_t>(l->Count()));
    // An entry that is not a TByte becomes an empty pointer.
    for (const auto& o : l->ToArray()) next.push_back(std::dynamic_pointer_cast<TByte>(o));
    data = std::move(next);
    return 0;
}

int TFile::setFilename(const std::string& path)
{
    filename = path;
    return 0;
}

int TFile::ReadIn()
{
    auto in = platform::InStream::Open(filename);
    if (!in) return 0;
    int64_t n = in->Size();
    // Positions in the image are int, so a file larger than INT32_MAX bytes is refused.
    if (n < 0 || n > INT32_MAX) return 0;
    std::string bytes(static_cast<size_t>(n), '\0');
    // A file that delivers fewer bytes than its size is not taken as a
    // shorter file: the image stays as it was.
    if (in->Read(bytes.data(), bytes.size()) != bytes.size()) return 0;
    ByteArray next;
    next.reserve(bytes.size());
    // The unsigned char cast keeps bytes 128 to 255 from becoming negative, which SetValue would
    // clear to 0.
    for (char c : bytes) next.push_back(TByte::Create(static_cast<unsigned char>(c)));
    data = std::move(next);
    // The image is replaced only after the whole file has been read, so a failure leaves the old
    // contents in place.
    return 1;
}

int TFile::Save() const
{
    std::string bytes;
    bytes.reserve(data.size());
    // An empty entry is written as byte 0.
    for (const auto& b : data) bytes += static_cast<char>(b ? b->GetValue() : 0);
    return platform::WriteFileAtomic(filename, bytes) ? 1 : 0;
}
