// engine/random.h — the one seedable random source. Every random number of a game comes from
// here, so a seed reproduces a whole game.
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>

namespace engine {

class Random {
public:
    using result_type = std::uint32_t;               // usable as a URBG (std::shuffle)
    explicit Random(std::uint64_t seed = 5489u) : gen_(seed) {}
    void seed(std::uint64_t s) { gen_.seed(s); }
    std::uint32_t nextU32() { return static_cast<std::uint32_t>(gen_()); }  // uniform 32 bits
    int uniformInt(int lo, int hi) {                 // both bounds inclusive
        return std::uniform_int_distribution<int>(lo, hi)(gen_);
    }
    float uniformReal(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(gen_); }
    static constexpr result_type min() { return 0; }
    static constexpr result_type max() { return 0xFFFFFFFFu; }
    result_type operator()() { return nextU32(); }
private:
    std::mt19937 gen_;
};

Random& rng();                                        // the current runtime's source
inline int random(int lo, int hi) { return rng().uniformInt(lo, hi); }  // inclusive
inline std::uint32_t randomU32() { return rng().nextU32(); }            // like arc4random()
template <class It>
void shuffle(It first, It last) {                    // std::shuffle with the engine's source
    std::shuffle(first, last, rng());
}

}  // namespace engine
