INSERT INTO Defaults (Password, Credit, isAuto, iBank, AccountNum, NDays) VALUES (NULL, 0, 1, 0, ' ', 30);
INSERT INTO category (id, category) VALUES ('+0', 'הכנסה לא מסווגת'), ('-0', 'הוצאה לא מסווגת'), ('-3', 'ספקים'), ('+4', 'מענקים');
INSERT INTO TypesCategories (CategoryNum, CategoryName, InOut) VALUES (1, 'הכנסות', 1), (2, 'הוצאות', 2);
INSERT INTO Types (TypeNum, TypeName, CategoryNum) VALUES (1, 'העברה', 1), (2, 'שיק', 2);
INSERT INTO dunmar (kind, date, confirm, detail, "in", out, TypeNum, zee, memo, relate, IndTzefi) VALUES
    ('+0', '2024-01-01', ' ', ' ', 1000, 0, 1, ' ', ' ', 0, 0),
    ('-3', '2024-01-05', ' ', ' ', 0, 60.75, 2, ' ', ' ', 0, 0),
    ('+4', '2024-01-20', ' ', ' ', 10, 0, 1, ' ', ' ', 0, 0),
    ('-0', '2024-01-25', ' ', ' ', 0, 10, 2, ' ', ' ', 0, 0);
