/*
 * Maps each StructureKind to its file text, minimap colour, zone frame and picture flag through
 * one table indexed by the enum value, and turns text back into a kind by searching that table. A
 * compile-time check keeps the rows in enum order, which InfoOf relies on to index directly, and
 * PictureKindTexts joins the texts of the picture rows for warnings.
 */
#include "city/plugins/StructureKind.h"

namespace {

// One row per kind, in the order of the enum.
constexpr StructureKindInfo kKinds[] = {
    {StructureKind::Other, "", 0xFFB1B8C8u, 3, false},
    {StructureKind::Ground, "ground", 0xFFB1B8C8u, 3, true},
    {StructureKind::Water, "water", 0xFFB1B8C8u, 3, true},
    {StructureKind::Residential, "residentalbuilding", 0xFF26FF30u, 0, true},
    {StructureKind::Commercial, "commercialbuilding", 0xFF205CFFu, 1, true},
    {StructureKind::Industrial, "industrialbuilding", 0xFFFFFC23u, 2, true},
    {StructureKind::PublicBuilding, "publicbuilding", 0xFFB1B8C8u, 3, true},
    {StructureKind::PublicPark, "publicpark", 0xFFB1B8C8u, 3, true},
    {StructureKind::Award, "award", 0xFFFF23FCu, 3, true},
    {StructureKind::Road, "road", 0xFFB1B8C8u, 3, false},
};

// Row i must hold the kind whose value is i, so a row added or moved without the enum changing
// stops the build instead of making InfoOf return the wrong row.
constexpr bool InEnumOrder()
{
    for (size_t i = 0; i < std::size(kKinds); ++i)
        if (static_cast<size_t>(kKinds[i].kind) != i) return false;
    return true;
}
static_assert(InEnumOrder(), "the kind table follows the enum");

}  // namespace

StructureKind ParseStructureKind(std::string_view text)
{
    for (const StructureKindInfo& info : kKinds)
        if (info.kind != StructureKind::Other && text == info.text) return info.kind;
    return StructureKind::Other;
}

const StructureKindInfo& InfoOf(StructureKind kind)
{
    const auto index = static_cast<size_t>(kind);
    // A value outside the table, such as one cast from an integer, falls back to row 0, Other.
    return index < std::size(kKinds) ? kKinds[index] : kKinds[0];
}

std::string PictureKindTexts()
{
    std::string texts;
    for (const StructureKindInfo& info : kKinds) {
        // Rows with picture false, Other and Road, are left out.
        if (!info.picture) continue;
        if (!texts.empty()) texts += ", ";
        texts += info.text;
    }
    return texts;
}
