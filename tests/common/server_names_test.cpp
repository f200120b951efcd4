/*
 * Tests how server names are copied from the Kestrum.ini beside the programs into the LocalMachine
 * store under ServerNamesKey, and how ServerDisplayName reads them back. The fixture writes the
 * ini with its [ServerData] Version and its [ServerNames] section, sets and reads store values
 * directly, and runs UpdateServerNames on its temporary program folder. The store's default value,
 * the empty name, holds the version last copied. The cases show that a copy happens only when the
 * ini's version, read as an integer, is above that stored version.
 */
#include "common/server_names.h"
#include "test_support.h"

#include "platform/files.h"
#include "platform/registry.h"
#include "platform/text.h"

#include <gtest/gtest.h>

using namespace kst;
using platform::Registry;
using platform::RootKey;
using testing_support::ScopedEnv;
using testing_support::ScopedStore;
using testing_support::TempFolder;
using testing_support::writeFile;

namespace {

class ServerNamesTest : public testing::Test
{
protected:
    // The names text is put in as given, so callers pass whole "key=value" lines, each ending in
    // CRLF.
    void writeIni(const std::string &version, const std::string &names)
    {
        writeFile(m_program.file("Kestrum.ini"),
                  "[ServerData]\r\nVersion=" + version + "\r\n\r\n[ServerNames]\r\n" + names);
    }
    void setName(const std::string &name, const std::string &value)
    {
        Registry registry(RootKey::LocalMachine);
        ASSERT_TRUE(registry.openKey(ServerNamesKey, true));
        registry.writeString(name, value);
    }
    // The stored value, or "<missing>".
    std::string stored(const std::string &name) const
    {
        Registry registry(RootKey::LocalMachine);
        // A missing key and a missing value both give the marker, so tests can tell them apart
        // from an empty string.
        if (!registry.openKey(ServerNamesKey, false) || !registry.valueExists(name))
            return "<missing>";
        return registry.readString(name);
    }
    void update() { UpdateServerNames(m_program.folder()); }

    ScopedStore m_store;
    TempFolder m_program;
};

} // namespace

TEST_F(ServerNamesTest, NewerIniVersionIsCopiedOnce)
{
    writeIni("5", "tarew=Tarew Marr\r\nxegony=The Nameless\r\n");
    update();
    EXPECT_EQ(stored("tarew"), "Tarew Marr");
    EXPECT_EQ(stored("xegony"), "The Nameless");
    // The empty name reads the default value, which now holds the ini's version text.
    EXPECT_EQ(stored(""), "5");

    // A second run with the same ini copies nothing.
    setName("tarew", "Changed");
    // "vox" is new under the same version 5, so its absence shows that nothing at all is copied,
    // not just that changed values are kept.
    writeIni("5", "tarew=Tarew Marr\r\nxegony=The Nameless\r\nvox=Vox\r\n");
    update();
    EXPECT_EQ(stored("tarew"), "Changed");
    EXPECT_EQ(stored("vox"), "<missing>");
}

TEST_F(ServerNamesTest, StoredVersionAtOrAboveTheIniCopiesNothing)
{
    // "$A" counts as at or above 5 here, and the next test has it above 7, so the stored text is
    // compared as a number and not as text. The store is not reset between passes, but each pass
    // sets the version first.
    for (const char *storedVersion : {"7", "5", "$A"}) {
        setName("", storedVersion);
        writeIni("5", "tarew=Tarew Marr\r\n");
        update();
        EXPECT_EQ(stored("tarew"), "<missing>") << storedVersion;
        EXPECT_EQ(stored(""), storedVersion);
    }
}

TEST_F(ServerNamesTest, VersionsCompareAsIntegers)
{
    struct Case {
        const char *storedVersion; // nullptr: no default value
        const char *iniVersion;
        bool copies;
    };
    // Read from the rows: a missing or unreadable version acts as 0 on either side, and names are
    // copied only when the ini's version is strictly greater. So ini "0", "" or "v5" against no
    // stored value copies nothing, while "-2" beats "-3".
    const Case cases[] = {
        {nullptr, "5", true},  {"4", "5", true},    {"10", "9", false}, {"9", "10", true},
        {"x", "1", true},      {"", "1", true},     {"7", "$A", true},  {nullptr, "0", false},
        {nullptr, "", false},  {nullptr, "v5", false}, {"-3", "-2", true},
    };
    for (const Case &c : cases) {
        // Each case gets a store of its own, so a version stored by one case does not hold for the
        // next.
        ScopedStore store;
        if (c.storedVersion)
            setName("", c.storedVersion);
        writeIni(c.iniVersion, "tarew=Tarew Marr\r\n");
        update();
        EXPECT_EQ(stored("tarew") == "Tarew Marr", c.copies)
            << (c.storedVersion ? c.storedVersion : "none") << " against " << c.iniVersion;
        if (c.copies) {
            EXPECT_EQ(stored(""), c.iniVersion) << "the ini's text is stored unchanged";
        }
    }
}

