#pragma once
// What two files were found to be the same by.
namespace ktb {

enum class Basis {
    Hash,     // their content hashes are equal
    NameSize, // one of them has no hash: their names (ASCII letters folded) and sizes are equal
};

// The basis as the exports write it: "hash", "name+size".
inline const char* basis_name(Basis basis) {
    return basis == Basis::Hash ? "hash" : "name+size";
}

} // namespace ktb
