#pragma once
// The bank texts (references and descriptions) as the bank grid shows them. Three banks write
// their texts with the direction runs in reverse order; their texts are put back in reading
// order before they are shown and compared.
#include <QString>

namespace coordination {

// The runs of the text (Latin letters, Hebrew letters, numbers, direction marks, other) in
// reverse order, each run's characters in their own order; parentheses exchanged inside
// left-to-right runs and left alone inside right-to-left ones; direction marks dropped.
QString splitStr(const QString& text);
// text = splitStr(text), written over the text's own characters.
void splitInPlace(QString& text);
// True for the banks whose texts are put back in reading order (igud, leumi and arab).
bool textsAreSplit(int iBank);
// The text as the bank grid shows it for the rows of that bank (index as in BankList.h):
// splitStr for igud, leumi and arab, the text unchanged for every other bank and for the
// demonstration bank.
QString formatText(int iBank, const QString& text);

} // namespace coordination
