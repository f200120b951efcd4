#pragma once

// What the tests of a program outside the suite writing an ini file share: the file it rewrites,
// the save of ours made meanwhile, and the writes it makes in place.

#include "platform/ini_file.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <unistd.h>

namespace outside_writer {

// A client ini of 40 keys and a [VideoMode] section of the given width, then more.
inline std::string clientIni(const std::string &width, const std::string &more = std::string())
{
    std::string text = "[Defaults]\r\n";
    for (int i = 0; i < 40; ++i)
        text += "Key" + std::to_string(i) + "=value" + std::to_string(i) + "\r\n";
    return text + "[VideoMode]\r\nWidth=" + width + "\r\n" + more;
}

// What a save writes, grouped or as single writes.
inline void saveEdits(platform::IniFile &ini)
{
    ini.writeString("Defaults", "Log", "TRUE");
    ini.writeString("Defaults", "Key3", "changed");
    ini.writeString("Chat", "Channels", "general");
}

// The file that the save's writes give on text.
inline std::string saved(const testing_support::TempFolder &temp, const std::string &text)
{
    const std::string path = temp.file("expected.ini");
    testing_support::writeFile(path, text);
    platform::IniFile ini(path);
    saveEdits(ini);
    return testing_support::readFile(path);
}

inline void writeAt(int fd, std::string_view bytes, std::size_t offset)
{
    ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)), ssize_t(bytes.size()));
}

} // namespace outside_writer
