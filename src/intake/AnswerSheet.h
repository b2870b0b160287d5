#pragma once
#include <array>
#include <cassert>

#include "ByteString.h"

namespace zorkat {

// One kind's 20 answer slots, numbered 1 to 20. A slot holds the question's prefix and the answer.
class AnswerSheet {
public:
    static constexpr int slotCount = 20;

    [[nodiscard]] const ByteString& slot(int number) const { return slots_.at(indexFor(number)); }
    void setSlot(int number, const ByteString& value) { slots_.at(indexFor(number)) = value; }
    void empty() { slots_.fill(ByteString{}); }

private:
    static std::size_t indexFor(int number) {
        assert(number >= 1 && number <= slotCount);
        return static_cast<std::size_t>(number - 1);
    }
    std::array<ByteString, slotCount> slots_{};
};

}  // namespace zorkat
