/*
 * Reads and writes the hive text format. parseHive splits the text into lines and checks the
 * header on the first. Key lines go through unescapeKeyPath into Hive::createKey, and value lines
 * go through parseValueLine into the current key. Any malformed line throws an internal LineError,
 * which parseHive turns into one RegistryError naming the file and the line. serializeHive goes
 * the other way: it writes each key from orderedKeys with escapeKeyPath and each value with
 * formatValue, whose quoteText escaping is undone by takeQuoted.
 */
#include "platform/hive_file.h"

#include "platform/display_name.h"
#include "platform/text.h"

#include <algorithm>
#include <cstdio>

namespace platform {

namespace {

const char hexDigits[] = "0123456789abcdef";

// Callers cast to unsigned char first, so bytes from 0x80 on compare as 128 to 255 rather than as
// negative numbers.
bool needsHexEscape(unsigned char c)
{
    return c < 0x20 || c >= 0x7F;
}

// High nibble first, lower-case letters: 0xE9 gives "e9".
void appendHex(std::string &out, unsigned char c)
{
    out += hexDigits[c >> 4];
    out += hexDigits[c & 0x0F];
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Only spaces and tabs count as blanks; parseHive removes a line's CR before calling this.
std::string_view stripBlanks(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Carries the reason a line is bad out of the helpers; only parseHive catches it, adding the file
// name and line number.
struct LineError
{
    std::string reason;
};

// Reads one quoted text at the start of rest and removes it from rest.
std::string takeQuoted(std::string_view &rest)
{
    if (rest.empty() || rest.front() != '"')
        throw LineError { "a quoted text was expected" };
    std::string result;
    // i starts past the opening quote and stops on the closing one, so removing i + 1 characters
    // also drops that quote; rest keeps whatever followed it.
    std::size_t i = 1;
    for (;;) {
        if (i >= rest.size())
            throw LineError { "the closing quote is missing" };
        const char c = rest[i];
        if (c == '"')
            break;
        if (c != '\\') {
            result += c;
            ++i;
            continue;
        }
        // A backslash as the last character leaves no escape and no closing quote, so the text was
        // cut short.
        if (i + 1 >= rest.size())
            throw LineError { "the closing quote is missing" };
        const char kind = rest[i + 1];
        if (kind == '\\' || kind == '"') {
            result += kind;
            i += 2;
        } else if (kind == 'x' && i + 3 < rest.size() && hexDigitValue(rest[i + 2]) >= 0
            && hexDigitValue(rest[i + 3]) >= 0) {
            // Both digits must exist and be hexadecimal in either letter case; \x4A and \x4a both
            // give the byte 0x4A and skip four characters.
            result += static_cast<char>(hexDigitValue(rest[i + 2]) * 16 + hexDigitValue(rest[i + 3]));
            i += 4;
        } else {
            throw LineError { "unknown escape \"\\" + std::string(1, kind) + "\" in a quoted text" };
        }
    }
    rest.remove_prefix(i + 1);
    return result;
}

std::string unescapeKeyPath(std::string_view text)
{
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            result += text[i];
            continue;
        }
        // Index i + 2 must still lie inside text, so a path ending in "%4" is refused.
        if (i + 2 >= text.size() || hexDigitValue(text[i + 1]) < 0 || hexDigitValue(text[i + 2]) < 0)
            throw LineError { "\"%\" in a key path must be followed by two hexadecimal digits" };
        result += static_cast<char>(hexDigitValue(text[i + 1]) * 16 + hexDigitValue(text[i + 2]));
        i += 2;
    }
    // Normalising drops empty components, so any change means a leading, trailing or doubled
    // separator; "" for the root is unchanged and accepted. The check runs after unescaping, so an
    // escaped byte that decodes to a "\" also acts as a separator.
    if (normalizeKeyPath(result) != result)
        throw LineError { "a key path has an empty key name" };
    return result;
}

HiveValue parseValueLine(std::string_view rest)
{
    HiveValue value;
    // parseHive calls this only for a line starting with "@" or a quote, so rest is not empty; "@"
    // leaves the name empty, the default value.
    if (rest.front() == '@')
        rest.remove_prefix(1);
    else
        value.name = takeQuoted(rest);
    rest = stripBlanks(rest);
    if (rest.empty() || rest.front() != '=')
        throw LineError { "\"=\" was expected after the value name" };
    rest = stripBlanks(rest.substr(1));
    // A text value keeps the String type HiveValue starts with; only the dword branch sets a type.
    if (!rest.empty() && rest.front() == '"') {
        value.text = takeQuoted(rest);
    } else if (rest.size() > 6 && compareText(rest.substr(0, 6), "dword:") == 0) {
        rest.remove_prefix(6);
        // Always eight digits, as the store writes them: fewer are a value cut short.
        std::size_t digits = 0;
        while (digits < rest.size() && hexDigitValue(rest[digits]) >= 0) {
            // More than eight digits would overflow the number, but such data is refused just
            // below; dword:0000000a gives 10.
            value.number = value.number * 16 + static_cast<std::uint32_t>(hexDigitValue(rest[digits]));
            ++digits;
        }
        if (digits != 8)
            throw LineError { "a dword needs 8 hexadecimal digits" };
        value.type = ValueType::DWord;
        rest.remove_prefix(digits);
    } else {
        throw LineError { "the data must be a quoted text or dword:XXXXXXXX" };
    }
    // In dword:0000000ag the non-hex "g" ends the digits at eight and is refused here.
    if (!stripBlanks(rest).empty())
        throw LineError { "unexpected text after the data" };
    return value;
}

} // namespace

Hive parseHive(std::string_view text, const std::string &fileName)
{
    Hive hive;
    // Such a text, or an empty one, is an empty hive and needs no header line.
    if (std::all_of(text.begin(), text.end(), [](char c) { return isBlank(c) || c == '\r' || c == '\n'; }))
        return hive;

    // Points into the hive's key list, which createKey may grow and move, so each key line resets
    // it and it is used only until the next one.
    HiveKey *current = nullptr;
    std::size_t lineNumber = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        // After a final LF, start equals the size and the loop ends without an extra empty line.
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        line = stripBlanks(line);
        try {
            // The header is compared after CR and blanks are stripped; a blank first line is not
            // skipped and fails.
            if (lineNumber == 1) {
                if (line != hiveHeaderLine)
                    throw LineError { "the first line must be \"" + std::string(hiveHeaderLine) + "\"" };
            } else if (line.empty() || line.front() == ';') {
                continue;
            } else if (line.front() == '[') {
                if (line.back() != ']' || line.size() < 2)
                    throw LineError { "a key line must end with \"]\"" };
                // A key written twice gets its existing HiveKey back from createKey, so the later
                // values merge into it.
                current = &hive.createKey(unescapeKeyPath(line.substr(1, line.size() - 2)));
            } else if (line.front() == '@' || line.front() == '"') {
                if (!current)
                    throw LineError { "a value comes before the first [key] line" };
                current->set(parseValueLine(line));
            } else {
                throw LineError { "this is neither a [key] line nor a value line" };
            }
        } catch (const LineError &error) {
            // lineNumber is 1-based and counts blank and comment lines too.
            throw RegistryError("The settings store file " + displayName(fileName) + " cannot be read: line "
                + std::to_string(lineNumber) + ": " + error.reason
                + ". The file was left as it is; repair or remove it.");
        }
    }
    return hive;
}

