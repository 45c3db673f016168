/*
 * Keeps one list of flags and uses it three ways: to read a command line, to lay out a help text
 * and to write a roff manual page. A program first fills the list with option(), toggle() and
 * positional(), whose returned reference lets the calls be chained, then calls parse(), which
 * hands values to their readers as it meets them. --help and --manual are not in the list: parse()
 * recognises them itself, and usage() and manualPage() append them to a copy, so a change to
 * either must be made in all three.
 */
#include "cli/FlagTable.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace volandra::cli {

namespace {

constexpr const char* kHelpFlag = "--help";
constexpr const char* kHelpText = "show this text";
constexpr const char* kManualFlag = "--manual";
constexpr const char* kManualText = "write this text as a manual page (roff)";

/// A flag's column, "--name VALUE", longer than this puts its help on the next line.
constexpr std::size_t kWidestFlagColumn = 24;

std::string flagColumn(const FlagTable::Flag& flag) {
    return flag.valueName.empty() ? flag.name : flag.name + " " + flag.valueName;
}

/// `text` as roff prints it literally: a backslash and a hyphen escaped, and a line that would
/// start with a control character ('.' or '\'') guarded by a zero-width \&.
std::string roffText(const std::string& text) {
    std::string out;
    bool lineStart = true;
    for (const char c : text) {
        if (lineStart && (c == '.' || c == '\''))
            out += "\\&";
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
        // Newlines pass through unescaped, so the guard applies again on each line of a longer
        // text.
        lineStart = c == '\n';
    }
    return out;
}

/// A help text's lines as one paragraph: the table's line breaks are for the terminal's column,
/// except those of an indented line (an example or a list), which are kept.
std::string joinedHelp(const std::string& help) {
    std::string out;
    std::size_t start = 0;
    while (start <= help.size()) {
        // Without min(), a last line with no newline would leave end at npos, and end + 1 would
        // wrap to 0 and start the text over.
        const std::size_t end = std::min(help.find('\n', start), help.size());
        const std::string line = help.substr(start, end - start);
        const std::size_t text = line.find_first_not_of(' ');
        // A blank line gives npos, which is also greater than 0, so it breaks the line as an
        // indented one does.
        if (!out.empty())
            out += text > 0 ? "\n.br\n" : " ";
        if (text != std::string::npos)
            out += roffText(line.substr(text));
        start = end + 1;
    }
    return out;
}

}  // namespace

FlagTable& FlagTable::option(std::string name, std::string valueName, std::string help,
                             ValueReader read) {
    // The empty last member is what marks a flag with a value: parse() tells the two kinds apart
    // by whether readToggle is set.
    flags_.push_back({std::move(name), std::move(valueName), std::move(help), std::move(read), {}});
    return *this;
}

FlagTable& FlagTable::toggle(std::string name, std::string help, ToggleReader read) {
    flags_.push_back({std::move(name), {}, std::move(help), {}, std::move(read)});
    return *this;
}

FlagTable& FlagTable::positional(ValueReader read) {
    positional_ = std::move(read);
    return *this;
}

const FlagTable::Flag* FlagTable::find(const std::string& name) const {
    for (const Flag& flag : flags_) {
        if (flag.name == name)
            return &flag;
    }
    return nullptr;
}

FlagTable::Result FlagTable::parse(const std::vector<std::string>& arguments) const {
    Result result;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& word = arguments[i];
        // A lone "--", and single-dash words such as "-x", count as positional.
        if (!word.starts_with("--") || word.size() < 3) {
            if (!positional_)
                throw UsageError("unexpected argument \"" + word + "\" (see --help)");
            positional_(word);
            continue;
        }
        const std::size_t equals = word.find('=');
        // Only the first '=' splits: "--pref=a=1" gives the name "--pref" and the value "a=1".
        // With no '=', substr takes the whole word.
        const std::string name = word.substr(0, equals);
        if (name == kHelpFlag || name == kManualFlag) {
            if (equals != std::string::npos)
                throw UsageError(name + " takes no value");
            (name == kHelpFlag ? result.helpAsked : result.manualAsked) = true;
            // Later words are not looked at, but readers of earlier flags have already run.
            return result;
        }
        const Flag* flag = find(name);
        if (!flag)
            throw UsageError("unknown option " + name + " (see --help)");
        if (flag->readToggle) {
            if (equals != std::string::npos)
                throw UsageError(name + " takes no value");
            flag->readToggle();
            continue;
        }
        if (equals != std::string::npos) {
            flag->readValue(word.substr(equals + 1));
        } else {
            if (i + 1 >= arguments.size())
                throw UsageError(name + " needs a value");
            // The next word is taken whatever it looks like, even "--help"; the increment keeps
            // the loop from reading it again as a flag.
            flag->readValue(arguments[++i]);
        }
    }
    return result;
}

