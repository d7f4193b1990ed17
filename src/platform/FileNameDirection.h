#pragma once
// The direction in which a file's name reads, to draw it in a right-to-left window: right to
// left when most of its letters are Hebrew, left to right otherwise.
#include <QString>

namespace platform {

// Right to left when the name (a path: its last part), without its extension, holds more
// right-to-left letters (Hebrew, Arabic) than left-to-right ones; left to right when it holds
// more left-to-right ones; as its first letter reads when they are as many; left to right when it
// has no letter at all (digits and signs, as its extension, read left to right).
//
// The letters are counted, not the first one taken: a name a program makes from a Hebrew title
// may begin with a Latin code ("c - סיכום חודשי לפי סיווגים מ- 02.03.2026 עד 31.03.2026.htm"),
// and it reads as the Hebrew it mostly is, its extension at its end and its dates in order. The
// extension is left out: every name has a Latin one, and it tells nothing of the name's language.
Qt::LayoutDirection fileNameDirection(const QString& name);

// The name as it is put into a text of the program (a message, a question): a run of its own
// direction (fileNameDirection), isolated from the text around it (between RLI or LRI and PDI),
// so that in a Hebrew sentence a mostly Hebrew name keeps its extension at its end and its dates
// in order, and a Latin one reads left to right, whole. An empty name stays empty.
QString fileNameText(const QString& name);

} // namespace platform
