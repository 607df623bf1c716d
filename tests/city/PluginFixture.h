#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "city/CityState.h"
#include "city/config/TConfig.h"
#include "city/plugins/TPicturePlugin.h"
#include "city/plugins/TPlugin.h"
#include "city/roads/TStreet.h"
#include "city/roads/TVehicle.h"
#include "platform/Files.h"
#include "platform/Image.h"
#include "platform/Pixmap.h"
#include "platform/Text.h"
#include "tests/city/TempDir.h"

// Key and value lines of one scope, in order.
using IniKeys = std::vector<std::pair<std::string, std::string>>;

// The text of a plugin file: the head, then one scope per entry.
inline std::string IniText(const IniKeys& head, const std::vector<IniKeys>& scopes)
{
    std::string text;
    for (const auto& [key, value] : head) text += "- " + key + "\n" + value + "\n";
    for (const IniKeys& scope : scopes) {
        text += ">\n";
        for (const auto& [key, value] : scope) text += "- " + key + "\n" + value + "\n";
        text += "<\n";
    }
    return text;
}

// Writes bytes, making the folders on the way (no sync: the files are scratch).
inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    ASSERT_TRUE(out.good()) << path;
}

// Writes a plugin file from UTF-8 text, stored as ISO 8859-1 like the real ones.
inline void WriteIni(const std::string& path, const IniKeys& head,
                     const std::vector<IniKeys>& scopes)
{
    WriteBytes(path, platform::Utf8ToLatin1(IniText(head, scopes)));
}

// Writes an opaque PNG of the size.
inline void WritePng(const std::string& path, int width, int height, uint32_t argb = 0xFF336699u)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    auto pixmap = platform::Pixmap::Create(width, height);
    pixmap->Fill(argb);
    ASSERT_TRUE(pixmap->SavePNG(path, 1)) << path;
}

// Empty registries, default tables and configuration for every test, a temp
// folder to build plugin trees in, and the working directory put back.
class PluginTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        startDir_ = platform::CurrentDir();
        ResetAll();
    }
    void TearDown() override
    {
        platform::ChangeDir(startDir_);
        ResetAll();
    }
    static void ResetAll()
    {
        ResetCityState();
        TPicturePlugin::Init();
    }

    // Writes the file into the temp folder and reads it through the loader;
    // the standard output it printed goes to *printed when given.
    int LoadFile(const std::string& relative, const IniKeys& head,
                 const std::vector<IniKeys>& scopes, std::string* printed = nullptr)
    {
        WriteIni(dir / relative, head, scopes);
        testing::internal::CaptureStdout();
        const int n = TPlugin::_LoadINI(dir / relative);
        const std::string out = testing::internal::GetCapturedStdout();
        if (printed) *printed = out;
        return n;
    }

    template <class T>
    std::shared_ptr<T> Registered(const std::string& id)
    {
        return std::dynamic_pointer_cast<T>(TPlugin::Get(id));
    }

    // The message printed for a failed scope of the file.
    static std::string FailureText(const std::string& path, const std::string& reason)
    {
        return "Fehler beim Einlesen des Plugins: " + path + "\r\n" +
               "Verfügbare Zusatzinformationen dazu: " + reason + "\r\n" +
               "***Fehlterhafte Plugins können zu Problemen innerhalb des Spiels führen!***\r\n\n";
    }

    TempDir dir;

private:
    std::string startDir_;
};
