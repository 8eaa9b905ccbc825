/*
 * Splits an authored level text into lines, then into comma-separated fields, and turns these into
 * mission numbers and cell values. GetMission and GetMap both start from GetData, which uses
 * LoadFile, so each call parses the text again and no state is kept between them. The reader works
 * by position: it drops fixed numbers of characters without looking at what they are. Damage to
 * the line structure or the missions throws LevelFormatError, while a bad board field is only
 * logged and skipped.
 */
#include "levels/create_map.h"

#include <fmt/format.h>

#include <charconv>
#include <optional>

#include "engine/log.h"

namespace {

// Line 1 of the text (0-based) is the mission line; the 1-based number is what authors see.
constexpr int kMissionLine = 2;

// `  "misson1":"` before the first mission text and `"` after it; the second field has
// one blank less in front.
constexpr std::size_t kMission1Prefix = 13;
constexpr std::size_t kMission2Prefix = 12;
constexpr std::size_t kMissionSuffix = 1;

// Every field, empty ones included: "" is one empty field, "a," is "a" and "".
std::vector<std::string> SplitAtCommas(std::string_view text) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        // No further comma: the rest is the last field, even when it is empty, so the result has
        // at least one entry.
        if (comma == std::string_view::npos) {
            fields.emplace_back(text.substr(start));
            return fields;
        }
        fields.emplace_back(text.substr(start, comma - start));
        start = comma + 1;
    }
}

// The whole text must be a number: "-5" gives -5 and "007" gives 7, but "", "+5", " 5" and "12a"
// give nullopt.
std::optional<int> ParseDecimal(std::string_view text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // from_chars stops quietly at the first character it can't use, so "12a" would pass as 12
    // without the comparison of stop with end.
    if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
    return value;
}

// Why ParseDecimal refused `text`: a run of digits too long for the reader's int is a decimal
// integer all the same, and the author needs to hear what is wrong with it.
std::string NotAnInt(std::string_view text) {
    // One leading minus is set aside so that "-99999999999" counts as out of range; a lone "-"
    // leaves no digits and is called not a decimal integer.
    const std::string_view digits = text.starts_with('-') ? text.substr(1) : text;
    const bool allDigits =
        !digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos;
    return allDigits ? "is beyond the reader's range of -2147483648 to 2147483647"
                     : "is not a decimal integer";
}

// Cuts the mission text out by length alone. For mission 1, a field of 19 characters holding 1_500
// loses 13 in front and 1 behind, which leaves those five.
std::string MissionText(const std::string& field, std::size_t prefix, int mission) {
    // Checked first because the unsigned subtraction below would wrap on a shorter field. A field
    // of exactly prefix plus suffix passes and gives an empty text, which ParseMission then
    // refuses for want of an underscore.
    if (field.size() < prefix + kMissionSuffix) {
        throw LevelFormatError(
            kMissionLine,
            fmt::format("mission {} field \"{}\" is shorter than the {} characters the reader "
                        "skips around the mission text",
                        mission, field, prefix + kMissionSuffix));
    }
    return field.substr(prefix, field.size() - prefix - kMissionSuffix);
}

// Appends kind and number to `out`, and only once both have parsed, so a failure adds nothing. The
// kind is not compared with the known missions here.
void ParseMission(const std::string& text, int mission, std::vector<int>& out) {
    const std::size_t underscore = text.find('_');
    if (underscore == std::string::npos) {
        throw LevelFormatError(
            kMissionLine,
            fmt::format("mission {} text \"{}\" has no underscore between kind and number", mission,
                        text));
    }
    const std::string_view kindText = std::string_view(text).substr(0, underscore);
    // The split is at the first underscore, so "1_2_3" has the number text "2_3" and is refused.
    const std::string_view numberText = std::string_view(text).substr(underscore + 1);
    const std::optional<int> kind = ParseDecimal(kindText);
    if (!kind) {
        throw LevelFormatError(kMissionLine, fmt::format("mission {} kind \"{}\" {}", mission,
                                                         kindText, NotAnInt(kindText)));
    }
    const std::optional<int> number = ParseDecimal(numberText);
    if (!number) {
        throw LevelFormatError(kMissionLine, fmt::format("mission {} number \"{}\" {}", mission,
                                                         numberText, NotAnInt(numberText)));
    }
    out.push_back(*kind);
    out.push_back(*number);
}

