#pragma once
// Reader of the plain-text level format used to author levels. Every operation takes the
// level's text (not a path) and reads it afresh.

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// The whole text cannot be read; nothing of it is returned.
class LevelFormatError : public std::runtime_error {
public:
    // `line` counts from 1 in the text.
    LevelFormatError(int line, const std::string& problem);

    int Line() const { return line_; }
    const std::string& Problem() const { return problem_; }

private:
    int line_;
    std::string problem_;
};

class CreateMap {
public:
    CreateMap() = delete;

    // The lines of the text, each without its last two characters (the comma and the CR).
    static std::vector<std::string> LoadFile(std::string_view fileName);

    // Mission-1 text, mission-2 text, then every board line, top row first.
    static std::vector<std::string> GetData(std::string_view fileName);

    // The cell values of one board line; a field without a digit in its second character
    // is logged and skipped.
    static std::vector<int> GetTypeDataInLine(const std::string& data);

    // Kind and number of mission 1, then kind and number of mission 2.
    static std::vector<int> GetMission(std::string_view fileName);

    // One list of cell values per board line, top row first.
    static std::vector<std::vector<int>> GetMap(std::string_view fileName);
};
