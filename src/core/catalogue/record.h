#pragma once
// The catalogue record: seven fields, addressed by position.
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>

namespace ktb {

enum Field : int { NUM = 0, BAS = 1, CAT = 2, CAP = 3, DSP = 4, DSC = 5, SEL = 6 };
inline constexpr int kFieldCount = 7;
inline constexpr std::array<const char*, kFieldCount> kFieldNames{"NUM", "BAS", "CAT", "CAP",
                                                                  "DSP", "DSC", "SEL"};
inline constexpr int kBasLength = 30;
inline constexpr int kCatLength = 10;

inline bool is_integer_field(int pos) {
    return pos == NUM || pos == CAP || pos == DSP || pos == SEL;
}

// One row of a result set: its row id and the short fields; the contents are read when asked for.
struct Row {
    std::int64_t id = 0;
    std::optional<std::int64_t> num, cap, dsp, sel; // set when the field holds an integer
    QString bas, cat;
    // The text of an integer field that another tool filled with something else; null for ordinary rows.
    std::shared_ptr<const std::array<QString, kFieldCount>> other;

    const std::optional<std::int64_t>& integer(int pos) const {
        return pos == NUM ? num : pos == CAP ? cap : pos == DSP ? dsp : sel;
    }
    // The field as the controls show it: decimal for a number, the stored text otherwise.
    QString text(int pos) const;
};

// What the person changed in a record: a value for each changed field, none for the others.
using FieldChanges = std::array<std::optional<QString>, kFieldCount>;

} // namespace ktb
