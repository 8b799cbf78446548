#include "options.h"

#include <getopt.h>

#include <cstring>

#include "numbers.h"

namespace {

// The first character after the white space and the sign atol skips.
const char* digitsof(const char* word) {
  const char* p = word;
  while (iscspace(*p)) ++p;
  if (*p == '+' || *p == '-') ++p;
  return p;
}

// The values getopt_long gives the long options that have no short form.
enum : int { kCheck = 256, kVersion, kFix, kDiff, kStdinFilename, kSvg };

const option kLongOptions[] = {
    {"help", no_argument, nullptr, 'h'},       {"version", no_argument, nullptr, kVersion},
    {"quiet", no_argument, nullptr, 'q'},      {"check", no_argument, nullptr, kCheck},
    {"fix", no_argument, nullptr, kFix},       {"in-place", optional_argument, nullptr, 'i'},
    {"diff", no_argument, nullptr, kDiff},     {"stdin-filename", required_argument, nullptr, kStdinFilename},
    {"svg", required_argument, nullptr, kSvg}, {nullptr, 0, nullptr, 0},
};

// '+': the options end at the first word that is not one, as POSIX has it;
// ':': a missing value is told apart from an unknown option.
constexpr char kShortOptions[] = "+:hqo:i::";

// The long option a word "--NAME" or "--NAME=VALUE" names exactly, or null.
const option* longoption(const char* word) {
  const char* name = word + 2;
  const std::size_t len = std::strcspn(name, "=");
  for (const option* o = kLongOptions; o->name != nullptr; ++o) {
    if (std::strlen(o->name) == len && std::strncmp(o->name, name, len) == 0) return o;
  }
  return nullptr;
}

// Makes getopt_long start afresh, as the run may read more than one command
// line in a process. 0 makes glibc, musl and mingw-w64 forget everything,
// the place inside a bundle of short options included; the BSDs have a
// flag of their own for it.
void resetgetopt() {
  opterr = 0;
#if defined(__APPLE__) || defined(__FreeBSD__) || defined(__OpenBSD__) || defined(__NetBSD__)
  optreset = 1;
  optind = 1;
#else
  optind = 0;
#endif
}

// What went wrong with the option in `word`, as getopt_long found it
// (`code` ':' for a missing value, '?' otherwise), in the tool's words.
void optionerror(Options& o, const char* word, int code) {
  const bool islong = std::strncmp(word, "--", 2) == 0;
  if (!islong) {
    const std::string name = std::string("-") + static_cast<char>(optopt);
    if (code == ':') {
      o.error = "option '" + name + "' needs a file name";
    } else {
      o.error = "unknown option '" + name + "'";
      o.unknown = true;
    }
    return;
  }
  const option* opt = longoption(word);
  const std::string name = std::string(word, std::strcspn(word, "="));
  if (opt == nullptr) {
    o.error = "unknown option '" + std::string(word) + "'";
    o.unknown = true;
  } else if (code == ':' || opt->has_arg == required_argument) {
    o.error = "option '" + name + "' needs a file name";
  } else {
    o.error = "option '" + name + "' takes no value";
  }
}

}  // namespace

Options readoptions(const std::vector<std::string>& words) {
  Options o;
  // getopt_long reads an argv: the invocation name, the words, a null.
  std::vector<std::string> copies;
  copies.reserve(words.size() + 1);
  copies.emplace_back("traksort");
  copies.insert(copies.end(), words.begin(), words.end());
  std::vector<char*> argv;
  argv.reserve(copies.size() + 1);
  for (std::string& w : copies) argv.push_back(w.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(copies.size());

  resetgetopt();
  for (;;) {
    // The word being read: a bundle of short options keeps optind on it.
    const int at = optind > 0 ? optind : 1;
    int longindex = -1;
    const int c = getopt_long(argc, argv.data(), kShortOptions, kLongOptions, &longindex);
    if (c == -1) break;
    const char* word = at < argc ? argv[static_cast<std::size_t>(at)] : "";
    if (c == '?' || c == ':') {
      optionerror(o, word, c);
      return o;
    }
    // getopt_long takes a long option's unique abbreviation; this tool does
    // not, so that a later option cannot change what a command line means.
    if (longindex >= 0 && longoption(word) != &kLongOptions[longindex]) {
      o.error = "unknown option '" + std::string(word) + "'";
      o.unknown = true;
      return o;
    }
    switch (c) {
      case 'h':
        o.help = true;
        return o;
      case kVersion:
        o.version = true;
        return o;
      case 'q':
        o.quiet = true;
        break;
      case kCheck:
        o.check = true;
        break;
      case kFix:
        o.fix = true;
        break;
      case 'i':
        o.inplace = true;
        o.suffix = optarg != nullptr ? optarg : "";
        break;
      case kDiff:
        o.diff = true;
        break;
      case kStdinFilename:
        o.stdinname = true;
        o.stdinfilename = optarg;
        break;
      case kSvg:
        o.svg = true;
        o.svgname = optarg;
        break;
      case 'o':
        o.outname = true;
        o.output = optarg;
        break;
      default:
        break;
    }
  }
  o.words.assign(copies.begin() + (optind > 0 ? optind : 1), copies.end());

  if (!o.words.empty()) {
    o.input = true;
    o.inname = o.words[0];
    o.rest.assign(o.words.begin() + 1, o.words.end());
  }
  o.inputs = o.words;
  if (o.inputs.size() >= 2 && isnumberword(o.inputs.back())) {
    o.increment = true;
    o.incrementword = o.inputs.back();
    o.inputs.pop_back();
  }
  // Standard input among files would be read as one of them: -i would
  // write it to standard output among the files it replaces.
  if (manyinputs(o) && o.inputs.size() > 1) {
    for (const std::string& name : o.inputs) {
      if (name == kStandardStream) o.error = "input '-' (standard input) goes alone, not with other inputs";
    }
  }
  if (o.outname && (o.inplace || o.diff || (manyinputs(o) && o.inputs.size() > 1))) {
    o.error = "option '-o' goes with one input, and not with -i or --diff";
  } else if (o.svg && manyinputs(o) && o.inputs.size() > 1) {
    o.error = "option '--svg' goes with one input";
  } else if (o.svg && o.svgname == kStandardStream) {
    o.error = "option '--svg' needs a file name, not -";
  }
  return o;
}

std::string outputname(const std::string& inname) {
  std::string::size_type slash = inname.find_last_of("/\\");
  std::string::size_type base = slash == std::string::npos ? 0 : slash + 1;
  std::string::size_type dot = inname.find('.', base);
  return inname.substr(0, dot) + ".out";
}

int readincrement(const char* word) {
  const char* p = digitsof(word);
  const bool negative = p != word && p[-1] == '-';
  // Only 0 to 9 are taken, so any second digit other than leading zeros refuses.
  long value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + (*p - '0');
    if (value > 9) return -1;
  }
  if (negative && value != 0) return -1;
  return static_cast<int>(value);
}

bool isincrement(const char* word) {
  const char* p = digitsof(word);
  return *p >= '0' && *p <= '9';
}

bool isnumberword(const std::string& word) {
  std::size_t i = word.empty() || (word[0] != '+' && word[0] != '-') ? 0 : 1;
  if (i == word.size()) return false;
  for (; i < word.size(); ++i) {
    if (word[i] < '0' || word[i] > '9') return false;
  }
  return true;
}
