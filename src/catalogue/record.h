#pragma once
// The catalogue record: seven columns, addressed by position.
#include <QString>
#include <array>
#include <cstdint>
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

// One row of a result set: its row id and the short columns; the contents are read when asked for.
struct Row {
    std::int64_t id = 0;
    std::optional<std::int64_t> num, cap, dsp, sel;
    QString bas, cat;
};

// The values of a row while it is being edited, as texts: an empty text is an empty field.
using EditBuffer = std::array<QString, kFieldCount>;

} // namespace ktb
