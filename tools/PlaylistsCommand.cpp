// vkxx-tool playlists build IN.txt OUT / playlists show FILE: the museum's
// playlists part of the system data, byte for byte.
//
// Text form: a line "list" starts the next playlist; each line after it is
// one entry "group index route". "#" starts a comment.
#include <sstream>

#include "base/ByteStream.h"
#include "modes/Playlist.h"
#include "tools/TextFormCommand.h"

namespace {

// Checks the text line by line and fills out only after the last line passes, so a refused text
// leaves out untouched. A "list" line with no entries after it still makes an empty playlist, and
// an empty text gives zero playlists.
bool BuildPlaylists(std::string_view text, std::vector<uint8_t>& out, std::string& error)
{
    std::vector<Playlist> lists;
    std::istringstream lines{std::string(text)};
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        // Without a '#', find returns npos and substr keeps the whole line.
        line = line.substr(0, line.find('#'));
        std::istringstream fields(line);
        std::string first;
        if (!(fields >> first)) continue;
        std::string rest;
        // "list" counts only when it stands alone; "list 3" falls through to the entry parse and
        // is refused there.
        if (first == "list" && !(fields >> rest)) {
            lists.emplace_back();
            continue;
        }
        PlaylistEntry entry;
        // A fresh stream is needed because fields has already consumed the first word. The last
        // read must fail: "0 3 1" is an entry, "0 3 1 9" is an error.
        std::istringstream all(line);
        if (lists.empty() || !(all >> entry.group >> entry.index >> entry.route) || (all >> rest)) {
            error = "line " + std::to_string(number) + ": expected \"list\" or \"group index route\" after a \"list\"";
            return false;
        }
        lists.back().push_back(entry);
    }
    ByteWriter writer;
    WritePlaylistPart(writer, lists);
    out = writer.Take();
    return true;
}

bool ShowPlaylists(const std::vector<uint8_t>& bytes, std::string& listing, std::string& error)
{
    ByteReader in(bytes);
    std::vector<Playlist> lists;
    if (!ReadPlaylistPart(in, lists)) {
        error = "a count the bytes cannot hold, or the part ends early";
        return false;
    }
    // Bytes left after a well-formed part are an error too, so a longer file that merely starts
    // like one is refused.
    if (!in.AtEnd()) {
        error = std::to_string(in.Remaining()) + " bytes after the part";
        return false;
    }
    for (const Playlist& list : lists) {
        listing += "list\n";
        for (const PlaylistEntry& e : list)
            listing += std::to_string(e.group) + " " + std::to_string(e.index) + " " + std::to_string(e.route) + "\n";
    }
    return true;
}

int PlaylistsCommand(const ToolArgs& args)
{
    return RunTextFormCommand(args, "playlists build IN.txt OUT | playlists show FILE",
                              "not a whole playlists part: ", BuildPlaylists, ShowPlaylists);
}

} // namespace

VKXX_TOOL_COMMAND("playlists", "build IN.txt OUT | show FILE  the museum's playlists part", PlaylistsCommand);