std::string quoteText(std::string_view text)
{
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // A tab becomes \x09 and the byte 0xE9 becomes \xe9; a backslash or quote just gets a
        // backslash before it.
        if (c == '\\' || c == '"') {
            out += '\\';
            out += c;
        } else if (needsHexEscape(byte)) {
            out += "\\x";
            appendHex(out, byte);
        } else {
            out += c;
        }
    }
    out += '"';
    return out;
}

std::string escapeKeyPath(std::string_view path)
{
    std::string out;
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        // "%" becomes %25 so that it cannot be read back as an escape; "\" stays as it is because
        // it separates components.
        if (c == '%' || needsHexEscape(byte)) {
            out += '%';
            appendHex(out, byte);
        } else {
            out += c;
        }
    }
    return out;
}

std::string formatValue(const HiveValue &value)
{
    // An empty name is the default value, written as @.
    std::string line = value.name.empty() ? std::string("@") : quoteText(value.name);
    line += '=';
    if (value.type == ValueType::String) {
        line += quoteText(value.text);
    } else {
        // 16 bytes hold "dword:", 8 digits and the terminator; every type other than String is
        // written as a dword.
        char digits[16];
        std::snprintf(digits, sizeof digits, "dword:%08x", static_cast<unsigned>(value.number));
        line += digits;
    }
    return line;
}

std::string serializeHive(const Hive &hive)
{
    std::string out(hiveHeaderLine);
    out += '\n';
    for (const HiveKey *key : hive.orderedKeys()) {
        // Each key follows a blank line; the root key, path "", is written as [].
        out += "\n[" + escapeKeyPath(key->path()) + "]\n";
        for (const HiveValue &value : key->values())
            out += formatValue(value) + '\n';
    }
    return out;
}

} // namespace platform
