#pragma once
// Helpers for the core tests: the captured log and the truncation check that
// every stored part must pass.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/ByteStream.h"
#include "base/Log.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

// Every proper prefix of a part must be refused, and the state (as its
// writer sees it) must stay as it was.
template <class Read, class State>
void ExpectTruncationsRefused(const std::vector<uint8_t>& bytes, Read read, State state)
{
    const auto before = state();
    for (size_t n = 0; n < bytes.size(); ++n) {
        ByteReader in(bytes.data(), n);
        EXPECT_FALSE(read(in)) << "accepted a part cut to " << n << " of " << bytes.size() << " bytes";
        EXPECT_EQ(state(), before) << "a part cut to " << n << " bytes changed the state";
    }
}
