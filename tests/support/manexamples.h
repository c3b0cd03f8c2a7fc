#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace namfex::test {

// One example of a manual page: its name and the command line as the reader types it.
struct ManExample
{
    std::string name;
    std::string command;
};

// The command line of a roff source line as it is shown: the escapes the pages use turned
// back into the characters they stand for.
inline std::string UnescapeRoff(std::string line)
{
    static const std::vector<std::pair<std::string, std::string>> escapes{
        {"\\-", "-"}, {"\\(aq", "'"}, {"\\(dq", "\""}, {"\\(ti", "~"}, {"\\e", "\\"}, {"\\&", ""}};
    std::string shown;
    for (std::size_t i = 0; i < line.size();) {
        bool replaced = false;
        for (const auto& [escape, character] : escapes) {
            if (line.compare(i, escape.size(), escape) == 0) {
                shown += character;
                i += escape.size();
                replaced = true;
                break;
            }
        }
        if (!replaced)
            shown += line[i++];
    }
    return shown;
}

// The examples of a manual page source, in page order: each is the one line between ".EX" and
// ".EE" after a comment line `.\" example NAME`. A marked example that is not such a block
// comes back with an empty command, so that a test sees it.
inline std::vector<ManExample> ManPageExamples(const std::string& roff)
{
    std::vector<ManExample> examples;
    std::istringstream lines(roff);
    std::string line;
    const std::string marker = ".\\\" example ";
    while (std::getline(lines, line)) {
        if (line.rfind(marker, 0) != 0)
            continue;
        ManExample example{line.substr(marker.size()), {}};
        std::string begin, command, end;
        if (std::getline(lines, begin) && begin == ".EX" && std::getline(lines, command) && std::getline(lines, end) &&
            end == ".EE")
            example.command = UnescapeRoff(command);
        examples.push_back(example);
    }
    return examples;
}

inline std::string ReadTextFile(const std::string& path)
{
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace namfex::test
