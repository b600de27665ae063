#include "listview/RowTextsArena.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

namespace {

// Blocks of every size, many chunks' worth, released in random order while others are made:
// no block overlaps another, each keeps its bytes, and big blocks work too.
TEST(RowTextsArena, BlocksStayApartAndKeepTheirBytes) {
    std::mt19937 rng(3);
    std::vector<std::pair<unsigned char*, size_t>> live;
    auto check = [](const std::pair<unsigned char*, size_t>& block) {
        const auto fill = static_cast<unsigned char>(reinterpret_cast<uintptr_t>(block.first) >> 4);
        return std::all_of(block.first, block.first + block.second,
                           [fill](unsigned char c) { return c == fill; });
    };
    {
        RowTextsArena arena;
        for (int round = 0; round < 60000; ++round) {
            if (!live.empty() && rng() % 3 == 0) {
                const size_t k = rng() % live.size();
                ASSERT_TRUE(check(live[k]));
                RowTextsArena::Release(live[k].first);
                live[k] = live.back();
                live.pop_back();
                continue;
            }
            const size_t size = round % 5000 == 0 ? 3 * 1024 * 1024 : 1 + rng() % 300;
            auto* p = static_cast<unsigned char*>(arena.Allocate(size));
            ASSERT_NE(p, nullptr);
            ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % alignof(void*), 0u);
            std::memset(p, static_cast<int>(reinterpret_cast<uintptr_t>(p) >> 4), size);
            live.emplace_back(p, size);
        }
        std::sort(live.begin(), live.end());
        for (size_t i = 1; i < live.size(); ++i) {
            ASSERT_LE(live[i - 1].first + live[i - 1].second, live[i].first);
        }
    }
    // Blocks outlive their arena; their releases give the memory back.
    for (const auto& block : live) {
        EXPECT_TRUE(check(block));
        RowTextsArena::Release(block.first);
    }
}

}  // namespace
