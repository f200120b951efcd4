/*
 * Tests platform::Registry, which keeps each root key in its own hive file in the store folder,
 * named after the root, such as HKEY_CURRENT_USER.reg. A hive file holds a "Kestrum Registry Store
 * 1" header, bracketed key lines and quoted value lines. The tests drive Registry objects, check
 * the files they leave, and write or damage files by hand to check what is read back. Each test
 * works in a store of its own, from ScopedStore or named through KESTRUM_REGISTRY_DIR. Store
 * failures arrive as RegistryError, whose text names the hive file and, for an unparsable file,
 * the line; writes take a lock file beside the hive and rename a new file over it.
 */
#include "platform/registry.h"

#include "lock_helpers.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform;
using testing_support::readFile;
using testing_support::ScopedEnv;
using testing_support::ScopedStore;
using testing_support::TempFolder;
using testing_support::writeFile;

namespace {

const std::string suiteKey = "Software\\Quorvane\\Kestrum";

// Runs action and returns the text of the RegistryError it throws, or "(no error)" when it throws
// none. Any other exception passes through to the test.
std::string errorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const RegistryError &error) {
        return error.what();
    }
    return "(no error)";
}

// Sorted, so comparisons do not depend on the order in which the folder is listed.
std::vector<std::string> folderEntries(const std::string &folder)
{
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST(Registry, KeyPathsAndValueNamesIgnoreCaseAndKeepTheFirstSpelling)
{
    ScopedStore store;
    Registry writer(RootKey::LocalMachine);
    ASSERT_TRUE(writer.openKey(suiteKey, true));
    writer.writeString("EverQuestPath", "/games/eq");

    Registry reader(RootKey::LocalMachine);
    // The path is matched in any letter case.
    ASSERT_TRUE(reader.openKey("SOFTWARE\\quorvane\\KESTRUM", false));
    EXPECT_EQ(reader.readString("everquestpath"), "/games/eq");
    // Writing under another case changes the same value rather than adding one, and the first
    // spelling of the name stays.
    reader.writeString("EVERQUESTPATH", "/other");
    // The writer's own read sees the data the other object wrote.
    EXPECT_EQ(writer.readString("EverQuestPath"), "/other");
    EXPECT_EQ(reader.valueNames(), std::vector<std::string> { "EverQuestPath" });

    // A new key takes the spelling of its existing parents; a leading "\" is the root.
    ASSERT_TRUE(reader.openKey("\\SOFTWARE\\QUORVANE\\Server Names", true));
    // The new key is spelled Software\Quorvane in the file, like its existing parents, and the
    // reader's SOFTWARE appears nowhere.
    const std::string file = readFile(store.path() + "/HKEY_LOCAL_MACHINE.reg");
    EXPECT_NE(file.find("[Software\\Quorvane\\Kestrum]\n\"EverQuestPath\"=\"/other\"\n"), std::string::npos)
        << file;
    EXPECT_NE(file.find("[Software\\Quorvane\\Server Names]\n"), std::string::npos) << file;
    EXPECT_EQ(file.find("SOFTWARE"), std::string::npos) << file;

    // The hives are separate.
    Registry user(RootKey::CurrentUser);
    EXPECT_FALSE(user.openKey(suiteKey, false));
}

TEST(Registry, ValueTypesAndErrorTexts)
{
    ScopedStore store;
    // A Registry built without a root uses the current-user hive, whose file is read below.
    Registry registry;
    ASSERT_TRUE(registry.openKey(suiteKey, true));
    registry.writeString("Path", "/games/eq");
    registry.writeInteger("Count", 42);
    registry.writeInteger("Minus", -1);
    registry.writeString("Empty", "");

    EXPECT_EQ(registry.readString("Path"), "/games/eq");
    EXPECT_EQ(registry.readInteger("Count"), 42);
    EXPECT_EQ(registry.readInteger("Minus"), -1);
    EXPECT_EQ(registry.readString("Empty"), "");
    EXPECT_TRUE(registry.valueExists("Empty"));
    // A missing value reads as an empty string without throwing, whereas readInteger of a missing
    // value throws.
    EXPECT_EQ(registry.readString("Missing"), "");
    EXPECT_FALSE(registry.valueExists("Missing"));
    EXPECT_EQ(registry.valueType("Count"), ValueType::DWord);
    EXPECT_EQ(registry.valueType("Path"), ValueType::String);

    // A value changes its type when written with the other one.
    registry.writeInteger("Path2", 7);
    // Written as text after being a number, the value is now text.
    registry.writeString("Path2", "seven");
    EXPECT_EQ(registry.readString("Path2"), "seven");

    // No key is ever opened on this object.
    Registry closed;
    const struct
    {
        const char *name;
        std::function<void()> action;
        std::string message;
    } cases[] = {
        { "text of a number", [&] { registry.readString("Count"); }, "Invalid data type for 'Count'" },
        { "number of a text", [&] { registry.readInteger("Path"); }, "Invalid data type for 'Path'" },
        { "missing number", [&] { registry.readInteger("Nope"); }, "Failed to get data for 'Nope'" },
        { "number, no key open", [&] { closed.readInteger("Count"); }, "Failed to get data for 'Count'" },
        { "write, no key open", [&] { closed.writeString("Path", "x"); }, "Failed to set data for 'Path'" },
        { "number write, no key open", [&] { closed.writeInteger("Count", 1); },
            "Failed to set data for 'Count'" },
    };
    // Type mismatches and missing numbers throw with the value's name in the message. So do number
    // reads and all writes when no key is open.
    for (const auto &c : cases)
        EXPECT_EQ(errorOf(c.action), c.message) << c.name;
    // With no key open, text reads, existence checks and deletes return empty or false instead of
    // throwing.
    EXPECT_EQ(closed.readString("Path"), "");
    EXPECT_FALSE(closed.valueExists("Path"));
    EXPECT_FALSE(closed.deleteValue("Path"));

    const std::string file = readFile(store.path() + "/HKEY_CURRENT_USER.reg");
    // A dword is written as eight lowercase hex digits of its 32 bits: 42 gives 0000002a and -1
    // gives ffffffff.
    EXPECT_NE(file.find("\"Count\"=dword:0000002a\n\"Minus\"=dword:ffffffff\n"), std::string::npos) << file;

    // Deleting ignores case. The second delete finds nothing and returns false.
    EXPECT_TRUE(registry.deleteValue("count"));
    EXPECT_FALSE(registry.deleteValue("Count"));
    // The names keep the order in which they were written, with Count taken out.
    EXPECT_EQ(registry.valueNames(), (std::vector<std::string> { "Path", "Minus", "Empty", "Path2" }));
}

TEST(Registry, DefaultValue)
{
    ScopedStore store;
    Registry registry(RootKey::LocalMachine);
    ASSERT_TRUE(registry.openKey(suiteKey + "\\Server Names", true));
    EXPECT_EQ(registry.readString(""), "");
    // Before it is written, the default value does not exist, even though it reads as empty.
    EXPECT_FALSE(registry.valueExists(""));
    registry.writeString("", "5");
    registry.writeString("tarew", "Tarew Marr");
    EXPECT_EQ(registry.readString(""), "5");
    // The default value is listed under the empty string, here first because it was written first.
    EXPECT_EQ(registry.valueNames(), (std::vector<std::string> { "", "tarew" }));
    const std::string file = readFile(store.path() + "/HKEY_LOCAL_MACHINE.reg");
    // In the file the default value is written as @.
    EXPECT_NE(file.find("\n@=\"5\"\n"), std::string::npos) << file;
    EXPECT_TRUE(registry.deleteValue(""));
    // Once deleted, the default value reads as empty again.
    EXPECT_EQ(registry.readString(""), "");
}

TEST(Registry, OpenWithAndWithoutCreate)
{
    ScopedStore store;
    Registry registry;
    // A failed open without create leaves no key open and does not create the hive file.
    EXPECT_FALSE(registry.openKey(suiteKey, false));
    EXPECT_FALSE(registry.hasOpenKey());
    EXPECT_FALSE(std::filesystem::exists(store.path() + "/HKEY_CURRENT_USER.reg"));

    ASSERT_TRUE(registry.openKey(suiteKey, true));
    EXPECT_TRUE(registry.hasOpenKey());
    registry.closeKey();
    // An empty key is kept, and the keys above it exist.
    for (const std::string &key :
        { suiteKey, std::string("SOFTWARE"), std::string("software\\quorvane"), std::string() })
        EXPECT_TRUE(registry.openKey(key, false)) << key;
    // Only the parents are created: no subkey appears, and a prefix of a key name such as Quorv is
    // not a key.
    EXPECT_FALSE(registry.keyExists("Software\\Quorvane\\Kestrum\\Sub"));
    EXPECT_FALSE(registry.keyExists("Software\\Quorv"));

    // A failed open keeps the key that was open.
    ASSERT_TRUE(registry.openKey(suiteKey, false));
    EXPECT_FALSE(registry.openKey("Software\\Nothing", false));
    EXPECT_EQ(registry.currentPath(), suiteKey);

    // Deleting a key takes its subkeys along and leaves its parent.
    ASSERT_TRUE(registry.openKey(suiteKey + "\\Server Names", true));
    registry.writeString("a", "b");
    // Deleting a missing key fails and returns false, and so does deleting the root, given as an
    // empty path.
    EXPECT_FALSE(registry.deleteKey("Software\\Nothing"));
    EXPECT_FALSE(registry.deleteKey(""));
    // The path matches in any case, and the open Server Names below it goes too.
    EXPECT_TRUE(registry.deleteKey("software\\QUORVANE\\kestrum"));
    EXPECT_FALSE(registry.keyExists(suiteKey + "\\Server Names"));
    EXPECT_FALSE(registry.keyExists(suiteKey));
    EXPECT_TRUE(registry.keyExists("Software\\Quorvane"));
}

TEST(Registry, EveryByteRoundTripsInNamesAndData)
{
    ScopedStore store;
    std::string allBytes;
    for (int c = 0; c < 256; ++c)
        allBytes += static_cast<char>(c);
    std::string keyName = allBytes;
    // Backslash separates the parts of a key path, so it is the one byte left out of the key name.
    // Value names and data keep all 256 bytes, NUL included.
    std::erase(keyName, '\\');

    {
        Registry writer;
        ASSERT_TRUE(writer.openKey(suiteKey + "\\" + keyName, true));
        writer.writeString(allBytes, allBytes);
        // A name and data made of quotes, backslashes, CR and LF, to check how these are escaped
        // in the file.
        writer.writeString("q\"uo\\te", "\"\\\r\n");
    }
    const std::string file = readFile(store.path() + "/HKEY_CURRENT_USER.reg");
    // Each byte outside printable ASCII, CR included, is escaped, so the file holds only printable
    // characters and line feeds.
    EXPECT_TRUE(std::all_of(file.begin(), file.end(), [](char c) {
        return c == '\n' || (c >= 0x20 && c < 0x7F);
    })) << "the file stays 7-bit and line-based";
    // A quote and a backslash each get a backslash before them, and CR and LF become \x0d and
    // \x0a, in lowercase hex.
    EXPECT_NE(file.find("\"q\\\"uo\\\\te\"=\"\\\"\\\\\\x0d\\x0a\""), std::string::npos) << file;

    Registry reader;
    ASSERT_TRUE(reader.openKey(suiteKey + "\\" + keyName, false));
    // Read through a new object, so the values come from the file.
    EXPECT_EQ(reader.readString(allBytes), allBytes);
    EXPECT_EQ(reader.readString("q\"uo\\te"), "\"\\\r\n");
    EXPECT_EQ(reader.valueNames(), (std::vector<std::string> { allBytes, "q\"uo\\te" }));
}

TEST(Registry, ReadsAHandWrittenHive)
{
    ScopedStore store;
    // Written by hand with CRLF line ends, a comment line starting with ';', a blank line, and
    // spaces around the key brackets and around '='. DWORD and its hex digits are in upper case,
    // and one key is named with %25.
    writeFile(store.path() + "/HKEY_LOCAL_MACHINE.reg",
        "Kestrum Registry Store 1\r\n"
        "; written by hand\r\n"
        "\r\n"
        "  [Software\\Quorvane\\Kestrum]  \r\n"
        "\"EverQuestPath\" = \"C:\\\\x\\x41\\xe9\"\r\n"
        "\"Count\"=DWORD:0000002A\r\n"
        "[Software\\Quorvane\\Kestrum\\100%25]\r\n"
        "@=\"pct\"\r\n"
        "[software\\quorvane\\kestrum]\r\n"
        "\"count\"=dword:0000000b\r\n");
    Registry registry(RootKey::LocalMachine);
    ASSERT_TRUE(registry.openKey(suiteKey, false));
    EXPECT_EQ(registry.readString("EverQuestPath"), "C:\\xA\xe9");
    // The later section spells the key in lower case and still adds to the same key, so its dword
    // 0000000b wins: 11.
    EXPECT_EQ(registry.readInteger("Count"), 11) << "a value written twice takes the later data";
    // The key written as 100%25 is opened as 100%, so %25 in a key line reads as a percent sign.
    ASSERT_TRUE(registry.openKey(suiteKey + "\\100%", false));
    EXPECT_EQ(registry.readString(""), "pct");
}

TEST(Registry, WritesReplaceTheHiveAtomically)
{
    ScopedStore store;
    const std::string file = store.path() + "/HKEY_CURRENT_USER.reg";
    Registry registry;
    ASSERT_TRUE(registry.openKey(suiteKey, true));
    registry.writeString("a", "1");
    struct stat before = {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    // The hive is created readable and writable by its owner only.
    EXPECT_EQ(before.st_mode & 0777, 0600u);
    registry.writeString("b", "2");
    struct stat after = {};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    EXPECT_NE(before.st_ino, after.st_ino) << "a new file is renamed over the hive";
    // Only the hive and its lock file remain; no temporary files.
    EXPECT_EQ(folderEntries(store.path()),
        (std::vector<std::string> { ".HKEY_CURRENT_USER.lock", "HKEY_CURRENT_USER.reg" }));

    // A change made by another program in between is kept.
    writeFile(file, readFile(file) + "\"c\"=\"3\"\n");
    // The next write starts from the file as it is now, not from what this object last saw, so c
    // survives.
    registry.writeString("d", "4");
    EXPECT_EQ(registry.readString("c"), "3");
    EXPECT_EQ(registry.valueNames(), (std::vector<std::string> { "a", "b", "c", "d" }));
}

// A hive kept elsewhere (in a folder of dotfiles, say) through a symbolic link.
TEST(Registry, AHiveBehindASymbolicLinkIsWrittenWhereTheLinkLeads)
{
    ScopedStore store;
    TempFolder elsewhere;
    const std::string target = elsewhere.file("user.reg");
    writeFile(target, "Kestrum Registry Store 1\n\n[Software\\Quorvane\\Kestrum]\n\"a\"=\"1\"\n");
    // The hive's name in the store is only a link to the file elsewhere.
    std::filesystem::create_symlink(target, store.path() + "/HKEY_CURRENT_USER.reg");

    Registry registry;
    ASSERT_TRUE(registry.openKey(suiteKey, true));
    registry.writeString("b", "2");

    // The write updates the link's target, and the link stays a link.
    EXPECT_TRUE(std::filesystem::is_symlink(store.path() + "/HKEY_CURRENT_USER.reg"));
    EXPECT_NE(readFile(target).find("\"b\"=\"2\""), std::string::npos);
    EXPECT_EQ(registry.valueNames(), (std::vector<std::string> { "a", "b" }));
    // Nothing is left beside the target: no temporary file and no lock file.
    EXPECT_EQ(folderEntries(elsewhere.path()), std::vector<std::string> { "user.reg" });
}

TEST(Registry, AnUnparsableHiveIsRefusedAndKeptByteForByte)
{
    // Each case gives broken hive bytes and the line the error must name. A dword needs exactly
    // eight hex digits, so seven, nine or none are refused, and hex: is not a type the store
    // reads. Also refused are text after a closed value, an unclosed bracket, an empty part
    // between two backslashes in a key name, and a line that is neither a key nor a quoted value.
    const struct
    {
        const char *name;
        std::string bytes;
        std::string line;
    } cases[] = {
        { "no header", "[Software]\n\"a\"=\"b\"\n", "line 1" },
        { "other header", "Windows Registry Editor Version 5.00\n", "line 1" },
        { "binary junk",
            std::string("\x7f"
                        "ELF\x02\x01\x01\0\0\0",
                10),
            "line 1" },
        { "value before key", "Kestrum Registry Store 1\n\"a\"=\"b\"\n", "line 2" },
        { "open quote", "Kestrum Registry Store 1\n[K]\n\"a\"=\"b\n", "line 3" },
        { "bad escape", "Kestrum Registry Store 1\n[K]\n\"a\"=\"\\q\"\n", "line 3" },
        { "short hex escape", "Kestrum Registry Store 1\n[K]\n\"a\"=\"\\x4\"\n", "line 3" },
        { "long dword", "Kestrum Registry Store 1\n[K]\n\"a\"=dword:123456789\n", "line 3" },
        { "short dword", "Kestrum Registry Store 1\n[K]\n\"a\"=dword:0000002\n\"b\"=\"c\"\n", "line 3" },
        { "dword cut after its type", "Kestrum Registry Store 1\n[K]\n\"a\"=dword:\n", "line 3" },
        { "other type", "Kestrum Registry Store 1\n[K]\n\"a\"=hex:00,01\n", "line 3" },
        { "trailing text", "Kestrum Registry Store 1\n[K]\n\"a\"=\"b\" c\n", "line 3" },
        { "unclosed key", "Kestrum Registry Store 1\n\n[K\n", "line 3" },
        { "empty key name", "Kestrum Registry Store 1\n[A\\\\B]\n", "line 2" },
        { "stray text", "Kestrum Registry Store 1\n[K]\nname=value\n", "line 3" },
    };
    for (const auto &c : cases) {
        // A fresh store for each case, so no case sees another case's file.
        ScopedStore store;
        const std::string file = store.path() + "/HKEY_CURRENT_USER.reg";
        writeFile(file, c.bytes);
        Registry registry;
        // Even an open without create throws here instead of returning false; the message holds
        // the file path and "line N:".
        const std::string plain = errorOf([&] { registry.openKey("K", false); });
        EXPECT_NE(plain.find(file), std::string::npos) << c.name << ": " << plain;
        EXPECT_NE(plain.find(c.line + ":"), std::string::npos) << c.name << ": " << plain;
        // Creating a key, deleting one and testing whether one exists all refuse the hive too.
        EXPECT_NE(errorOf([&] { registry.openKey("K", true); }), "(no error)") << c.name;
        EXPECT_NE(errorOf([&] { registry.deleteKey("K"); }), "(no error)") << c.name;
        EXPECT_NE(errorOf([&] { registry.keyExists("K"); }), "(no error)") << c.name;
        // No call rewrote or repaired the file.
        EXPECT_EQ(readFile(file), c.bytes) << c.name;
        // The hive's name still sorts last among the folder's entries, so no file named after it
        // was left beside it.
        EXPECT_EQ(folderEntries(store.path()).back(), "HKEY_CURRENT_USER.reg") << c.name;

        // The other hive is not affected.
        Registry machine(RootKey::LocalMachine);
        EXPECT_TRUE(machine.openKey("K", true)) << c.name;
    }
}

// A hive cut short anywhere (a copy that stopped, a full disk) is either refused as a whole or reads
// back only values that were written: never a wrong value.
TEST(Registry, AHiveCutShortAnywhereIsRefusedOrReadsTrueValues)
{
    ScopedStore store;
    const std::string file = store.path() + "/HKEY_CURRENT_USER.reg";
    const std::vector<std::pair<std::string, std::string>> texts
        = { { "Path", "C:\\EverQuest \"live\"" }, { "", "5" }, { "Bytes", "\r\n\xe9" } };
    {
        Registry writer;
        ASSERT_TRUE(writer.openKey(suiteKey + "\\Sub Key", true));
        for (const auto &[name, text] : texts)
            writer.writeString(name, text);
        writer.writeInteger("Count", 42);
        writer.writeInteger("Minus", -1);
    }
    // The complete file; every shorter prefix of it then replaces the hive in turn, from zero
    // bytes up.
    const std::string whole = readFile(file);
    for (std::size_t size = 0; size < whole.size(); ++size) {
        writeFile(file, whole.substr(0, size));
        Registry reader;
        try {
            // A cut before the key's line leaves no key, which is no error.
            if (!reader.openKey(suiteKey + "\\Sub Key", false))
                continue;
            // Any value that exists must hold exactly what was written, so a cut inside a value
            // must not yield a shorter string or another number.
            for (const auto &[name, text] : texts) {
                if (reader.valueExists(name)) {
                    EXPECT_EQ(reader.readString(name), text) << "cut after " << size << " bytes";
                }
            }
            if (reader.valueExists("Count")) {
                EXPECT_EQ(reader.readInteger("Count"), 42) << "cut after " << size << " bytes";
            }
            if (reader.valueExists("Minus")) {
                EXPECT_EQ(reader.readInteger("Minus"), -1) << "cut after " << size << " bytes";
            }
        } catch (const RegistryError &error) {
            // A refusal is allowed, as long as it names the file.
            EXPECT_NE(std::string(error.what()).find(file), std::string::npos) << error.what();
        }
    }
}

TEST(Registry, AHiveThatGoesBadWhileAKeyIsOpenIsNotOverwritten)
{
    ScopedStore store;
    const std::string file = store.path() + "/HKEY_CURRENT_USER.reg";
    Registry registry;
    ASSERT_TRUE(registry.openKey(suiteKey, true));
    // Replaced after the key was opened, so the open key does not shield later calls from the
    // damage.
    writeFile(file, "garbage\n");
    EXPECT_NE(errorOf([&] { registry.writeString("a", "b"); }).find(file), std::string::npos);
    // Unlike a read of a missing value, a read from a broken hive throws.
    EXPECT_NE(errorOf([&] { registry.readString("a"); }).find(file), std::string::npos);
    EXPECT_NE(errorOf([&] { registry.deleteValue("a"); }).find(file), std::string::npos);
    // No write replaced the garbage.
    EXPECT_EQ(readFile(file), "garbage\n");
}

TEST(Registry, AFifoInPlaceOfAHiveIsRefusedWithoutWaiting)
{
    ScopedStore store;
    const std::string file = store.path() + "/HKEY_CURRENT_USER.reg";
    // A named pipe, on which a plain open for reading would block until a writer appears.
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    testing_support::FifoWatch watch(file);
    Registry registry;
    EXPECT_NE(errorOf([&] { registry.openKey(suiteKey, false); }).find(file), std::string::npos);
    // rescued() being true would mean the store sat waiting for a writer on the pipe.
    EXPECT_FALSE(watch.rescued()) << "the store waited for a writer";
}

TEST(Registry, AStoreThatCannotBeCreatedRefusesEveryWrite)
{
    TempFolder folder;
    writeFile(folder.file("plain"), "a regular file");
    {
        // A store path below a regular file can be neither created nor written, also by root.
        ScopedEnv env("KESTRUM_REGISTRY_DIR", folder.file("plain") + "/store");
        Registry registry(RootKey::LocalMachine);
        // Both creating and plainly opening return false rather than throwing.
        EXPECT_FALSE(registry.openKey(suiteKey, true));
        EXPECT_FALSE(registry.openKey(suiteKey, false));
        EXPECT_FALSE(registry.hasOpenKey());
        EXPECT_FALSE(registry.deleteKey(suiteKey));
    }

    const std::string storePath = folder.file("store");
    // A store folder that does not exist yet is made by the first write.
    ScopedEnv env("KESTRUM_REGISTRY_DIR", storePath);
    Registry registry(RootKey::LocalMachine);
    ASSERT_TRUE(registry.openKey(suiteKey, true));
    registry.writeString("EverQuestPath", "/games/eq");
    // The folder is created with owner-only permissions, 0700.
    EXPECT_EQ(std::filesystem::status(storePath).permissions() & std::filesystem::perms::all,
        std::filesystem::perms::owner_all);
    const std::string file = storePath + "/HKEY_LOCAL_MACHINE.reg";
    const std::string bytes = readFile(file);
    {
        // The store moves away while a key is open.
        ScopedEnv moved("KESTRUM_REGISTRY_DIR", folder.file("plain") + "/store");
        // The store path is taken from the environment at the write, not at the open, so these
        // writes fail with the plain set-data message.
        EXPECT_EQ(errorOf([&] { registry.writeString("EverQuestPath", "/x"); }),
            "Failed to set data for 'EverQuestPath'");
        EXPECT_EQ(errorOf([&] { registry.writeInteger("Count", 1); }), "Failed to set data for 'Count'");
    }
    // The old store is untouched.
    EXPECT_EQ(readFile(file), bytes);
}

TEST(Registry, AReadOnlyFolderOrHiveRefusesEveryWrite)
{
    // Made reachable by other users, since the checks run as an unprivileged user.
    TempFolder storeFolder(testing_support::Reach::OtherUsers);
    const ScopedEnv env("KESTRUM_REGISTRY_DIR", storeFolder.path());
    const std::string storePath = storeFolder.path();
    const std::string file = storePath + "/HKEY_LOCAL_MACHINE.reg";
    {
        Registry registry(RootKey::LocalMachine);
        ASSERT_TRUE(registry.openKey(suiteKey, true));
        registry.writeString("EverQuestPath", "/games/eq");
    }
    const std::string bytes = readFile(file);
    // A folder of mode 0500 can be read but gets no new entries; a hive of mode 0400 can be read
    // but not written. In both cases reads must work and every write must fail.
    const struct
    {
        const char *name;
        std::string path;
        std::filesystem::perms mode;
    } cases[] = {
        { "read-only folder", storePath, std::filesystem::perms(0500) },
        { "read-only hive", file, std::filesystem::perms(0400) },
    };
    // Permission bits do not stop root: the checks run as an unprivileged user.
    const auto checks = [&] {
        for (const auto &c : cases) {
            const auto oldMode = std::filesystem::status(c.path).permissions();
            std::filesystem::permissions(c.path, c.mode);
            Registry reader(RootKey::LocalMachine);
            // Reads go on as before.
            EXPECT_TRUE(reader.openKey(suiteKey, false)) << c.name;
            EXPECT_EQ(reader.readString("EverQuestPath"), "/games/eq") << c.name;
            // A value write throws, while deleteValue only returns false.
            EXPECT_EQ(errorOf([&] { reader.writeString("EverQuestPath", "/x"); }),
                "Failed to set data for 'EverQuestPath'")
                << c.name;
            EXPECT_FALSE(reader.deleteValue("EverQuestPath")) << c.name;
            Registry writer(RootKey::LocalMachine);
            // Opening with create fails even for a key that exists, because the hive cannot be
            // written.
            EXPECT_FALSE(writer.openKey(suiteKey, true))
                << c.name << ": the key exists, but cannot be written";
            EXPECT_FALSE(writer.openKey("Software\\New", true)) << c.name;
            EXPECT_FALSE(writer.deleteKey(suiteKey)) << c.name;
            EXPECT_EQ(readFile(file), bytes) << c.name;
            // The old mode comes back so that the next case starts from a writable store.
            std::filesystem::permissions(c.path, oldMode);
        }
        // Tells runUnprivileged whether any expectation failed during the checks.
        return !::testing::Test::HasFailure();
    };
    EXPECT_TRUE(testing_support::runUnprivileged(storeFolder, checks));
}

TEST(Registry, TwoProcessesWritingSideBySideLoseNothing)
{
    ScopedStore store;
    // Each of two child processes writes 500 values under names of its own into the same key, one
    // write at a time.
    constexpr int perProcess = 500;
    pid_t children[2];
    for (int child = 0; child < 2; ++child) {
        children[child] = ::fork();
        ASSERT_GE(children[child], 0);
        // The child ends through _exit, which runs no exit handlers of the test program it was
        // forked from.
        if (children[child] == 0) {
            // Exit code 2 means the open failed and 1 means something threw; the parent treats
            // both as failure.
            int status = 0;
            try {
                Registry registry;
                if (!registry.openKey(suiteKey, true))
                    ::_exit(2);
                for (int i = 0; i < perProcess; ++i)
                    registry.writeString(
                        "p" + std::to_string(child) + "_" + std::to_string(i), std::to_string(i));
            } catch (const std::exception &error) {
                std::fprintf(stderr, "writer %d: %s\n", child, error.what());
                status = 1;
            }
            ::_exit(status);
        }
    }
    for (const pid_t child : children) {
        int status = -1;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    Registry registry;
    ASSERT_TRUE(registry.openKey(suiteKey, false));
    // All 1000 names exist, so neither process dropped a value the other had written in between.
    EXPECT_EQ(registry.valueNames().size(), 2u * perProcess);
    for (int child = 0; child < 2; ++child) {
        for (int i = 0; i < perProcess; ++i)
            ASSERT_EQ(registry.readString("p" + std::to_string(child) + "_" + std::to_string(i)),
                std::to_string(i));
    }
}

TEST(Registry, AWriterGivesUpOnALockedStoreWithABusyError)
{
    ScopedStore store;
    const std::string file = store.path() + "/HKEY_CURRENT_USER.reg";
    Registry registry;
    ASSERT_TRUE(registry.openKey(suiteKey, true));
    registry.writeString("a", "1");
    // Kept to show that the refused writes below change nothing.
    const std::string bytes = readFile(file);

    // Writers wait at most 300 ms for the lock while this object lives.
    const ScopedLockWait wait(std::chrono::milliseconds(300));
    // Another process holds the hive's lock file for 4 seconds, far longer than the wait.
    LockHolder holder(store.path() + "/.HKEY_CURRENT_USER.lock", 4);
    ASSERT_TRUE(holder.held());
    // Every kind of write takes the lock, including those made through new Registry objects.
    const struct
    {
        const char *name;
        std::function<void()> action;
    } writes[] = {
        { "write", [&] { registry.writeString("a", "2"); } },
        { "number", [&] { registry.writeInteger("n", 2); } },
        { "delete value", [&] { registry.deleteValue("a"); } },
        { "create key", [&] { Registry().openKey("Software\\New", true); } },
        { "delete key", [&] { Registry().deleteKey(suiteKey); } },
    };
    for (const auto &w : writes) {
        const std::string error = errorOf(w.action);
        // Each write gives up with an error that names the hive and says it is busy.
        EXPECT_NE(error.find(file), std::string::npos) << w.name << ": " << error;
        EXPECT_NE(error.find("busy"), std::string::npos) << w.name << ": " << error;
    }
    // Reads need no lock.
    EXPECT_EQ(registry.readString("a"), "1");
    EXPECT_EQ(readFile(file), bytes);

    // Killing the holder frees the lock, so the next write succeeds.
    holder.release();
    registry.writeString("a", "3");
    EXPECT_EQ(registry.readString("a"), "3");
}
