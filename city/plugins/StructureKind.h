#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The kinds of tile content the plugins name: a picture plugin's
// "structuretyp", and the kinds a car drives for. Files carry them as text;
// the text is parsed once when a plugin is loaded and the code compares the
// kind. Other is a text that names none of these (kept as it was read).
enum class StructureKind {
    Other,
    Ground,
    Water,
    Residential,
    Commercial,
    Industrial,
    PublicBuilding,
    PublicPark,
    Award,
    Road,
};

// What each kind shows: its text in the files, its minimap colour (ARGB),
// its zone frame (0 home, 1 commercial, 2 industrial, 3 any other) and
// whether a picture plugin of the kind is used (ground and water by the
// ground, the six kinds of building by the buildings; roads come from street
// plugins, so a picture of that kind is taken by no layer).
struct StructureKindInfo {
    StructureKind kind;
    const char* text;
    uint32_t minimapColour;
    int frame;
    bool picture;
};

// The kind a lowered "structuretyp" text names; Other for any other text.
StructureKind ParseStructureKind(std::string_view text);
const StructureKindInfo& InfoOf(StructureKind kind);
inline const char* TextOf(StructureKind kind)
{
    return InfoOf(kind).text;
}
// The texts of the kinds a picture plugin may have, in the table's order,
// joined by ", ": for a message that names a kind no layer takes.
std::string PictureKindTexts();
