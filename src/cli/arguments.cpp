/*
 * Turns the words of a command line into an Invocation, checked against a table of what each
 * command accepts. The first word picks a table row, and that row decides whether each later word
 * is a flag, an option with a value or an operand. What does not fit leaves as a UsageError, which
 * carries the row once a command is known. Rows that end in true skip the operand checks during
 * parsing, so their counts and empty operands need separate calls to the two require functions.
 */
#include "cli/arguments.h"

#include <algorithm>

namespace ktb::cli {

namespace {

QString q(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

bool listed(const std::vector<std::string_view>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

const std::vector<CommandSpec>& commands() {
    // Built once and kept until exit: a parsed Invocation points at its row here, so a table
    // rebuilt per call would leave that pointer dangling.
    static const std::vector<CommandSpec> all = {
        {"new", {"CATALOGUE"}, {}, {}, Msg::cli_help_new},
        {"find",
         {"CATALOGUE", "TEXT"},
         {"--count", "--selection", "--every"},
         {"--settings"},
         Msg::cli_help_find,
         true},
        {"show", {"CATALOGUE", "NUM"}, {"--long", "--hash"}, {}, Msg::cli_help_show},
        {"scan",
         {"CATALOGUE", "NUM", "PATH"},
         {"--new", "--hash", "--diff", "--dry-run", "--force"},
         {"--unit", "--threshold", "--settings"},
         Msg::cli_help_scan,
         true},
        {"list", {"CATALOGUE"}, {"--detailed", "--selection", "--crlf"}, {}, Msg::cli_help_list},
        {"verify",
         {"CATALOGUE", "FOLDER"},
         {"--found", "--not-found", "--selection"},
         {},
         Msg::cli_help_verify},
        {"export", {"CATALOGUE"}, {"--entries"}, {"--format"}, Msg::cli_help_export},
        {"check", {"CATALOGUE"}, {"--repair"}, {}, Msg::cli_help_check},
        {"duplicates",
         {"CATALOGUE"},
         {"--every"},
         {"--min-size", "--format", "--settings"},
         Msg::cli_help_duplicates,
         true},
        {"copies",
         {"CATALOGUE", "FOLDER"},
         {"--every", "--recursive"},
         {"--format", "--settings"},
         Msg::cli_help_copies,
         true},
    };
    return all;
}

std::optional<std::string> Invocation::value(std::string_view option) const {
    const auto it = values.find(option);
    if (it == values.end()) return std::nullopt;
    return it->second;
}

Invocation parse_arguments(const std::vector<std::string_view>& args) {
    Invocation inv;
    if (args.empty()) throw UsageError{Msg::cli_no_command, {}};
    const std::string_view first = args.front();
    if (first == "--help" || first == "-h") {
        inv.help = true;
        return inv;
    }
    if (first == "--version") {
        inv.version = true;
        return inv;
    }
    for (const CommandSpec& c : commands())
        if (c.name == first) inv.command = &c;
    if (!inv.command) {
        if (first.starts_with('-')) throw UsageError{Msg::cli_unknown_option, q(first)};
        throw UsageError{Msg::cli_unknown_command, q(first)};
    }
    const CommandSpec& c = *inv.command;
    bool options_ended = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string_view a = args[i];
        // A lone - is an operand, and after -- so is everything, even --help.
        if (options_ended || a == "-" || !a.starts_with('-')) {
            inv.operands.emplace_back(a);
            continue;
        }
        if (a == "--") {
            options_ended = true;
            continue;
        }
        if (a == "--help" || a == "-h") {
            // Reading goes on, so a bad option after this still throws; only the operand checks
            // are waived.
            inv.help = true;
            continue;
        }
        // Without = the whole word is the name; --unit=4 splits into --unit and 4.
        const std::size_t equals = a.find('=');
        const std::string_view name = a.substr(0, equals);
        // A flag written with = ends in the unknown option error below.
        if (listed(c.flags, name) && equals == std::string_view::npos) {
            inv.flags.emplace(name);
        } else if (listed(c.valued, name)) {
            // The next word is taken even when it starts with a dash: --unit --new makes --new the
            // value.
            std::string_view value;
            if (equals != std::string_view::npos)
                value = a.substr(equals + 1);
            else if (i + 1 < args.size())
                value = args[++i];
            if (value.empty()) throw UsageError{Msg::cli_needs_value, q(name), &c};
            // A repeated option keeps its last value.
            inv.values[std::string(name)] = std::string(value);
        } else {
            throw UsageError{Msg::cli_unknown_option, q(a), &c};
        }
    }
    if (!inv.help && !c.more_operands) {
        require_operands(inv, c.operands.size(), c.operands.size());
        require_filled(inv, c.operands);
    }
    return inv;
}

void require_operands(const Invocation& inv, std::size_t min, std::size_t max) {
    const CommandSpec& c = *inv.command;
    if (inv.operands.size() < min) {
        // Names the first operand not given: show with one operand and a min of 2 gives index 1,
        // NUM. The cap keeps the index within the row's names when min is larger than their count.
        const std::size_t missing = std::min(inv.operands.size(), c.operands.size() - 1);
        throw UsageError{Msg::cli_missing_operand, q(c.operands[missing]), &c};
    }
    if (inv.operands.size() > max) throw UsageError{Msg::cli_extra_operand, q(inv.operands[max]), &c};
}

// An operand beyond the end of names is reported under the last one, so names must not be empty
// when there are operands.
void require_filled(const Invocation& inv, const std::vector<std::string_view>& names) {
    for (std::size_t i = 0; i < inv.operands.size(); ++i)
        if (inv.operands[i].empty())
            throw UsageError{Msg::cli_empty_operand, q(names[std::min(i, names.size() - 1)]), inv.command};
}

} // namespace ktb::cli
