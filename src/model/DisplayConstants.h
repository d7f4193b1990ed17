#pragma once
// Fixed values that the start-up gives the main window and that other windows read: the bank
// list, the colours of grids, labels and generated pages, and the layout margins (twips).
#include <QColor>
#include <QString>
#include <QStringList>

#include <array>

namespace model::display {

// The bank list, indexed by the bank number; a code followed by "Osh" names that bank's table in
// the bank-data database.
const QStringList& bankCodes();
const QStringList& bankNames();

inline const QColor markColumnColor{244, 208, 230};
inline const QColor balancingLineColor{255, 255, 153};
inline const QColor greyedBankRowColor{192, 192, 192};
inline const QColor matchedRowColor{220, 255, 220};
inline const QColor linkHighlightColor{110, 255, 110};
inline const QColor balanceColumnColor{255, 255, 153};
inline const std::array<QColor, 2> mainRowColors{QColor(255, 255, 255), QColor(227, 227, 255)};
inline const std::array<QColor, 2> bankRowColors{balanceColumnColor, QColor(255, 255, 79)};
inline const QColor activeTitleBackColor{0, 0, 255};
inline const QColor activeTitleForeColor{255, 255, 255};
inline const QColor inactiveTitleBackColor{150, 150, 255};
inline const QColor inactiveTitleForeColor{216, 228, 248};
inline const QColor inactiveCurrentRowColor{140, 140, 140};
inline const QColor focusCellColor{1, 0, 0};  // the cell in focus, with white text
inline const QColor tzefiForeColor{0, 128, 255};
inline const QColor noNumberAmountColor{255, 150, 150};   // an amount cell whose stored amount is no number
inline const QColor positiveSumColor{180, 255, 180};
inline const QColor negativeSumColor{255, 180, 180};
inline const QColor headerBackColor{128, 128, 192};
inline const QColor listBackColor{255, 255, 203};
inline const QColor comboBackColor{255, 255, 232};     // txtCombo and cmbTypes
inline const QColor coordinateButtonColor{0, 255, 0};  // cmdCoordinate
inline const QColor activeGridColor{0, 0, 255};

// Colours of the match-proposals page by match quality 0..4, and of accept and reject; pages
// write them as #RRGGBB.
inline const std::array<QColor, 5> matchPageColors{QColor(153, 153, 255), QColor(187, 187, 255),
                                                   QColor(187, 187, 255), QColor(221, 221, 255),
                                                   QColor(221, 221, 255)};
inline const QColor matchPageGreen{170, 255, 170};
inline const QColor matchPageRed{255, 170, 170};

// How far apart two colours stand for the eye: the ratio of their relative luminances (each plus
// 0.05), from 1 (the same) to 21 (black and white); text wants 4.5 or more against its ground.
double contrastRatio(const QColor& a, const QColor& b);
// Black or white, whichever stands out more from `back`.
QColor textColorOn(const QColor& back);

// Layout margins in twips.
inline constexpr int sideMargin = 150;        // left and right of the grids
inline constexpr int topMargin = 450;
inline constexpr int gridBottomMargin = 350;
inline constexpr int bottomMargin = 350;

// The bank number of the demonstration bank as `Defaults.iBank` stores it (index plus one).
inline constexpr int demoBankStored = 99;

} // namespace model::display