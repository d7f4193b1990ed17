-- The first file has the larger kind list, which the comparison takes; the second file's kinds
-- -3 and +4 are not in it: their lines count in the unclassified row of their side, so the kind
-- page ends on the same balance as the type page and the file.
INSERT INTO Defaults (Password, Credit, isAuto, iBank, AccountNum, NDays) VALUES (NULL, 0, 1, 0, ' ', 30);
INSERT INTO category (id, category) VALUES
    ('+0', 'הכנסה לא מסווגת'), ('+1', 'מכירות'), ('+2', 'ריבית'),
    ('-0', 'הוצאה לא מסווגת'), ('-1', 'שכר'), ('-2', 'שכירות');
INSERT INTO TypesCategories (CategoryNum, CategoryName, InOut) VALUES (1, 'הכנסות', 1), (2, 'הוצאות', 2);
INSERT INTO Types (TypeNum, TypeName, CategoryNum) VALUES (1, 'העברה', 1), (2, 'שיק', 2);
INSERT INTO dunmar (kind, date, confirm, detail, "in", out, TypeNum, zee, memo, relate, IndTzefi) VALUES
    ('+1', '2024-01-01', ' ', ' ', 1000, 0, 1, ' ', ' ', 0, 0),
    ('-1', '2024-01-10', ' ', ' ', 0, 60.75, 2, ' ', ' ', 0, 0);
