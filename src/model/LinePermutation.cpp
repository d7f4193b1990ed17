/*
 * Inverts a permutation in one pass: from {2, 0, 1} gives places {1, 2, 0}.
 */
#include "model/LinePermutation.h"

namespace model {

std::vector<int> inverseOrder(const std::vector<int>& from)
{
    std::vector<int> places(from.size());
    for (std::size_t place = 0; place < from.size(); ++place)
        places[std::size_t(from[place])] = int(place);
    return places;
}

} // namespace model
