#pragma once
// Reads the texts of a whole run against the chain table: every text between "PROGRESS 0" and
// the end must be one that its step lists, in the table's order, and a run's ERROR code must
// be one of the codes of a step that could have been running when it stopped.

#include "worker/StagehandProbe.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace chain_test {

struct TextPattern
{
    enum Kind
    {
        Once,
        Optional,
        Many
    } kind;
    std::string text;       // Once, Optional: the text; Many: the prefix
    int from = -1, to = -1; // Many of progress values: the range

    bool Matches(const std::string& sent) const
    {
        if (from < 0)
            return kind == Many ? sent.rfind(text, 0) == 0 : sent == text;
        if (sent.rfind("PROGRESS ", 0) != 0)
            return false;
        const int value = std::atoi(sent.c_str() + 9);
        return sent.size() > 9 && value >= from && value <= to;
    }
};

inline TextPattern ParsePattern(const std::string& entry)
{
    TextPattern pattern{TextPattern::Once, entry};
    int from = 0, to = 0;
    char dash = 0;
    if (entry.size() > 2 && entry.front() == '[' && entry.back() == ']') {
        pattern.kind = TextPattern::Optional;
        pattern.text = entry.substr(1, entry.size() - 2);
    } else if (entry.size() > 4 && entry.compare(entry.size() - 4, 4, " ...") == 0) {
        pattern.kind = TextPattern::Many;
        pattern.text = entry.substr(0, entry.size() - 3);
    } else if (std::sscanf(entry.c_str(), "PROGRESS %d%c%d", &from, &dash, &to) == 3 && dash == '-') {
        pattern.kind = TextPattern::Many;
        pattern.from = from;
        pattern.to = to;
    }
    return pattern;
}

// Empty when the texts of one run fit the table, else what does not fit.
inline std::string ChainMismatch(const std::vector<std::string>& texts)
{
    const auto& chain = StagehandProbe::Chain();
    if (texts.size() < 3 || texts[0].rfind("WORKER ", 0) != 0 || texts[1] != "PROGRESS 0" ||
        texts.back() != "PROGRESS 100")
        return "not a run of the chain";
    std::vector<std::string> body(texts.begin() + 2, texts.end() - 1);
    int code = -1;
    if (!body.empty() && body.back().rfind("ERROR ", 0) == 0) {
        code = std::atoi(body.back().c_str() + 6);
        body.pop_back();
    }

    std::vector<TextPattern> patterns;
    std::vector<size_t> stepStart; // first pattern of each step; one more for the end
    for (size_t step = 0; step < 12; ++step) {
        stepStart.push_back(patterns.size());
        for (const char* text : chain[step].texts)
            patterns.push_back(ParsePattern(text));
    }
    stepStart.push_back(patterns.size());

    // reach[p][t]: the first p patterns can account for the first t texts.
    const size_t P = patterns.size(), T = body.size();
    std::vector<std::vector<bool>> reach(P + 1, std::vector<bool>(T + 1, false));
    reach[0][0] = true;
    for (size_t t = 0; t <= T; ++t) {
        for (size_t p = 0; p <= P; ++p) {
            if (!reach[p][t] || p == P)
                continue;
            const TextPattern& pattern = patterns[p];
            const bool fits = t < T && pattern.Matches(body[t]);
            if (pattern.kind != TextPattern::Once)
                reach[p + 1][t] = true;
            if (fits)
                (pattern.kind == TextPattern::Many ? reach[p][t + 1] : reach[p + 1][t + 1]) = true;
        }
    }

    if (code < 0)
        return reach[P][T] ? std::string() : "the texts of a successful run do not follow the table";
    for (size_t step = 0; step < 12; ++step) {
        bool running = false;
        for (size_t p = stepStart[step]; p <= stepStart[step + 1]; ++p)
            running = running || reach[p][T];
        if (!running)
            continue;
        for (int listed : chain[step].codes)
            if (listed == code)
                return std::string();
    }
    return "ERROR " + std::to_string(code) + " is no code of a step that the texts let end the run";
}

} // namespace chain_test
