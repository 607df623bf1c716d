#pragma once

#include <string>
#include <vector>

// Every key the game's loader reads from a scope, per plugin type, with the
// text it reads a missing key as. Written from the loader's rules, not from
// the editor's definition, so that the two can be held against each other.
struct GameKey {
    std::string key;
    std::string missing;
};

inline std::vector<GameKey> PictureKeys()
{
    std::vector<GameKey> keys = {
        {"id1", ""},
        {"structuretyp", ""},
        {"name", ""},
        {"techlevel", ""},
        {"price", ""},
        {"alimony", "0"},
        {"height", ""},
        {"population", ""},
        {"worker name", ""},
        {"worker pic", ""},
        {"max. cars", ""},
        {"anim frames", ""},
        {"anim speed", ""},
        {"deco anim frames", ""},
        {"deco anim speed", ""},
        {"airpollution", ""},
        {"waterpollution", ""},
        {"radius pollution", ""},
        {"smoke handler id", "-1"},
        {"smoke handler x", ""},
        {"smoke handler y", ""},
        {"smoke handler geschw", ""},
        {"no road needed", ""},
        {"deco frames", ""},
        {"construction time", "30"},
        {"car ids", ""},
    };
    for (const char* k : {"1", "2", "3", "4"}) {
        if (std::string(k) != "1") keys.push_back({std::string("id") + k, ""});
        keys.push_back({std::string("picture") + k, ""});
        keys.push_back({std::string("Size-x") + k, ""});
        keys.push_back({std::string("Size-y") + k, ""});
    }
    for (const char* stem :
         {"water", "energy", "medic", "religion", "sport", "police", "firebrigade", "culture",
          "freetime", "education", "radio", "tv", "airpollution", "waterpollution", "noise"})
        for (const char* suffix : {" value", " radius", " needed"})
            keys.push_back({std::string(stem) + suffix, ""});
    return keys;
}

inline std::vector<GameKey> StreetKeys()
{
    return {{"name", "unnamed street"},
            {"id", ""},
            {"level", "0"},
            {"price", "0"},
            {"image", ""},
            {"trafficlights", ""},
            {"bridge images", ""},
            {"bridge names", ""},
            {"bridge heights", "0"},
            {"max bridge length", ""},
            {"bridge price", ""},
            {"car speed", ""},
            {"near water", ""},
            {"air pollution value", ""},
            {"air pollution radius", ""},
            {"noise value", ""},
            {"noise radius", ""}};
}

inline std::vector<GameKey> CarKeys()
{
    return {{"name", ""},
            {"id", ""},
            {"images", ""},
            {"levels", "1;2;3;4;5;6"},
            {"kinds",
             "ground;publicpark;road;residentalbuilding;commercialbuilding;"
             "industrialbuilding;publicbuilding;award;water"}};
}

// The keys of a plugin type; the sound type reads none.
inline std::vector<GameKey> KeysOfType(const std::string& type)
{
    if (type == "picture") return PictureKeys();
    if (type == "street") return StreetKeys();
    if (type == "car") return CarKeys();
    return {};
}

// The keys the head of every plugin file gives.
inline std::vector<GameKey> HeadKeys()
{
    return {{"title", ""}, {"author", ""}, {"homepage", ""}};
}
