#pragma once
// The command ktb: reads its arguments, runs the command, reports errors; returns the exit status.
namespace ktb::cli {

int run(int argc, char** argv);

} // namespace ktb::cli
