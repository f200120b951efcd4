/*
 * Tests the in-memory Hive and HiveKey. Key paths are backslash-separated, matched without regard
 * to case, stored under the first spelling seen and listed in name order. Values in a key follow
 * the same case rules. orderedPaths turns orderedKeys into stored paths for comparison.
 */
#include "platform/hive_model.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Collects path() of each stored key, in the order orderedKeys gives.
std::vector<std::string> orderedPaths(const Hive &hive)
{
    std::vector<std::string> paths;
    for (const HiveKey *key : hive.orderedKeys())
        paths.push_back(key->path());
    return paths;
}

} // namespace

TEST(HiveModel, KeysKeepTheFirstSpellingAndListInNameOrder)
{
    Hive hive;
    hive.createKey("Software\\b\\Deep\\er");
    hive.createKey("SOFTWARE\\A");
    hive.createKey("software\\B");
    // Leading, trailing and doubled backslashes are ignored, so this names Software\A\x. The empty
    // path also becomes a key, listed first.
    hive.createKey("\\software\\\\a\\x\\");
    hive.createKey("Other");
    hive.createKey("");

    EXPECT_EQ(orderedPaths(hive),
        (std::vector<std::string> {
            "", "Other", "Software\\A", "Software\\A\\x", "Software\\b", "Software\\b\\Deep\\er" }));
    // subkeyNames lists immediate children only. That includes Deep, which exists only as the
    // parent of a stored key.
    EXPECT_EQ(hive.subkeyNames("SOFTWARE"), (std::vector<std::string> { "A", "b" }));
    EXPECT_EQ(hive.subkeyNames("software\\B"), std::vector<std::string> { "Deep" });
    EXPECT_TRUE(hive.subkeyNames("Nowhere").empty());
    EXPECT_TRUE(hive.keyExists("software\\b\\deep"));
    // An implied parent exists for keyExists, but findKey returns only keys that were created.
    EXPECT_EQ(hive.findKey("software\\b\\deep"), nullptr) << "a parent only, not stored";
    EXPECT_EQ(hive.storedPath("SOFTWARE\\B\\DEEP"), "Software\\b\\Deep");
    // storedPath returns an unknown path as given.
    EXPECT_EQ(hive.storedPath("software\\new"), "software\\new");
    // Creating an existing key under another spelling returns the key already stored.
    EXPECT_EQ(&hive.createKey("software\\a"), hive.findKey("Software\\A"));

    // Deleting takes the subkeys along and keeps the parent; a key made again takes the new spelling.
    EXPECT_TRUE(hive.deleteKey("software\\b\\deep"));
    EXPECT_FALSE(hive.deleteKey("software\\b\\deep"));
    EXPECT_FALSE(hive.keyExists("Software\\b\\Deep\\er"));
    EXPECT_TRUE(hive.deleteKey("SOFTWARE\\a"));
    EXPECT_EQ(orderedPaths(hive), (std::vector<std::string> { "", "Other", "Software\\b" }));
    hive.createKey("software\\A\\Y");
    // Software keeps its spelling from the surviving Software\b, while A takes its spelling from
    // the new call.
    EXPECT_EQ(hive.storedPath("software\\a"), "Software\\A");
    EXPECT_EQ(hive.subkeyNames("Software"), (std::vector<std::string> { "A", "b" }));
}

TEST(HiveModel, ValueNamesIgnoreCaseInSmallAndLargeKeys)
{
    // Runs with both 3 and 50 values, so a small and a large key are each checked.
    for (const int count : { 3, 50 }) {
        HiveKey key("K");
        for (int i = 0; i < count; ++i)
            EXPECT_TRUE(key.set({ "Name" + std::to_string(i), ValueType::String, std::to_string(i), 0 }));
        // Setting the same type and content under another case reports no change; changing the
        // type does.
        EXPECT_FALSE(key.set({ "NAME1", ValueType::String, "1", 0 })) << count << ": unchanged";
        EXPECT_TRUE(key.set({ "name1", ValueType::DWord, "", 7 })) << count;
        EXPECT_EQ(key.find("Name1")->name, "Name1") << count << ": the first spelling stays";
        EXPECT_EQ(key.find("nAmE1")->number, 7u) << count;
        EXPECT_TRUE(key.remove("NAME0")) << count;
        EXPECT_FALSE(key.remove("Name0")) << count;
        EXPECT_EQ(key.find("name0"), nullptr) << count;
        EXPECT_EQ(key.find("name2")->text, "2") << count;
        EXPECT_EQ(key.values().size(), std::size_t(count - 1)) << count;
    }
}