FlagTable::Result FlagTable::parse(int argc, char** argv) const {
    // With argc 0, argv + 1 would lie past the end of the range, hence the test.
    return parse(argc > 1 ? std::vector<std::string>(argv + 1, argv + argc)
                          : std::vector<std::string>());
}

std::string FlagTable::usage() const {
    std::vector<Flag> listed = flags_;
    listed.push_back({kHelpFlag, {}, kHelpText, {}, [] {}});
    listed.push_back({kManualFlag, {}, kManualText, {}, [] {}});
    std::size_t width = 0;
    for (const Flag& flag : listed) {
        const std::size_t column = flagColumn(flag).size();
        // Overlong columns are left out, so one long flag does not push every help text to the
        // right.
        if (column <= kWidestFlagColumn)
            width = std::max(width, column);
    }
    const std::string indent(2 + width + 2, ' ');
    std::string text;
    for (const Flag& flag : listed) {
        const std::string column = flagColumn(flag);
        text += "  " + column;
        std::size_t start = 0;
        bool first = true;
        do {
            const std::size_t end = flag.help.find('\n', start);
            const std::string line = flag.help.substr(start, end - start);
            // With width 12, "--help" gets 12 - 6 + 2 = 8 spaces; after the 2 leading ones its
            // help starts at column 16, the length of indent.
            if (first && column.size() <= width)
                text += std::string(width - column.size() + 2, ' ');
            else
                text += "\n" + indent;
            text += line;
            first = false;
            start = end == std::string::npos ? end : end + 1;
        } while (start != std::string::npos);
        text += "\n";
    }
    return text;
}

std::string FlagTable::manualPage(const ManualText& text) const {
    std::string upper = text.program;
    // toupper is undefined for negative values other than EOF, so each character goes through
    // unsigned char.
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    std::string page = ".TH " + upper + " " + std::to_string(text.section) + "\n";
    page += ".SH NAME\n" + roffText(text.program) + " \\- " + roffText(text.summary) + "\n";
    page += ".SH SYNOPSIS\n";
    std::size_t start = 0;
    while (start < text.synopsis.size()) {
        const std::size_t end = std::min(text.synopsis.find('\n', start), text.synopsis.size());
        page += ".br\n" + roffText(text.synopsis.substr(start, end - start)) + "\n";
        start = end + 1;
    }
    page += ".SH DESCRIPTION\n";
    start = 0;
    while (start < text.description.size()) {
        std::size_t end = text.description.find("\n\n", start);
        // npos has to be replaced before the step below, since npos + 2 wraps to 1 and the loop
        // would not end.
        end = end == std::string::npos ? text.description.size() : end;
        page += ".PP\n" + roffText(text.description.substr(start, end - start)) + "\n";
        start = end + 2;
    }
    page += ".SH OPTIONS\n";
    std::vector<Flag> listed = flags_;
    listed.push_back({kHelpFlag, {}, kHelpText, {}, [] {}});
    listed.push_back({kManualFlag, {}, kManualText, {}, [] {}});
    for (const Flag& flag : listed) {
        // The font escapes stay outside roffText(), which would turn their backslashes into
        // printed ones. .TP takes this line as the tag and the next as its indented text.
        page += ".TP\n\\fB" + roffText(flag.name) + "\\fR";
        if (!flag.valueName.empty())
            page += " \\fI" + roffText(flag.valueName) + "\\fR";
        page += "\n" + joinedHelp(flag.help) + "\n";
    }
    return page;
}

}  // namespace volandra::cli
