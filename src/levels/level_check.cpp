/*
 * Checks an authored level text and collects the problems for its author, sorted by line. The raw
 * text is examined first for line ends; then CreateMap reads it, and the missions and the board
 * are judged on what the reader really took from it. Because the reader skips characters by
 * position, several checks compare the look of the text with the value read. A LevelFormatError
 * becomes one more problem and ends the remaining checks, while those already found are kept. The
 * level's play rules come from the rules namespace, so the checks follow its spawn area and
 * landing points.
 */
#include "levels/level_check.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "engine/log.h"
#include "game/rules.h"
#include "game/types/enums.h"
#include "levels/create_map.h"

namespace {

constexpr int kMissionLine = 2;
constexpr int kFirstBoardLine = 3;
using rules::kLandingPoints;

// Board line j of the text is row 18 - j.
int RowOfBoardLine(int boardLine) {
    // Index 0 gives row 18 and index 18 gives row 0; a larger index would give a negative row, so
    // CheckBoard skips such lines.
    return kBoardHeight - 1 - boardLine;
}

using Problems = std::vector<LevelTextProblem>;

// A character of the text as an author can see it in a message: a second CR (a line end
// written twice) or a tab would print as nothing.
std::string Shown(char c) {
    if (c == '\r') return "a CR";
    if (c == '\t') return "a tab";
    const auto byte = static_cast<unsigned char>(c);
    // Control characters, DEL and all bytes above ASCII appear as hex, so a part of a multi-byte
    // character can't garble the message.
    if (byte < 0x20 || byte >= 0x7f) return fmt::format("the byte 0x{:02x}", byte);
    return fmt::format("'{}'", c);
}

// Line ends are invisible to the reader: it drops two characters whatever they are.
void CheckLineEnds(std::string_view text, Problems& problems) {
    int line = 0;
    int bareFeeds = 0;
    int firstBareFeed = 0;
    std::size_t start = 0;
    for (std::size_t feed = text.find('\n'); feed != std::string_view::npos;
         feed = text.find('\n', start)) {
        ++line;
        const std::string_view content = text.substr(start, feed - start);
        start = feed + 1;
        // Bare line feeds are counted and reported once, at the first of them, so that a file
        // saved with LF throughout doesn't produce a message for each line.
        if (!content.ends_with('\r')) {
            if (bareFeeds++ == 0) firstBareFeed = line;
            continue;
        }
        // The opening line is exempt, as it needs no comma and its content is never used. The size
        // test keeps the index valid for a line that holds only a CR.
        if (line > 1 && content.size() >= 2 && content[content.size() - 2] != ',') {
            problems.push_back(
                {line, fmt::format("the line does not end in a comma before its CR LF: the reader "
                                   "drops the character before the CR, here {}",
                                   Shown(content[content.size() - 2]))});
        }
    }
    if (bareFeeds > 0) {
        problems.push_back(
            {firstBareFeed,
             fmt::format("the line ends in a bare LF, not CR LF: the reader drops the last two "
                         "characters of every line, so it reads this line wrongly ({} line(s) "
                         "of this file end so)",
                         bareFeeds)});
    }
    // Text left after the last line feed is never returned by LoadFile. An empty text passes here
    // and is refused later by GetData.
    if (start < text.size()) {
        problems.push_back({line + 1, "the last line has no line end, so the reader loses it"});
    }
}

// Compares the two fields with the exact shape that the reader's fixed skips assume. Without its
// two leading blanks, the field for 1_5 loses 13 characters all the same, which eats the "1_" and
// leaves "5". Call it only after GetData has accepted the text, so that two fields exist.
void CheckMissionFields(const std::string& missionLine, Problems& problems) {
    const std::string_view line = missionLine;
    const std::array<std::string_view, 2> prefixes = {"  \"misson1\":\"", " \"misson2\":\""};
    std::size_t start = 0;
    for (std::size_t i = 0; i < 2; ++i) {
        const std::size_t comma = line.find(',', start);
        const std::string_view field = line.substr(start, comma - start);
        if (!field.starts_with(prefixes[i]) || !field.ends_with('"')) {
            problems.push_back(
                {kMissionLine,
                 fmt::format("mission {} field should read {}KIND_NUMBER\": the reader skips {} "
                             "characters before the mission text and one after, whatever they are",
                             i + 1, prefixes[i], prefixes[i].size())});
        }
        // The second field has no comma after it, so the line has two fields as it should.
        if (comma == std::string_view::npos) return;
        start = comma + 1;
    }
    // Getting past the loop means a comma followed the second field; even an empty third field
    // counts.
    problems.push_back(
        {kMissionLine, "the mission line has more than two fields; the reader ignores the rest"});
}

// Expects the four numbers of GetMission. The tests form one chain, so a mission gets at most one
// message and its number isn't judged when its kind is unknown.
void CheckMissions(const std::vector<int>& m, Problems& problems) {
    for (std::size_t i = 0; i < 2; ++i) {
        const int kind = m[2 * i];
        const int number = m[2 * i + 1];
        if (!IsMissonType(kind)) {
            problems.push_back(
                {kMissionLine, fmt::format("mission {} kind {} names no mission", i + 1, kind)});
        } else if (kind == static_cast<int>(MissonType::None)) {
            // Only the second mission may be None, and then its number must be 0.
            if (i == 0) {
                problems.push_back({kMissionLine, "mission 1 is None: a level needs a goal"});
            } else if (number != 0) {
                problems.push_back(
                    {kMissionLine,
                     fmt::format("mission 2 is None but has number {}; write 0_0", number)});
            }
        } else if (number <= 0) {
            problems.push_back(
                {kMissionLine, fmt::format("mission {} number {} is not positive", i + 1, number)});
        } else if (kind == static_cast<int>(MissonType::Score) && number <= kLandingPoints) {
            // The comparison includes equality, because a Score goal equal to the landing points
            // is met by that first landing too.
            problems.push_back(
                {kMissionLine,
                 fmt::format("mission {} asks for a Score of {}: the first piece that lands scores "
                             "{}, so the goal is met before the player has done anything",
                             i + 1, number, kLandingPoints)});
        }
    }
}

// A field the reader takes a cell from, but not the way it looks: " 12" is 1.
bool FieldReadsAsWritten(const std::string& field) {
    // The accepted shapes are an opening bracket or a blank, the digit, and perhaps a closing
    // bracket: "[0", " 9" and " 3]" pass. "12" fails on its first character, since the reader
    // would take the 2.
    if (field.size() < 2 || field.size() > 3) return false;
    if (field[0] != '[' && field[0] != ' ') return false;
    return field.size() == 2 || field[2] == ']';
}

// Returns the cells the reader takes from the line.
std::vector<int> CheckBoardLine(const std::string& boardLine, int index, Problems& problems) {
    const int line = kFirstBoardLine + index;
    std::vector<int> cells;
    {
        // The reader reports skipped fields only through the log, so its warnings are gathered
        // here and attached to this line. The block limits the capturing object to that one call.
        engine::CapturingLog readerLog;
        cells = CreateMap::GetTypeDataInLine(boardLine);
        for (const engine::LogLine& logged : readerLog.lines) {
            problems.push_back({line, logged.text});
        }
    }
    std::size_t start = 0;
    // The <= lets an empty field after a final comma be visited, as the reader does; start then
    // becomes size + 1 and the loop ends.
    while (start <= boardLine.size()) {
        std::size_t comma = boardLine.find(',', start);
        if (comma == std::string::npos) comma = boardLine.size();
        const std::string field = boardLine.substr(start, comma - start);
        // Fields without a digit in second place are left out because the reader's own warning
        // already covers them.
        if (field.size() >= 2 && field[1] >= '0' && field[1] <= '9' &&
            !FieldReadsAsWritten(field)) {
            problems.push_back({line, fmt::format("board field \"{}\" is read as its second "
                                                  "character only, giving {}",
                                                  field, field[1])});
        }
        start = comma + 1;
    }
    // The checks below still run on a row of the wrong length, so the columns they name are
    // positions in the cells read, which shift left after a skipped field.
    if (cells.size() != static_cast<std::size_t>(kBoardWidth)) {
        problems.push_back({line, fmt::format("the board line gives {} cells, a row has {}",
                                              cells.size(), kBoardWidth)});
    }
    for (std::size_t x = 0; x < cells.size(); ++x) {
        if (!IsBoxColor(cells[x])) {
            problems.push_back(
                {line,
                 fmt::format("the cell in column {} is {}, which names no colour", x, cells[x])});
        }
    }
    const int filled =
        static_cast<int>(std::count_if(cells.begin(), cells.end(), [](int c) { return c != 0; }));
    // Cells in the top row get this single message; the spawn area is tested only for rows where
    // it would say something new.
    if (index == 0 && filled > 0) {
        problems.push_back(
            {line, "the top row (row 18) holds cells: the first landing would lose the game"});
    } else {
        const rules::Area spawn = rules::SpawnArea();
        for (int x = 0; x < static_cast<int>(cells.size()); ++x) {
            if (cells[static_cast<std::size_t>(x)] == 0 ||
                !spawn.Holds(Location(x, RowOfBoardLine(index)))) {
                continue;
            }
            problems.push_back(
                {line, fmt::format("the cell in column {} is in the spawn area (columns {} to {} "
                                   "of rows {} to {}): a new piece would replace it",
                                   x, spawn.firstColumn, spawn.lastColumn, spawn.firstRow,
                                   spawn.lastRow)});
        }
    }
    // Both tests are needed: a line of twelve cells with eleven filled has the right count but is
    // not a full row.
    if (filled == kBoardWidth && cells.size() == static_cast<std::size_t>(kBoardWidth)) {
        problems.push_back({line, "the row is already full: it clears at the first landing"});
    }
    return cells;
}

// A cell in row 18 loses the game at the first landing and a cell in the spawn area is replaced
// by the first piece: neither is ever cleared.
bool EverCleared(int boardLine, int x) {
    const Location at(x, RowOfBoardLine(boardLine));
    // Both places must be ruled out, since either one alone keeps the cell from counting towards a
    // Grey goal.
    return at.y != kBoardHeight - 1 && !rules::SpawnArea().Holds(at);
}

void CheckBoard(const std::vector<std::string>& data, const std::vector<int>& missions,
                Problems& problems) {
    // GetData puts the two mission texts first, so the subtraction can't go below zero.
    const int boardLines = static_cast<int>(data.size()) - 2;
    int grey = 0;
    int clearableGrey = 0;
    for (int j = 0; j < boardLines; ++j) {
        const std::string& boardLine = data[static_cast<std::size_t>(j) + 2];
        // Lines past the nineteenth are reported one by one and not read as cells, so any Grey in
        // them doesn't count towards the goal.
        if (j >= kBoardHeight) {
            problems.push_back(
                {kFirstBoardLine + j,
                 fmt::format("board line {} of a board of {}: every line after the mission line "
                             "is a board line, so nothing may follow the board, not even a "
                             "closing brace",
                             j + 1, kBoardHeight)});
            continue;
        }
        const std::vector<int> cells = CheckBoardLine(boardLine, j, problems);
        for (std::size_t x = 0; x < cells.size(); ++x) {
            if (cells[x] != static_cast<int>(BoxColor::Grey)) continue;
            ++grey;
            if (EverCleared(j, static_cast<int>(x))) ++clearableGrey;
        }
    }
    if (boardLines < kBoardHeight) {
        problems.push_back(
            {kFirstBoardLine + boardLines,
             fmt::format("the board has {} line(s), a level needs {}", boardLines, kBoardHeight)});
    }
    // Two Grey missions are added together: goals of 5 and 4 need 9 cells.
    int greyGoal = 0;
    for (std::size_t i = 0; i < 2; ++i) {
        if (missions[2 * i] == static_cast<int>(MissonType::Grey)) greyGoal += missions[2 * i + 1];
    }
    // The wider shortage is tested first so that only one message appears. With 10 Grey cells of
    // which 8 can be cleared, a goal of 12 fails here, a goal of 9 fails below and a goal of 8
    // passes.
    if (greyGoal > grey) {
        problems.push_back(
            {kMissionLine,
             fmt::format("the Grey goal asks for {} cells but the board holds {} Grey cells, and "
                         "pieces are never Grey",
                         greyGoal, grey)});
    } else if (greyGoal > clearableGrey) {
        problems.push_back(
            {kMissionLine,
             fmt::format(
                 "the Grey goal asks for {} cells but only {} of the board's {} Grey cells "
                 "can ever be cleared (a cell in row 18 or in the spawn area never is), and "
                 "pieces are never Grey",
                 greyGoal, clearableGrey, grey)});
    }
}

}  // namespace

// Returns an empty list when no check finds anything; it does not throw LevelFormatError for an
// unreadable text but lists it as a problem.
std::vector<LevelTextProblem> CheckLevelText(std::string_view text) {
    Problems problems;
    CheckLineEnds(text, problems);
    try {
        // Must come first: once it returns, the text has at least two complete lines and two
        // mission fields, so index 1 below is valid.
        const std::vector<std::string> data = CreateMap::GetData(text);
        // Before the mission texts are parsed: a misplaced field is often why they fail.
        CheckMissionFields(CreateMap::LoadFile(text)[1], problems);
        const std::vector<int> missions = CreateMap::GetMission(text);
        CheckMissions(missions, problems);
        CheckBoard(data, missions, problems);
    } catch (const LevelFormatError& e) {
        // A mission that can't be parsed lands here before CheckBoard runs, so board problems show
        // up only once the missions can be read.
        problems.push_back({e.Line(), e.Problem()});
    }
    // The checks add problems in their own order, not by line. A stable sort keeps that order
    // within a line, so a line-end problem stays ahead of the errors it causes there.
    std::stable_sort(
        problems.begin(), problems.end(),
        [](const LevelTextProblem& a, const LevelTextProblem& b) { return a.line < b.line; });
    return problems;
}
