#pragma once
// The command line of ktb: a command, its operands and its options. Options may stand anywhere after the
// command, as "--name value" or "--name=value"; "--" ends them.
#include "core/texts/messages.h"

#include <QString>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace ktb::cli {

struct CommandSpec {
    std::string_view name;
    std::vector<std::string_view> operands; // their names, as the usage shows them
    std::vector<std::string_view> flags;    // options without a value
    std::vector<std::string_view> valued;   // options that take a value
    Msg help;
    bool more_operands = false; // the command takes a varying number of operands, and checks them itself
};

// Every command, in the order the usage lists them.
const std::vector<CommandSpec>& commands();

struct Invocation {
    const CommandSpec* command = nullptr; // none for "ktb --help" and "ktb --version"
    bool help = false;
    bool version = false;
    std::vector<std::string> operands; // as the system gave them
    std::set<std::string, std::less<>> flags;
    std::map<std::string, std::string, std::less<>> values;

    bool has(std::string_view flag) const { return flags.contains(flag); }
    std::optional<std::string> value(std::string_view option) const;
};

// A command line that cannot be run: what is wrong, about what, and the command whose help to offer.
struct UsageError {
    Msg key;
    QString subject;
    const CommandSpec* command = nullptr;
};

// Reads the arguments after the program's name. Throws UsageError. The operands are checked against the
// command's names unless it takes a varying number of them (find, scan), which checks its own.
Invocation parse_arguments(const std::vector<std::string_view>& args);

// An operand the command lacks or has too many of: throws UsageError unless `count` lies in [min, max].
void require_operands(const Invocation& inv, std::size_t min, std::size_t max);
// An operand given as an empty text, which names nothing and holds nothing to search: throws UsageError with
// its name among `names` (the last name stands for the operands beyond).
void require_filled(const Invocation& inv, const std::vector<std::string_view>& names);

} // namespace ktb::cli
