/*
 * Reads the command line into an Options value and finds the default data folder. ParseOptions
 * walks the words once from left to right: options that store their word unchanged go through a
 * small table, while flags and checked numbers follow in a chain of comparisons. The first bad
 * word ends parsing with a message, so callers never get half-filled options. A repeated option
 * simply overwrites the earlier value.
 */
#include "app/Options.h"

#include <charconv>
#include <cstdlib>
#include <functional>
#include <utility>

namespace app {

namespace {
// The whole string must be a decimal integer that fits a long. \"12x\" stops early, \"+5\" and \"
// 5\" are not accepted by from_chars, and an overflow comes back as an error code.
bool ParseLong(const std::string& s, long& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end;
}
// An empty string needs its own test: strtod reads nothing from it, which leaves end at the
// string's end and looks like success. NaN and infinity get through, so callers check the range.
bool ParseDouble(const std::string& s, double& out) {
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return !s.empty() && end == s.c_str() + s.size();
}
}  // namespace

std::string Usage() {
    return "usage: makeover-battle [--headless] [--frames N | --seconds S] [--seed N]\n"
           "                       [--data-dir DIR] [--assets DIR] [--scene NAME]\n"
           "                       [--script FILE] [--screenshots DIR] [--size WxH]\n"
           "                       [--demo] [--start-time \"YYYY-MM-DD HH:MM:SS\"] [--verbose]\n";
}

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error) {
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Steps i past the value it returns, so the main loop does not see that word as an option.
        // Whatever follows is taken, even a word that starts with dashes. When nothing follows,
        // the error is already filled in and null is returned.
        auto value = [&](const char* what) -> const std::string* {
            if (i + 1 >= args.size()) {
                error = a + " needs " + what;
                return nullptr;
            }
            return &args[++i];
        };
        // Options that take a word as it stands.
        const std::pair<const char*, std::function<void(const std::string&)>> words[] = {
            {"--data-dir", [&](const std::string& v) { o.dataDir = v; }},
            {"--assets", [&](const std::string& v) { o.assetDir = v; }},
            {"--scene", [&](const std::string& v) { o.scene = v; }},
            {"--script", [&](const std::string& v) { o.script = v; }},
            {"--screenshots", [&](const std::string& v) { o.screenshots = v; }},
            {"--start-time", [&](const std::string& v) { o.startTime = v; }},
        };
        bool taken = false;
        for (const auto& [name, set] : words) {
            if (a != name) continue;
            const std::string* v = value("a value");
            if (!v) return std::nullopt;
            set(*v);
            taken = true;
        }
        // Needed because the chain below doesn't know the table's names and would report them as
        // unknown.
        if (taken) continue;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--demo") {
            o.demo = true;
        } else if (a == "--verbose") {
            o.verbose = true;
        } else if (a == "--help" || a == "-h") {
            // Parsing goes on after a help request, so a bad word later on still makes the whole
            // call fail.
            o.help = true;
        } else if (a == "--frames") {
            const std::string* v = value("a number of frames");
            long n = 0;
            if (!v || !ParseLong(*v, n) || n < 0) {
                // With no value at all, the lambda has already written its own message, which must
                // not be replaced.
                if (v) error = "--frames takes a whole number of frames, not " + *v;
                return std::nullopt;
            }
            o.frames = n;
        } else if (a == "--seconds") {
            const std::string* v = value("a number of seconds");
            double s = 0;
            // The negated form also refuses NaN.
            if (!v || !ParseDouble(*v, s) || !(s >= 0)) {
                if (v) error = "--seconds takes a number of seconds, not " + *v;
                return std::nullopt;
            }
            o.seconds = s;
        } else if (a == "--seed") {
            const std::string* v = value("a number");
            long n = 0;
            if (!v || !ParseLong(*v, n)) {
                if (v) error = "--seed takes a whole number, not " + *v;
                return std::nullopt;
            }
            // A negative seed is accepted and wraps around: -1 becomes 18446744073709551615.
            o.seed = static_cast<std::uint64_t>(n);
            o.seedGiven = true;
        } else if (a == "--size") {
            const std::string* v = value("WIDTHxHEIGHT");
            if (!v) return std::nullopt;
            const auto x = v->find('x');
            long w = 0, h = 0;
            // The missing x is tested first, since the substr calls rely on its position.
            // \"1280x720\" splits into 1280 and 720, while \"1280x720x2\" fails because the second
            // part, \"720x2\", is not a number. The limits also make the casts to int below
            // lossless.
            if (x == std::string::npos || !ParseLong(v->substr(0, x), w) || !ParseLong(v->substr(x + 1), h) ||
                w < 64 || h < 64 || w > 8192 || h > 8192) {
                error = "--size takes WIDTHxHEIGHT (64..8192), not " + *v;
                return std::nullopt;
            }
            o.width = static_cast<int>(w);
            o.height = static_cast<int>(h);
        } else {
            error = "unknown option " + a;
            return std::nullopt;
        }
    }
    // Tested after the loop, so the order of the two options makes no difference.
    if (o.frames && o.seconds) {
        error = "--frames and --seconds can't be used together";
        return std::nullopt;
    }
    return o;
}

std::filesystem::path DefaultDataDir() {
    // A variable that is set but empty is treated as unset. Without this, the result would be a
    // path relative to the working directory.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "makeover-battle";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "makeover-battle";
    return "data";
}

}  // namespace app
