#pragma once
// The match proposals by the plain row-by-row scan: every pass walks every bank row and, for each,
// the lines from the top, with the rejected pairs looked up one by one in their list. It gives
// the proposals of proposeMatches in Θ(5·B·M) visits; the tests and the benchmark hold the fast
// matcher against it.
#include "coordination/MatchProposals.h"

#include <QStringList>

namespace coordination {

// accepted: proposals carried over, whose rows are reserved; rejected: proposal texts whose pair
// ("mainRow bankRow", after the quality and its blank) is never proposed.
QVector<MatchProposal> scanMatchProposals(const MatchSnapshot& snapshot,
                                          const MatchSettings& settings,
                                          const QVector<MatchProposal>& accepted,
                                          const QStringList& rejected);

} // namespace coordination
