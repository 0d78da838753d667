#pragma once
#include <stdexcept>
#include <string>

namespace ktb {

// Any failure of the catalogue engine; its text is what the person reads in the error box.
class EngineError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace ktb
