#pragma once
// The one case folding of the program: only the ASCII letters fold, so an accented letter never equals its
// capital the way the system's locale-aware folding would have it.
#include <QString>
#include <QStringView>
#include <string>
#include <string_view>

namespace ktb {

constexpr char16_t ascii_upper(char16_t c) {
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - (u'a' - u'A')) : c;
}
constexpr char16_t ascii_lower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + (u'a' - u'A')) : c;
}
constexpr unsigned char ascii_upper(unsigned char c) {
    return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - ('a' - 'A')) : c;
}
constexpr unsigned char ascii_lower(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

// a-z become A-Z; every other character is left as it is.
QString fold_upper_ascii(QStringView text);
// A-Z become a-z; every other character is left as it is.
QString fold_lower_ascii(QStringView text);
// The same over UTF-8 bytes: A-Z become a-z, every other byte is left as it is.
std::string fold_lower_ascii(std::string_view utf8);
// True when `upper_needle` (already folded to upper case) occurs in `hay` with the ASCII letters folded; an
// empty needle occurs nowhere.
bool contains_folded(QStringView hay, QStringView upper_needle);

} // namespace ktb
