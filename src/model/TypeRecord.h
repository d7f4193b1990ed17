#pragma once
// One type of the classification model, as the main window keeps it in `types`.
#include <QString>

struct typeRecord {
    qint16 TypeNum = 0;
    QString TypeName;       // as stored
    QString CategoryName;
    bool isIncome = false;  // TypesCategories.InOut = 1
};
