#pragma once

// What every fuzz target shares: the libFuzzer entry point, and a check that
// ends the run loudly when a decoded value breaks a rule that must hold
// whatever the input (libFuzzer then keeps the input as a finding).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace Fuzz {

inline void Require(bool holds, const char* rule)
{
    if (holds)
        return;
    std::fprintf(stderr, "Broken rule: %s\n", rule);
    std::abort();
}

} // namespace Fuzz
