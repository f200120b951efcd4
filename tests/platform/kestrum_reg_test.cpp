/*
 * Runs the kestrum-reg program as a child process and checks its exit codes, its standard output
 * and error, and the hive files it leaves. kestrumReg spawns the binary with this process's
 * environment, so the child uses the same store folder that ScopedStore or ScopedEnv set up. It
 * captures file descriptors 1 and 2 in files and reads them back after the child exits. Several
 * tests read the tool's writes back through platform::Registry, or write with Registry and read
 * with the tool, so both must agree on one file format. The exit codes checked are 0 for success,
 * 1 for a missing key or value, 2 for bad usage and 3 for a store error.
 */
#include "platform/registry.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

using namespace platform;
using testing_support::readFile;
using testing_support::ScopedEnv;
using testing_support::ScopedStore;
using testing_support::TempFolder;
using testing_support::writeFile;

// Handed to posix_spawn so the child sees every variable a test changed, such as
// KESTRUM_REGISTRY_DIR set through ScopedEnv.
extern char **environ;

namespace {

// Written in this spelling; later calls look the key up in other letter cases.
const std::string suiteKey = "Software\\Quorvane\\Kestrum";

struct Result
{
    // Stays -1 when the spawn fails, when waitpid fails or when the child ends by a signal, so it
    // can never match an expected code of 0 to 3.
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs kestrum-reg with the test's environment (and so its store folder).
Result kestrumReg(const std::vector<std::string> &args)
{
    // A fresh folder per run holds the captured output; both files are read before it goes out of
    // scope.
    TempFolder outputs;
    const std::string program = std::string(KESTRUM_BIN_DIR) + "/kestrum-reg";
    // argv[0] is the program path. posix_spawn takes char *const[], hence the const_cast; program
    // and args stay alive until this function returns.
    std::vector<char *> argv { const_cast<char *>(program.c_str()) };
    for (const std::string &arg : args)
        argv.push_back(const_cast<char *>(arg.c_str()));
    // posix_spawn needs a null pointer after the last argument.
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child opens these before the program starts: fd 1 goes to a new or truncated file with
    // owner-only mode, and fd 2 gets the same treatment.
    posix_spawn_file_actions_addopen(
        &actions, 1, outputs.file("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(
        &actions, 2, outputs.file("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    Result result;
    // Zero means the child started; on any other result exitCode stays -1.
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        // Blocks until the child ends; exitCode is set only when it exited normally.
        if (waitpid(pid, &status, 0) == pid && WIFEXITED(status))
            result.exitCode = WEXITSTATUS(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    // Read after the child ended, so all of its output is already in the files.
    result.out = readFile(outputs.file("out"));
    result.err = readFile(outputs.file("err"));
    return result;
}

} // namespace

// Each row gives the arguments after "set HKLM <suite key>", the value name to get, and the
// expected stdout. Together they show that --dword may come before or after the name and data. Hex
// is accepted as 0x2A or $ffffffff, and numbers print signed, so 4294967295 and $ffffffff both
// print -1. "--" ends the options, which turns --dword into text data, and "@" names the default
// value. Text prints as stored plus one newline, with CR, LF, quote and backslash kept.
TEST(KestrumReg, SetAndGetTextsNumbersAndTheDefaultValue)
{
    ScopedStore store;
    const struct
    {
        std::vector<std::string> set;
        std::string value;
        std::string printed;
    } cases[] = {
        { { "EverQuestPath", "/games/Ever Quest" }, "EverQuestPath", "/games/Ever Quest\n" },
        { { "@", "5" }, "@", "5\n" },
        { { "Count", "42", "--dword" }, "count", "42\n" },
        { { "--dword", "Hex", "0x2A" }, "Hex", "42\n" },
        { { "Dollar", "$ffffffff", "--dword" }, "Dollar", "-1\n" },
        { { "Negative", "-2147483648", "--dword" }, "Negative", "-2147483648\n" },
        { { "Unsigned", "4294967295", "--dword" }, "Unsigned", "-1\n" },
        { { "--", "Dash", "--dword" }, "Dash", "--dword\n" },
        { { "Lines", "a\r\nb\"c\\" }, "Lines", "a\r\nb\"c\\\n" },
    };
    for (const auto &c : cases) {
        std::vector<std::string> args { "set", "HKLM", suiteKey };
        args.insert(args.end(), c.set.begin(), c.set.end());
        const Result set = kestrumReg(args);
        EXPECT_EQ(set.exitCode, 0) << c.value << ": " << set.err;
        // The get spells the hive and the key in other letter cases, and the Count row asks for
        // "count", so the tool's lookups ignore case.
        const Result get
            = kestrumReg({ "get", "hkey_local_machine", "SOFTWARE\\QUORVANE\\KESTRUM", c.value });
        EXPECT_EQ(get.exitCode, 0) << c.value << ": " << get.err;
        EXPECT_EQ(get.out, c.printed) << c.value;
    }

    // What the tool wrote is what the programs read.
    Registry registry(RootKey::LocalMachine);
    ASSERT_TRUE(registry.openKey(suiteKey, false));
    // The default value that was set as "@" is read through the empty name.
    EXPECT_EQ(registry.readString(""), "5");
    // Stored as a number by --dword, since readInteger throws on a text value.
    EXPECT_EQ(registry.readInteger("Count"), 42);
    EXPECT_EQ(registry.readString("Lines"), "a\r\nb\"c\\");
    // The tool wrote only the local-machine hive; the current-user hive has no suite key.
    EXPECT_FALSE(Registry(RootKey::CurrentUser).keyExists(suiteKey));
}

// Each hive name is also the name of the value written, so every row leaves its own value. That
// value is then checked in the hive the row should have reached.
TEST(KestrumReg, HiveNamesInEveryForm)
{
    ScopedStore store;
    const struct
    {
        const char *name;
        RootKey root;
    } cases[] = {
        { "HKLM", RootKey::LocalMachine },
        { "hklm", RootKey::LocalMachine },
        { "HKEY_LOCAL_MACHINE", RootKey::LocalMachine },
        { "HKCU", RootKey::CurrentUser },
        { "Hkcu", RootKey::CurrentUser },
        { "hkey_current_user", RootKey::CurrentUser },
    };
    for (const auto &c : cases) {
        ASSERT_EQ(kestrumReg({ "set", c.name, "Hives", c.name, "x" }).exitCode, 0) << c.name;
        Registry registry(c.root);
        ASSERT_TRUE(registry.openKey("Hives", false)) << c.name;
        EXPECT_TRUE(registry.valueExists(c.name)) << c.name;
    }
}

TEST(KestrumReg, ListsAKeyAndDumpsTheHives)
{
    ScopedStore store;
    Registry registry(RootKey::LocalMachine);
    // Writing through Registry first shows that the tool lists what the library wrote.
    ASSERT_TRUE(registry.openKey(suiteKey, true));
    registry.writeString("", "def");
    registry.writeString("EverQuestPath", "/games/eq");
    registry.writeInteger("Count", 10);
    // Creating Deep also creates Server Names. A listing shows only direct subkeys, so Deep is not
    // printed.
    ASSERT_TRUE(registry.openKey(suiteKey + "\\Server Names\\Deep", true));
    ASSERT_TRUE(registry.openKey(suiteKey + "\\Empty", true));

    // The key is asked for in lower case, but the listing prints the stored spelling. Values come
    // first, in the order written: the default as @, a dword as eight lowercase hex digits (10
    // gives 0000000a). The subkeys follow as bracketed full paths, and Empty is listed before
    // Server Names although it was created after it.
    const Result listing = kestrumReg({ "get", "HKLM", "software\\quorvane\\kestrum" });
    EXPECT_EQ(listing.exitCode, 0) << listing.err;
    EXPECT_EQ(listing.out,
        "@=\"def\"\n"
        "\"EverQuestPath\"=\"/games/eq\"\n"
        "\"Count\"=dword:0000000a\n"
        "[Software\\Quorvane\\Kestrum\\Empty]\n"
        "[Software\\Quorvane\\Kestrum\\Server Names]\n");
    // An empty key path lists the hive root, whose only subkey is Software.
    EXPECT_EQ(kestrumReg({ "get", "HKLM", "" }).out, "[Software]\n");

    const Result dump = kestrumReg({ "dump", "HKLM" });
    EXPECT_EQ(dump.exitCode, 0) << dump.err;
    // Dumping one hive prints its file byte for byte.
    EXPECT_EQ(dump.out, readFile(store.path() + "/HKEY_LOCAL_MACHINE.reg"));

    const Result both = kestrumReg({ "dump" });
    EXPECT_EQ(both.exitCode, 0) << both.err;
    // Without a hive name both hives are dumped, each after a "; <hive name>" line, with a blank
    // line between them. The current-user hive was never written, so its dump is the store header
    // alone.
    EXPECT_EQ(
        both.out, "; HKEY_LOCAL_MACHINE\n" + dump.out + "\n; HKEY_CURRENT_USER\nKestrum Registry Store 1\n");
}

TEST(KestrumReg, DeletesValuesAndKeys)
{
    ScopedStore store;
    // Setting the default value of Sub creates Sub below the suite key.
    ASSERT_EQ(kestrumReg({ "set", "HKCU", suiteKey + "\\Sub", "@", "x" }).exitCode, 0);
    ASSERT_EQ(kestrumReg({ "set", "HKCU", suiteKey, "a", "1" }).exitCode, 0);

    // Value names match in any case, so "A" removes "a"; a get of it then exits 1.
    EXPECT_EQ(kestrumReg({ "delete", "HKCU", suiteKey, "A" }).exitCode, 0);
    EXPECT_EQ(kestrumReg({ "get", "HKCU", suiteKey, "a" }).exitCode, 1);
    // "@" names the default value for delete as well.
    EXPECT_EQ(kestrumReg({ "delete", "HKCU", suiteKey + "\\Sub", "@" }).exitCode, 0);
    // With no value name, delete removes the key and everything below it, here the suite key and
    // Sub; the case of the path need not match.
    EXPECT_EQ(kestrumReg({ "delete", "HKCU", "SOFTWARE\\Quorvane" }).exitCode, 0);
    // A Registry built without a root works on the current-user hive, which these commands
    // changed.
    EXPECT_FALSE(Registry().keyExists(suiteKey));
    // The parent of the deleted key stays.
    EXPECT_TRUE(Registry().keyExists("Software"));
}

TEST(KestrumReg, ExitCodesForMissingThingsAndBadUsage)
{
    ScopedStore store;
    ASSERT_EQ(kestrumReg({ "set", "HKCU", suiteKey, "a", "1" }).exitCode, 0);
    // Taken after the only successful write, to show that no failing command below changes the
    // hive.
    const std::string before = readFile(store.path() + "/HKEY_CURRENT_USER.reg");
    // Exit code 1 is for a key or value that is not there, including an unset default value "@".
    // Exit code 2 is for usage errors: no command, an unknown command or hive, too few or too many
    // arguments, or deleting the root key. A --dword number is also a usage error when it has
    // trailing text, is empty, is one past the 32-bit unsigned maximum (4294967296), or is one
    // below the signed minimum (-2147483649).
    const struct
    {
        std::vector<std::string> args;
        int exitCode;
    } cases[] = {
        { { "get", "HKCU", "Software\\Nothing" }, 1 },
        { { "get", "HKCU", "Software\\Nothing", "a" }, 1 },
        { { "get", "HKCU", suiteKey, "b" }, 1 },
        { { "get", "HKCU", suiteKey, "@" }, 1 },
        { { "delete", "HKCU", suiteKey, "b" }, 1 },
        { { "delete", "HKCU", "Software\\Nothing" }, 1 },
        { { "delete", "HKCU", "Software\\Nothing", "a" }, 1 },
        { {}, 2 },
        { { "list" }, 2 },
        { { "get", "HKU", suiteKey }, 2 },
        { { "get", "HKCU" }, 2 },
        { { "get", "HKCU", suiteKey, "a", "b" }, 2 },
        { { "set", "HKCU", suiteKey, "a" }, 2 },
        { { "set", "HKCU", suiteKey, "a", "b", "c" }, 2 },
        { { "set", "HKCU", suiteKey, "n", "12abc", "--dword" }, 2 },
        { { "set", "HKCU", suiteKey, "n", "4294967296", "--dword" }, 2 },
        { { "set", "HKCU", suiteKey, "n", "-2147483649", "--dword" }, 2 },
        { { "set", "HKCU", suiteKey, "n", "", "--dword" }, 2 },
        { { "delete", "HKCU", "" }, 2 },
        { { "delete", "HKCU" }, 2 },
        { { "dump", "HKCU", "HKLM" }, 2 },
        { { "dump", "HKXX" }, 2 },
    };
    for (const auto &c : cases) {
        // The arguments joined by spaces, so a failure message shows which command it was.
        std::string line;
        for (const std::string &arg : c.args)
            line += arg + " ";
        const Result result = kestrumReg(c.args);
        EXPECT_EQ(result.exitCode, c.exitCode) << line;
        // Every failure explains itself on stderr and prints nothing on stdout.
        EXPECT_FALSE(result.err.empty()) << line;
        EXPECT_TRUE(result.out.empty()) << line;
        if (c.exitCode == 2) {
            // Usage errors also print the usage text.
            EXPECT_NE(result.err.find("Usage:"), std::string::npos) << line;
        }
    }
    EXPECT_EQ(readFile(store.path() + "/HKEY_CURRENT_USER.reg"), before);
    // --help is no usage error: it exits 0, prints to stdout, and its text lists exit code 3.
    const Result help = kestrumReg({ "--help" });
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("3 store error"), std::string::npos);
}

TEST(KestrumReg, EveryCommandRefusesAnUnparsableHive)
{
    ScopedStore store;
    const std::string file = store.path() + "/HKEY_CURRENT_USER.reg";
    // A valid header and key, but the third line holds a hex value, a type the store does not
    // read, so the whole hive is unparsable.
    const std::string garbage = "Kestrum Registry Store 1\n[Software]\n\"a\"=hex:01\n";
    writeFile(file, garbage);
    // Every command that touches this hive, including a set to another key and a dump of both
    // hives.
    const std::vector<std::vector<std::string>> commands {
        { "get", "HKCU", "Software" },
        { "get", "HKCU", "Software", "a" },
        { "set", "HKCU", "Software", "a", "b" },
        { "set", "HKCU", "Other", "a", "1", "--dword" },
        { "delete", "HKCU", "Software", "a" },
        { "delete", "HKCU", "Software" },
        { "dump", "HKCU" },
        { "dump" },
    };
    for (const auto &args : commands) {
        const Result result = kestrumReg(args);
        // Each command must exit 3, name the file and the bad line in its error, print nothing,
        // and leave the file's bytes as they were.
        EXPECT_EQ(result.exitCode, 3) << args[0] << " " << args.size();
        EXPECT_NE(result.err.find(file), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("line 3"), std::string::npos) << result.err;
        EXPECT_TRUE(result.out.empty()) << args[0] << " " << args.size();
        EXPECT_EQ(readFile(file), garbage);
    }
    // A broken current-user hive does not stop writes to the local-machine hive.
    EXPECT_EQ(kestrumReg({ "set", "HKLM", "Software", "a", "b" }).exitCode, 0)
        << "the other hive still works";
}

TEST(KestrumReg, AStoreThatCannotBeWrittenIsAStoreError)
{
    TempFolder folder;
    writeFile(folder.file("plain"), "a regular file");
    // A folder below a regular file can never be created, so the store cannot be written.
    ScopedEnv env("KESTRUM_REGISTRY_DIR", folder.file("plain") + "/store");
    const Result set = kestrumReg({ "set", "HKCU", suiteKey, "a", "b" });
    EXPECT_EQ(set.exitCode, 3);
    // The error names the store folder that could not be used.
    EXPECT_NE(set.err.find(folder.file("plain") + "/store"), std::string::npos) << set.err;
    // Reading an absent store is no error: there is nothing in it.
    EXPECT_EQ(kestrumReg({ "get", "HKCU", suiteKey }).exitCode, 1);
}
