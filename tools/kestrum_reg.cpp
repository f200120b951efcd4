// kestrum-reg: reads and changes the suite's settings store from the command line.

#include "platform/hive_file.h"
#include "platform/hive_store.h"
#include "platform/registry.h"
#include "platform/text.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

using namespace platform;

namespace {

// The enumerators are the process's exit statuses. main returns BadUsage for a UsageError, Missing
// for a MissingError and StoreError for any other std::exception.
enum ExitCode { Done = 0, Missing = 1, BadUsage = 2, StoreError = 3 };

// Printed alone for --help or -h, and after the message of every UsageError, so it must stay in
// step with the commands and checks below.
const char usageText[] = R"(Usage: kestrum-reg get HIVE KEY [VALUE]
       kestrum-reg set HIVE KEY VALUE DATA [--dword]
       kestrum-reg delete HIVE KEY [VALUE]
       kestrum-reg dump [HIVE]

Reads and changes the settings store of the Kestrum suite, kept in $KESTRUM_REGISTRY_DIR,
else in $XDG_CONFIG_HOME/kestrum, else in ~/.config/kestrum.

HIVE    HKLM or HKCU (or HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER), in any letter case.
KEY     a key path such as "Software\Quorvane\Kestrum"; letter case does not matter.
VALUE   a value name; "@" is the key's default value.

get     prints the value's data: a text as it is stored, a number in decimal. Without VALUE
        it prints the key's values and subkeys in the store's file form.
set     writes DATA as a text value, or with --dword as a number (decimal, or hexadecimal
        after "0x" or "$"). The key is created when it is missing. "--" ends the options.
delete  deletes the value, or without VALUE the key with everything below it.
dump    prints the hive (both hives without HIVE) in the store's file form.

Exit status: 0 done, 1 key or value missing, 2 bad usage, 3 store error (the store could not
be read or written; the message says why).
)";

// Thrown for arguments that cannot be run. main prints its message, then the usage text, and exits
// with 2.
struct UsageError
{
    std::string message;
};

// Thrown when the named key or value is absent. main prints only the message and exits with 1,
// which keeps "missing" apart from a store that cannot be read.
struct MissingError
{
    std::string message;
};

void print(const std::string &text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
}

// Accepts the short or the long name of either hive. Any other name is a usage error, so no
// command touches the store with an unknown root.
RootKey parseHive(const std::string &name)
{
    if (sameText(name, "HKLM") || sameText(name, "HKEY_LOCAL_MACHINE"))
        return RootKey::LocalMachine;
    if (sameText(name, "HKCU") || sameText(name, "HKEY_CURRENT_USER"))
        return RootKey::CurrentUser;
    throw UsageError { "unknown hive '" + name + "' (use HKLM or HKCU)" };
}

// "@" becomes the empty name, the key's default value. Any other argument is used as it stands.
std::string valueName(const std::string &argument)
{
    return argument == "@" ? std::string() : argument;
}

// Only a label for messages: every root other than LocalMachine prints as HKCU.
std::string shortHive(RootKey root)
{
    return root == RootKey::LocalMachine ? "HKLM" : "HKCU";
}

// Decimal with an optional sign, or hexadecimal after "0x" or "$"; from -2^31 to 2^32 - 1.
std::optional<std::int32_t> parseNumber(const std::string &text)
{
    std::size_t i = 0;
    // The sign is remembered here and then skipped, so "-12" parses digits from index 1 with
    // negative set.
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+'))
        i = 1;
    int base = 10;
    if (text.compare(i, 1, "$") == 0) {
        base = 16;
        i += 1;
    } else if (text.size() > i + 1 && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // This rejects a sign or prefix with no digits after it, such as "+" or "0x", and any negative
    // hexadecimal, such as "-0x10".
    if (i >= text.size() || (base == 16 && negative))
        return std::nullopt;
    std::uint64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const char c = lowerChar(text[i]);
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        if (digit < 0)
            return std::nullopt;
        magnitude = magnitude * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
        // The check runs after each digit, so the 64-bit magnitude can never overflow. Anything
        // above 2^32 - 1 fails here, whatever its sign.
        if (magnitude > 0xFFFFFFFFu)
            return std::nullopt;
    }
    if (negative) {
        // A negative number may reach 2^31: "-2147483648" gives INT32_MIN, while "-2147483649"
        // fails.
        if (magnitude > 0x80000000u)
            return std::nullopt;
        return static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude));
    }
    // Magnitudes from 2^31 to 2^32 - 1 keep their bits and become negative. For example,
    // "4294967295" and "0xFFFFFFFF" both store -1.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(magnitude));
}

// With only HIVE and KEY, the whole hive is loaded and the key is printed in file form. With a
// VALUE, only that value is read through Registry.
int getCommand(const std::vector<std::string> &args)
{
    if (args.size() < 2 || args.size() > 3)
        throw UsageError { "get needs HIVE KEY [VALUE]" };
    const RootKey root = parseHive(args[0]);
    const std::string where = shortHive(root) + "\\" + normalizeKeyPath(args[1]);
    if (args.size() == 2) {
        const Hive hive = HiveStore(root).load();
        if (!hive.keyExists(args[1]))
            throw MissingError { "key not found: " + where };
        // Value lines are printed only when findKey returns a key. Subkey headers join storedPath
        // and each name with a backslash, or use the bare name when the path is empty, as it is at
        // the root.
        if (const HiveKey *key = hive.findKey(args[1])) {
            for (const HiveValue &value : key->values())
                print(formatValue(value) + "\n");
        }
        const std::string path = hive.storedPath(args[1]);
        for (const std::string &name : hive.subkeyNames(path))
            print("[" + escapeKeyPath(path.empty() ? name : path + "\\" + name) + "]\n");
        return Done;
    }
    Registry registry(root);
    if (!registry.openKey(args[1], false))
        throw MissingError { "key not found: " + where };
    const std::string name = valueName(args[2]);
    const std::optional<ValueType> type = registry.valueType(name);
    if (!type)
        throw MissingError { "value not found: " + where + " " + quoteText(name) };
    // A DWord is printed in decimal through readInteger. Every other type is read and printed as
    // text.
    if (*type == ValueType::DWord)
        print(std::to_string(registry.readInteger(name)) + "\n");
    else
        print(registry.readString(name) + "\n");
    return Done;
}

