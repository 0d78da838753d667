#pragma once
// The commands of ktb. Each reads its invocation, calls the core and prints; each returns the exit status.
// Errors are thrown (LocalizedError, UsageError) and reported by the caller.
#include "cli/arguments.h"
#include "cli/output.h"
#include "core/catalogue/catalogue.h"
#include "core/texts/language.h"

#include <memory>

namespace ktb::cli {

// Exit statuses, as grep has them.
inline constexpr int kDone = 0;
inline constexpr int kNothing = 1; // nothing found, a file not saved, a fault found
inline constexpr int kError = 2;

struct Context {
    Language lng;
    Output& out;
    QString exe_dir; // the program's folder, ending with '/'
};

// The catalogue named on the command line, checked and opened as Open opens it.
std::unique_ptr<Catalogue> open_catalogue(const std::string& name,
                                          Catalogue::Access access = Catalogue::Access::ReadWrite);
// The same, for a catalogue named by its path.
std::unique_ptr<Catalogue> open_catalogue_at(const QString& path,
                                             Catalogue::Access access = Catalogue::Access::ReadWrite);
// The path a command line argument names.
QString path_of(const std::string& argument);
// The browsing view a command walks: the selected records with --selection, else all.
ViewKind view_of(const Invocation& inv);
// A record number given on the command line; a UsageError when it is none.
std::int64_t number_of(const Invocation& inv, const std::string& argument);

int run_new(const Invocation& inv, Context& cx);
int run_find(const Invocation& inv, Context& cx);
int run_show(const Invocation& inv, Context& cx);
int run_scan(const Invocation& inv, Context& cx);
int run_list(const Invocation& inv, Context& cx);
int run_verify(const Invocation& inv, Context& cx);
int run_export(const Invocation& inv, Context& cx);
int run_check(const Invocation& inv, Context& cx);
int run_duplicates(const Invocation& inv, Context& cx);
int run_copies(const Invocation& inv, Context& cx);

} // namespace ktb::cli
