#pragma once
// One step of the install chain with its contract towards the front-end: the texts it sends
// and the error codes it can end the chain with. The chain itself is Stagehand::kChain.

#include <cstddef>
#include <initializer_list>

class Stagehand;

// A short list filled from a braced list, usable in constant tables; a list longer than N
// makes the table fail to compile.
template <typename T, size_t N>
class ShortList
{
public:
    constexpr ShortList(std::initializer_list<T> items)
    {
        for (const T& item : items)
            m_items[m_count++] = item;
    }
    constexpr const T* begin() const { return m_items; }
    constexpr const T* end() const { return m_items + m_count; }
    constexpr size_t size() const { return m_count; }

private:
    T m_items[N] = {};
    size_t m_count = 0;
};

struct ChainStep
{
    bool (Stagehand::*run)();
    // In the order sent: "[text]" only under the step's condition, "PROGRESS a-b" any number of
    // values from a to b, "text ..." any number of texts that begin with "text ".
    ShortList<const char*, 3> texts;
    // 0: the step can fail without a code of its own.
    ShortList<int, 5> codes;
};
