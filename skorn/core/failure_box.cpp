/*
 * Builds the error box's text after a failed delete, cutting long names in their middle so that
 * lines stay short. piecesOf splits a shown name into pieces that are never cut, each with its
 * width; ElideShownName keeps whole pieces from both ends around the ellipsis; elideWords applies
 * that to each space-separated word. FailureBoxText drops the shown game folder from each failure
 * line and names it once at the top.
 */
#include "skorn/core/failure_box.h"

#include "skorn/core/display_name.h"

#include <string_view>
#include <vector>

namespace skorn {

namespace {

// Joins the kept head and tail; it counts as one character of width.
constexpr char Ellipsis[] = "\xE2\x80\xA6";
// FailureBoxText only takes a line as a failure when it begins with exactly these words followed
// by the shown game folder.
constexpr std::string_view FailurePrefix = "Unable to delete ";

// The pieces of a shown name that are never cut: an escape ("\x" and two digits) or one character.
struct Piece
{
    // Byte offset and byte length of the piece in the shown name; width is how many characters it
    // takes.
    std::size_t at;
    std::size_t length;
    int width;
};

std::vector<Piece> piecesOf(std::string_view shown)
{
    std::vector<Piece> pieces;
    for (std::size_t at = 0; at < shown.size();) {
        const auto lead = static_cast<unsigned char>(shown[at]);
        std::size_t length = 1;
        int width = 1;
        // An escape needs all four bytes left, or its backslash is a piece of width one. A lead
        // byte from 0xC0 up takes its sequence as one character of width one; any other byte, a
        // stray continuation byte included, is a piece of its own.
        if (lead == '\\' && shown.size() - at >= 4 && shown[at + 1] == 'x') {
            length = 4;
            width = 4;
        } else if (lead >= 0xF0) {
            length = 4;
        } else if (lead >= 0xE0) {
            length = 3;
        } else if (lead >= 0xC0) {
            length = 2;
        }
        length = std::min(length, shown.size() - at);
        pieces.push_back({ at, length, width });
        at += length;
    }
    return pieces;
}

std::string elideWords(const std::string &line, int width)
{
    std::string shown;
    std::size_t at = 0;
    // Running while at <= size also handles the word after the last space; consecutive spaces give
    // empty words, so every space is kept.
    while (at <= line.size()) {
        const std::size_t blank = std::min(line.find(' ', at), line.size());
        shown += ElideShownName(line.substr(at, blank - at), width);
        if (blank < line.size())
            shown += ' ';
        at = blank + 1;
    }
    return shown;
}

} // namespace

std::string ElideShownName(const std::string &name, int width)
{
    const std::vector<Piece> pieces = piecesOf(name);
    int total = 0;
    for (const Piece &piece : pieces)
        total += piece.width;
    if (total <= width)
        return name;
    // One character for the ellipsis; the head gets the smaller half.
    const int room = std::max(width - 1, 2);
    // Example: width 60 and a name 70 wide give room 59, a head of 29 and a tail of 30, which is
    // 60 with the ellipsis. Below width 3, room stays 2, so the result is wider than width.
    const int headRoom = room / 2;
    const int tailRoom = room - headRoom;
    std::size_t head = 0; // pieces taken from the front
    // Only whole pieces are taken: a four-wide escape that would pass headRoom ends the head
    // early.
    for (int used = 0; head < pieces.size() && used + pieces[head].width <= headRoom; ++head)
        used += pieces[head].width;
    std::size_t tail = pieces.size(); // first piece of the tail
    // Stopping at head keeps the tail from taking a piece the head already has.
    for (int used = 0; tail > head && used + pieces[tail - 1].width <= tailRoom; --tail)
        used += pieces[tail - 1].width;
    const std::size_t headEnd = head == 0 ? 0 : pieces[head - 1].at + pieces[head - 1].length;
    const std::size_t tailStart = tail == pieces.size() ? name.size() : pieces[tail].at;
    return name.substr(0, headEnd) + Ellipsis + name.substr(tailStart);
}

std::string ElideShownPath(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    return ElideShownName(DisplayName(path.substr(0, nameStart)), ShownFolderWidth)
        + ElideShownName(DisplayName(path.substr(nameStart)));
}

std::string FailureBoxText(const std::string &gameFolder, const std::string &message)
{
    const std::string shownFolder = DisplayName(gameFolder);
    const std::string prefix = std::string(FailurePrefix) + shownFolder;
    std::string text;
    bool namesInFolder = false;
    std::size_t at = 0;
    while (at <= message.size()) {
        const std::size_t end = std::min(message.find('\n', at), message.size());
        const std::string line = message.substr(at, end - at);
        // An empty shown folder turns the stripping off, and the length test needs at least one
        // byte of name after the folder.
        if (!shownFolder.empty() && line.size() > prefix.size()
            && line.compare(0, prefix.size(), prefix) == 0) {
            // "Unable to delete <folder><name>: <reason>.": a reason holds no ": ", a name may.
            const std::string rest = line.substr(prefix.size());
            // The last ": " ends the name, so a name holding ": " stays whole.
            const std::size_t colon = rest.rfind(": ");
            const std::size_t nameEnd = colon == std::string::npos ? rest.size() : colon;
            text += std::string(FailurePrefix) + ElideShownName(rest.substr(0, nameEnd))
                + rest.substr(nameEnd);
            namesInFolder = true;
        } else {
            text += elideWords(line, ShownNameWidth);
        }
        if (end < message.size())
            text += '\n';
        at = end + 1;
    }
    if (!namesInFolder)
        return text;
    return "EverQuest folder: " + ElideShownName(shownFolder, ShownFolderWidth) + "\n\n" + text;
}

} // namespace skorn