// Why a board field gives no cell, or nothing when it gives one.
std::optional<std::string> BoardFieldProblem(const std::string& field) {
    if (field.size() < 2) {
        return fmt::format("board field \"{}\" gives no cell: it has no second character", field);
    }
    // Only the second character counts: "[0", " 9" and " 3]" give 0, 9 and 3.
    if (field[1] < '0' || field[1] > '9') {
        return fmt::format("board field \"{}\" gives no cell: its second character is not a digit",
                           field);
    }
    return std::nullopt;
}

}  // namespace

LevelFormatError::LevelFormatError(int line, const std::string& problem)
    : std::runtime_error(fmt::format("level text line {}: {}", line, problem)),
      line_(line),
      problem_(problem) {}

std::vector<std::string> CreateMap::LoadFile(std::string_view fileName) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // The piece after the last line feed is not a line.
    for (std::size_t feed = fileName.find('\n'); feed != std::string_view::npos;
         feed = fileName.find('\n', start)) {
        const std::string_view line = fileName.substr(start, feed - start);
        // Guards the subtraction below. A line of exactly two characters is accepted and becomes
        // an empty string.
        if (line.size() < 2) {
            throw LevelFormatError(
                static_cast<int>(lines.size()) + 1,
                fmt::format("the line has {} character(s) before its line feed; the reader "
                            "drops two from every line",
                            line.size()));
        }
        // With a comma and a CR before the line feed, this leaves the bare content; with a bare
        // line feed it would eat one character of content as well.
        lines.emplace_back(line.substr(0, line.size() - 2));
        start = feed + 1;
    }
    return lines;
}

// Drops the opening line and replaces the mission line with two entries, so data[i] for i of 2 or
// more is still line i + 1 of the text. The result has at least two entries, which GetMission and
// GetMap rely on when they index it and subtract 2.
std::vector<std::string> CreateMap::GetData(std::string_view fileName) {
    std::vector<std::string> lines = LoadFile(fileName);
    if (lines.size() < 2) {
        throw LevelFormatError(
            static_cast<int>(lines.size()) + 1,
            fmt::format("the text has {} complete line(s); a level needs an opening line and a "
                        "mission line, each ending in a line feed",
                        lines.size()));
    }
    // Further fields on the mission line are ignored. The fields are copies, so moving the board
    // lines out of `lines` later can't disturb them.
    const std::vector<std::string> fields = SplitAtCommas(lines[1]);
    if (fields.size() < 2) {
        throw LevelFormatError(kMissionLine,
                               "the mission line has no second comma-separated field");
    }
    std::vector<std::string> data;
    data.reserve(lines.size());
    data.push_back(MissionText(fields[0], kMission1Prefix, 1));
    data.push_back(MissionText(fields[1], kMission2Prefix, 2));
    for (std::size_t i = 2; i < lines.size(); ++i) data.push_back(std::move(lines[i]));
    return data;
}

// A skipped field leaves no placeholder: the cells after it move one column left and the row comes
// out short. Callers that need a full row must check its length.
std::vector<int> CreateMap::GetTypeDataInLine(const std::string& data) {
    std::vector<int> cells;
    for (const std::string& field : SplitAtCommas(data)) {
        if (const std::optional<std::string> problem = BoardFieldProblem(field)) {
            engine::Log::Warning(*problem);
            continue;
        }
        // No comparison with the colours here: an 8 is passed on as it stands.
        cells.push_back(field[1] - '0');
    }
    return cells;
}

// When this returns, the list has exactly four entries, because ParseMission either adds two or
// throws; LevelFromText indexes 0 to 3 on that ground.
std::vector<int> CreateMap::GetMission(std::string_view fileName) {
    const std::vector<std::string> data = GetData(fileName);
    std::vector<int> missions;
    missions.reserve(4);
    ParseMission(data[0], 1, missions);
    ParseMission(data[1], 2, missions);
    return missions;
}

// Neither the number of rows nor their widths are checked; a text with no board lines gives an
// empty map.
std::vector<std::vector<int>> CreateMap::GetMap(std::string_view fileName) {
    const std::vector<std::string> data = GetData(fileName);
    std::vector<std::vector<int>> map;
    map.reserve(data.size() - 2);
    for (std::size_t i = 2; i < data.size(); ++i) map.push_back(GetTypeDataInLine(data[i]));
    return map;
}
