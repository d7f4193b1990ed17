#pragma once
// Lines put in another order where they stand, without a second array of them: a large file's
// lines are moved once each, and the memory of a copy is never taken.
#include <QVector>

#include <cstddef>
#include <utility>
#include <vector>

namespace model {

// Puts items[from[0]], items[from[1]], … at places 0, 1, …: `from` names, for each place, the
// item that goes there, each item once (a permutation of 0 .. from.size() - 1, which may be
// shorter than items; the items beyond it stay). Each cycle of the permutation is moved in turn.
template <typename T>
void moveToOrder(QVector<T>& items, const std::vector<int>& from)
{
    std::vector<bool> placed(from.size());
    for (std::size_t start = 0; start < from.size(); ++start) {
        if (placed[start] || from[start] == int(start))
            continue;
        T held = std::move(items[qsizetype(start)]);
        std::size_t to = start;
        for (;;) {
            placed[to] = true;
            const std::size_t next = std::size_t(from[to]);
            if (next == start) {
                items[qsizetype(to)] = std::move(held);
                break;
            }
            items[qsizetype(to)] = std::move(items[qsizetype(next)]);
            to = next;
        }
    }
}

// Where each item goes once moveToOrder(items, from) has moved it: the place of item k is
// the result's entry k.
std::vector<int> inverseOrder(const std::vector<int>& from);

} // namespace model
