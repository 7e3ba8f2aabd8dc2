#pragma once
// How a comics caption is set in its panel: every caption at one size, on
// one line when it fits and else on two, broken at the space nearest the
// middle; only a caption that does not fit two lines is set smaller.
#include <functional>
#include <string>
#include <vector>

namespace gen {

struct CaptionFit {
    double size = 17;
    std::vector<std::string> lines;
};

// width(text, size) measures a line; room is the width a line may take.
inline CaptionFit fitCaption(const std::string& text, double room,
                             const std::function<double(const std::string&, double)>& width, double size = 17,
                             double smallest = 11)
{
    CaptionFit fit;
    for (fit.size = size;; fit.size -= 0.5) {
        fit.lines = {text};
        if (width(text, fit.size) <= room)
            return fit;
        // Two lines, broken at the space nearest the middle.
        size_t best = std::string::npos;
        for (size_t i = text.find(' '); i != std::string::npos; i = text.find(' ', i + 1))
            if (best == std::string::npos || (i > text.size() / 2 ? i - text.size() / 2 : text.size() / 2 - i) <
                                                 (best > text.size() / 2 ? best - text.size() / 2 : text.size() / 2 - best))
                best = i;
        if (best != std::string::npos) {
            fit.lines = {text.substr(0, best), text.substr(best + 1)};
            if (width(fit.lines[0], fit.size) <= room && width(fit.lines[1], fit.size) <= room)
                return fit;
        }
        if (fit.size <= smallest)
            return fit;
    }
}

}  // namespace gen
