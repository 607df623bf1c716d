#include <gtest/gtest.h>

#include <string>

#include "city/plugins/StructureKind.h"

// Every text the files use names its kind, and the kind gives the text back,
// so a plugin read and written again keeps its structure type.
TEST(StructureKind, FileTextsAndKindsMatchBothWays)
{
    const struct {
        const char* text;
        StructureKind kind;
    } cases[] = {
        {"ground", StructureKind::Ground},
        {"water", StructureKind::Water},
        {"residentalbuilding", StructureKind::Residential},
        {"commercialbuilding", StructureKind::Commercial},
        {"industrialbuilding", StructureKind::Industrial},
        {"publicbuilding", StructureKind::PublicBuilding},
        {"publicpark", StructureKind::PublicPark},
        {"award", StructureKind::Award},
        {"road", StructureKind::Road},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseStructureKind(c.text), c.kind) << c.text;
        EXPECT_EQ(std::string(TextOf(c.kind)), c.text);
    }
}

// The texts are compared as read (the loader lowers them first): a text in
// other case, the correct spelling of the files' "residental", padding or an
// empty text names no kind.
TEST(StructureKind, OtherTextsNameNoKind)
{
    for (const char* text : {"", "Ground", "residentialbuilding", " water", "award ", "other"})
        EXPECT_EQ(ParseStructureKind(text), StructureKind::Other) << '"' << text << '"';
}
