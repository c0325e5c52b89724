/*
 * Parses the command line into Options, accepting long options as "--name=value" or with the value
 * in the next word, short options whose value is the next word, "--" to end options, and exactly
 * two positional arguments. Each option's value is checked as it is seen. Conflicts, the
 * positional count, the default volume name and the clock are settled only after the loop, and
 * help and version skip those checks. The clock comes from --date, read as local time, else from
 * SOURCE_DATE_EPOCH.
 */
#include "options.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/platform.h"

namespace corvane::cli {

const char* const kUsage =
    "Usage: corvane [options] SOURCE_DIR IMAGE_FILE\n"
    "\n"
    "Authors a DVD-ROM image (ISO 9660 with a Joliet supplement, optionally a\n"
    "UDF 1.02 bridge) of every file and folder in SOURCE_DIR.\n"
    "\n"
    "Options:\n"
    "  -V, --volume NAME           volume name (default: the source folder's name)\n"
    "  -A, --application-id TEXT   application identifier (default: CORVANE)\n"
    "      --start-lsn N           first logical sector of the image on the disc (default 0)\n"
    "      --udf                   add a UDF 1.02 bridge over the same files\n"
    "      --date \"YYYY-MM-DD HH:MM:SS\"\n"
    "                              local time used for every date taken from the clock,\n"
    "                              for reproducible images (default: SOURCE_DATE_EPOCH\n"
    "                              when set, else now)\n"
    "  -v, --verbose               print every trace message and error report\n"
    "  -q, --quiet                 print nothing but errors\n"
    "  -h, --help                  show this help\n"
    "      --version               show the version\n"
    "\n"
    "Exit status: 0 success, 1 build failure, 2 usage error, 130 stopped.\n"
    "The file list File.lst is written beside the corvane executable.\n";

// Strips trailing slashes but keeps a lone "/": "/data/My Disc/" gives "My Disc", while "", "/",
// "//", "." and ".." all give "CDROM".
std::string FolderName(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  auto slash = p.rfind('/');
  std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
  if (name.empty() || name == "/" || name == "." || name == "..") name = "CDROM";
  return name;
}

// errno catches overflow and *end catches trailing characters such as "12x"; strtoll still accepts
// a leading sign and leading whitespace.
static bool ParseInt64(const std::string& text, std::int64_t& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  long long v = std::strtoll(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0') return false;
  value = v;
  return true;
}

static bool ParseDate(const std::string& text, std::int64_t& epoch) {
  platform::LocalTime t;
  // The trailing %c makes sscanf return 7 when anything follows the seconds, so such text is
  // rejected; %2d also accepts single-digit fields.
  char extra;
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &t.year, &t.month, &t.day, &t.hour, &t.minute,
                  &t.second, &extra) != 6)
    return false;
  // The day is only checked against 31 here; LocalToEpoch returning no value rejects the remaining
  // impossible dates.
  if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hour > 23 || t.minute > 59 || t.second > 59 ||
      t.year < 1900 || t.year > 2155)
    return false;
  auto value = platform::LocalToEpoch(t);
  if (!value) return false;
  epoch = *value;
  return true;
}

bool ParseOptions(int argc, char** argv, const char* sourceDateEpoch, Options& o, std::string& error) {
  std::optional<std::string> date;
  bool volumeGiven = false;
  std::vector<std::string> positional;
  bool endOfOptions = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // Empty words, words not starting with '-', a lone "-" and every word after "--" are
    // positional.
    if (endOfOptions || arg.empty() || arg[0] != '-' || arg == "-") {
      positional.push_back(arg);
      continue;
    }
    if (arg == "--") {
      endOfOptions = true;
      continue;
    }
    std::string value;
    bool inlineValue = false;
    // Only long options are split at '='; "-V=x" stays whole and is reported as an unknown option.
    if (arg.rfind("--", 0) == 0) {
      auto eq = arg.find('=');
      if (eq != std::string::npos) {
        value = arg.substr(eq + 1);
        arg = arg.substr(0, eq);
        inlineValue = true;
      }
    }
    // Uses the inline value if there is one, else consumes the next word and advances i past it,
    // so a value may itself start with '-', as in "--volume -x".
    auto needValue = [&](std::string& out) -> bool {
      if (inlineValue) {
        out = value;
        return true;
      }
      if (i + 1 >= argc) {
        error = "option " + arg + " needs a value";
        return false;
      }
      out = argv[++i];
      return true;
    };
    if (arg == "-V" || arg == "--volume") {
      if (!needValue(o.volumeName)) return false;
      volumeGiven = true;
      // This also rejects an empty inline value, as in "--volume=".
      if (o.volumeName.empty()) {
        error = "the volume name must not be empty";
        return false;
      }
    } else if (arg == "-A" || arg == "--application-id") {
      if (!needValue(o.applicationId)) return false;
      if (o.applicationId.empty()) {
        error = "the application identifier must not be empty";
        return false;
      }
    } else if (arg == "--start-lsn") {
      std::string text;
      if (!needValue(text)) return false;
      std::int64_t v;
      // The range 0 to 0x7FFFFFFF guarantees the cast to int32 below cannot change the value.
      if (!ParseInt64(text, v) || v < 0 || v > 0x7FFFFFFF) {
        error = "--start-lsn needs a number from 0 to 2147483647, not '" + text + "'";
        return false;
      }
      o.startLsn = static_cast<std::int32_t>(v);
    } else if (arg == "--date") {
      std::string text;
      if (!needValue(text)) return false;
      // Kept as text and parsed after the loop, so the last --date given wins.
      date = text;
    } else if (arg == "--udf" && !inlineValue) {
      o.udf = true;
    } else if ((arg == "-v" || arg == "--verbose") && !inlineValue) {
      o.verbose = true;
    } else if ((arg == "-q" || arg == "--quiet") && !inlineValue) {
      o.quiet = true;
    } else if ((arg == "-h" || arg == "--help") && !inlineValue) {
      o.help = true;
    } else if (arg == "--version" && !inlineValue) {
      o.version = true;
    } else {
      error = "unknown option " + arg;
      return false;
    }
  }
  // Returning here means "corvane --help" needs no positional arguments and skips every later
  // check.
  if (o.help || o.version) return true;
  if (o.verbose && o.quiet) {
    error = "--verbose and --quiet exclude each other";
    return false;
  }
  if (positional.size() != 2) {
    error = positional.size() < 2 ? "SOURCE_DIR and IMAGE_FILE are required" : "too many arguments";
    return false;
  }
  o.sourceDir = positional[0];
  o.imageFile = positional[1];
  // The default name comes from the source path as typed, before main makes it absolute, so "."
  // gives "CDROM".
  if (!volumeGiven) o.volumeName = FolderName(o.sourceDir);
  if (date) {
    std::int64_t epoch;
    if (!ParseDate(*date, epoch)) {
      error = "--date needs \"YYYY-MM-DD HH:MM:SS\", not '" + *date + "'";
      return false;
    }
    o.clock = epoch;
  } else if (sourceDateEpoch && *sourceDateEpoch) {
    std::int64_t epoch;
    if (!ParseInt64(sourceDateEpoch, epoch) || epoch < 0) {
      error = std::string("SOURCE_DATE_EPOCH must be a number of seconds, not '") + sourceDateEpoch + "'";
      return false;
    }
    o.clock = epoch;
  }
  return true;
}

}  // namespace corvane::cli