TEST_F(ServerNamesTest, EmptyValuesAndUnlistedKeysAreLeftAlone)
{
    setName("tarew", "Old Tarew");
    setName("retired", "Retired Server");
    // An empty value does not overwrite "Old Tarew", and the line without a key is dropped; names
    // absent from the ini stay as they are.
    writeIni("2", "tarew=\r\nxegony=The Nameless\r\n=No Key\r\n");
    update();
    EXPECT_EQ(stored("tarew"), "Old Tarew");
    EXPECT_EQ(stored("retired"), "Retired Server");
    EXPECT_EQ(stored("xegony"), "The Nameless");
    EXPECT_EQ(stored(""), "2");
}

TEST_F(ServerNamesTest, MissingIniChangesNothing)
{
    setName("tarew", "Tarew Marr");
    update();
    EXPECT_EQ(stored("tarew"), "Tarew Marr");
    // With no ini, even the version stays unset.
    EXPECT_EQ(stored(""), "<missing>");
}

TEST_F(ServerNamesTest, StoreThatCannotBeWrittenIsSkipped)
{
    writeFile(m_program.file("plain-file"), "");
    // Points the store below a plain file, where no folder can be made, so writes to the store
    // cannot succeed.
    ScopedEnv unwritable("KESTRUM_REGISTRY_DIR", m_program.file("plain-file") + "/store");
    writeIni("5", "tarew=Tarew Marr\r\n");
    EXPECT_NO_THROW(update());
    // With nothing stored, the display name falls back to the made-up form.
    EXPECT_EQ(ServerDisplayName("tarew_Bob"), "Server tarew");
}

TEST_F(ServerNamesTest, StoredVersionOfAnotherTypePassesTheStoreErrorOn)
{
    {
        Registry registry(RootKey::LocalMachine);
        ASSERT_TRUE(registry.openKey(ServerNamesKey, true));
        // An integer where the version is read as a string.
        registry.writeInteger("", 3);
    }
    writeIni("5", "tarew=Tarew Marr\r\n");
    // Unlike the failed write above, this read error reaches the caller.
    EXPECT_THROW(update(), platform::RegistryError);
}

TEST_F(ServerNamesTest, DisplayNameComesFromTheStoreOrIsMadeUp)
{
    EXPECT_EQ(ServerDisplayName("tarew_Bob"), "Server tarew"); // no key at all yet

    setName("", "5");
    setName("tarew", "Tarew Marr");
    setName("empty", "");
    struct Case {
        const char *s;
        const char *expected;
    };
    // The part before the first ':' or '_' is looked up; a missing or empty value gives "Server "
    // followed by that part, as "empty_Bob" shows.
    const Case cases[] = {
        {"tarew_Bob", "Tarew Marr"},
        {"TAREW_Bob", "Tarew Marr"}, // value names ignore case in the store
        {"tarew", "Tarew Marr"},
        {"tarew: Bob", "Tarew Marr"},
        {"tarew:Bob_X", "Tarew Marr"},
        {"xegony_Bob", "Server xegony"},
        {"empty_Bob", "Server empty"},
        {"", "Server "},
        {"_Bob", "Server "}, // the default value holds the version, never a name
    };
    for (const Case &c : cases)
        EXPECT_EQ(ServerDisplayName(c.s), c.expected) << c.s;
}

// The Kestrum.ini that ships beside the programs carries a table that the update takes.
TEST_F(ServerNamesTest, ShippedIniFillsTheTable)
{
    // The real ini shipped with the build, not a copy written by the test.
    const std::string binFolder = std::string(KESTRUM_BIN_DIR) + "/";
    ASSERT_TRUE(platform::fileExists(binFolder + "Kestrum.ini"));
    UpdateServerNames(binFolder);
    // strToIntDef gives 0 for an unreadable version, so a positive number means a real version was
    // copied.
    EXPECT_GT(platform::strToIntDef(stored(""), 0), 0);
    Registry registry(RootKey::LocalMachine);
    ASSERT_TRUE(registry.openKey(ServerNamesKey, false));
    // More than one value name means the default value holding the version plus at least one
    // server.
    EXPECT_GT(registry.valueNames().size(), 1u);
}