int setCommand(const std::vector<std::string> &args)
{
    std::vector<std::string> positional;
    bool dword = false;
    bool optionsEnded = false;
    // Options may appear anywhere among the arguments. After "--", both "--dword" and "--" count
    // as positional, so "set HKCU K V -- --dword" writes the text "--dword".
    for (const std::string &arg : args) {
        if (!optionsEnded && arg == "--dword")
            dword = true;
        else if (!optionsEnded && arg == "--")
            optionsEnded = true;
        else
            positional.push_back(arg);
    }
    if (positional.size() != 4)
        throw UsageError { "set needs HIVE KEY VALUE DATA [--dword]" };
    const RootKey root = parseHive(positional[0]);
    std::optional<std::int32_t> number;
    // The number is checked before the store is opened, so a bad --dword argument fails with exit
    // 2 and changes nothing.
    if (dword && !(number = parseNumber(positional[3])))
        throw UsageError { "'" + positional[3] + "' is not a 32-bit number" };
    Registry registry(root);
    // Passing true creates the key when it is missing, so a failure here means the store cannot be
    // written.
    if (!registry.openKey(positional[1], true))
        throw RegistryError("cannot create or write the key " + shortHive(root) + "\\"
            + normalizeKeyPath(positional[1]) + ": the store in " + registryDir() + " cannot be written");
    const std::string name = valueName(positional[2]);
    // number holds a value only when --dword was given. Without it, DATA is always written as
    // text, even if it looks numeric.
    if (number)
        registry.writeInteger(name, *number);
    else
        registry.writeString(name, positional[3]);
    return Done;
}

int deleteCommand(const std::vector<std::string> &args)
{
    if (args.size() < 2 || args.size() > 3)
        throw UsageError { "delete needs HIVE KEY [VALUE]" };
    const RootKey root = parseHive(args[0]);
    const std::string path = normalizeKeyPath(args[1]);
    const std::string where = shortHive(root) + "\\" + path;
    Registry registry(root);
    if (args.size() == 2) {
        // An empty normalized path names the hive's root. Deleting it is refused as a usage error.
        if (path.empty())
            throw UsageError { "delete needs a key below the hive's root" };
        // Existence is checked first so that a missing key exits with 1. Otherwise a failed
        // deleteKey would report it as a store error with 3.
        if (!registry.keyExists(path))
            throw MissingError { "key not found: " + where };
        if (!registry.deleteKey(path))
            throw RegistryError(
                "cannot delete the key " + where + ": the store in " + registryDir() + " cannot be written");
        return Done;
    }
    if (!registry.openKey(path, false))
        throw MissingError { "key not found: " + where };
    const std::string name = valueName(args[2]);
    // As with keys, absence is told apart from a failed deletion so the two end with different
    // exit statuses.
    if (!registry.valueExists(name))
        throw MissingError { "value not found: " + where + " " + quoteText(name) };
    if (!registry.deleteValue(name))
        throw RegistryError("cannot delete the value " + quoteText(name) + " of " + where + ": the store in "
            + registryDir() + " cannot be written");
    return Done;
}

int dumpCommand(const std::vector<std::string> &args)
{
    if (args.size() > 1)
        throw UsageError { "dump takes at most one HIVE" };
    // With one HIVE, only that hive is loaded and printed. A bad hive name stops the command
    // before anything is read.
    if (args.size() == 1) {
        print(serializeHive(HiveStore(parseHive(args[0])).load()));
        return Done;
    }
    // Both hives are read before anything is printed, so a broken one prints nothing.
    const Hive machine = HiveStore(RootKey::LocalMachine).load();
    const Hive user = HiveStore(RootKey::CurrentUser).load();
    // Each hive is preceded by a "; " line with its name, and a blank line separates the two.
    print(std::string("; ") + hiveName(RootKey::LocalMachine) + "\n" + serializeHive(machine) + "\n; "
        + hiveName(RootKey::CurrentUser) + "\n" + serializeHive(user));
    return Done;
}

int run(const std::vector<std::string> &args)
{
    if (args.empty())
        throw UsageError { "a command is missing" };
    const std::string &command = args[0];
    // The command word is split off, and each handler gets only its own arguments, starting with
    // HIVE.
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (command == "get")
        return getCommand(rest);
    if (command == "set")
        return setCommand(rest);
    if (command == "delete")
        return deleteCommand(rest);
    if (command == "dump")
        return dumpCommand(rest);
    throw UsageError { "unknown command '" + command + "'" };
}

} // namespace

int main(int argc, char **argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Help is recognised only as the sole argument. In any other position, "--help" reaches run
    // and is treated as an unknown command or a positional argument.
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        print(usageText);
        return Done;
    }
    try {
        return run(args);
    } catch (const UsageError &error) {
        std::fprintf(stderr, "kestrum-reg: %s\n\n%s", error.message.c_str(), usageText);
        return BadUsage;
    } catch (const MissingError &error) {
        std::fprintf(stderr, "kestrum-reg: %s\n", error.message.c_str());
        return Missing;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "kestrum-reg: %s\n", error.what());
        return StoreError;
    }
}
